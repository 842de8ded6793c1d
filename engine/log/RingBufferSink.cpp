/*
 * Appends each message to a queue and drops the oldest beyond the capacity; reads and clears take
 * the same mutex that logging holds.
 */
#include "engine/log/RingBufferSink.h"

namespace engine {

std::vector<RingBufferSink::Entry> RingBufferSink::Lines() {
    std::lock_guard lock(mutex_);
    return {lines_.begin(), lines_.end()};
}

void RingBufferSink::Clear() {
    std::lock_guard lock(mutex_);
    lines_.clear();
    // Counts up instead of restarting at 0, so a viewer comparing versions notices the clear.
    ++version_;
}

uint64_t RingBufferSink::Version() {
    std::lock_guard lock(mutex_);
    return version_;
}

void RingBufferSink::sink_it_(const spdlog::details::log_msg& message) {
    // base_sink holds mutex_ here.
    lines_.push_back(
        {message.level >= spdlog::level::err, std::string(message.payload.begin(), message.payload.end())});
    while (lines_.size() > capacity_) lines_.pop_front();
    ++version_;
}

}  // namespace engine
