#pragma once

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "engine/runtime/Random.h"
#include "engine/runtime/Runtime.h"
#include "game/Battle/BattleView.h"

namespace engine::ui {
class Label;
class Node;
class ProgressBar;
class Sprite;
}  // namespace engine::ui
namespace Tamarind::Controller {
class BattleController;
}

// The battle screen of the layout "battle": bars, labels, slots, the grid,
// the covers, the banners, the effects and the camera shake, driven by the
// battle's flow. Its touches go to the controller.
class BattleScreen : public BattleView {
public:
    // `root` is an instance of the layout; the screen keeps it alive.
    BattleScreen(std::shared_ptr<engine::ui::Node> root, Tamarind::Controller::BattleController& battle);
    ~BattleScreen() override;
    BattleScreen(const BattleScreen&) = delete;
    BattleScreen& operator=(const BattleScreen&) = delete;

    // A screen over a fresh instance of the process-wide library's layout
    // "battle"; null (the library logs why) when there is none. The caller adds
    // root() to its stage and sets the controller's `view`.
    static std::unique_ptr<BattleScreen> Create(Tamarind::Controller::BattleController& battle);

    engine::ui::Node& root() { return *root_; }

    // The skill banner's vertical places for the local fighter's skills and the opponent's.
    float labelPositionPlayer = 780;
    float labelPositionOpponenet = 360;
    float bgPositionPlayer = 750;
    float bgPositionOpponenet = 330;
    // Camera shake: amplitude (1 = 40 canvas pixels), and its length for an explosive hit.
    float magnitude = 0.5f;
    double shakeSeconds = 1.0;

    void ShowOpponent(const Tamarind::Data::Player& opponent) override;
    void ClearOpponent() override;
    void SetRoundLabel(int round) override;
    void UpdateBars(const Tamarind::Data::Player& self, const Tamarind::Data::Player& opponent,
                    bool isPVP) override;
    void ShowOwnHealth(int health) override;
    void RefreshCells(const BattlePatterns::Grid& cells) override;
    double PlayCellTaken(const CellHelper& cell) override;
    std::vector<std::shared_ptr<engine::ui::Node>> SlotViews(bool self) override;
    void SetStyleSlot(bool self, int slot, const std::string& pattern, int orientation, bool shown) override;
    double FlashStyleSlot(bool self, int slot) override;
    double PulseStyleSlot(int slot) override;
    void ResetMarkers() override;
    void SpinMarkers() override;
    double StartGridMask() override;
    void GridMaskSolid() override;
    double StopGridMask() override;
    void SetBattleMask(bool on) override;
    double PlayStartBanner() override;
    void ResetStartBanner() override;
    void PlayRoundBanner(int round, std::function<void()> atFull) override;
    double PlaySkillBanner(const std::string& styleId, const std::string& name, bool selfSide) override;
    void PlayGridHide() override;
    void PlayGridShow() override;
    void StartAttackEffect(int damage, bool selfMoving) override;
    void StartExplodeAttackEffect(int damage, bool selfMoving) override;
    void StartMissEffect(bool selfMoving) override;
    void StartManaEffect(int amount, bool selfMoving) override;
    double ShowEnd(bool victory) override;
    void HideEnd() override;

    // Whether the camera is shaking now.
    bool shaking() const { return shakeLeft_ > 0; }

private:
    engine::ui::Node& At(const char* path) const;
    engine::ui::Node* Side(bool opponentSide) const;
    // Shows a node, plays its tweens from the start, and hides it after `seconds`.
    void Flash(engine::ui::Node& node, double seconds);
    void Damage(engine::ui::Node& side, const char* label, int amount, double seconds);
    void Shake(double seconds);
    void Animate(double dt);
    std::string Frame(const std::vector<std::string>& frames) const;

    std::shared_ptr<engine::ui::Node> root_;
    Tamarind::Controller::BattleController& battle_;
    engine::Runtime& runtime_;
    std::weak_ptr<engine::Runtime> runtimeAlive_;
    std::vector<std::string> attackFrames_;
    std::vector<std::string> manaFrames_;
    BattlePatterns::Grid cells_{};
    double clock_ = 0;
    double shakeLeft_ = 0;
    double shakeLength_ = 0;
    // The shake's own draws: the battle's random source decides moves only.
    engine::Random shakeRandom_{0xC0FFEEu};
};
