#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "engine/ui/Color.h"
#include "game/Data/Notice.h"

namespace engine::ui {
class Label;
class Node;
class Panel;
class Tween;
}  // namespace engine::ui

namespace Tamarind::Helper {

// Shows the game screen's notices one at a time, queues the others and runs
// callbacks once their queue has drained. Queue 0 shows at once or after the
// notice on screen; queue 1 (the day-end queue) only stores until a flow plays
// it with StartNotice(1, finish). The panel's look comes from the layout; with
// no panel attached a notice lasts as if its panel animation took one second.
class NoticeHelper {
public:
    using Callback = std::function<void()>;

    // A notice by record, or by id looked up in the notices dataset (a missing
    // id is a notice that shows nothing and runs its callback at once).
    struct Ref {
        Ref(const Data::Notice* n) : notice(n) {}      // NOLINT: implicit on purpose
        Ref(const std::string& id);                    // NOLINT
        Ref(const char* id) : Ref(std::string(id)) {}  // NOLINT
        const Data::Notice* notice = nullptr;
    };

    NoticeHelper() = default;
    ~NoticeHelper();
    NoticeHelper(const NoticeHelper&) = delete;
    NoticeHelper& operator=(const NoticeHelper&) = delete;

    static constexpr int kDefaultQueue = 0;
    static constexpr int kDayEndQueue = 1;
    static constexpr size_t kHistorySize = 16;

    // Show or queue one notice.
    void StartNotice(Ref notice, int queueIndex, Callback callback, const std::string& replaceText1, int type,
                     bool playback = false);
    void StartNotice(Ref notice) { StartNotice(notice, 0, {}, {}, 0); }
    void StartNotice(Ref notice, Callback callback) { StartNotice(notice, 0, std::move(callback), {}, 0); }
    void StartNotice(Ref notice, Callback callback, const std::string& replaceText1, int type) {
        StartNotice(notice, 0, std::move(callback), replaceText1, type);
    }
    void StartNotice(Ref notice, const std::string& replaceText1, int type) {
        StartNotice(notice, 0, {}, replaceText1, type);
    }
    void StartNotice(Ref notice, int queueIndex) { StartNotice(notice, queueIndex, {}, {}, 0); }
    void StartNotice(Ref notice, int queueIndex, Callback callback) {
        StartNotice(notice, queueIndex, std::move(callback), {}, 0);
    }
    void StartNotice(Ref notice, int queueIndex, const std::string& replaceText1, int type) {
        StartNotice(notice, queueIndex, {}, replaceText1, type);
    }
    // Plays queue `queueIndex`; `queueFinishCallback` runs once it has been
    // played out (at once when it is empty). Asked while another notice is on
    // screen, the queue starts after that notice's own queue has drained.
    void StartNotice(int queueIndex, Callback queueFinishCallback);

    // The panel: its background panel, text label and notice mask; every
    // tween under the panel is one of its animations, the position tween
    // named "slide" gets the type's slide target.
    void AttachView(engine::ui::Node* panel, engine::ui::Label* text, engine::ui::Node* mask);

    // Runs `callback` once no notice is on screen (at once when none is).
    void WhenIdle(Callback callback);

    // Ends every wait of the helper and forgets the queues (a game ends).
    void Reset();

    bool enabled = true;
    bool isPlaying = false;
    // How long the notice on screen stays (its longest animation).
    double waitseconds = 0;
    // The player's notice speed, 0...1.
    float speedRatio = 0.5f;

    // One notice as it was shown. The record's own "displayText", "type" and
    // "timestamp" are overwritten by its next showing, so the history keeps
    // what this showing wrote.
    struct HistoryEntry {
        Data::Notice notice;
        std::string displayText;
        int type = 0;
        int64_t timestamp = 0;
    };
    // The last 16 notices shown, oldest first.
    std::deque<HistoryEntry> noticeHistories;
    std::map<int, std::deque<Data::Notice>> queueList;
    std::map<int, std::vector<Callback>> noticeCallbacks;
    std::map<int, Callback> queueFinishCallbacks;

    // Runs whenever a notice is started while enabled (the day loop clears its re-entry guard).
    Callback onNoticeStarted;
    // Runs when a shown notice's id is a status-icon key, with its type.
    std::function<void(const std::string& id, int type)> onIconNotice;
    // Runs as each notice appears, with its type (logs, tests, the career tool).
    std::function<void(const Data::Notice& shown, int type)> onShown;
    // The open and back cues of the history panel.
    std::function<void(const std::string& cue)> playSound;

    // One row of the history, newest first: "HH:mm" local time, the text and
    // the marker colour of the stored type (none for a type other than -1, 0, 1).
    struct HistoryRow {
        std::string time;
        std::string text;
        std::optional<engine::ui::Color> marker;
    };
    std::vector<HistoryRow> InitNoticeHistoryTable() const;

    // What was on screen last: for tests and the automation driver.
    std::string shownText;
    engine::ui::Color shownColor;

    static constexpr engine::ui::Color kGainColor{0.412f, 1.0f, 0.659f, 1.0f};
    static constexpr engine::ui::Color kLossColor{1.0f, 0.412f, 0.412f, 1.0f};

private:
    void Show(Data::Notice showing, int queue, int type);
    void Finish();
    void RestoreAnimations();

    struct Animation {
        engine::ui::Tween* tween;
        double baseDuration;
    };
    engine::ui::Node* panel_ = nullptr;
    engine::ui::Label* text_ = nullptr;
    engine::ui::Node* mask_ = nullptr;
    engine::ui::Tween* slide_ = nullptr;
    std::vector<Animation> animations_;

    Data::Notice playing_;
    int playingQueue_ = 0;
    // Queues asked to play while another notice was on screen, in order.
    std::deque<int> pendingQueues_;
    std::vector<Callback> idleCallbacks_;
    uint64_t finishCall_ = 0;
};

}  // namespace Tamarind::Helper
