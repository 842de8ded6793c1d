#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "tools/career/CareerTurn.h"

namespace Tamarind::Tools {

class CareerPolicy;

// Plays one whole career headless, in fast-forward, with a policy that picks
// each day's action and each incident's option (`CareerPolicy`; the routine
// one by default); battles fought for real, the player's moves chosen by the
// battle's AI. When energy runs short the player stays away until it is full,
// credited as time away, as the game does when it is reopened later.
class CareerRunner {
public:
    struct Options {
        std::string character = "1";  // a position in the characters dataset (from 1) or an id
        uint64_t seed = 1;
        std::filesystem::path content;   // a content root holding Data/; empty: the built-in content
        int maxDays = 0;                 // stop after this many days (0: play to the end)
        bool screen = false;             // play on the game screen's layout (tweens, labels; not drawn)
        bool battleDiagnostics = false;  // log the battles' diagnostic lines (the run reads only errors)
        std::shared_ptr<CareerPolicy> policy;  // null: the routine policy; one policy plays one career
        // Where the career's saves are kept (its preference store file) for the game to
        // continue: `tamarind --data-dir DIR`; empty: in memory only.
        std::filesystem::path saveDir;
    };

    // The player at the end of one in-game month.
    struct Month {
        int day = 0;
        int year = 0;
        int month = 0;
        int cash = 0;
        int mood = 0;
        int fitness = 0;
        int health = 0;
        int workPosition = 0;
        int workPerformance = 0;
        int workExperiencePercent = 0;
        int exposure = 0;
        std::string title;
        std::string positionName;  // the work position's name
        CareerCounts counts;       // since the career began
    };

    struct Result {
        std::string error;   // the career could not start (no such character, no content)
        std::string ending;  // the ending's id, or "" when none was reached
        std::string endingName;
        int day = 0;  // the day the career stopped on
        int daysPlayed = 0;
        int incidents = 0;
        int battles = 0;
        int battlesWon = 0;
        double gameSeconds = 0;
        uint64_t frames = 0;
        bool stalled = false;  // the day stopped waiting for anything the policy answers
        std::string policy;    // the policy's name
        Month last;            // the player when the career stopped
        std::vector<Month> months;
    };

    explicit CareerRunner(Options options) : options_(std::move(options)) {}
    Result Run(const std::function<void(const Month&)>& onMonth = {});

    // "Y1 M9  day 30  cash 4,200  mood 52 ..." for one month: the player, the
    // position, and the tasks and assessments so far.
    static std::string Describe(const Month& month);

private:
    Options options_;
};

}  // namespace Tamarind::Tools
