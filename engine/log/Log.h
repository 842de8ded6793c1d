#pragma once

#include <fmt/format.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace engine {

// The two log levels the game uses. Lines go through spdlog to stderr and to
// a ring-buffer sink that the on-screen log viewer and tests read.
class Log {
public:
    enum class Level { Info, Error };
    struct Line {
        Level level;
        std::string text;
    };

    static void Info(std::string text);
    static void Error(std::string text);
    template <typename... Args>
    static void Info(fmt::format_string<Args...> f, Args&&... args) {
        Info(fmt::format(f, std::forward<Args>(args)...));
    }
    template <typename... Args>
    static void Error(fmt::format_string<Args...> f, Args&&... args) {
        Error(fmt::format(f, std::forward<Args>(args)...));
    }

    // The most recent lines, oldest first (at most `Capacity()`).
    static std::vector<Line> Recent();
    static size_t Capacity() { return 500; }
    static void ClearRecent();
    // Called with every error line as it is logged (tools that check a run
    // install one; nullptr removes it). Runs on the logging thread.
    static void SetErrorListener(std::function<void(const std::string&)> listener);
    // Changes whenever a line is logged or the lines are cleared.
    static uint64_t RecentVersion();
    // Silences stderr output (tests keep it quiet; the ring buffer still fills).
    static void SetEcho(bool echo);
};

}  // namespace engine
