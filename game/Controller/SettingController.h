#pragma once

#include <memory>
#include <string>

#include "engine/ui/Button.h"
#include "engine/ui/Label.h"
#include "engine/ui/Node.h"
#include "engine/ui/ProgressBar.h"
#include "game/Controller/MenuNotice.h"

namespace Tamarind::Controller {

class MainController;

// The settings screen: music and sound volumes and the notice speed, the
// device id and version, the deletion of the newest save from the menu, and
// the way out of a running game.
class SettingController {
public:
    static constexpr const char* kMusicKey = "musicVol";
    static constexpr const char* kSoundKey = "soundVol";
    static constexpr const char* kNoticeSpeedKey = "noticeSpeed";
    static constexpr float kDefaultMusic = 0.7f;
    static constexpr float kDefaultSound = 0.7f;
    static constexpr float kDefaultNoticeSpeed = 0.3f;
    // One press of a slider's step buttons.
    static constexpr float kStep = 0.1f;

    SettingController(MainController& mainController, engine::ui::Node* objSetting);

    // The first time the screen becomes active: the sliders from the store.
    void Start();
    void StartSetting(bool inGame);
    void OnMusicValueChanged(float value);
    void OnSoundValueChanged(float value);
    void OnNoticeSpeedValueChanged(float value);
    void DeleteGameSave();
    void Back();
    void ExitSetting();

    MainController& mainController;
    engine::ui::Node* objSetting = nullptr;
    std::unique_ptr<MenuNotice> noticeHelper;
    engine::ui::ProgressBar* musicSlider = nullptr;
    engine::ui::ProgressBar* soundSlider = nullptr;
    engine::ui::ProgressBar* noticeSpeedSlider = nullptr;
    engine::ui::Label* lblUID = nullptr;
    engine::ui::Label* lblAppVersion = nullptr;
    engine::ui::Button* btnDeleteData = nullptr;
    engine::ui::Button* btnBack = nullptr;

    int confirmDeleteClickCount = 0;
    bool inGame = false;

private:
    void WireSlider(const char* name, engine::ui::ProgressBar*& slider,
                    void (SettingController::*changed)(float));
    bool started_ = false;
};

}  // namespace Tamarind::Controller
