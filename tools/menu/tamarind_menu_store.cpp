// Prepares a data directory for the game: the datasets of a content folder
// stored as the cached content, and optionally sample saves (a career, a
// broken save with previous ones, a finished career with its endless one), so the
// menu's screens can be looked at and scripted headless.
//
//   tamarind-menu-store DIR [--content CONTENT_DIR] [--samples] [--fighter N]

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "engine/json/JsonParser.h"
#include "engine/prefs/PreferenceStore.h"
#include "engine/resources/Resources.h"
#include "game/Controller/GameController.h"
#include "game/Data/Player.h"

namespace {

void StoreSave(int slot, const std::string& json, bool endless = false) {
    Tamarind::Data::Player player(engine::json::Parse(json));
    player.SetSaveIndex(slot);
    if (endless) player.SetEndless(true);
    player.Save();
}

void StoreSamples(engine::PreferenceStore& prefs) {
    StoreSave(0, R"({"name":"阿強","day":"212","cash":"48200","experience":"320","workPosition":"2",
        "exposure":"140","daysLazy":"6","serverTime":"1551992700",
        "incidents":{"i01":{"id":"i01","count":"1"}},"books":{"b01":{"level":"5"}},
        "challenges":{"cg01":{"level":"1"}},"equipments":{"q01":{"level":"2"}}})");
    StoreSave(1, R"({"name":"阿明","day":"40","cash":"6100","experience":"80","serverTime":"1552000000"})");
    StoreSave(1, R"({"name":"阿明","day":"41","cash":"6200","experience":"82","serverTime":"1552086400"})");
    prefs.SetString(Tamarind::Data::Player::SlotKey(1), R"({"name":"阿明","day":"42","ca)");
    StoreSave(
        2, R"({"name":"阿珍","day":"1800","cash":"903000","experience":"5400","serverTime":"1560000000"})");
    StoreSave(
        2, R"({"name":"阿珍","day":"1964","cash":"1250000","experience":"6100","serverTime":"1561000000"})",
        true);
    prefs.SetInt("currentSaveIndex", 3);  // slot 3 never saved: skipped
}

// A whole career at day 1800 (PvP's threshold) in slot 0: character `number`
// of the content, as a new game would copy it.
bool StoreFighter(engine::PreferenceStore& prefs, const std::filesystem::path& content, int number) {
    engine::Resources resources(content);
    auto text = resources.ReadText("Data/characters");
    auto list = text ? engine::json::Parse(*text) : nullptr;
    if (!list || !list->IsArray() || number < 1 || static_cast<size_t>(number) > list->Count()) return false;
    Tamarind::Data::Player fighter(list->At(number - 1)->Clone());
    fighter.SetSaveIndex(0);
    fighter.Set("day", "1800");
    fighter.Save();
    prefs.SetInt("currentSaveIndex", 0);
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fputs("usage: tamarind-menu-store DIR [--content CONTENT_DIR] [--samples] [--fighter N]\n", stderr);
        return 2;
    }
    const std::filesystem::path dir = argv[1];
    std::filesystem::path content;
    bool samples = false;
    int fighter = 0;
    for (int i = 2; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--content" && i + 1 < argc)
            content = argv[++i];
        else if (arg == "--samples")
            samples = true;
        else if (arg == "--fighter" && i + 1 < argc)
            fighter = std::atoi(argv[++i]);
        else {
            std::fprintf(stderr, "tamarind-menu-store: unknown argument \"%s\"\n", arg.c_str());
            return 2;
        }
    }
    std::filesystem::create_directories(dir);
    auto prefs = std::make_shared<engine::PreferenceStore>(dir / engine::PreferenceStore::kFileName);
    engine::PreferenceStore::SetCurrent(prefs);
    if (!content.empty()) {
        engine::Resources resources(content);
        std::vector<std::string> names = Tamarind::Controller::GameController::ContentDatasets();
        names.push_back("config");
        for (const auto& name : names) {
            auto text = resources.ReadText("Data/" + name);
            if (!text) {
                std::fprintf(stderr, "tamarind-menu-store: no Data/%s.json under %s\n", name.c_str(),
                             content.string().c_str());
                return 1;
            }
            prefs->SetString("gamedata_" + name, *text);
        }
        // A cache this recent is kept by the content load.
        prefs->SetInt("gamedata_version", 20);
        std::printf("stored %zu datasets from %s\n", names.size(), content.string().c_str());
    }
    if (samples) {
        StoreSamples(*prefs);
        std::puts("stored the sample saves");
    }
    if (fighter > 0) {
        if (content.empty() || !StoreFighter(*prefs, content, fighter)) {
            std::fprintf(stderr, "tamarind-menu-store: --fighter %d needs --content with that character\n", fighter);
            return 1;
        }
        std::printf("stored character %d at day 1800 in slot 0\n", fighter);
    }
    prefs->Flush();
    return 0;
}
