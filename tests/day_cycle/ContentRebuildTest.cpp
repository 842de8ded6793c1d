// The day cycle keeps what it reads from content (ending conditions, the
// notices by id) between evenings; a rebuilt collection must still be seen.
#include "day_cycle/DayTestSupport.h"

#include "engine/json/JsonParser.h"
#include "game/Data/NoticeCollection.h"

namespace daytest {
namespace {

using ContentRebuildTest = DayTest;
using Tamarind::Data::NoticeCollection;

TEST_F(ContentRebuildTest, ADownloadedEndingsAndNoticesListReplacesWhatTheEveningsRead) {
    // Cash of 2,000,000 is picked to satisfy the fixture's first ending and to fall short of the
    // 5,000,000 that the replacement list asks for further down.
    StartCareer(40, [](Player& p) { p.SetCash(2000000); });
    // Both the ending and the notice are read once before the rebuild, so anything kept from a
    // first read is already filled. Without these reads the test could not tell a refreshed copy
    // from one that was never made.
    ASSERT_TRUE(GameController::endings->collection.front().Validate(*player)) << "read before the rebuild";
    ASSERT_NE(GameController::notices->GetNoticeById("officeHea"), nullptr);

    auto& prefs = engine::PreferenceStore::Current();
    prefs.SetString(
        "gamedata_endings",
        R"([{"id":"tycoon","typeId":"1","spriteName":"ending_rich","name":"巨富","description":"",)"
        R"("conditions":[{"leftVariable":{"source":"self","value":"cash"},"comparison":">=",)"
        R"("rightVariable":{"source":"constant","value":"5000000"}}]}])");
    prefs.SetString("gamedata_notices", R"([{"id":"homeRest","text":"新的休息。"}])");
    // The career is already running here, so the same controller has to pick up the new lists; it
    // is not created or initialised again.
    GameController::BuildCollections();

    EXPECT_EQ(GameController::notices->GetNoticeById("officeHea"), nullptr);
    ASSERT_NE(GameController::notices->GetNoticeById("homeRest"), nullptr);
    EXPECT_EQ(GameController::notices->GetNoticeById("homeRest")->text(), "新的休息。");

    WaitFor(Waiting::Action);
    controller->HomeRest();
    runtime->FastForward(8);
    EXPECT_EQ(controller->reachedEnding, "") << "the old list's \"rich\" would have ended the career";
    // 6,000,000 passes the new condition of at least 5,000,000, so the second evening at home ends
    // the career under the new id.
    player->SetCash(6000000);
    WaitFor(Waiting::Action);
    controller->HomeRest();
    runtime->FastForward(8);
    EXPECT_EQ(controller->reachedEnding, "tycoon");
}

// The notices' index watches the list's shape, not every record: growing,
// shrinking and refilling it must still be seen.
TEST(NoticeIndexTest, GrowingShrinkingAndRefillingTheListIsSeen) {
    const auto node = [](const char* json) { return engine::json::Parse(json); };
    NoticeCollection notices(node(R"([{"id":"a","text":"1"},{"id":"b","text":"2"}])"));
    ASSERT_NE(notices.GetNoticeById("b"), nullptr);
    // Asking for "c" while it is absent also checks that a miss is not remembered once the record
    // is appended below.
    EXPECT_EQ(notices.GetNoticeById("c"), nullptr);

    notices.collection.emplace_back(node(R"({"id":"c","text":"3"})"));
    ASSERT_NE(notices.GetNoticeById("c"), nullptr) << "appended";
    EXPECT_EQ(notices.GetNoticeById("c")->text(), "3");

    notices.collection.pop_back();
    EXPECT_EQ(notices.GetNoticeById("c"), nullptr) << "removed";

    // The list had two records at the last lookup and has two again after the refill, but in the
    // opposite order. An index that compared only the size would still point "a" at position 0,
    // where "b" now stands, which is why the texts are checked and not just that something is
    // found.
    notices.collection.clear();
    notices.collection.emplace_back(node(R"({"id":"b","text":"new b"})"));
    notices.collection.emplace_back(node(R"({"id":"a","text":"new a"})"));
    ASSERT_NE(notices.GetNoticeById("a"), nullptr) << "refilled in the same storage";
    EXPECT_EQ(notices.GetNoticeById("a")->text(), "new a");
    EXPECT_EQ(notices.GetNoticeById("b")->text(), "new b");
}

}  // namespace
}  // namespace daytest
