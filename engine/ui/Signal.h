#pragma once

#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

namespace engine::ui {

// A typed notification with any number of listeners. Listeners connected or
// disconnected while it is emitted take effect from the next emission.
template <typename... Args>
class Signal {
public:
    using Slot = std::function<void(Args...)>;

    uint64_t Connect(Slot slot) {
        slots_.push_back({++lastId_, std::move(slot)});
        return lastId_;
    }
    void Disconnect(uint64_t id) {
        std::erase_if(slots_, [id](const auto& entry) { return entry.first == id; });
    }
    void Emit(Args... args) const {
        const auto snapshot = slots_;
        for (const auto& [id, slot] : snapshot)
            if (slot) slot(args...);
    }
    bool empty() const { return slots_.empty(); }

private:
    std::vector<std::pair<uint64_t, Slot>> slots_;
    uint64_t lastId_ = 0;
};

}  // namespace engine::ui
