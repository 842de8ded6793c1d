/*
 * Lists the books in a scrolling table and sells the next level of one for cash. Init keeps the
 * finish callback and fills the rows; a row's button then calls OnPurchase with the level the row
 * was drawn for. A purchase pays, runs the book's operations, counts as the day's action, closes
 * the popup and leads to the end of the day, so one opening allows one purchase.
 */
#include "game/Helper/PopupBookHelper.h"

#include "engine/text/Format.h"
#include "game/Controller/GameController.h"
#include "game/Helper/ButtonSoundController.h"
#include "game/Helper/TableHelper.h"

namespace Tamarind::Helper {

using Controller::GameController;

void PopupBookHelper::Init(std::function<void()> callback) {
    OnFinishPopup = std::move(callback);
    purchased_ = false;
    ShowView();
    Refresh();
}

void PopupBookHelper::Refresh() {
    TableHelper* table = TableAt("Scroll/List");
    if (!table || !GameController::books) return;
    table->Init(
        GameController::books->collection,
        [this](Data::Model& record, const Labels& labels, const Buttons& buttons, const Objects& objects,
               engine::ui::Node& entry) { OnTableEntryInit(record, labels, buttons, objects, entry); });
}

void PopupBookHelper::OnTableEntryInit(Data::Model& record, const Labels& labels, const Buttons& buttons,
                                       const Objects& objects, engine::ui::Node& entry) {
    const Data::Book book(record.jsonNode);
    const int n = player().Get<int>("books." + book.id() + ".level");
    const int max = book.maxLevel();
    SetText(At(labels, 4), book.skillName());
    // With maxLevel 5, level 4 still sells at LevelPrice(4), while level 5 comes here and gets a
    // full bar and no button, or no row if the book hides when finished.
    if (n >= max) {
        if (book.maxLevelHide()) {
            entry.Hide();
            return;
        }
        SetText(At(labels, 0), book.maxLevelName());
        SetText(At(labels, 2), kMaxLevelText);
        SetText(At(labels, 1), book.maxLevelDescription());
        SetText(At(labels, 3), "");
        SetBar(At(objects, 0), 1, 1);
        SetShown(At(objects, 1), false);
        SetShown(At(buttons, 0), false);
        return;
    }
    if (book.notForSale()) {
        entry.Hide();
        return;
    }
    SetText(At(labels, 0), book.LevelName(n));
    SetText(At(labels, 1), book.LevelDescription(n));
    SetText(At(labels, 2),
            book.maxLevelHide() ? std::to_string(n) + "/" + std::to_string(max) : "LV. " + std::to_string(n));
    SetText(At(labels, 3), engine::text::Grouped(int64_t{book.LevelPrice(n)}));
    SetShown(At(buttons, 0), true);
    // The book is captured by value because the local one is gone when the click comes; n remains
    // the level whose price the row shows.
    OnClick(At(buttons, 0), [this, book, n] { OnPurchase(book, n); });
    SetBar(At(objects, 0), n, max);
    SetShown(At(objects, 1), true);
}

void PopupBookHelper::OnPurchase(const Data::Book& book, int level) {
    ButtonSoundController::PlayBtnPurchase();
    if (purchased_ || level >= book.maxLevel()) return;
    if (RefuseWithoutEnergy()) return;
    Data::Player& p = player();
    const int price = book.LevelPrice(level);
    if (p.cash() < price) {
        Notice("insufficientCash");
        return;
    }
    // Set only after the refusals, so a player short of energy or cash can try again, while a
    // second click cannot pay twice.
    purchased_ = true;
    p.SetCash(p.cash() - price);
    Data::Operation::ExecuteAll(book.operations(), p, book.variables(), &book);
    p.SetLastAction(25);
    controller().Action();
    RunFinish();
    controller().ClosePopup();
    const std::string skill = book.skillName();
    // With a skill name the day ends in the notice's callback, so the notice is played out first;
    // without one there is no notice to wait for.
    if (skill.empty()) {
        controller().EndDay();
    } else {
        controller().noticeHelper.StartNotice(
            "levelUp", [this] { controller().EndDay(); }, skill, 0);
    }
}

}  // namespace Tamarind::Helper
