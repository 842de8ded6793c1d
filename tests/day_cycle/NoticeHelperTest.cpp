// The notice queues: what shows when, which callbacks run when, the shared
// type, the history, the speed and the cases where a notice shows nothing.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "day_cycle/DayTestSupport.h"
#include "engine/json/JsonParser.h"
#include "engine/ui/Label.h"
#include "engine/ui/Panel.h"
#include "game/Helper/NoticeHelper.h"

namespace daytest {
namespace {

using Tamarind::Helper::NoticeHelper;

// Shown notices and finished callbacks are written to one shared log, so a single comparison
// checks the order of both. A type other than 0 is added after the id, as in "show mood 1".
class NoticeHelperTest : public DayTest {
protected:
    void SetUp() override {
        DayTest::SetUp();
        notices.onShown = [this](const Tamarind::Data::Notice& n, int type) {
            log.push_back("show " + n.id() + (type ? " " + std::to_string(type) : ""));
        };
    }
    // The text is captured by value because the callback can run long after this call has
    // returned.
    NoticeHelper::Callback Note(const std::string& what) {
        return [this, what] { log.push_back(what); };
    }
    // Steps the clock far enough for the queues filled in these tests to play out.
    void Drain() { runtime->FastForward(60); }

    NoticeHelper notices;
    std::vector<std::string> log;
};

// The overload with an id and queue 1 stores a notice, and the one with just a queue and a
// callback plays what is stored. The finish callback "f" comes after the last notice but before
// "a", "b" and "c", so code in a notice's callback can rely on the finish having run.
TEST_F(NoticeHelperTest, AQueueFinishRunsBeforeTheCallbacksOfItsNotices) {
    notices.StartNotice("mood", 1, Note("a"), "+1", 1);
    notices.StartNotice("fitness", 1, Note("b"), "-1", -1);
    notices.StartNotice("cash", 1, Note("c"), "+5", 1);
    Drain();
    EXPECT_TRUE(log.empty()) << "the day-end queue only stores";
    notices.StartNotice(1, Note("f"));
    Drain();
    EXPECT_EQ(
        log, (std::vector<std::string>{"show mood 1", "show fitness -1", "show cash 1", "f", "a", "b", "c"}));

    log.clear();
    // No Drain follows, which shows that the callback runs inside the call.
    notices.StartNotice(1, Note("empty"));
    EXPECT_EQ(log, std::vector<std::string>{"empty"}) << "an empty queue finishes at once";
}

// The default queue starts by itself when nothing is on screen. Here the mood notice is showing,
// so the office notice is held until queue 1 has finished and run its callbacks.
TEST_F(NoticeHelperTest, ADefaultQueueNoticeWaitsForTheOneOnScreen) {
    notices.StartNotice("mood", 1, Note("queued"), "", 1);
    notices.StartNotice(1, Note("day end"));
    notices.StartNotice("officeHea", Note("office"));
    EXPECT_EQ(notices.queueList[0].size(), 1u) << "queue 0 waits while a queue-1 notice plays";
    Drain();
    EXPECT_EQ(log,
              (std::vector<std::string>{"show mood 1", "day end", "queued", "show officeHea", "office"}));
}

TEST_F(NoticeHelperTest, PlayingAQueueWhileANoticeShowsWaitsForIt) {
    notices.StartNotice("officeHea", Note("first"));
    // Kept to show that storing a notice in queue 1 does not shorten or lengthen the showing
    // already under way.
    const double wait = notices.waitseconds;
    notices.StartNotice("mood", 1, Note("m"), "", 1);
    EXPECT_EQ(notices.waitseconds, wait) << "a notice that only queues keeps the wait of the one on screen";
    notices.StartNotice(1, Note("f"));
    Drain();
    EXPECT_EQ(log, (std::vector<std::string>{"show officeHea", "first", "show mood 1", "f", "m"}));
}

// Queue -3 needs no play call: its notice follows the first one as any default notice would.
TEST_F(NoticeHelperTest, ANegativeQueueIsTheDefaultQueue) {
    notices.StartNotice("officeHea");
    notices.StartNotice("officeSocial", -3, Note("shown"));
    Drain();
    EXPECT_EQ(log, (std::vector<std::string>{"show officeHea", "show officeSocial", "shown"}));
}

// Callers continue the day from these callbacks, so a notice that cannot be shown must still run
// its own. The log is compared without a Drain, and nothing may be left in queue 1.
TEST_F(NoticeHelperTest, MissingOrDisabledNoticesRunTheirCallbackAtOnce) {
    notices.StartNotice("noSuchNotice", Note("missing"));
    notices.enabled = false;
    notices.StartNotice("mood", 1, Note("disabled"), "", 1);
    notices.enabled = true;
    EXPECT_EQ(log, (std::vector<std::string>{"missing", "disabled"}));
    EXPECT_TRUE(notices.queueList[1].empty());
}

// Both calls use the id "mood" and so the same record. The second call sets its type to -1 before
// either notice has been shown, so the first one shows -1 as well.
TEST_F(NoticeHelperTest, TheTypeLivesOnTheSharedRecord) {
    notices.StartNotice("mood", 1, {}, "+1", 1);
    notices.StartNotice("mood", 1, {}, "-1", -1);
    notices.StartNotice(1, {});
    Drain();
    EXPECT_EQ(log, (std::vector<std::string>{"show mood -1", "show mood -1"}));
}

TEST_F(NoticeHelperTest, ReplacementHistoryAndColours) {
    notices.StartNotice("expenseRent", "2,200.0", 0);
    Drain();
    EXPECT_EQ(notices.shownText, "租金 2,200.0");
    notices.StartNotice("default");
    Drain();
    EXPECT_EQ(notices.shownText, "") << "no replacement text leaves nothing";
    notices.StartNotice("monthlySalary", {}, "", 1);
    // Checked before the Drain, since the first notice in an idle default queue is on screen at
    // once.
    EXPECT_EQ(notices.shownColor, NoticeHelper::kGainColor);
    Drain();
    // With the three before them this makes 23 showings, more than the history holds, so the
    // oldest drop out. The last one, i = 19, is odd and therefore "officeHea", whose text must be
    // in the front row.
    for (int i = 0; i < 20; ++i) notices.StartNotice(i % 2 ? "officeHea" : "officeSocial");
    Drain();
    EXPECT_EQ(notices.noticeHistories.size(), NoticeHelper::kHistorySize);
    const auto rows = notices.InitNoticeHistoryTable();
    ASSERT_EQ(rows.size(), 16u);
    EXPECT_EQ(rows.front().text, "你在公司偷懶了一天。") << "newest first";
    EXPECT_EQ(rows.front().time.size(), 5u);  // HH:mm
}

// A row has to copy text and type when its notice shows. If it pointed at the record instead, the
// older row would read "0.0" with the gain colour after the second showing.
TEST_F(NoticeHelperTest, EachHistoryRowKeepsTheTextAndTypeOfItsOwnShowing) {
    // Both showings write the one record of "expenseRent"; the older row must not take the newer text.
    notices.StartNotice("expenseRent", "2,200.0", -1);
    Drain();
    notices.StartNotice("expenseRent", "0.0", 1);
    Drain();
    const auto rows = notices.InitNoticeHistoryTable();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].text, "租金 0.0");
    EXPECT_EQ(rows[0].marker, NoticeHelper::kGainColor);
    EXPECT_EQ(rows[1].text, "租金 2,200.0");
    EXPECT_EQ(rows[1].marker, NoticeHelper::kLossColor);
}

// The wait is the animation's length times a factor times (1.3 - speed). The factor is 1.5 for a
// plain notice, 1 for a gain and 2.5 for the guide, so a higher speed means a shorter wait.
TEST_F(NoticeHelperTest, TheSpeedScalesThePanelAnimation) {
    // A panel with one 1 s animation and no delay.
    engine::ui::Panel panel("Panel");
    panel.AddTween(engine::ui::Tween::Kind::Alpha).SetFrom(0.0f).SetTo(1.0f).SetTiming(1.0);
    engine::ui::Label text("Text");
    notices.AttachView(&panel, &text, nullptr);
    struct Case {
        float speed;
        const char* id;
        int type;
        double wait;
    } cases[] = {
        {1.0f, "officeHea", 0, 0.45},       // 1 x 1.5 x 0.3
        {0.5f, "officeHea", 0, 1.2},        // 1 x 1.5 x 0.8
        {0.5f, "mood", 1, 0.8},             // a gain has no extra factor
        {0.0f, "playingGuide01", 0, 3.25},  // 1 x 2.5 x 1.3
    };
    for (const auto& c : cases) {
        // Set before StartNotice, because the wait is worked out during that call.
        notices.speedRatio = c.speed;
        notices.StartNotice(c.id, {}, "", c.type);
        EXPECT_NEAR(notices.waitseconds, c.wait, 1e-6) << c.id << " at " << c.speed;
        // The animation must end before the next row starts, or that row would scale a length that
        // is already scaled.
        Drain();
        EXPECT_NEAR(panel.Tweens().front()->duration, 1.0, 1e-9) << "the duration is restored";
    }
    EXPECT_EQ(text.text(), "歡迎來到香港！");
}

}  // namespace
}  // namespace daytest
