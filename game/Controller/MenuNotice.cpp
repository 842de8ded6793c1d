/*
 * Plays notices one after another in a single area of the menu. Show queues an entry and calls
 * ShowNext if nothing is on screen; ShowNext fills the label and arms a timer, and either that
 * timer or a tap reaches Close, which runs the callback and moves to the next entry. The playing_
 * flag keeps two notices from overlapping.
 */
#include "game/Controller/MenuNotice.h"

#include "engine/log/Log.h"
#include "engine/runtime/Runtime.h"
#include "engine/ui/Button.h"
#include "engine/ui/Label.h"
#include "game/Controller/GameController.h"

namespace Tamarind::Controller {

namespace {
std::string NoticeText(const std::string& id, const std::string& replaceText) {
    const auto& notices = GameController::notices;
    const Data::Notice* notice = notices ? notices->GetNoticeById(id) : nullptr;
    if (!notice) {
        engine::Log::Error("Notice: no notice \"{}\" in the notices dataset", id);
        return {};
    }
    std::string text = notice->text();
    const std::string placeholder = "&value1&";
    // The search resumes behind the inserted text, so a replacement that itself contains the
    // placeholder is not expanded again and the loop ends.
    for (size_t at = text.find(placeholder); at != std::string::npos;
         at = text.find(placeholder, at + replaceText.size()))
        text.replace(at, placeholder.size(), replaceText);
    return text;
}
}  // namespace

MenuNotice::MenuNotice(engine::ui::Node* area) : area_(area), runtime_(engine::Runtime::CurrentShared()) {
    if (!area_) return;
    area_->Hide();
    if (auto* button = dynamic_cast<engine::ui::Button*>(area_)) button->onClick = [this] { Close(); };
}

MenuNotice::~MenuNotice() {
    if (auto runtime = runtime_.lock()) runtime->StopAll(this);
}

void MenuNotice::Show(const std::string& noticeId, std::function<void()> onClosed,
                      const std::string& replaceText) {
    queue_.push_back({noticeId, replaceText, std::move(onClosed)});
    if (!playing_) ShowNext();
}

void MenuNotice::ShowNext() {
    if (queue_.empty()) return;
    Pending next = std::move(queue_.front());
    queue_.pop_front();
    playing_ = true;
    currentId_ = next.id;
    onClosed_ = std::move(next.onClosed);
    const std::string text = NoticeText(next.id, next.replaceText);
    engine::Log::Info("Notice: {}", next.id);
    if (area_) {
        if (auto* label = area_->FindAs<engine::ui::Label>("Text")) label->SetText(text);
        area_->Show();
    }
    if (auto runtime = runtime_.lock()) call_ = runtime->After(this, kSeconds, [this] { Close(); });
}

void MenuNotice::Close() {
    if (!playing_) return;
    // After a tap the timer is still pending; left running, it would close the following notice
    // early.
    if (auto runtime = runtime_.lock()) runtime->Cancel(call_);
    playing_ = false;
    currentId_.clear();
    if (area_) area_->Hide();
    // Moved out first because the callback may call Show, and ShowNext then overwrites onClosed_.
    auto done = std::move(onClosed_);
    onClosed_ = nullptr;
    if (done) done();
    // If the callback already started a notice, the rest of the queue waits for that one's Close.
    if (!playing_) ShowNext();
}

}  // namespace Tamarind::Controller
