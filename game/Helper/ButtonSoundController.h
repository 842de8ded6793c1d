#pragma once

#include <string_view>

namespace Tamarind::Helper {

// The interface cues, played through the process-wide audio output (whose
// sound volume is the player's setting). Every cue goes out on the same
// channel, so a new one cuts off the one before.
class ButtonSoundController {
public:
    // Clip names, as the sound build names them.
    static constexpr std::string_view btnOK = "btnOK";
    static constexpr std::string_view btnOK2 = "btnOK2";
    static constexpr std::string_view btnOK3 = "btnOK3";
    static constexpr std::string_view btnBack = "btnBack";
    static constexpr std::string_view btnPurchase = "btnPurchase";
    static constexpr std::string_view btnTurnPlayer = "btnTurnPlayer";
    static constexpr std::string_view btnTurnPlayer2 = "btnTurnPlayer2";
    static constexpr std::string_view btnPush = "btnPush";

    static void PlayBtnOK() { Play(btnOK); }
    // Confirms: menu routes, opening an overlay.
    static void PlayBtnOK2() { Play(btnOK2); }
    // Opens a help page.
    static void PlayBtnOK3() { Play(btnOK3); }
    static void PlayBtnBack() { Play(btnBack); }
    // Spending cash, experience or an ad view.
    static void PlayBtnPurchase() { Play(btnPurchase); }
    static void PlayBtnTurnPlayer() { Play(btnTurnPlayer); }
    static void PlayBtnTurnPlayer2() { Play(btnTurnPlayer2); }
    // A destructive step.
    static void PlayBtnPush() { Play(btnPush); }

private:
    static void Play(std::string_view clip);
};

}  // namespace Tamarind::Helper
