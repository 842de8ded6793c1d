#pragma once

#include <optional>
#include <string>

#include "game/Data/Player.h"

namespace Tamarind::Data {

// A save is never the only copy: each save key keeps the two saves stored
// before the current one, under "<key>_prev1" (the newer) and "<key>_prev2"
// (save_007_prev1, save_007_endless_prev2). The current key and its readers
// are unchanged. A current save that does not load can be restored from the
// newest previous save that does.
class SaveHistory {
public:
    static constexpr int kDepth = 2;

    // What a save key holds.
    enum class State { Empty, Good, Broken };

    // "save_007_prev1" for generation 1 of slot 7's normal save.
    static std::string Key(int saveIndex, bool endless, int generation);
    // Whether a stored text loads as a player: a JSON object with at least one member.
    static bool Loads(const std::string& text);
    static State StateOf(int saveIndex, bool endless);

    // Before `newText` replaces the current save: a current save that loads
    // and differs from it moves to generation 1, generation 1 to 2. A current
    // save that does not load is not kept, so it never pushes a good one out.
    // Writes without flushing (the caller's store flushes them together).
    static void Push(int saveIndex, bool endless, const std::string& newText);
    // Player::Save reports each text it stored (the serialisation of a record
    // with members, so one that loads): the next push need not parse it again.
    static void Stored(const std::string& text);

    // The newest previous save that loads, with its generation.
    struct Previous {
        int generation = 0;
        Player player;
    };
    static std::optional<Previous> NewestRestorable(int saveIndex, bool endless);

    // Puts generation `generation` back as the current save, exactly as it
    // was stored; it and the newer generations leave the history and the
    // older ones move up. False (nothing changed) when it does not load.
    static bool Restore(int saveIndex, bool endless, int generation);

    // Deletes the current save and its history, then flushes.
    static void Delete(int saveIndex, bool endless);

private:
    static std::string& LastStored();
};

}  // namespace Tamarind::Data
