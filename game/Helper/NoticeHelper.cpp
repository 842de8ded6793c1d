/*
 * Shows notices one at a time and keeps the waiting ones in numbered queues. StartNotice either
 * passes a notice to Show or queues it; Show sets text, colour and animation and schedules Finish.
 * Finish takes the next notice of the same queue, or runs the callbacks gathered for it and moves
 * on to other queues. isPlaying ties these together: Show sets it, Finish and Reset clear it, and
 * it decides whether a request is shown or waits. Callbacks may start new notices, so Finish
 * checks it again after them.
 */
#include "game/Helper/NoticeHelper.h"

#include <ctime>

#include <algorithm>

#include "engine/runtime/Runtime.h"
#include "engine/ui/Label.h"
#include "engine/ui/Panel.h"
#include "engine/ui/Tween.h"
#include "game/Controller/GameController.h"

namespace Tamarind::Helper {

namespace {
constexpr double kUnattachedAnimation = 1.0;
constexpr const char* kPlaceholder = "&value1&";

std::string Replaced(std::string text, const std::string& replacement) {
    const std::string placeholder = kPlaceholder;
    // The search goes on after the inserted text, so a replacement that contains the placeholder
    // itself is not expanded again and the loop ends.
    for (size_t at = text.find(placeholder); at != std::string::npos;
         at = text.find(placeholder, at + replacement.size()))
        text.replace(at, placeholder.size(), replacement);
    return text;
}

// Neutral notices stay longer; the guide notices of the first month longest.
double ExtraFactor(const std::string& id, int type) {
    if (type != 0) return 1.0;
    return id.rfind("playingGuide", 0) == 0 ? 2.5 : 1.5;
}
}  // namespace

NoticeHelper::Ref::Ref(const std::string& id) {
    const auto& notices = Controller::GameController::notices;
    notice = notices ? notices->GetNoticeById(id) : nullptr;
}

NoticeHelper::~NoticeHelper() {
    engine::Runtime::Current().StopAll(this);
}

void NoticeHelper::AttachView(engine::ui::Node* panel, engine::ui::Label* text, engine::ui::Node* mask) {
    // Gives the old panel's tweens their own durations back before the pointers to them are
    // dropped, so those tweens must still exist here.
    RestoreAnimations();
    panel_ = panel;
    text_ = text;
    mask_ = mask;
    slide_ = nullptr;
    animations_.clear();
    if (!panel_) return;
    for (engine::ui::Tween* tween : panel_->TweensInTree()) {
        animations_.push_back({tween, tween->duration});
        if (tween->name == "slide" && tween->kind() == engine::ui::Tween::Kind::Position) slide_ = tween;
    }
}

void NoticeHelper::Reset() {
    // Stops the pending Finish first; run later, it would cut short whatever notice had started
    // since.
    engine::Runtime::Current().StopAll(this);
    RestoreAnimations();
    isPlaying = false;
    waitseconds = 0;
    queueList.clear();
    noticeCallbacks.clear();
    queueFinishCallbacks.clear();
    pendingQueues_.clear();
    idleCallbacks_.clear();
    if (mask_) mask_->Hide();
}

void NoticeHelper::StartNotice(Ref ref, int queueIndex, Callback callback, const std::string& replaceText1,
                               int type, bool playback) {
    if (!enabled) {
        // The caller's next step may hang on the callback, so it runs even though nothing is
        // shown.
        if (callback) callback();
        return;
    }
    if (onNoticeStarted) onNoticeStarted();
    // A negative queue would wait where nothing plays it.
    queueIndex = std::max(0, queueIndex);
    if (!ref.notice) {
        if (!isPlaying) waitseconds = 0;
        if (callback) callback();
        return;
    }
    Data::Notice showing = *ref.notice;
    showing.callback = std::move(callback);
    showing.replaceText1 = replaceText1;
    // Queue 0 plays as soon as nothing else does. A notice for another queue waits there until
    // that queue is started or Finish reaches it, unless playback asks for it now.
    if ((queueIndex == 0 || playback) && !isPlaying) {
        Show(std::move(showing), queueIndex, type);
        return;
    }
    // The type lives on the shared record: the last one queued wins for every showing.
    showing.SetType(type);
    queueList[queueIndex].push_back(std::move(showing));
}

void NoticeHelper::StartNotice(int queueIndex, Callback queueFinishCallback) {
    queueIndex = std::max(0, queueIndex);
    auto& queue = queueList[queueIndex];
    if (queue.empty()) {
        if (queueFinishCallback) queueFinishCallback();
        return;
    }
    if (queueFinishCallback) queueFinishCallbacks[queueIndex] = std::move(queueFinishCallback);
    // The request is noted once per queue, and Finish takes it up when the queue now playing runs
    // out.
    if (isPlaying) {
        // Starting now would cut the notice on screen short.
        if (std::find(pendingQueues_.begin(), pendingQueues_.end(), queueIndex) == pendingQueues_.end())
            pendingQueues_.push_back(queueIndex);
        return;
    }
    Data::Notice next = std::move(queue.front());
    queue.pop_front();
    const int type = next.type();
    Show(std::move(next), queueIndex, type);
}

void NoticeHelper::Show(Data::Notice showing, int queue, int type) {
    isPlaying = true;
    playing_ = std::move(showing);
    playingQueue_ = queue;
    if (mask_) mask_->Show();

    // A type outside -1, 0 and 1 is drawn like a neutral notice: white, with the slide ending at
    // 40 instead of 100.
    const bool known = type == 0 || type == 1 || type == -1;
    shownColor = type == 1 ? kGainColor : type == -1 ? kLossColor : engine::ui::Color::White();
    if (auto* background = dynamic_cast<engine::ui::Panel*>(panel_)) background->color = shownColor;
    if (slide_) slide_->SetTo(engine::ui::Vec2{0, known && type != 0 ? 100.0f : 40.0f});

    const std::string id = playing_.id();
    // A higher speedRatio shortens the showing: at 0.3 a neutral notice runs 1.5 times its base
    // length, at 0.8 only 0.75 times (1.5 * 0.5).
    const double factor = ExtraFactor(id, type) * (1.3 - speedRatio);
    waitseconds = 0;
    if (animations_.empty()) {
        waitseconds = kUnattachedAnimation * factor;
    } else {
        for (auto& animation : animations_) {
            // Scaled from the stored base and not from the current duration, so factors don't
            // build up from notice to notice. It has to be set before TotalTime is read for the
            // wait.
            animation.tween->duration = animation.baseDuration * factor;
            waitseconds = std::max(waitseconds, animation.tween->TotalTime());
            animation.tween->Restart(true);
        }
    }

    if (onIconNotice) onIconNotice(id, type);

    shownText = Replaced(playing_.text(), playing_.replaceText1);
    playing_.SetDisplayText(shownText);
    if (text_) text_->SetText(shownText);
    const auto timestamp = static_cast<int64_t>(engine::Runtime::Current().UnixTime());
    playing_.SetTimestamp(timestamp);

    if (noticeHistories.size() >= kHistorySize) noticeHistories.pop_front();
    // The history's copy goes without the callback: it stays with the showing.
    Callback callback = std::move(playing_.callback);
    noticeHistories.push_back({playing_, shownText, type, timestamp});
    playing_.callback = std::move(callback);

    // Listeners run only after the display text is set, which JournalRecorder reads from the
    // notice.
    if (onShown) onShown(playing_, type);
    finishCall_ = engine::Runtime::Current().After(this, waitseconds, [this] { Finish(); });
}

void NoticeHelper::RestoreAnimations() {
    for (auto& animation : animations_) {
        animation.tween->duration = animation.baseDuration;
        animation.tween->Restart(true);
        animation.tween->Stop();
    }
}

void NoticeHelper::Finish() {
    RestoreAnimations();
    isPlaying = false;
    if (mask_) mask_->Hide();
    const int queue = playingQueue_;
    // Held back until the queue is empty: when three notices play in a row, their callbacks run
    // together after the third, in the order shown.
    if (playing_.callback) noticeCallbacks[queue].push_back(std::move(playing_.callback));
    playing_.callback = nullptr;

    auto& waiting = queueList[queue];
    if (!waiting.empty()) {
        Data::Notice next = std::move(waiting.front());
        waiting.pop_front();
        const int type = next.type();
        Show(std::move(next), queue, type);
        return;
    }
    if (auto it = queueFinishCallbacks.find(queue); it != queueFinishCallbacks.end()) {
        // Taken out and erased before the call, so a finish callback that registers a new one for
        // this queue doesn't lose it.
        Callback finish = std::move(it->second);
        queueFinishCallbacks.erase(it);
        if (finish) finish();
    }
    std::vector<Callback> callbacks;
    // Swapped out first, since a callback may call Reset and clear the map being read.
    callbacks.swap(noticeCallbacks[queue]);
    for (auto& callback : callbacks)
        if (callback) callback();

    // If a callback has started a notice, that notice's own Finish deals with the pending queues
    // and the idle callbacks.
    if (isPlaying) return;
    // A queue asked for while this one played, then queue 0, which shows
    // "after the current notice" whatever queue that notice came from.
    while (!pendingQueues_.empty() && !isPlaying) {
        const int next = pendingQueues_.front();
        pendingQueues_.pop_front();
        // StartNotice stores the finish callback again if the queue still holds notices, and runs
        // it at once if not.
        StartNotice(next,
                    queueFinishCallbacks.count(next) ? std::move(queueFinishCallbacks[next]) : Callback{});
    }
    if (!isPlaying && !queueList[0].empty()) StartNotice(0, Callback{});
    if (isPlaying) return;
    std::vector<Callback> idle;
    idle.swap(idleCallbacks_);
    for (auto& callback : idle)
        if (callback) callback();
}

void NoticeHelper::WhenIdle(Callback callback) {
    if (!callback) return;
    if (!isPlaying) return callback();
    idleCallbacks_.push_back(std::move(callback));
}

std::vector<NoticeHelper::HistoryRow> NoticeHelper::InitNoticeHistoryTable() const {
    std::vector<HistoryRow> rows;
    // Show adds at the back, so walking backwards puts the newest notice in the first row.
    for (auto it = noticeHistories.rbegin(); it != noticeHistories.rend(); ++it) {
        HistoryRow row;
        const std::time_t when = static_cast<std::time_t>(it->timestamp);
        std::tm local{};
        localtime_r(&when, &local);
        char time[8];
        std::strftime(time, sizeof time, "%H:%M", &local);
        row.time = time;
        row.text = it->displayText;
        switch (it->type) {
            case -1:
                row.marker = kLossColor;
                break;
            case 1:
                row.marker = kGainColor;
                break;
            case 0:
                row.marker = engine::ui::Color::White();
                break;
            // Other types keep the row's default marker.
            default:
                break;
        }
        rows.push_back(std::move(row));
    }
    return rows;
}

}  // namespace Tamarind::Helper
