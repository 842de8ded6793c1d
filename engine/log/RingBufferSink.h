#pragma once

#include <spdlog/sinks/base_sink.h>

#include <cstddef>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <vector>

namespace engine {

// A spdlog sink that keeps the last `capacity` lines in memory, for the
// on-screen log viewer and tests. Any thread may log; readers copy.
class RingBufferSink : public spdlog::sinks::base_sink<std::mutex> {
public:
    struct Entry {
        bool error = false;
        std::string text;  // the message alone, without time or level
    };

    explicit RingBufferSink(size_t capacity) : capacity_(capacity) {}

    std::vector<Entry> Lines();
    void Clear();
    // Grows with every line logged, so a viewer redraws only after a change.
    uint64_t Version();
    size_t capacity() const { return capacity_; }

protected:
    void sink_it_(const spdlog::details::log_msg& message) override;
    void flush_() override {}

private:
    size_t capacity_;
    std::deque<Entry> lines_;
    uint64_t version_ = 0;
};

}  // namespace engine
