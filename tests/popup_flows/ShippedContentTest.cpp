// Every popup opened on the shipped content: nothing is missing from the
// layouts for it, the lists fill, and the status popup shows the portrait of
// the content's characters.
#include <gtest/gtest.h>

#include "game/Helper/PopupStatusHelper.h"
#include "popup_flows/PopupTestSupport.h"

namespace popuptest {
namespace {

// Runs the popups and the ending screen on the game's real content instead of the small fixture.
// Both tests skip Begin: they build a player from the first character, hand the same object to the
// fixture and to the controller, and wait for the first action. As the content may change,
// expected values are taken from the loaded collections and not written out here.
class ShippedContentTest : public PopupTest {
protected:
    void SetUp() override {
        // The flag must be set first: the base SetUp reads it when it picks the resources, and
        // builds the collections straight after.
        shippedContent = true;
        PopupTest::SetUp();
    }
};

TEST_F(ShippedContentTest, EveryPopupOpensAndFillsItsList) {
    const auto& characters = GameController::characters->collection;
    ASSERT_FALSE(characters.empty());
    auto p = std::make_shared<Player>(Player::FromCharacter(characters.front(), 1));
    p->maxDay = 1800;
    p->SetDay(4);
    player = p;
    controller->Init(p, false);
    WaitFor(Waiting::Action);
    // front() must not be called on an empty collection, hence the test before it.
    const std::string district = GameController::districts->collection.empty()
                                     ? ""
                                     : GameController::districts->collection.front().id();
    struct Case {
        const char* view;
        std::function<void()> open;
        const char* list;
    };
    const Case cases[] = {
        {"Book", [&] { controller->OpenBook(); }, "Scroll/List"},
        {"Equipment", [&] { controller->OpenEquipment(); }, "Scroll/List"},
        {"Contest", [&] { controller->OpenContest(); }, "Scroll/List"},
        {"Entertainment", [&] { controller->OpenHomeHea(); }, "Scroll/List"},
        {"Challenge", [&] { controller->OpenChallenge(); }, "Scroll/List"},
        {"Chapter", [&] { controller->OpenChapter(); }, "Scroll/List"},
        {"Episode", [&] { controller->OpenEpisode(district); }, "Scroll/List"},
        {"Learning", [&] { controller->OpenLearning(); }, "FoundationList/List"},
        {"Status", [&] { controller->OpenStatus(nullptr); }, "StatusTabs/SelectedStyles/List"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.view);
        const std::string view = std::string("Popup/Window/") + c.view;
        Open(c.open, view);
        // Status only has to open here; every other popup must also have at least one row in its
        // list.
        if (std::string(c.view) != "Status") {
            EXPECT_FALSE(game->Find(view + "/" + c.list)->children().empty());
        }
        controller->ClosePopup();
        Settle();
    }
    // The portrait is checked only for a number above 0, which also forms the node's name: 3 would
    // be looked up as Portrait3.
    const int portrait = Tamarind::Helper::PopupStatusHelper::PortraitOf(player->name());
    Open([&] { controller->OpenStatus(nullptr); }, "Popup/Window/Status");
    if (portrait > 0) {
        EXPECT_TRUE(Visible("Popup/Window/Status/Portrait/Portrait" + std::to_string(portrait)));
    }
}

// The ending pictures carry no words: the screen names the ending reached and tells its story.
TEST_F(ShippedContentTest, TheEndingScreenNamesTheEndingReached) {
    const auto& characters = GameController::characters->collection;
    ASSERT_FALSE(characters.empty());
    auto p = std::make_shared<Player>(Player::FromCharacter(characters.front(), 1));
    p->maxDay = 1800;
    p->SetDay(40);
    player = p;
    controller->Init(p, false);
    WaitFor(Waiting::Action);
    p->Set("daysNoCash", "50");
    const Tamarind::Data::Ending* debt = nullptr;
    // Takes the first ending in collection order that holds for this player, since several may,
    // and expects the screen to make the same choice.
    for (const auto& ending : GameController::endings->collection)
        if (ending.Validate(*p)) {
            debt = &ending;
            break;
        }
    ASSERT_TRUE(debt) << "no ending holds for a player 50 days without cash";
    controller->EndingAction();
    Settle();
    EXPECT_TRUE(Visible("Ending/Picture"));
    EXPECT_EQ(Text("Ending/Picture/Name"), debt->name());
    EXPECT_EQ(Text("Ending/Picture/Description"), debt->description());
    // Without this, a blank label would match a blank description and the comparison above would
    // prove nothing.
    EXPECT_FALSE(debt->description().empty());
}

}  // namespace
}  // namespace popuptest
