#include "engine/log/Log.h"

#include <spdlog/sinks/stdout_color_sinks.h>
#include <spdlog/spdlog.h>

#include <atomic>

namespace engine {

namespace {
struct Ring {
    std::mutex mutex;
    std::deque<Log::Line> lines;
};
Ring& TheRing() {
    static Ring ring;
    return ring;
}
std::atomic<bool> gEcho{true};

spdlog::logger& Logger() {
    static std::shared_ptr<spdlog::logger> logger = [] {
        auto l = spdlog::stderr_color_mt("tamarind");
        l->set_pattern("[%H:%M:%S.%e] [%l] %v");
        return l;
    }();
    return *logger;
}

void Push(Log::Level level, std::string text) {
    if (gEcho.load()) {
        if (level == Log::Level::Error)
            Logger().error("{}", text);
        else
            Logger().info("{}", text);
    }
    Ring& ring = TheRing();
    std::lock_guard lock(ring.mutex);
    ring.lines.push_back({level, std::move(text)});
    while (ring.lines.size() > Log::Capacity()) ring.lines.pop_front();
}
}  // namespace

void Log::Info(std::string text) {
    Push(Level::Info, std::move(text));
}
void Log::Error(std::string text) {
    Push(Level::Error, std::move(text));
}

std::vector<Log::Line> Log::Recent() {
    Ring& ring = TheRing();
    std::lock_guard lock(ring.mutex);
    return {ring.lines.begin(), ring.lines.end()};
}

void Log::ClearRecent() {
    Ring& ring = TheRing();
    std::lock_guard lock(ring.mutex);
    ring.lines.clear();
}

void Log::SetEcho(bool echo) {
    gEcho.store(echo);
}

}  // namespace engine
