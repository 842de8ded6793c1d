// tamarind-career: plays one career headless at machine speed and prints the
// ending, the day and one line per in-game month.
//
//   tamarind-career --character 1 --seed 7 [--policy NAME] [--content DIR] [--days N] [--svg FILE]
//                   [--save-dir DIR]  (keeps the saves there for `tamarind --data-dir DIR`)
// Exits 1 when the career stalled or anything was logged as an error.
#include <fmt/format.h>
#include <fmt/ranges.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "engine/log/Log.h"
#include "tools/career/CareerPolicy.h"
#include "tools/career/CareerRunner.h"

namespace {

using Month = Tamarind::Tools::CareerRunner::Month;

// One line per series over the months: cash on its own scale (left); mood,
// fitness, performance, work experience % and the work position (× 10) on
// 0...100 (right).
std::string Chart(const std::vector<Month>& months, const std::string& title) {
    // The plot area is what the margins leave: 900 - 70 - 60 = 770 wide and 420 - 40 - 40 = 340
    // high. The bottom margin has to hold both the day label and the legend.
    constexpr double kW = 900, kH = 420, kLeft = 70, kRight = 60, kTop = 40, kBottom = 40;
    const double plotW = kW - kLeft - kRight, plotH = kH - kTop - kBottom;
    // Starting at 1 keeps the division by the cash scale defined when there are no months, or when
    // cash never rises above zero.
    int cashMax = 1;
    for (const auto& m : months) cashMax = std::max(cashMax, m.cash);
    // Points are spaced evenly by their index, not by their day, so a last point a few days after
    // a month's end still takes a full step. With three months they fall at 70, 455 and 840. A
    // single month sits on the left edge, which avoids dividing by zero.
    auto x = [&](size_t i) { return kLeft + (months.size() > 1 ? plotW * i / (months.size() - 1) : 0); };
    // SVG's y grows downwards, so the share of `full` is turned over: a mood of 75 out of 100
    // gives 40 + 340 * 0.25 = 125. Values outside 0...full are clamped to the frame, so negative
    // cash runs along the bottom edge.
    auto line = [&](const char* colour, auto value, double full) {
        std::string points;
        for (size_t i = 0; i < months.size(); ++i)
            points += fmt::format("{:.1f},{:.1f} ", x(i),
                                  kTop + plotH * (1 - std::clamp(value(months[i]) / full, 0.0, 1.0)));
        return fmt::format(R"(<polyline fill="none" stroke="{}" stroke-width="2" points="{}"/>)", colour,
                           points);
    };
    std::string svg = fmt::format(
        R"(<svg xmlns="http://www.w3.org/2000/svg" width="{}" height="{}" font-family="sans-serif" font-size="13">)",
        kW, kH);
    svg += fmt::format(
        R"(<rect width="{}" height="{}" fill="#ffffff"/><text x="{}" y="24" font-size="16">{}</text>)", kW,
        kH, kLeft, title);
    svg += fmt::format(R"(<rect x="{}" y="{}" width="{}" height="{}" fill="none" stroke="#999"/>)", kLeft,
                       kTop, plotW, plotH);
    svg += fmt::format(R"(<text x="4" y="{}">{}</text><text x="4" y="{}">0</text>)", kTop + 10, cashMax,
                       kTop + plotH);
    svg += fmt::format(R"(<text x="{}" y="{}">100</text>)", kW - kRight + 6, kTop + 10);
    svg += line(
        "#2c7a2c", [](const Month& m) { return double(m.cash); }, cashMax);
    svg += line(
        "#c0392b", [](const Month& m) { return double(m.mood); }, 100);
    svg += line(
        "#2980b9", [](const Month& m) { return double(m.fitness); }, 100);
    svg += line(
        "#8e44ad", [](const Month& m) { return double(m.workPerformance); }, 100);
    svg += line(
        "#e67e22", [](const Month& m) { return double(m.workExperiencePercent); }, 100);
    // Multiplied by ten to share the right-hand scale: position 3 is drawn at 30, and anything
    // above 10 stays on the top edge.
    svg += line(
        "#222222", [](const Month& m) { return 10.0 * m.workPosition; }, 100);
    // Both arrays must stay in the order of the line() calls above and use the same colours, since
    // nothing else ties a legend entry to its curve. A new series also needs the loop's count
    // raised and room for another 130 units.
    const char* names[] = {"cash (left)", "mood", "fitness", "performance", "experience %", "position × 10"};
    const char* colours[] = {"#2c7a2c", "#c0392b", "#2980b9", "#8e44ad", "#e67e22", "#222222"};
    for (int i = 0; i < 6; ++i) {
        const double at = kLeft + i * 130;
        svg += fmt::format(R"(<line x1="{}" y1="{}" x2="{}" y2="{}" stroke="{}" stroke-width="3"/>)", at,
                           kH - 17, at + 16, kH - 17, colours[i]);
        svg +=
            fmt::format(R"(<text x="{}" y="{}" fill="{}">{}</text>)", at + 20, kH - 12, colours[i], names[i]);
    }
    // The guard is needed because back() on an empty vector is undefined.
    if (!months.empty())
        svg += fmt::format(R"(<text x="{}" y="{}" text-anchor="end">day {}</text>)", kW - kRight,
                           kTop + plotH + 16, months.back().day);
    return svg + "</svg>\n";
}

}  // namespace

// Reads the options, plays the career while printing its months, then prints the summary, writes
// the chart if asked, and reports the logged errors last. The month lines and the summary go to
// stdout, progress and problems to stderr, so the output can be piped. A bad command line returns
// 2, a failed run 1.
int main(int argc, char** argv) {
    Tamarind::Tools::CareerRunner::Options options;
    std::string svg;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // An option given last without its value matches none of the branches that need one, so it
        // ends in the usage message instead of reading past argv.
        const bool hasValue = i + 1 < argc;
        try {
            if (arg == "--character" && hasValue) {
                options.character = argv[++i];
            } else if (arg == "--seed" && hasValue) {
                options.seed = std::stoull(argv[++i]);
            } else if (arg == "--content" && hasValue) {
                options.content = argv[++i];
            } else if (arg == "--save-dir" && hasValue) {
                options.saveDir = argv[++i];
            } else if (arg == "--svg" && hasValue) {
                svg = argv[++i];
            } else if (arg == "--days" && hasValue) {
                options.maxDays = std::stoi(argv[++i]);
            } else if (arg == "--policy" && hasValue) {
                // An unknown name gives a null policy and stops the program here. Without --policy
                // the pointer keeps its default, and the progress line below prints "routine" if
                // that is null.
                options.policy = Tamarind::Tools::CareerPolicy::Make(argv[++i]);
                if (!options.policy) {
                    std::fprintf(
                        stderr, "tamarind-career: no policy '%s' (policies: %s)\n", argv[i],
                        fmt::format("{}", fmt::join(Tamarind::Tools::CareerPolicy::Names(), ", ")).c_str());
                    return 2;
                }
            } else {
                std::fprintf(
                    stderr,
                    "usage: tamarind-career [--character N|ID] [--seed S] [--policy %s] [--content "
                    "DIR] [--days N] [--svg FILE] [--save-dir DIR]\n"
                    "unknown or incomplete argument: %s\n",
                    fmt::format("{}", fmt::join(Tamarind::Tools::CareerPolicy::Names(), "|")).c_str(),
                    arg.c_str());
                return 2;
            }
        } catch (const std::exception&) {
            // std::stoi and std::stoull throw both for text that is no number and for one out of
            // range. The branch has already advanced i by then, so argv[i] is the offending value
            // while arg still names the option.
            std::fprintf(stderr, "tamarind-career: %s needs a whole number, not '%s'\n", arg.c_str(),
                         argv[i]);
            return 2;
        }
    }
    engine::Log::SetEcho(false);  // the game's own log lines would drown the summary
    // A career played here is offline: the server-time request failing is expected.
    std::vector<std::string> errors;
    // The listener holds a reference to `errors`, so the vector has to outlive its registration;
    // it is taken off again before the errors are reported. It is set before the runner is built,
    // so that errors logged during construction count as well.
    engine::Log::SetErrorListener([&errors](const std::string& line) {
        if (!line.starts_with("Failed to load time from Server")) errors.push_back(line);
    });
    Tamarind::Tools::CareerRunner runner(options);
    std::fprintf(stderr, "playing character %s with seed %llu, policy %s ...\n", options.character.c_str(),
                 static_cast<unsigned long long>(options.seed),
                 options.policy ? options.policy->name().c_str() : "routine");
    // Flushed after each month, because stdout is normally buffered in full when it goes to a pipe
    // or a file and the lines would otherwise arrive in bursts.
    const auto result = runner.Run([](const auto& month) {
        std::printf("%s\n", Tamarind::Tools::CareerRunner::Describe(month).c_str());
        std::fflush(stdout);
    });
    // An error from the runner ends the program before the summary, so no ending is printed and no
    // chart is written.
    if (!result.error.empty()) {
        std::fprintf(stderr, "tamarind-career: %s\n", result.error.c_str());
        return 1;
    }
    std::printf(
        "%s\n",
        fmt::format("ending: {} on day {} ({} days played, {} incidents, {} battles ({} won), {:.0f} s of "
                    "game time){}",
                    result.ending.empty() ? "none" : result.ending + " " + result.endingName, result.day,
                    result.daysPlayed, result.incidents, result.battles, result.battlesWon,
                    result.gameSeconds, result.stalled ? ", STALLED" : "")
            .c_str());
    const Month& last = result.last;
    std::printf(
        "%s\n",
        fmt::format("career ({} policy): position {} {}, title {}, work experience {}%, {} task steps "
                    "worked ({} tasks done), {} assessments passed, {} failed",
                    result.policy, last.workPosition, last.positionName, last.title,
                    last.workExperiencePercent, last.counts.tasksWorked, last.counts.tasksCompleted,
                    last.counts.assessmentsPassed, last.counts.assessmentsFailed)
            .c_str());
    if (!svg.empty()) {
        std::ofstream out(svg);
        // The months, and the day the career stopped on when it is not a month's end.
        auto points = result.months;
        // For months ending on days 30 and 60 and a career stopped on day 75, the last state
        // becomes a third point; stopped on day 60 it is already there and would be doubled.
        // Afterwards `points` holds at least one entry, even for a career shorter than a month.
        if (points.empty() || points.back().day < result.last.day) points.push_back(result.last);
        out << Chart(points, fmt::format("character {}, seed {}, {} policy: {} on day {}, position {}",
                                         options.character, options.seed, result.policy,
                                         result.ending.empty() ? "no ending" : result.ending, result.day,
                                         result.last.workPosition));
        // Writing to a stream that failed to open does nothing and leaves it failed, so this one
        // check also covers a path that cannot be opened.
        if (!out) {
            std::fprintf(stderr, "tamarind-career: cannot write %s\n", svg.c_str());
            return 1;
        }
        std::fprintf(stderr, "chart written to %s\n", svg.c_str());
    }
    // Content and flow problems are logged as errors: name the first few, and
    // fail the run, so a check of the content can rely on the status.
    engine::Log::SetErrorListener(nullptr);
    // The full count is printed but at most ten lines follow, so one problem repeated every day
    // does not flood the terminal.
    if (!errors.empty()) {
        std::fprintf(stderr, "tamarind-career: %zu error line(s) in the log; the first ones:\n",
                     errors.size());
        for (size_t i = 0; i < errors.size() && i < 10; ++i)
            std::fprintf(stderr, "  %s\n", errors[i].c_str());
    }
    // The conditional binds more loosely than ||, so this reads as (stalled or any error) ? 1 : 0.
    return result.stalled || !errors.empty() ? 1 : 0;
}
