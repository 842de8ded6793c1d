/*
 * Runs automation scripts against the demo screen inside the test process, at fixed time steps
 * instead of a real clock. Construction makes the runtime and the layout library current, loads
 * the layouts and shows the demo; Play then parses a script and alternates driver steps with
 * runtime frames. Outcome, error text and dumped lines stay in the members for the test to read,
 * and the screen keeps its state from one Play to the next.
 */
#pragma once

#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "app/DemoScreen.h"
#include "engine/automation/ScriptDriver.h"
#include "engine/json/JsonParser.h"
#include "engine/log/Log.h"
#include "engine/render/Canvas.h"
#include "engine/runtime/Runtime.h"
#include "engine/ui/LayoutLibrary.h"
#include "engine/ui/Stage.h"
#include "game/Helper/LayoutComponents.h"

// The demo screen on a stage stepped by hand at 60 frames a second, with a
// script driver whose dumps are collected.
struct DemoDriver {
    std::shared_ptr<engine::Runtime> runtime = std::make_shared<engine::Runtime>();
    std::shared_ptr<engine::ui::LayoutLibrary> layouts = std::make_shared<engine::ui::LayoutLibrary>();
    engine::ui::Stage stage;
    std::shared_ptr<Tamarind::App::DemoScreen> demo;
    std::unique_ptr<engine::render::Canvas> canvas;
    std::ostringstream out;
    std::string error;
    engine::automation::ScriptDriver::State state = engine::automation::ScriptDriver::State::Running;

    DemoDriver() {
        engine::Log::SetEcho(false);
        engine::Runtime::SetCurrent(runtime);
        engine::ui::LayoutLibrary::SetCurrent(layouts);
        Tamarind::Helper::LayoutComponents::Register(layouts->components());
        layouts->LoadDirectory(std::filesystem::path(TAMARIND_SOURCE_ROOT) / "assets" / "layouts");
        stage.AttachTo(*runtime);
        std::string problem;
        demo = Tamarind::App::DemoScreen::Show(stage, problem);
        stage.Update(0);
    }
    ~DemoDriver() {
        // The nodes go while the runtime and the library are still current; the members themselves
        // are destroyed only after this body ends.
        stage.root().ClearChildren();
        engine::ui::LayoutLibrary::SetCurrent(nullptr);
        engine::Runtime::SetCurrent(nullptr);
    }

    // Plays a script to its end (or 10 minutes of game time); answers the parse errors, if any.
    std::vector<std::string> Play(const std::string& script) {
        std::vector<std::string> problems;
        auto parsed = engine::automation::Script::Parse(script, "demo.txt", problems);
        // With a parse error, state and error keep their earlier values, so the returned list is
        // what tells the caller.
        if (!parsed) return problems;
        engine::automation::ScriptDriver::Hooks hooks;
        hooks.out = &out;
        hooks.record = [this](const std::string& name) -> std::optional<std::string> {
            if (name == "player") return demo->CurrentPlayer()->ToString();
            if (name == "vitals") return demo->vitals()->ToString();
            return std::nullopt;
        };
        hooks.screenshot = [this](const std::string& file, std::string& e) {
            // The canvas is made at the first screenshot and kept for later ones, so scripts
            // without one need no canvas.
            if (!canvas)
                canvas = engine::render::Canvas::Offscreen(stage.canvasSize(),
                                                           engine::render::Canvas::DefaultAssets(), e);
            if (!canvas) return false;
            canvas->Render(stage);
            return canvas->SavePng(file, e);
        };
        engine::automation::ScriptDriver driver(std::move(*parsed), stage, std::move(hooks));
        // 36000 frames ÷ 60 = 600 s. The driver goes first, and a finished or failed script leaves
        // before another frame runs, so time does not move past the outcome.
        for (int frame = 0; frame < 36000; ++frame) {
            state = driver.Update(1.0 / 60);
            if (state != engine::automation::ScriptDriver::State::Running) break;
            runtime->RunFrame(1.0 / 60);
        }
        error = driver.error();
        return {};
    }

    // The dumped lines, parsed.
    std::vector<engine::json::NodePtr> Dumps() const {
        // Play appends to out, so this returns the dumps of earlier plays too; lines that do not
        // start with a brace are skipped.
        std::vector<engine::json::NodePtr> lines;
        std::istringstream in(out.str());
        for (std::string line; std::getline(in, line);)
            if (!line.empty() && line[0] == '{') lines.push_back(engine::json::Parse(line));
        return lines;
    }
};
