#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>

#include "engine/runtime/Runtime.h"

namespace engine::ui {
class Node;
}

namespace Tamarind::Controller {

// A notice area of the menu screens: shows one notice of the notices dataset
// at a time (looked up by id, "&value1&" replaced), for a few seconds or until
// tapped, then runs its callback and the next queued notice.
class MenuNotice {
public:
    static constexpr double kSeconds = 2.5;

    // `area` holds a label "Text"; a button area also closes on a tap.
    explicit MenuNotice(engine::ui::Node* area);
    ~MenuNotice();
    MenuNotice(const MenuNotice&) = delete;
    MenuNotice& operator=(const MenuNotice&) = delete;

    void Show(const std::string& noticeId, std::function<void()> onClosed = {},
              const std::string& replaceText = {});
    bool isPlaying() const { return playing_; }
    // The id of the notice on screen ("" when none).
    const std::string& current() const { return currentId_; }
    void Close();

private:
    struct Pending {
        std::string id, replaceText;
        std::function<void()> onClosed;
    };
    void ShowNext();

    engine::ui::Node* area_;
    std::weak_ptr<engine::Runtime> runtime_;
    std::deque<Pending> queue_;
    std::function<void()> onClosed_;
    std::string currentId_;
    bool playing_ = false;
    uint64_t call_ = 0;
};

}  // namespace Tamarind::Controller
