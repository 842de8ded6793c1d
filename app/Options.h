#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace Tamarind::App {

// The game's command line. To add an option, add a field here and a row to
// the table in Options.cpp.
struct Options {
    bool headless = false;
    std::optional<uint64_t> seed;  // --seed N: replayable randomness
    std::string dataDir;           // --data-dir DIR: where the preference store lives
    bool exitAfterLoad = false;    // --exit-after-load: stop once the content is loaded
    std::string script;            // --script FILE|-: play an automation script (docs/automation.md)
    bool demo = false;             // --demo: show the UI toolkit's demonstration screen
    std::string screenshot;        // --screenshot FILE: write a PNG of the screen, then exit
    std::string contentHost;       // --content-host URL or TAMARIND_CONTENT_HOST: over the configuration
    std::string socketUrl;         // --socket-url URL or TAMARIND_SOCKET_URL: over the configuration
    int newGame = 0;               // --new-game N: start a new career with character N (from 1)
    bool help = false;

    // Answers the options, or nothing with `error` naming the bad argument.
    // The environment fills the server addresses the command line leaves unset.
    static std::optional<Options> Parse(const std::vector<std::string>& args, std::string& error);
    static std::string Usage();
};

}  // namespace Tamarind::App
