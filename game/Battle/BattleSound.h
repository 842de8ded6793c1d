#pragma once

// The battle's four cues, played through the process-wide audio output.
class BattleSound {
public:
    static void PlayTurnPlayer();   // the local fighter's move begins
    static void PlayTigger1();      // a skill fires
    static void PlayTurnPlayer3();  // a board is used up; a PvP request is sent
    static void PlayTigger3();      // a hint is shown
    // The volume of the battle cues (the audio output has one cue volume).
    static void OnBattleSoundValueChanged(float volume);
};
