/*
 * Plays a parsed script against the stage, spread over as many frames as its waits need. Update
 * starts a command with Run; a waiting command is then put to WaitDone in this call and in later
 * ones until it is over, while the others are done at once and the next follows in the same call.
 * Paths are resolved anew at each use, so no node pointer is kept between frames. The first
 * failure is recorded by Fail, and from then on Update only repeats the Failed state, as it does
 * with Finished.
 */
#include "engine/automation/ScriptDriver.h"

#include <fmt/format.h>

#include <algorithm>
#include <filesystem>
#include <iostream>

#include "engine/json/JsonNode.h"
#include "engine/log/Log.h"
#include "engine/runtime/Runtime.h"
#include "engine/ui/InputField.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/Stage.h"

namespace engine::automation {

using engine::ui::Node;

namespace {

// Summed frame times can fall just short of the exact value: ten times 0.1 adds up to
// 0.9999999999999999. Without this margin "wait 1" would then last one frame longer.
constexpr double kTimeEpsilon = 1e-9;

std::string Quoted(std::string_view text) {
    std::string out;
    engine::json::AppendQuoted(out, text);
    return out;
}

// A node slid out of the canvas (a notice panel after its exit) is not shown
// to the player even though it is still active and opaque.
bool OnCanvas(const Node& node, const engine::ui::Rect& canvas) {
    const engine::ui::Rect bounds = node.WorldBounds();
    // A node without an area can have no overlap, so its corner decides. Other nodes need a real
    // overlap; touching the edge is not enough.
    if (bounds.w <= 0 || bounds.h <= 0) return canvas.Contains({bounds.x, bounds.y});
    const engine::ui::Rect overlap = bounds.Intersect(canvas);
    return overlap.w > 0 && overlap.h > 0;
}

bool ShowsText(const Node& node, const std::string& text, const engine::ui::Rect& canvas) {
    // A hidden or fully faded node rules out its whole subtree. A node off the canvas does not,
    // because its children may lie elsewhere and are tested by their own bounds. The text may be
    // any part of what a node displays, with case respected.
    if (!node.shown() || node.opacity <= 0) return false;
    if (node.DisplayText().find(text) != std::string::npos && OnCanvas(node, canvas)) return true;
    for (const auto& child : node.children())
        if (ShowsText(*child, text, canvas)) return true;
    return false;
}

// `path` serves only to tell the root, whose path is empty, from other nodes; the line itself
// shows the node's name, indented by two spaces per level.
void DumpTree(const Node& node, const std::string& path, int depth, std::ostream& out) {
    out << std::string(static_cast<size_t>(depth) * 2, ' ') << (path.empty() ? "(root)" : node.name) << " ["
        << node.TypeName() << (node.VisibleInHierarchy() ? "" : ", hidden") << "]";
    if (const std::string text = node.DisplayText(); !text.empty()) out << " " << Quoted(text);
    out << "\n";
    for (const auto& child : node.children())
        DumpTree(*child, path.empty() ? child->name : path + "/" + child->name, depth + 1, out);
}

}  // namespace

ScriptDriver::ScriptDriver(Script script, engine::ui::Stage& stage, Hooks hooks)
    : script_(std::move(script)), stage_(stage), hooks_(std::move(hooks)) {}

std::ostream& ScriptDriver::Out() const {
    return hooks_.out ? *hooks_.out : std::cout;
}

ScriptDriver::State ScriptDriver::Update(double dt) {
    if (state_ != State::Running) return state_;
    const auto& commands = script_.commands();
    // Time is added before the loop, and a wait begun inside it starts at zero, so the frame that
    // starts a wait does not count towards it. With frames of 0.05 s, "wait 0.1" starts in one
    // call and ends two calls later, while "wait 0" ends in the call that starts it. Time left
    // over from one wait is not carried to the next.
    if (waiting_) waited_ += dt;
    while (next_ < commands.size()) {
        const auto& command = commands[next_];
        if (!waiting_) {
            if (!Run(command)) return state_ = State::Failed;
            if (command.verb == Script::Verb::Wait || command.verb == Script::Verb::WaitVisible ||
                command.verb == Script::Verb::WaitHidden || command.verb == Script::Verb::WaitText) {
                waiting_ = true;
                waited_ = 0;
            }
        }
        if (waiting_) {
            // A false from WaitDone means either "not yet" or "failed", and only `error_` tells
            // them apart. It must therefore stay empty until a command really fails.
            if (!WaitDone(command)) return state_ = error_.empty() ? State::Running : State::Failed;
            waiting_ = false;
        }
        ++next_;
    }
    return state_ = State::Finished;
}

// Answers false so that callers can record the error and leave in one statement.
bool ScriptDriver::Fail(const Script::Command& command, const std::string& what) {
    error_ = script_.name() + ":" + std::to_string(command.line) + ": " + command.source + ": " + what;
    return false;
}

// Walks down from the root, one name per segment. Empty segments are skipped, so "a//b/" means
// "a/b" and an empty path means the root. When a step fails, `problem` names the part that was
// found: "no node 'row' under 'menu/list'".
Node* ScriptDriver::Resolve(const std::string& path, std::string& problem) const {
    Node* node = &stage_.root();
    std::string resolved;
    size_t pos = 0;
    while (pos <= path.size()) {
        // The min turns "not found" into the path's length. Without it, `slash + 1` would wrap
        // round to 0 and the walk would start over.
        const size_t slash = std::min(path.find('/', pos), path.size());
        const std::string segment = path.substr(pos, slash - pos);
        pos = slash + 1;
        if (segment.empty()) continue;
        Node* child = node->Child(segment);
        if (!child) {
            problem =
                "no node '" + segment + "' under " + (resolved.empty() ? "the root" : "'" + resolved + "'");
            return nullptr;
        }
        node = child;
        resolved += (resolved.empty() ? "" : "/") + segment;
    }
    return node;
}

bool ScriptDriver::TapNode(const Script::Command& command, Node& node) {
    // These two tests come before the hit test to give the exact reason; a miss alone would only
    // say that the node takes no taps.
    if (!node.ActiveInHierarchy()) return Fail(command, "the node is hidden");
    if (!node.VisibleInHierarchy()) return Fail(command, "the node is faded out (opacity 0)");
    const engine::ui::Vec2 point = node.WorldTransform().Apply(node.LocalRect().Center());
    Node* hit = stage_.HitTest(point);
    if (!hit) return Fail(command, "the node takes no taps");
    // A hit on a descendant counts as a hit on the node, such as a label inside a button. Anything
    // else found at the centre lies in the way.
    if (hit != &node && !node.IsAncestorOf(hit))
        return Fail(command, "the node is covered by '" + hit->Path() + "'");
    // Compared with false because the answer may be empty for a node that has no such state, which
    // must not be reported. A disabled node is only logged, and the tap still goes out.
    if (hit->Enabled() == false)
        engine::Log::Info("{}:{}: '{}' is disabled", script_.name(), command.line, hit->Path());
    stage_.Tap(point);
    return true;
}

bool ScriptDriver::Run(const Script::Command& command) {
    using Verb = Script::Verb;
    std::string problem;
    switch (command.verb) {
        case Verb::Tap: {
            Node* node = Resolve(command.path, problem);
            return node ? TapNode(command, *node) : Fail(command, problem);
        }
        case Verb::Scroll: {
            // The wheel over the node, as a player scrolls a list to reach a row below the fold.
            Node* node = Resolve(command.path, problem);
            if (!node) return Fail(command, problem);
            if (!node->ActiveInHierarchy()) return Fail(command, "the node is hidden");
            const engine::ui::Vec2 point = node->WorldTransform().Apply(node->LocalRect().Center());
            Node* hit = stage_.HitTest(point);
            bool scrollable = false;
            // The hit is often a row or label inside the list, so the search climbs its parents to
            // find a scroll view. If nothing was hit, the loop does not run and the command fails.
            for (Node* n = hit; n && !scrollable; n = n->parent())
                scrollable = dynamic_cast<engine::ui::ScrollView*>(n) != nullptr;
            if (!scrollable) return Fail(command, "no scroll view takes the wheel there");
            stage_.Wheel(point, command.pixels);
            return true;
        }
        case Verb::Type: {
            Node* node = Resolve(command.path, problem);
            if (!node) return Fail(command, problem);
            // Checked before the tap, so that a wrong path does not press something. The tap then
            // gives the field the focus that TextInput relies on.
            if (!dynamic_cast<engine::ui::InputField*>(node))
                return Fail(command,
                            std::string("the node is a ") + node->TypeName() + ", not an input field");
            // TapNode has already recorded the error, so the false is just passed on.
            if (!TapNode(command, *node)) return false;
            stage_.TextInput(command.text);
            return true;
        }
        case Verb::Key:
            // Script::Parse lets only "enter" and "backspace" through, so the other case needs no
            // check.
            if (command.path == "enter")
                stage_.KeySubmit();
            else
                stage_.KeyBackspace();
            return true;
        case Verb::Back:
            stage_.Back();
            return true;
        case Verb::Focus:
            stage_.SetAppFocus(command.path == "gained");
            return true;
        // Nothing to start here: Update sees the verb and turns to WaitDone.
        case Verb::Wait:
        case Verb::WaitVisible:
        case Verb::WaitHidden:
        case Verb::WaitText:
            return true;
        case Verb::DumpNode: {
            Node* node = Resolve(command.path, problem);
            if (!node) return Fail(command, problem);
            std::string line =
                fmt::format("{{\"node\":{}, \"type\":\"{}\", \"visible\":{}", Quoted(command.path),
                            node->TypeName(), node->VisibleInHierarchy() ? "true" : "false");
            // A label's text is written even when empty, so a reader can tell an empty label from
            // a node that shows no text.
            if (const std::string text = node->DisplayText();
                !text.empty() || node->TypeName() == std::string("label"))
                line += ", \"text\":" + Quoted(text);
            if (auto fill = node->Fill()) line += fmt::format(", \"fill\":{}", *fill);
            if (auto enabled = node->Enabled()) line += fmt::format(", \"enabled\":{}", *enabled);
            Out() << line << "}\n" << std::flush;
            return true;
        }
        case Verb::DumpTree: {
            Node* node = Resolve(command.path, problem);
            if (!node) return Fail(command, problem);
            DumpTree(*node, command.path, 0, Out());
            Out() << std::flush;
            return true;
        }
        case Verb::DumpRecord: {
            // A missing hook is reported like an unknown record. An empty answer is written as
            // null to keep the line valid JSON.
            auto json = hooks_.record ? hooks_.record(command.path) : std::nullopt;
            if (!json) return Fail(command, "no record named '" + command.path + "'");
            Out() << "{\"record\":" << Quoted(command.path)
                  << ", \"json\":" << (json->empty() ? "null" : *json) << "}\n"
                  << std::flush;
            return true;
        }
        case Verb::DumpTime:
            // The runtime's clock, which sound output and timed calls follow.
            Out() << fmt::format("{{\"time\":{:.4f}}}\n", engine::Runtime::Current().Now()) << std::flush;
            return true;
        case Verb::Screenshot: {
            if (!hooks_.screenshot) return Fail(command, "screenshots are not available");
            // A script names where its pictures go; a folder it names that is not there yet is made.
            if (const auto folder = std::filesystem::path(command.path).parent_path(); !folder.empty()) {
                std::error_code ec;
                std::filesystem::create_directories(folder, ec);
                // The error code is tested and not the result, since create_directories also
                // answers false when the folder already exists.
                if (ec)
                    return Fail(command, "cannot make the folder " + folder.string() + ": " + ec.message());
            }
            if (!hooks_.screenshot(command.path, problem)) return Fail(command, problem);
            return true;
        }
    }
    return true;
}

bool ScriptDriver::WaitDone(const Script::Command& command) {
    using Verb = Script::Verb;
    const bool timeUp = waited_ + kTimeEpsilon >= command.seconds;
    std::string problem;
    switch (command.verb) {
        case Verb::Wait:
            return timeUp;
        case Verb::WaitVisible:
        case Verb::WaitHidden: {
            Node* node = Resolve(command.path, problem);
            // A missing node counts as not visible: "wait hidden" ends at once for it, and "wait
            // visible" goes on waiting for it to appear.
            const bool visible = node && node->VisibleInHierarchy();
            // The condition is tested before the time, so it still passes on the frame in which
            // the limit runs out, and a limit of 0 makes it a single check.
            if (visible == (command.verb == Verb::WaitVisible)) return true;
            if (!timeUp) return false;
            if (!node && command.verb == Verb::WaitVisible)
                return Fail(command, problem + fmt::format(" after {} s", command.seconds));
            return Fail(command,
                        fmt::format("still {} after {} s", visible ? "visible" : "hidden", command.seconds));
        }
        case Verb::WaitText:
            if (ShowsText(stage_.root(), command.text, {0, 0, stage_.canvasSize().x, stage_.canvasSize().y}))
                return true;
            if (!timeUp) return false;
            return Fail(command, fmt::format("no shown node has this text after {} s", command.seconds));
        default:
            return true;
    }
}

}  // namespace engine::automation
