/*
 * Gives the menu tests a complete menu without a window, a network or real time. SetUp installs
 * the process-wide services, StartMenu builds the controller and its node tree on top of them, and
 * the helpers then tap, read and advance that tree. Find, Visible, Text, Tap and Frames need the
 * stage, so they may be used only after StartMenu. Saves and preferences a test wants migrated or
 * loaded at creation must be stored before it.
 */
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/audio/Audio.h"
#include "engine/json/JsonParser.h"
#include "engine/log/Log.h"
#include "engine/prefs/PreferenceStore.h"
#include "engine/resources/Resources.h"
#include "engine/runtime/Runtime.h"
#include "engine/ui/Button.h"
#include "engine/ui/Label.h"
#include "engine/ui/LayoutLibrary.h"
#include "engine/ui/Stage.h"
#include "game/Controller/GameController.h"
#include "game/Controller/MainController.h"
#include "game/Helper/LayoutComponents.h"

// The menu on a stage built from the shipped layouts, over the small content
// of fixtures/menu, with a fresh in-memory store, a driven clock and silent
// audio that remembers the cues. The day cycle is a recorder of Init calls.
class MenuFixture : public ::testing::Test {
protected:
    // One game start as the day cycle received it. The player is held by value, so a test can
    // change and save it afterwards.
    struct Started {
        Tamarind::Data::Player player;
        bool endless = false;
    };

    void SetUp() override {
        engine::Log::SetEcho(false);
        // The log viewer shows recent entries, so those of earlier tests must not remain.
        engine::Log::ClearRecent();
        runtime = std::make_shared<engine::Runtime>();
        runtime->SetUnixTime(1'550'000'000);
        engine::Runtime::SetCurrent(runtime);
        engine::PreferenceStore::SetCurrent(std::make_shared<engine::PreferenceStore>());
        engine::Resources::SetCurrent(
            std::make_shared<engine::Resources>(std::string(TAMARIND_TEST_DATA) + "/menu"));
        audio = std::make_shared<engine::SilentAudio>();
        engine::Audio::SetCurrent(audio);
        Tamarind::Controller::GameController::BuildCollections();
        auto library = std::make_shared<engine::ui::LayoutLibrary>();
        // Registered before the layouts are loaded, so that they can refer to these components.
        Tamarind::Helper::LayoutComponents::Register(library->components());
        engine::ui::LayoutLibrary::SetCurrent(library);
        library->LoadDirectory(engine::Resources::AssetsRoot() / "layouts");
        // The message is built only on failure, so front() is not called on an empty list.
        ASSERT_TRUE(library->errors().empty()) << library->errors().front().message;
        // Statics keep their value from one test to the next, so both are set anew.
        Tamarind::Controller::MainController::isLoggedIn = false;
        Tamarind::Controller::MainController::deviceUniqueIdentifier = "device42";
    }

    void TearDown() override {
        // The controller is attached to the stage's nodes, so it goes first. Left to the member
        // destructors, both would be destroyed only after the services below are gone.
        main.reset();
        stage.reset();
        engine::Audio::SetCurrent(nullptr);
        engine::Resources::SetCurrent(nullptr);
        engine::PreferenceStore::SetCurrent(nullptr);
        engine::Log::SetEcho(true);
    }

    engine::PreferenceStore& Prefs() { return engine::PreferenceStore::Current(); }

    // Creates the menu controller (profile, migration) and its screens; enables it as the end of the load
    // does.
    void StartMenu(bool enable = true) {
        main = std::make_unique<Tamarind::Controller::MainController>();
        stage = std::make_unique<engine::ui::Stage>();
        game = std::make_shared<engine::ui::Node>("Game");
        stage->root().AddChild(game);
        for (const auto& name : Tamarind::Controller::MainController::ScreenLayouts())
            stage->root().AddChild(engine::ui::LayoutLibrary::Current().Instantiate(name));
        main->Attach(stage->root());
        // The hooks are set before OnEnable, because enabling can already log in and reach them.
        main->dayCycle.init = [this](Tamarind::Data::Player player, bool endless) {
            started.push_back({player, endless});
        };
        main->dayCycle.exitGame = [this] { ++exits; };
        main->dayCycle.reloadGameData = [this] { ++reloads; };
        if (enable) main->OnEnable();
        Frames(0.1);
    }

    void Frames(double seconds) {
        // No real time passes: the runtime is advanced in steps of 1/60 s, so Frames(0.5) takes
        // about 30 of them.
        stage->Update(0);
        runtime->Advance(seconds, 1.0 / 60);
    }

    engine::ui::Node* Find(const std::string& path) const { return stage->root().Find(path); }
    // A path without a node counts as not visible, so EXPECT_FALSE also holds for a node that does
    // not exist.
    bool Visible(const std::string& path) const {
        auto* node = Find(path);
        return node && node->VisibleInHierarchy();
    }
    std::string Text(const std::string& path) const {
        auto* node = Find(path);
        // The path in the answer makes a failed comparison show which node was missing.
        return node ? node->DisplayText() : "<no node " + path + ">";
    }
    // Taps a node the way a finger does: it must be the topmost thing there.
    void Tap(const std::string& path) {
        auto* node = Find(path);
        // A fatal assertion leaves only this helper; the calling test runs on.
        ASSERT_NE(node, nullptr) << path;
        ASSERT_TRUE(node->VisibleInHierarchy()) << path << " is not visible";
        const auto bounds = node->WorldBounds();
        auto* hit = stage->Tap({bounds.x + bounds.w / 2, bounds.y + bounds.h / 2});
        // A hit on a child, such as the label on a button, counts as a hit on the node.
        ASSERT_TRUE(hit == node || (hit && node->IsAncestorOf(hit))) << path << " is covered";
        Frames(0.05);
    }

    // Stores a save: `json` plus the slot's saveIndex (and endless flag).
    static void StoreSave(int slot, const std::string& json, bool endless = false) {
        Tamarind::Data::Player player(engine::json::Parse(json));
        player.SetSaveIndex(slot);
        // The flag must be set before Save, as it decides the key: slot 2 goes to
        // "save_002_endless".
        if (endless) player.SetEndless(true);
        player.Save();
    }

    std::shared_ptr<engine::Runtime> runtime;
    std::shared_ptr<engine::SilentAudio> audio;
    std::unique_ptr<engine::ui::Stage> stage;
    std::shared_ptr<engine::ui::Node> game;
    std::unique_ptr<Tamarind::Controller::MainController> main;
    std::vector<Started> started;
    int exits = 0;
    int reloads = 0;
};
