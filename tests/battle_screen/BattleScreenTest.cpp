// The battle screen of the shipped layout, played through its own touches
// and drawn headless. With TAMARIND_SCREENSHOT_DIR set, the pictures are kept
// there (docs/ holds the ones made so).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <set>

#include "battle_logic/BattleTestSupport.h"
#include "engine/render/Canvas.h"
#include "engine/ui/Label.h"
#include "engine/ui/LayoutLibrary.h"
#include "engine/ui/Stage.h"
#include "game/Battle/BattleScreen.h"

namespace BattleTests {
namespace {

// Points at the shipped assets, not at test data, so a change to the real layout or art is what
// these tests see.
const std::filesystem::path kAssets = std::filesystem::path(TAMARIND_TEST_DATA) / ".." / ".." / "assets";

// The screen, noting the moments worth a picture.
class WatchedScreen : public BattleScreen {
public:
    using BattleScreen::BattleScreen;
    double PulseStyleSlot(int slot) override {
        // Notes the hint and passes the base result on unchanged, so the battle's timing is the
        // same as without the watcher.
        hinted = true;
        return BattleScreen::PulseStyleSlot(slot);
    }
    void StartAttackEffect(int damage, bool selfMoving) override {
        // Just the local side's hits are noted, because the picture and the check that follow look
        // at the opponent's effects.
        if (selfMoving) hitOpponent = true;
        BattleScreen::StartAttackEffect(damage, selfMoving);
    }
    void StartExplodeAttackEffect(int damage, bool selfMoving) override {
        if (selfMoving) hitOpponent = true;
        BattleScreen::StartExplodeAttackEffect(damage, selfMoving);
    }
    void PlayRoundBanner(int round, std::function<void()> atFull) override {
        roundBanner = true;
        // The callback is handed on to the base; kept here, whatever the caller wants done at the
        // banner's peak would not happen.
        BattleScreen::PlayRoundBanner(round, std::move(atFull));
    }
    // The test clears this after each hint to catch the next one, whereas hitOpponent stays set
    // after the first hit.
    bool hinted = false;
    bool hitOpponent = false;
    bool roundBanner = false;
};

class BattleScreenTest : public BattleTest {
protected:
    // The order matters: the base SetUp comes first because the runtime is used here, the layout
    // has to be instantiated before the screen is built on its root, and the view is in place
    // before a test calls Init.
    void SetUp() override {
        BattleTest::SetUp();
        auto text = engine::ReadFile(kAssets / "layouts" / "battle.json");
        ASSERT_TRUE(text);
        ASSERT_TRUE(layouts.LoadText("battle", *text, "battle.json"));
        EXPECT_TRUE(layouts.errors().empty());
        auto root = layouts.Instantiate("battle");
        ASSERT_TRUE(root);
        stage.root().AddChild(root);
        stage.AttachTo(*runtime);
        screen = std::make_unique<WatchedScreen>(root, battle);
        battle.view = screen.get();
        const char* dir = std::getenv("TAMARIND_SCREENSHOT_DIR");
        // A variable that is set but empty counts as not set.
        keep = dir && *dir;
        outDir = keep ? std::filesystem::path(dir) : std::filesystem::temp_directory_path();
    }

    // Renders the stage as it stands at this moment. The picture is written even when it is not
    // kept, so saving is tested in every run; it is then deleted, and the returned path no longer
    // exists. If no canvas can be made, the failure is recorded and an empty path comes back.
    std::filesystem::path Snapshot(const std::string& name) {
        engine::render::Canvas::Assets assets = engine::render::Canvas::DefaultAssets();
        assets.artRoot = kAssets / "art";
        std::string error;
        auto canvas = engine::render::Canvas::Offscreen(stage.canvasSize(), assets, error);
        EXPECT_TRUE(canvas) << error;
        if (!canvas) return {};
        canvas->Render(stage);
        const auto file = outDir / (keep ? name + ".png" : "tamarind_" + name + "_test.png");
        EXPECT_TRUE(canvas->SavePng(file, error)) << error;
        EXPECT_TRUE(std::filesystem::exists(file));
        if (!keep) std::filesystem::remove(file);
        return file;
    }

    // A tap at the middle of a node, as a finger gives it.
    engine::ui::Node* TapNode(const std::string& path) {
        engine::ui::Node* node = stage.root().Find(path);
        if (!node) return nullptr;
        const auto box = node->WorldBounds();
        // Returns the node that the tap reached, which may be a cover lying above the one aimed
        // at, so callers compare the two. An unknown path gave null above.
        return stage.Tap({box.x + box.w / 2, box.y + box.h / 2});
    }

    engine::ui::LayoutLibrary layouts;
    engine::ui::Stage stage;
    BattleController battle{&host};
    std::unique_ptr<WatchedScreen> screen;
    bool keep = false;
    std::filesystem::path outDir;
};

TEST_F(BattleScreenTest, ABattlePlayedThroughTheScreen) {
    battle.victoryCallback = [] {};
    battle.Init(Fighter("npc"), false, false);
    EXPECT_EQ(stage.root().FindAs<engine::ui::Label>("Battle/Shake/Opponent/Name")->text(), "古惑仔");
    runtime->Advance(0.3, 1.0 / 30);  // the banner follows the black cover
    EXPECT_TRUE(stage.root().Find("Battle/Shake/StartBanner")->shown());
    // A tap during the start banner is stopped by the input cover.
    EXPECT_NE(TapNode("Battle/Shake/Grid/Cell5"), stage.root().Find("Battle/Shake/Grid/Cell5"));

    // Names of the moments already pictured, so each is taken once however often it recurs.
    std::set<std::string> taken;
    const double step = 1.0 / 30;
    // The 900 seconds guard against a battle that does not finish. The extra Advance calls inside
    // the loop are not added to t, so simulated time may run somewhat longer.
    for (double t = 0; t < 900 && !battle.closedDown; t += step) {
        // A player taps once the covers are gone.
        if (battle.AwaitingLocalMove() && !stage.root().Find("Battle/InputCover")->shown() &&
            !stage.root().Find("Battle/Shake/GridCover")->shown())
            for (int i = 1; i <= 9; ++i)
                if (battle.cells[i - 1].IsFree()) {
                    // Node names count cells from 1, the cells array from 0.
                    const std::string path = "Battle/Shake/Grid/Cell" + std::to_string(i);
                    engine::ui::Node* reached = TapNode(path);
                    // With the covers hidden, the tap must land on the cell itself; the message
                    // names whatever node caught it instead.
                    EXPECT_EQ(reached, stage.root().Find(path)) << (reached ? reached->Path() : "nothing");
                    // One tap per frame: after it the battle may no longer be waiting for a move.
                    break;
                }
        runtime->RunFrame(step);
        if (screen->hitOpponent && !taken.count("hit")) {
            runtime->Advance(0.3, step);  // the effect in full swing
            EXPECT_TRUE(stage.root().Find("Battle/Shake/Opponent/Effects/Damage")->shown());
            Snapshot("battle_hit");
            taken.insert("hit");
        }
        if (screen->hinted) {
            // Reset before the checks so that the next pulse is noticed again.
            screen->hinted = false;
            // A pulsing style slot has to come with at least one marked cell on the board.
            EXPECT_TRUE(std::any_of(battle.cells.begin(), battle.cells.end(),
                                    [](const CellHelper& c) { return c.isMarked; }));
            // Best with the round banner up as well.
            if (!taken.count("hint+round") && stage.root().Find("Battle/Shake/RoundBanner")->shown()) {
                // The combined picture goes first when the round banner is up; a later hint, with
                // or without the banner, then fills the plain one.
                Snapshot("battle_hint_round");
                taken.insert("hint+round");
            } else if (!taken.count("hint")) {
                Snapshot("battle_hint");
                taken.insert("hint");
            }
        }
        if (battle.isBattleEnd && !taken.count("end")) {
            // The battle is over before it closes down, and the end panel needs this moment to
            // appear. The loop itself runs on until closedDown.
            runtime->Advance(0.6, step);
            EXPECT_TRUE(stage.root().Find("Battle/EndPanel/Victory")->VisibleInHierarchy());
            Snapshot("battle_end");
            taken.insert("end");
        }
    }
    // Tells a battle that finished from a loop that ran out of time.
    EXPECT_TRUE(battle.closedDown);
    // The hint pictures are not demanded, since whether a hint appears depends on how the battle
    // goes.
    EXPECT_TRUE(taken.count("hit"));
    EXPECT_TRUE(taken.count("end"));
    EXPECT_EQ(audio->lastSound().empty(), false);
}

// Calls the effects directly, without a battle. The clock runs in three stretches: 30 frames of
// 1/60 make 0.5 seconds, then 1.05, just past the end of the shake, then 1.55, just past the end
// of the effect.
TEST_F(BattleScreenTest, AnExplosiveHitShakesForASecondAndShowsForOneAndAHalf) {
    engine::ui::Node& explode = *stage.root().Find("Battle/Shake/Opponent/Effects/Explode");
    engine::ui::Node& shake = *stage.root().Find("Battle/Shake");
    screen->StartExplodeAttackEffect(42, true);
    EXPECT_TRUE(screen->shaking());
    EXPECT_TRUE(explode.shown());
    EXPECT_EQ(stage.root().FindAs<engine::ui::Label>("Battle/Shake/Opponent/Effects/Damage")->text(), "-42");
    bool moved = false;
    for (int frame = 0; frame < 30; ++frame) {
        runtime->RunFrame(1.0 / 60);
        // Gathered over all frames, as the offset may happen to be zero in a single one.
        moved |= shake.position.x != 0 || shake.position.y != 0;
    }
    EXPECT_TRUE(moved);
    runtime->Advance(0.55, 1.0 / 60);
    EXPECT_FALSE(screen->shaking());
    // The node must come back to exactly zero, or the whole battle view would stay shifted.
    EXPECT_EQ(shake.position.x, 0);
    EXPECT_EQ(shake.position.y, 0);
    EXPECT_TRUE(explode.shown());  // the effect outlasts the shake
    runtime->Advance(0.5, 1.0 / 60);
    EXPECT_FALSE(explode.shown());
    // A hit on the local side flashes it red and shakes nothing.
    screen->StartAttackEffect(7, false);
    EXPECT_TRUE(stage.root().Find("Battle/Shake/Local/RedFlash")->shown());
    EXPECT_FALSE(screen->shaking());
}

}  // namespace
}  // namespace BattleTests
