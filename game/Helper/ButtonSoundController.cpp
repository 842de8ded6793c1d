/*
 * Looks up the current audio output on each call and keeps no state.
 */
#include "game/Helper/ButtonSoundController.h"

#include "engine/audio/Audio.h"

namespace Tamarind::Helper {

void ButtonSoundController::Play(std::string_view clip) {
    engine::Audio::Current().PlaySound(clip);
}

}  // namespace Tamarind::Helper
