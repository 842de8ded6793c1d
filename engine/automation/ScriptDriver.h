#pragma once

#include <functional>
#include <optional>
#include <ostream>
#include <string>

#include "engine/automation/Script.h"

namespace engine::ui {
class Node;
class Stage;
}  // namespace engine::ui

namespace engine::automation {

// Plays a script against a stage the way a player would: taps go through the
// stage's hit test (so a hidden, faded or covered node cannot be tapped),
// typing goes to the focused field, waits count game time. The frame loop
// calls Update once per frame with that frame's game time.
class ScriptDriver {
public:
    struct Hooks {
        // Writes a PNG of the current frame; false with `error` set when it cannot.
        std::function<bool(const std::string& file, std::string& error)> screenshot;
        // The JSON text of a record by name ("player"); nothing when there is none.
        std::function<std::optional<std::string>(const std::string& name)> record;
        std::ostream* out = nullptr;  // dumps, one line each (standard output when unset)
    };
    enum class State { Running, Finished, Failed };

    ScriptDriver(Script script, engine::ui::Stage& stage, Hooks hooks);

    // Runs commands until one has to wait for later frames.
    State Update(double dt);
    State state() const { return state_; }
    // "NAME:LINE: COMMAND: what went wrong" once Failed.
    const std::string& error() const { return error_; }

private:
    // Answers false once the command has failed (error_ set).
    bool Run(const Script::Command& command);
    // Whether a wait is over; sets error_ when its limit passed.
    bool WaitDone(const Script::Command& command);
    bool Fail(const Script::Command& command, const std::string& what);
    engine::ui::Node* Resolve(const std::string& path, std::string& problem) const;
    bool TapNode(const Script::Command& command, engine::ui::Node& node);
    std::ostream& Out() const;

    Script script_;
    engine::ui::Stage& stage_;
    Hooks hooks_;
    size_t next_ = 0;
    bool waiting_ = false;
    double waited_ = 0;
    State state_ = State::Running;
    std::string error_;
};

}  // namespace engine::automation
