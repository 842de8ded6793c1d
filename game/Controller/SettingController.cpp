/*
 * Runs the settings panel: sliders for music, sound and notice speed, deletion of a save, and
 * leaving a running game. The constructor finds the widgets and wires their buttons; StartSetting
 * opens the panel and, the first time, loads the sliders from the preference store. A slider step
 * goes through the lambda in WireSlider to the matching handler, which applies the value and
 * stores it at once. Widgets that the layout lacks stay null and are skipped.
 */
#include "game/Controller/SettingController.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/Audio.h"
#include "engine/log/Log.h"
#include "engine/prefs/PreferenceStore.h"
#include "game/Controller/MainController.h"
#include "game/Data/SaveHistory.h"

namespace Tamarind::Controller {

namespace {
engine::PreferenceStore& Prefs() {
    return engine::PreferenceStore::Current();
}
void SetShown(engine::ui::Node* node, bool shown) {
    if (node) node->SetShown(shown);
}
}  // namespace

SettingController::SettingController(MainController& main, engine::ui::Node* screen)
    : mainController(main), objSetting(screen) {
    // Built even without a panel, on a null node, so that noticeHelper itself is set whenever
    // DeleteGameSave uses it.
    noticeHelper = std::make_unique<MenuNotice>(objSetting ? objSetting->Find("Notice") : nullptr);
    if (!objSetting) {
        engine::Log::Error("Menu: the scene has no \"Setting\" panel (assets/layouts/menu_settings.json)");
        return;
    }
    WireSlider("Music", musicSlider, &SettingController::OnMusicValueChanged);
    WireSlider("Sound", soundSlider, &SettingController::OnSoundValueChanged);
    WireSlider("NoticeSpeed", noticeSpeedSlider, &SettingController::OnNoticeSpeedValueChanged);
    lblUID = objSetting->FindAs<engine::ui::Label>("Window/Uid");
    lblAppVersion = objSetting->FindAs<engine::ui::Label>("Window/Version");
    btnDeleteData = objSetting->FindAs<engine::ui::Button>("Window/Delete");
    btnBack = objSetting->FindAs<engine::ui::Button>("Window/ExitGame");
    if (btnDeleteData) btnDeleteData->onClick = [this] { DeleteGameSave(); };
    if (btnBack) btnBack->onClick = [this] { ExitSetting(); };
    if (auto* close = objSetting->FindAs<engine::ui::Button>("Window/Close"))
        close->onClick = [this] { Back(); };
    objSetting->Hide();
}

// Looks up the bar and its Less and More buttons under "Window/<name>". `slider` must be a member
// of this object: the button handlers keep a reference to it long after this call returns, and
// read it at each press.
void SettingController::WireSlider(const char* name, engine::ui::ProgressBar*& slider,
                                   void (SettingController::*changed)(float)) {
    const std::string base = std::string("Window/") + name;
    slider = objSetting->FindAs<engine::ui::ProgressBar>(base + "/Bar");
    // Moves the bar by delta, rounds to tenths and clamps to 0..1. A stored 0.34 with More gives
    // 0.44, times ten 4.4, rounded 4, so 0.4; More at 1.0 stays at 1.0. The handler gets the same
    // value the bar was given.
    auto step = [this, &slider, changed](float delta) {
        if (!slider) return;
        // Steps land on tenths, whatever the stored value was.
        const float value = std::clamp(std::round((slider->value() + delta) * 10.0f) / 10.0f, 0.0f, 1.0f);
        slider->SetValue(value);
        (this->*changed)(value);
    };
    if (auto* less = objSetting->FindAs<engine::ui::Button>(base + "/Less"))
        less->onClick = [step] { step(-kStep); };
    if (auto* more = objSetting->FindAs<engine::ui::Button>(base + "/More"))
        more->onClick = [step] { step(kStep); };
}

void SettingController::Start() {
    // Later openings keep the sliders as they stand; the handlers have stored each step already.
    if (started_) return;
    started_ = true;
    // Only the bars are set here, none of the handlers is called, so loading does not write the
    // preferences back.
    if (musicSlider) musicSlider->SetValue(Prefs().GetFloat(kMusicKey, kDefaultMusic));
    if (soundSlider) soundSlider->SetValue(Prefs().GetFloat(kSoundKey, kDefaultSound));
    if (noticeSpeedSlider)
        noticeSpeedSlider->SetValue(Prefs().GetFloat(kNoticeSpeedKey, kDefaultNoticeSpeed));
}

void SettingController::StartSetting(bool openedInGame) {
    MainController::PlaySound("btnOK2");
    inGame = openedInGame;
    SetShown(objSetting, true);
    Start();
    // Deletion is offered from the menu only, and the exit button only while a game runs.
    SetShown(btnDeleteData, !inGame);
    SetShown(btnBack, inGame);
    if (lblUID) lblUID->SetText(MainController::deviceUniqueIdentifier);
    // Each opening starts the confirmation count again, so presses from an earlier visit do not
    // count towards a deletion.
    confirmDeleteClickCount = 0;
    // The data version follows the application version after a "d": "1.0" with data version 12
    // reads "1.0d12", and "1.0d0" when none is stored.
    if (lblAppVersion)
        lblAppVersion->SetText(Data::Player::applicationVersion + "d" +
                               std::to_string(Prefs().GetInt("gamedata_version", 0)));
}

void SettingController::OnMusicValueChanged(float value) {
    engine::Audio::Current().SetMusicVolume(value);
    Prefs().SetFloat(kMusicKey, value);
    Prefs().Flush();
}

void SettingController::OnSoundValueChanged(float value) {
    engine::Audio::Current().SetSoundVolume(value);
    Prefs().SetFloat(kSoundKey, value);
    Prefs().Flush();
}

void SettingController::OnNoticeSpeedValueChanged(float value) {
    // The callback may be unset; the preference is stored either way.
    if (mainController.dayCycle.setNoticeSpeed) mainController.dayCycle.setNoticeSpeed(value);
    Prefs().SetFloat(kNoticeSpeedKey, value);
    Prefs().Flush();
}

void SettingController::DeleteGameSave() {
    const int n = mainController.profile.currentSaveIndex();
    // Checked before the count, so presses on an empty slot only show the notice and never advance
    // the confirmation.
    if (!Data::Player::SlotTaken(n, false)) {
        MainController::PlaySound("btnOK");
        noticeHelper->Show("noPlayerSaveFound");
        return;
    }
    // Deletion takes three presses in one visit: the first finds 0 and the second 1, both ask and
    // add one; the third finds 2 and deletes.
    if (confirmDeleteClickCount > 1) {
        MainController::PlaySound("btnPush");
        // The slot's previous saves go with it; its endless save, the server's
        // copy and currentSaveIndex stay.
        Data::SaveHistory::Delete(n, false);
        engine::Log::Info("[Player] Deleted {} and its previous saves", Data::Player::SlotKey(n));
        // The game's notice area is hidden under the menu: the settings' own shows it.
        noticeHelper->Show("deletedPlayerSave");
        MainController::PlaySound("btnTurnPlayer");
        return;
    }
    MainController::PlaySound("btnOK2");
    noticeHelper->Show("confirmDeletePlayerSave");
    ++confirmDeleteClickCount;
}

void SettingController::Back() {
    SetShown(objSetting, false);
    MainController::PlaySound("btnBack");
    Prefs().Flush();
}

// Closes the panel and flushes the preferences first, then leaves the game if the panel was opened
// from one.
void SettingController::ExitSetting() {
    Back();
    if (inGame) mainController.LeaveGame();
}

}  // namespace Tamarind::Controller
