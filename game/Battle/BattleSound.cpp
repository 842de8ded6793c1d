/*
 * Each cue fetches the current audio output at the moment of the call and plays by name, so this
 * class keeps no audio state between calls.
 */
#include "game/Battle/BattleSound.h"

#include "engine/audio/Audio.h"

void BattleSound::PlayTurnPlayer() {
    engine::Audio::Current().PlaySound("turnPlayer");
}
void BattleSound::PlayTigger1() {
    engine::Audio::Current().PlaySound("tigger1");
}
void BattleSound::PlayTurnPlayer3() {
    engine::Audio::Current().PlaySound("turnPlayer3");
}
void BattleSound::PlayTigger3() {
    engine::Audio::Current().PlaySound("tigger3");
}
void BattleSound::OnBattleSoundValueChanged(float volume) {
    engine::Audio::Current().SetSoundVolume(volume);
}
