/*
 * Finds the day screen's views by path and holds them as plain pointers for the code that drives
 * the day. The constructor makes the status icon effects without views; Attach then looks the
 * views up and ties the effects to theirs. A path that is not found leaves a null pointer or an
 * empty tween group, which the static helpers accept. The node tree keeps ownership, so the
 * pointers are good only while the attached tree lives.
 */
#include "game/Helper/DayScreen.h"

#include <filesystem>
#include <set>

#include "engine/resources/Resources.h"
#include "engine/ui/Button.h"
#include "engine/ui/Label.h"
#include "engine/ui/ProgressBar.h"
#include "engine/ui/Sprite.h"

namespace Tamarind::Helper {

namespace {
using engine::ui::Node;

// Image names of the art folders, read once.
const std::set<std::string>& ArtNames() {
    // Built on the first call and kept, so files added later are not seen. Names are stems:
    // a/one.png and b/one.jpg both give "one".
    static const std::set<std::string> names = [] {
        std::set<std::string> out;
        std::error_code error;
        const auto art = engine::Resources::AssetsRoot() / "art";
        // The error_code forms end the walk instead of throwing: a missing art folder gives an
        // empty set, and a failure midway keeps the names found so far.
        for (auto it = std::filesystem::recursive_directory_iterator(art, error);
             !error && it != std::filesystem::recursive_directory_iterator(); it.increment(error))
            if (it->is_regular_file()) out.insert(it->path().stem().string());
        return out;
    }();
    return names;
}

// The empty group returned for a missing node is what makes LongestOr choose its fallback time.
engine::ui::TweenGroup GroupAt(Node& root, const char* path) {
    Node* node = root.Find(path);
    return node ? engine::ui::TweenGroup(node->TweensInTree()) : engine::ui::TweenGroup();
}
}  // namespace

const std::vector<std::string>& DayScreen::IconKeys() {
    static const std::vector<std::string> keys{"workPerformance", "workExperience", "workRelation", "mood",
                                               "fitness",         "workExistence"};
    return keys;
}

// The default check reads the art folder only when it is first called, so replacing imageExists
// before then avoids the disk.
DayScreen::DayScreen() : imageExists([](const std::string& name) { return ArtNames().count(name) > 0; }) {
    for (const auto& key : IconKeys()) icons.emplace_back(key, std::make_unique<EffectHelper>(key));
}

EffectHelper* DayScreen::Icon(const std::string& key) {
    for (auto& [k, icon] : icons)
        if (k == key) return icon.get();
    return nullptr;
}

// The fallback is for a group without tweens; a group that has some reports its own time, even if
// that is 0.
double DayScreen::LongestOr(const engine::ui::TweenGroup& group, double fallback) {
    return group.tweens().empty() ? fallback : group.Longest();
}

void DayScreen::Show(Node* node, bool shown) {
    if (node) node->SetShown(shown);
}

bool DayScreen::Shown(const Node* node) {
    return node && node->shown();
}

void DayScreen::SetText(engine::ui::Label* label, const std::string& text) {
    if (label) label->SetText(text);
}

// Restarts the tweens of ActionPanel itself, unlike GroupAt, which gathers those of a whole
// subtree.
void DayScreen::ReplaySlideIn(Node* location) {
    if (!location) return;
    if (Node* panel = location->Find("ActionPanel"))
        for (auto* tween : panel->Tweens()) tween->Restart(true);
}

// Each lookup overwrites its pointer, with null where this tree lacks the path, so a later call
// with another root leaves none of them on the old one. popupViews is not touched.
void DayScreen::Attach(Node& r) {
    root = &r;
    office = r.Find("Locations/Office");
    home = r.Find("Locations/Home");
    field = r.Find("Locations/Field");
    // Above the bars and status groups it covers, below masks, popups and notices.
    battle = r.Find("Battle");
    homeBanner = r.Find("Locations/Home/Upgraded");
    topBar = r.Find("TopBar");
    dayLabel = r.FindAs<engine::ui::Label>("TopBar/Day");
    roundLabel = r.FindAs<engine::ui::Label>("TopBar/Round");
    locationLabel = r.FindAs<engine::ui::Label>("TopBar/Location");
    titleLabel = r.FindAs<engine::ui::Label>("TopBar/Title");
    energyBar = r.Find("Bars/Energy");
    manaBar = r.Find("Bars/Mana");
    healthFill = r.FindAs<engine::ui::ProgressBar>("Bars/Health/Fill");
    energyFill = r.FindAs<engine::ui::ProgressBar>("Bars/Energy/Fill");
    manaFill = r.FindAs<engine::ui::ProgressBar>("Bars/Mana/Fill");
    healthText = r.FindAs<engine::ui::Label>("Bars/Health/Text");
    energyText = r.FindAs<engine::ui::Label>("Bars/Energy/Text");
    manaText = r.FindAs<engine::ui::Label>("Bars/Mana/Text");
    // Must follow the text lookups above: the effects are handed those labels, null included.
    healthEffect.AttachView(healthText);
    energyEffect.AttachView(energyText);
    workStatus = r.Find("WorkStatus");
    personalStatus = r.Find("PersonalStatus");
    messageBox = r.Find("MessageBox");
    disableMask = r.Find("DisableMask");
    endDayMask = r.Find("EndDayMask");
    loadingMask = r.Find("LoadingMask");
    blackMask = r.Find("BlackMask");
    pvpButton = r.FindAs<engine::ui::Button>("TopBar/Pvp");
    dayChange = GroupAt(r, "DayChange");
    locationChange = GroupAt(r, "LocationChange");
    blackMaskFade = GroupAt(r, "BlackMask");

    popupRoot = r.Find("Popup");
    popupMask = r.Find("Popup/Mask");
    popupBackground = r.Find("Popup/Background");
    officeBackground = r.Find("Popup/OfficeBackground");
    fieldBackground = r.Find("Popup/FieldBackground");
    popupOpen = GroupAt(r, "Popup/Window");

    instruction = r.Find("Instruction");
    history = r.Find("History");
    historyText = r.FindAs<engine::ui::Label>("History/Text");

    opening = r.Find("Opening");
    openingSlide = r.FindAs<engine::ui::Sprite>("Opening/Slide");
    openingBackground = r.Find("Opening/Background");
    openingMask = r.Find("Opening/Mask");
    openingCaption = r.FindAs<engine::ui::Label>("Opening/Caption");
    openingTap = r.FindAs<engine::ui::Button>("Opening/Tap");

    // The picture is itself a button with the image, name and description inside it, while the
    // caption sits beside it.
    endingPanel = r.Find("Ending");
    endingPicture = r.FindAs<engine::ui::Button>("Ending/Picture");
    endingSprite = r.FindAs<engine::ui::Sprite>("Ending/Picture/Image");
    endingCaption = r.FindAs<engine::ui::Label>("Ending/Caption");
    endingName = r.FindAs<engine::ui::Label>("Ending/Picture/Name");
    endingDescription = r.FindAs<engine::ui::Label>("Ending/Picture/Description");
    finale = r.Find("Ending/Finale");
    endingFade = GroupAt(r, "Ending/Fade");

    // WorkStatus is searched first, so a key present in both groups binds there. The node is
    // passed on even when null.
    for (auto& [key, icon] : icons) {
        Node* node = r.Find("WorkStatus/" + key);
        if (!node) node = r.Find("PersonalStatus/" + key);
        icon->AttachView(node);
    }
}

}  // namespace Tamarind::Helper
