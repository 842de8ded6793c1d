#include "game/Battle/BattleScreen.h"

#include <algorithm>

#include "engine/log/Log.h"
#include "engine/ui/Button.h"
#include "engine/ui/Label.h"
#include "engine/ui/LayoutLibrary.h"
#include "engine/ui/Node.h"
#include "engine/ui/ProgressBar.h"
#include "engine/ui/Sprite.h"
#include "engine/ui/TweenGroup.h"
#include "game/Controller/BattleController.h"
#include "game/Data/Player.h"

using engine::ui::Button;
using engine::ui::Label;
using engine::ui::Node;
using engine::ui::ProgressBar;
using engine::ui::Sprite;
using engine::ui::TweenGroup;
using Tamarind::Data::Player;

namespace {

// Frames per second of the attack and mana marks.
constexpr double kFrameRate = 8;
// Canvas pixels per unit of `magnitude`: a magnitude of 0.5 shakes by up to 20 pixels each way.
constexpr float kPixelsPerUnit = 40;

// A node that stands in for a missing one, so a broken layout shows less but never crashes.
Node& Missing() {
    // One node serves every failed lookup, so nothing may depend on what was last set on it. Being
    // a plain Node, it fails the casts to Label, Sprite, Button and ProgressBar, and those steps
    // are skipped.
    static std::shared_ptr<Node> missing = std::make_shared<Node>("missing");
    return *missing;
}

void SetText(Node& node, const std::string& text) {
    if (auto* label = dynamic_cast<Label*>(&node)) label->SetText(text);
}

void Restart(Node& node, const char* tween) {
    if (auto* t = node.FindTween(tween)) t->Restart(true);
}

// 0 without the tween, so a caller that waits for the result goes straight on.
double Length(const Node& node, const char* tween) {
    const auto* t = node.FindTween(tween);
    return t ? t->TotalTime() : 0.0;
}

// Tweens a bar from where it stands to `value`.
void TweenBar(Node& node, float value) {
    auto* bar = dynamic_cast<ProgressBar*>(&node);
    if (!bar) return;
    if (auto* tween = node.FindTween("fill")) {
        // Starting from the value now shown keeps a bar from jumping when a new change arrives in
        // the middle of a tween.
        tween->SetFrom(bar->value()).SetTo(value);
        tween->Restart(true);
    } else {
        bar->SetValue(value);
    }
}

// A full value of 0 or less gives an empty bar and avoids the division; 120 of 100 is held at 1.
float Ratio(int value, int full) {
    return full > 0 ? std::clamp(static_cast<float>(value) / static_cast<float>(full), 0.0f, 1.0f) : 0.0f;
}

}  // namespace

BattleScreen::BattleScreen(std::shared_ptr<Node> root, Tamarind::Controller::BattleController& battle)
    : root_(std::move(root)),
      battle_(battle),
      runtime_(engine::Runtime::Current()),
      runtimeAlive_(engine::Runtime::CurrentShared()) {
    for (const char* path : {"Art/AttackFrames", "Art/ManaFrames"}) {
        // The layout itself lists the animation frames: each Sprite child gives its image name, in
        // child order, and Frame cycles through them.
        auto& frames = std::string(path) == "Art/AttackFrames" ? attackFrames_ : manaFrames_;
        for (const auto& child : At(path).children())
            if (auto* sprite = dynamic_cast<Sprite*>(child.get())) frames.push_back(sprite->image);
    }
    for (int i = 0; i < 9; ++i) {
        cells_[i].cellIndex = i + 1;
        // Array indices run from 0 to 8, while the node names and the controller's cell numbers
        // run from 1 to 9.
        if (auto* cell = dynamic_cast<Button*>(&At(("Shake/Grid/Cell" + std::to_string(i + 1)).c_str())))
            cell->onClick = [this, i] { battle_.OnCellClick(i + 1); };
    }
    auto wire = [this](const char* path, std::function<void()> action) {
        if (auto* button = dynamic_cast<Button*>(&At(path))) button->onClick = std::move(action);
    };
    wire("Shake/Opponent/Portrait", [this] { battle_.OpenOpponentStatusPopup(); });
    wire("Shake/Local/Quit", [this] { battle_.QuitBattle(); });
    wire("EndPanel/Defeat/Revival", [this] { battle_.Revival(); });
    wire("EndPanel/Defeat/End", [this] { battle_.EndGameButton(); });
    runtime_.OnAnimate(this, [this](double dt) { Animate(dt); });
}

// Null when the layout cannot be instantiated, so the caller must check the result.
std::unique_ptr<BattleScreen> BattleScreen::Create(Tamarind::Controller::BattleController& battle) {
    auto root = engine::ui::LayoutLibrary::Current().Instantiate("battle");
    if (!root) return nullptr;
    return std::make_unique<BattleScreen>(std::move(root), battle);
}

BattleScreen::~BattleScreen() {
    // The runtime may be gone before the screen, and runtime_ is a bare reference, so the weak
    // handle is tested first. While the runtime lives, its callbacks hold `this` and must be
    // stopped here.
    if (runtimeAlive_.lock()) runtime_.StopAll(this);
}

Node& BattleScreen::At(const char* path) const {
    std::string failed;
    if (Node* node = root_->Find(path, &failed)) return *node;
    // Logged on every failed lookup; `failed` names the part of the path where the search stopped.
    engine::Log::Error("battle layout: no node '{}' (at '{}')", path, failed);
    return Missing();
}

// The attack and miss effects pass `selfMoving` straight in, because they appear on the side that
// is not moving.
Node* BattleScreen::Side(bool opponentSide) const {
    return &At(opponentSide ? "Shake/Opponent/Effects" : "Shake/Local/Effects");
}

std::string BattleScreen::Frame(const std::vector<std::string>& frames) const {
    if (frames.empty()) return "none";
    // One clock drives all cells, so equal marks stay in step. At 0.5 seconds with three frames,
    // 0.5 * 8 = 4 and 4 % 3 picks frame 1.
    return frames[static_cast<size_t>(clock_ * kFrameRate) % frames.size()];
}

void BattleScreen::Animate(double dt) {
    clock_ += dt;
    for (int i = 0; i < 9; ++i) {
        const CellHelper& cell = cells_[i];
        // Marks in other states keep the image that RefreshCells gave them.
        if (cell.state != CellHelper::States::Attack && cell.state != CellHelper::States::Mana) continue;
        if (auto* mark =
                dynamic_cast<Sprite*>(&At(("Shake/Grid/Cell" + std::to_string(i + 1) + "/Mark").c_str())))
            mark->image = Frame(cell.state == CellHelper::States::Attack ? attackFrames_ : manaFrames_);
    }
    Node& shake = At("Shake");
    if (shakeLeft_ > 0) {
        shakeLeft_ -= dt;
        // shakeLength_ is above zero whenever time is left, so the division below holds. In a
        // shake of 0.4 seconds the fade is 0 up to 0.3; at 0.35 it is 0.875 * 4 - 3 = 0.5, half
        // strength.
        const double elapsed = shakeLength_ - shakeLeft_;
        // Full strength for three quarters of the time, then fading to none.
        const double fade = std::clamp(elapsed / shakeLength_ * 4 - 3, 0.0, 1.0);
        const float amplitude = static_cast<float>((1 - fade) * magnitude * kPixelsPerUnit);
        shake.position = {static_cast<float>(shakeRandom_.Unit() * 2 - 1) * amplitude,
                          static_cast<float>(shakeRandom_.Unit() * 2 - 1) * amplitude};
        // Without this the board would stay at its last random offset.
        if (shakeLeft_ <= 0) shake.position = {0, 0};
    }
}

// Only sets the times; Animate does the moving. A call during a shake starts it over rather than
// adding to it.
void BattleScreen::Shake(double seconds) {
    shakeLength_ = shakeLeft_ = seconds;
}

void BattleScreen::ShowOpponent(const Player& opponent) {
    SetText(At("Shake/Opponent/Name"), opponent.name());
    SetText(At("Shake/Opponent/Title"), opponent.title());
    if (auto* portrait = dynamic_cast<Sprite*>(&At("Shake/Opponent/Portrait/Image")))
        portrait->image = opponent.sprite().empty() ? "opponent" : opponent.sprite();
}

// Empties the two texts only; the portrait keeps its last image.
void BattleScreen::ClearOpponent() {
    SetText(At("Shake/Opponent/Name"), "");
    SetText(At("Shake/Opponent/Title"), "");
}

void BattleScreen::SetRoundLabel(int round) {
    SetText(At("Shake/Round"), "第 " + std::to_string(round) + " 回");
}

void BattleScreen::UpdateBars(const Player& self, const Player& opponent, bool isPVP) {
    TweenBar(At("Shake/Opponent/HealthBar"), Ratio(opponent.health(), opponent.healthMax()));
    TweenBar(At("Shake/Opponent/ManaBar"), Ratio(opponent.mana(), opponent.manaMax()));
    // Outside PvP the day screen's own bars show the player.
    for (const char* path : {"Shake/Local/HealthCaption", "Shake/Local/HealthBar", "Shake/Local/HealthValue",
                             "Shake/Local/ManaCaption", "Shake/Local/ManaBar", "Shake/Local/ManaValue"})
        At(path).SetShown(isPVP);
    if (!isPVP) return;
    TweenBar(At("Shake/Local/HealthBar"), Ratio(self.health(), self.healthMax()));
    TweenBar(At("Shake/Local/ManaBar"), Ratio(self.mana(), self.manaMax()));
    // The numbers change at once, while a bar with a "fill" tween glides to its value.
    SetText(At("Shake/Local/HealthValue"), std::to_string(self.health()));
    SetText(At("Shake/Local/ManaValue"), std::to_string(self.mana()));
}

// Changes the number alone; the bar follows at the next UpdateBars in PvP.
void BattleScreen::ShowOwnHealth(int health) {
    SetText(At("Shake/Local/HealthValue"), std::to_string(health));
}

void BattleScreen::RefreshCells(const BattlePatterns::Grid& cells) {
    // Animate and SpinMarkers work from this copy, so a change to the caller's grid shows only
    // after another RefreshCells.
    cells_ = cells;
    for (int i = 0; i < 9; ++i) {
        const CellHelper& cell = cells[i];
        const std::string path = "Shake/Grid/Cell" + std::to_string(i + 1);
        if (auto* button = dynamic_cast<Button*>(&At(path.c_str()))) button->enabled = cell.IsFree();
        if (auto* mark = dynamic_cast<Sprite*>(&At((path + "/Mark").c_str()))) {
            const bool animated =
                cell.state == CellHelper::States::Attack || cell.state == CellHelper::States::Mana;
            // Takes the current frame right away, so a fresh mark is correct before the next
            // Animate and in step with the others.
            mark->image = animated
                              ? Frame(cell.state == CellHelper::States::Attack ? attackFrames_ : manaFrames_)
                              : cell.SpriteName();
            const float edge = static_cast<float>(cell.SpriteSize());
            mark->size = {edge, edge};
        }
        At((path + "/Marker").c_str()).SetShown(cell.isMarked);
        // Captions keep the board readable where the art is missing.
        static const std::pair<const char*, CellHelper::States> kCaptions[] = {
            {"/Attack", CellHelper::States::Attack},
            {"/Mana", CellHelper::States::Mana},
            {"/Self", CellHelper::States::Self},
            {"/Opponent", CellHelper::States::Opponent}};
        // At most one caption shows per cell; a cell in state None shows none of them.
        for (const auto& [caption, state] : kCaptions)
            At((path + caption).c_str()).SetShown(cell.state == state);
    }
}

double BattleScreen::PlayCellTaken(const CellHelper& cell) {
    Node& mark = At(("Shake/Grid/Cell" + std::to_string(cell.cellIndex) + "/Mark").c_str());
    Restart(mark, "taken");
    // The wait covers the longest of all the mark's own tweens, not just "taken".
    return TweenGroup::Longest(mark.Tweens());
}

// The returned pointers share ownership, so the views stay alive for as long as the caller holds
// them.
std::vector<std::shared_ptr<Node>> BattleScreen::SlotViews(bool self) {
    std::vector<std::shared_ptr<Node>> views;
    Node& slots = At(self ? "Shake/Local/Slots" : "Shake/Opponent/Slots");
    for (const auto& child : slots.children()) views.push_back(child);
    return views;
}

void BattleScreen::SetStyleSlot(bool self, int slot, const std::string& pattern, int orientation,
                                bool shown) {
    const std::string path =
        std::string(self ? "Shake/Local/Slots/Slot" : "Shake/Opponent/Slots/Slot") + std::to_string(slot);
    Node& view = At(path.c_str());
    view.SetShown(shown);
    view.name = "Slot" + std::to_string(slot);
    if (auto* image = dynamic_cast<Sprite*>(&At((path + "/Image").c_str()))) {
        // The pattern text doubles as the image name, and the orientation turns that image instead
        // of naming another.
        image->image = pattern;
        image->quarterTurns = orientation;
    }
    SetText(At((path + "/Name").c_str()), pattern + "·" + std::to_string(orientation));
}

double BattleScreen::FlashStyleSlot(bool self, int slot) {
    const std::string path =
        std::string(self ? "Shake/Local/Slots/Slot" : "Shake/Opponent/Slots/Slot") + std::to_string(slot);
    Node& view = At(path.c_str());
    Restart(view, "flash");
    return Length(view, "flash");
}

// Exists for the local side only. ResetMarkers ends the pulse.
double BattleScreen::PulseStyleSlot(int slot) {
    Node& view = At(("Shake/Local/Slots/Slot" + std::to_string(slot)).c_str());
    Restart(view, "pulse");
    return Length(view, "pulse");
}

// Undoes SpinMarkers and PulseStyleSlot. The tweens are rewound and stopped first; rotation and
// scale are then set by hand, so the nodes come to rest upright and at full size even where a
// tween is missing.
void BattleScreen::ResetMarkers() {
    for (int i = 1; i <= 9; ++i) {
        Node& marker = At(("Shake/Grid/Cell" + std::to_string(i) + "/Marker").c_str());
        if (auto* spin = marker.FindTween("spin")) {
            spin->ResetToBeginning();
            spin->Stop();
        }
        marker.rotation = 0;
        marker.Hide();
    }
    // Slots are numbered from 0, unlike the cells above.
    for (int k = 0; k < 3; ++k) {
        Node& slot = At(("Shake/Local/Slots/Slot" + std::to_string(k)).c_str());
        if (auto* pulse = slot.FindTween("pulse")) {
            pulse->ResetToBeginning();
            pulse->Stop();
        }
        slot.scale = {1, 1};
    }
}

// Reads the marks from the stored grid, so RefreshCells must have delivered them first.
void BattleScreen::SpinMarkers() {
    for (int i = 0; i < 9; ++i)
        if (cells_[i].isMarked)
            Restart(At(("Shake/Grid/Cell" + std::to_string(i + 1) + "/Marker").c_str()), "spin");
}

double BattleScreen::StartGridMask() {
    Node& cover = At("Shake/GridCover");
    cover.Show();
    if (auto* fade = cover.FindTween("fade")) fade->PlayForward();
    return Length(cover, "fade");
}

// Sets full cover directly, without starting a tween.
void BattleScreen::GridMaskSolid() {
    At("Shake/GridCover").opacity = 1;
}

double BattleScreen::StopGridMask() {
    Node& cover = At("Shake/GridCover");
    if (auto* fade = cover.FindTween("fade")) fade->PlayReverse();
    const double length = Length(cover, "fade");
    runtime_.After(this, length, [this] {
        Node& c = At("Shake/GridCover");
        // StartGridMask may have run again while this timer was waiting. The cover is then no
        // longer faded out and must stay, so it is hidden only when practically transparent.
        if (c.opacity <= 0.01f) c.Hide();
    });
    return length;
}

// The input cover lies outside the "Shake" node, so it stays still while the board shakes.
void BattleScreen::SetBattleMask(bool on) {
    At("InputCover").SetShown(on);
}

double BattleScreen::PlayStartBanner() {
    Node& banner = At("Shake/StartBanner");
    TweenGroup group(banner.TweensInTree());
    // Rewound before it is shown, so the banner does not appear for a moment in the end state of
    // its last run.
    group.ResetToBeginning();
    banner.Show();
    group.Restart(true);
    return group.Longest();
}

void BattleScreen::ResetStartBanner() {
    At("Shake/StartBanner").Hide();
}

// Plays in for the longest tween, calls `atFull`, then plays out for the same time and hides. With
// a longest tween of 0.4 seconds, `atFull` runs at 0.4 and the banner is gone at 0.8. An empty
// `atFull` is allowed.
void BattleScreen::PlayRoundBanner(int round, std::function<void()> atFull) {
    Node& banner = At("Shake/RoundBanner");
    SetText(At("Shake/RoundBanner/Label"), "第 " + std::to_string(round) + " 回");
    // The group holds only pointers, so the tweens play on after it goes out of scope.
    TweenGroup group(banner.TweensInTree());
    banner.Show();
    group.PlayForward();
    const double length = group.Longest();
    runtime_.After(this, length, [this, atFull = std::move(atFull), length] {
        if (atFull) atFull();
        Node& b = At("Shake/RoundBanner");
        TweenGroup(b.TweensInTree()).PlayReverse();
        runtime_.After(this, length, [this] { At("Shake/RoundBanner").Hide(); });
    });
}

double BattleScreen::PlaySkillBanner(const std::string& styleId, const std::string& name, bool selfSide) {
    Node& banner = At("Shake/SkillBanner");
    TweenGroup group(banner.TweensInTree());
    group.ResetToBeginning();
    if (auto* image = dynamic_cast<Sprite*>(&At("Shake/SkillBanner/Image"))) image->image = styleId;
    SetText(At("Shake/SkillBanner/Label"), name);
    const float bgY = selfSide ? bgPositionPlayer : bgPositionOpponenet;
    const float labelY = selfSide ? labelPositionPlayer : labelPositionOpponenet;
    Node& bg = At("Shake/SkillBanner/Bg");
    // The slide runs from x = -720 to 0 at the height of the side that acts. Its ends must be set
    // before the Restart below, which plays it.
    if (auto* move = bg.FindTween("move"))
        move->SetFrom(engine::ui::Vec2{-720, bgY}).SetTo(engine::ui::Vec2{0, bgY});
    At("Shake/SkillBanner/Label").position.y = labelY;
    // y grows downwards, so the image is placed 30 pixels above the label's position.
    At("Shake/SkillBanner/Image").position.y = labelY - 30;
    banner.Show();
    group.Restart(true);
    const double length = group.Longest();
    runtime_.After(this, length, [this] { At("Shake/SkillBanner").Hide(); });
    return length;
}

// Forward hides the grid and PlayGridShow runs the same tweens backwards. Only the grid node's own
// tweens are used, so those on the cells are left alone.
void BattleScreen::PlayGridHide() {
    Node& grid = At("Shake/Grid");
    for (auto* tween : grid.Tweens()) tween->PlayForward();
}

void BattleScreen::PlayGridShow() {
    Node& grid = At("Shake/Grid");
    for (auto* tween : grid.Tweens()) tween->PlayReverse();
}

// The node goes away after `seconds`, whatever the length of its tweens, and they are rewound so
// that it is ready for the next flash.
void BattleScreen::Flash(Node& node, double seconds) {
    node.Show();
    for (auto* tween : node.Tweens()) tween->Restart(true);
    // The timer keeps a plain pointer, so a flashed node must stay in the tree until the timer
    // fires.
    Node* target = &node;
    runtime_.After(this, seconds, [target] {
        for (auto* tween : target->Tweens()) tween->ResetToBeginning();
        target->Hide();
    });
}

void BattleScreen::Damage(Node& side, const char* label, int amount, double seconds) {
    if (Node* number = side.Child(label)) {
        // The label decides the sign: 12 reads "+12" on "ManaGain" and "-12" on any other.
        SetText(*number, std::string(std::string(label) == "ManaGain" ? "+" : "-") + std::to_string(amount));
        Flash(*number, seconds);
    }
}

// When the local fighter moves, the blow lands on the opponent, whose portrait is tinted and
// knocked; otherwise the red flash shows and the local effects node is knocked.
void BattleScreen::StartAttackEffect(int damage, bool selfMoving) {
    Node& side = *Side(selfMoving);
    if (selfMoving) {
        Restart(At("Shake/Opponent/Portrait/Image"), "hitTint");
        Restart(At("Shake/Opponent/Portrait"), "knock");
        if (Node* hit = side.Child("Hit")) Flash(*hit, 1.0);
    } else {
        Flash(At("Shake/Local/RedFlash"), 1.0);
        Restart(side, "knock");
    }
    Damage(side, "Damage", damage, 1.0);
}

// Follows StartAttackEffect, but the marks stay for 1.5 seconds, "Explode" appears on whichever
// side is hit, and the grid and both sides shake together as children of the "Shake" node.
void BattleScreen::StartExplodeAttackEffect(int damage, bool selfMoving) {
    Node& side = *Side(selfMoving);
    if (selfMoving) {
        Restart(At("Shake/Opponent/Portrait/Image"), "hitTint");
        Restart(At("Shake/Opponent/Portrait"), "knock");
    } else {
        Flash(At("Shake/Local/RedFlash"), 1.5);
        Restart(side, "knock");
    }
    if (Node* explode = side.Child("Explode")) Flash(*explode, 1.5);
    Damage(side, "Damage", damage, 1.5);
    Shake(shakeSeconds);
}

void BattleScreen::StartMissEffect(bool selfMoving) {
    Node& side = *Side(selfMoving);
    // The side that was attacked dodges, so the opponent's portrait moves when the local fighter
    // misses.
    if (selfMoving)
        Restart(At("Shake/Opponent/Portrait"), "dodge");
    else
        Restart(side, "dodge");
    if (Node* miss = side.Child("Miss")) Flash(*miss, 1.5);
}

void BattleScreen::StartManaEffect(int amount, bool selfMoving) {
    // The mover gains: the opponent's side when the opponent moves.
    Node& side = *Side(!selfMoving);
    if (!selfMoving) {
        Restart(At("Shake/Opponent/Portrait/Image"), "manaTint");
        Damage(side, "ManaGain", amount, 1.0);
    } else {
        Flash(At("Shake/Local/ManaFlash"), 1.5);
        Damage(side, "ManaGain", amount, 1.5);
    }
}

// Both faces share one panel, so the other is hidden in case an earlier ending left it shown. The
// chosen face is rewound while still hidden, then played from its start.
double BattleScreen::ShowEnd(bool victory) {
    Node& panel = At("EndPanel");
    panel.Show();
    Node& face = At(victory ? "EndPanel/Victory" : "EndPanel/Defeat");
    At(victory ? "EndPanel/Defeat" : "EndPanel/Victory").Hide();
    TweenGroup group(face.TweensInTree());
    group.ResetToBeginning();
    face.Show();
    group.Restart(true);
    return group.Longest();
}

// Only the defeat face is rewound here; ShowEnd rewinds either face before showing it.
void BattleScreen::HideEnd() {
    Node& defeat = At("EndPanel/Defeat");
    defeat.Hide();
    TweenGroup(defeat.TweensInTree()).ResetToBeginning();
    At("EndPanel/Victory").Hide();
    At("EndPanel").Hide();
}
