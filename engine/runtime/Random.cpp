/*
 * Expands one 64-bit seed into 256 bits of state and derives ranges, fractions and weighted picks
 * from that single stream. Range may draw more than once, so a replay needs the same calls with
 * the same arguments in the same order. No lock guards the shared instance.
 */
#include "engine/runtime/Random.h"

namespace engine {

namespace {
std::shared_ptr<Random>& Slot() {
    static std::shared_ptr<Random> current = std::make_shared<Random>();
    return current;
}

uint64_t SplitMix(uint64_t& x) {
    uint64_t z = (x += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

uint64_t Rotl(uint64_t x, int k) {
    return (x << k) | (x >> (64 - k));
}
}  // namespace

Random::Random(uint64_t seed) {
    Seed(seed);
}

Random& Random::Current() {
    return *Slot();
}
void Random::SetCurrent(std::shared_ptr<Random> random) {
    if (random) Slot() = std::move(random);
}

void Random::Seed(uint64_t seed) {
    // SplitMix steps the local seed each time and maps different inputs to different outputs, so
    // at most one word is zero; an all-zero state would yield zeros forever.
    for (auto& s : state_) s = SplitMix(seed);
}

// xoshiro256**
uint64_t Random::Next() {
    const uint64_t result = Rotl(state_[1] * 5, 7) * 9;
    const uint64_t t = state_[1] << 17;
    state_[2] ^= state_[0];
    state_[3] ^= state_[1];
    state_[1] ^= state_[2];
    state_[0] ^= state_[3];
    state_[2] ^= t;
    state_[3] = Rotl(state_[3], 45);
    return result;
}

int Random::Range(int minInclusive, int maxInclusive) {
    if (maxInclusive <= minInclusive) return minInclusive;
    // Widened first, since the full int range has 2^32 values.
    const uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(maxInclusive) - minInclusive) + 1;
    // Rejection sampling keeps every value equally likely.
    const uint64_t limit = UINT64_MAX - UINT64_MAX % span;
    uint64_t x;
    do x = Next();
    while (x >= limit);
    return static_cast<int>(static_cast<int64_t>(minInclusive) + static_cast<int64_t>(x % span));
}

double Random::Unit() {
    // Keeps 53 bits, which a double holds exactly, so the largest result is 1 - 2^-53.
    return static_cast<double>(Next() >> 11) * 0x1.0p-53;
}

int Random::WeightedIndex(const std::vector<int>& weights) {
    long long total = 0;
    for (int w : weights)
        if (w > 0) total += w;
    if (total <= 0) return -1;
    // Range takes ints, so a larger total goes through Unit.
    const long long d = total > INT32_MAX ? static_cast<long long>(Unit() * static_cast<double>(total)) + 1
                                          : Range(1, static_cast<int>(total));
    long long sum = 0;
    for (size_t i = 0; i < weights.size(); ++i) {
        if (weights[i] <= 0) continue;
        // With weights {2, 0, 3}, d of 1 or 2 picks index 0, and 3 to 5 picks index 2.
        sum += weights[i];
        if (sum >= d) return static_cast<int>(i);
    }
    return -1;
}

}  // namespace engine
