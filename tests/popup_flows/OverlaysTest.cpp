// The notice history and the instruction lie over the day screen: while one
// is up, a tap on the day's buttons under it reaches the overlay, so no action
// starts behind it and it never stays up over the next day.
#include <gtest/gtest.h>

#include "popup_flows/PopupTestSupport.h"

namespace popuptest {
namespace {

bool Within(const engine::ui::Node* node, const engine::ui::Node* ancestor) {
    for (; node; node = node->parent())
        if (node == ancestor) return true;
    return false;
}

TEST_F(PopupTest, TheHistoryAndTheInstructionTakeTheTapsUnderThem) {
    Begin(6, [](Player& p) { p.SetWorkExistence(0); });
    struct Case {
        const char* view;
        std::function<void()> toggle;
    };
    const Case cases[] = {
        {"History", [&] { controller->OpenNoticeHistory(); }},
        {"Instruction", [&] { controller->OpenInstruction(); }},
    };
    const int day = player->day();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.view);
        Open(c.toggle, c.view);
        Settle();
        const engine::ui::Node* overlay = game->Find(c.view);
        for (const char* button :
             {"Hea", "Practice", "Entertain", "Social", "Task", "Challenge", "Leave", "Field"}) {
            const engine::ui::Node* target =
                game->Find(std::string("Locations/Office/ActionPanel/") + button);
            ASSERT_TRUE(target) << button;
            const auto box = target->WorldBounds();
            EXPECT_TRUE(Within(stage->Tap({box.x + box.w / 2, box.y + box.h / 2}), overlay)) << button;
        }
        Settle(3);
        EXPECT_FALSE(controller->pressedAction);
        EXPECT_EQ(player->day(), day);
        EXPECT_TRUE(Visible(c.view));
        Tap(std::string(c.view) + "/Close");
        Settle();
        EXPECT_FALSE(Visible(c.view));
    }
    // Closed, the buttons answer again.
    const engine::ui::Node* practice = game->Find("Locations/Office/ActionPanel/Practice");
    const auto box = practice->WorldBounds();
    EXPECT_TRUE(Within(stage->Tap({box.x + box.w / 2, box.y + box.h / 2}), practice));
}

// A debt shows in the top bar's warning colour, and the figure turns back once it is paid.
TEST_F(PopupTest, TheCashFigureTurnsRedInDebt) {
    Begin(6, [](Player& p) { p.SetCash(500); });
    const auto* cash = game->FindAs<engine::ui::Label>("TopBar/Cash");
    ASSERT_TRUE(cash);
    const engine::ui::Color own = cash->color;
    const auto red = engine::ui::Color::FromHex("#ff7a6e");
    ASSERT_TRUE(red);
    player->SetCash(-325);
    EXPECT_EQ(cash->text(), "-325");
    EXPECT_EQ(cash->color, *red);
    player->SetCash(1200);
    EXPECT_EQ(cash->text(), "1200");
    EXPECT_EQ(cash->color, own);
    EXPECT_NE(own, *red);
}

}  // namespace
}  // namespace popuptest
