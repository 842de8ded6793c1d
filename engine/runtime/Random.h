#pragma once

#include <cstdint>
#include <memory>
#include <vector>

namespace engine {

// The one random source of the process. Seeded from the device at start, or
// from --seed / a test, so that a run can be replayed move for move. The draws
// are our own (not std distributions) so a seed means the same on every build.
class Random {
public:
    explicit Random(uint64_t seed = 0x5EEDu);

    static Random& Current();
    static void SetCurrent(std::shared_ptr<Random> random);

    void Seed(uint64_t seed);
    uint64_t Next();
    // Uniform over minInclusive...maxInclusive; answers minInclusive when the range is empty.
    int Range(int minInclusive, int maxInclusive);
    // Uniform in [0, 1).
    double Unit();

    // The weighted draw: d in 1...total, then walk the weights, accumulating,
    // until the running sum reaches d. Returns the index picked, or -1 when the
    // total weight is not positive. Non-positive weights never win.
    int WeightedIndex(const std::vector<int>& weights);

private:
    uint64_t state_[4];
};

}  // namespace engine
