// tamarind-career: plays one career headless at machine speed and prints the
// ending, the day and one line per in-game month.
//
//   tamarind-career --character 1 --seed 7 [--content DIR] [--days N]
#include <fmt/format.h>

#include <cstdio>
#include <string>

#include "engine/log/Log.h"
#include "tools/career/CareerRunner.h"

int main(int argc, char** argv) {
    Tamarind::Tools::CareerRunner::Options options;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const bool hasValue = i + 1 < argc;
        try {
            if (arg == "--character" && hasValue) {
                options.character = argv[++i];
            } else if (arg == "--seed" && hasValue) {
                options.seed = std::stoull(argv[++i]);
            } else if (arg == "--content" && hasValue) {
                options.content = argv[++i];
            } else if (arg == "--days" && hasValue) {
                options.maxDays = std::stoi(argv[++i]);
            } else {
                std::fprintf(
                    stderr,
                    "usage: tamarind-career [--character N|ID] [--seed S] [--content DIR] [--days N]\n"
                    "unknown or incomplete argument: %s\n",
                    arg.c_str());
                return 2;
            }
        } catch (const std::exception&) {
            std::fprintf(stderr, "tamarind-career: %s needs a whole number, not '%s'\n", arg.c_str(),
                         argv[i]);
            return 2;
        }
    }
    engine::Log::SetEcho(false);  // the game's own log lines would drown the summary
    Tamarind::Tools::CareerRunner runner(options);
    std::fprintf(stderr, "playing character %s with seed %llu ...\n", options.character.c_str(),
                 static_cast<unsigned long long>(options.seed));
    const auto result = runner.Run([](const auto& month) {
        std::printf("%s\n", Tamarind::Tools::CareerRunner::Describe(month).c_str());
        std::fflush(stdout);
    });
    if (!result.error.empty()) {
        std::fprintf(stderr, "tamarind-career: %s\n", result.error.c_str());
        return 1;
    }
    std::printf("%s\n",
                fmt::format("ending: {} on day {} ({} days played, {} incidents, {} battles, {:.0f} s of "
                            "game time){}",
                            result.ending.empty() ? "none" : result.ending + " " + result.endingName,
                            result.day, result.daysPlayed, result.incidents, result.battles,
                            result.gameSeconds, result.stalled ? ", STALLED" : "")
                    .c_str());
    return result.stalled ? 1 : 0;
}
