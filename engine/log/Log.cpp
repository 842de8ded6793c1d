/*
 * Sends each line through one spdlog logger to two sinks, coloured stderr and an in-memory ring,
 * both built on first use. Error lines also reach an optional listener, before they are logged.
 * Reads, clears and the version go to the ring alone, while the echo switch touches only the
 * console.
 */
#include "engine/log/Log.h"

#include <functional>
#include <mutex>

#include <spdlog/sinks/stdout_color_sinks.h>
#include <spdlog/spdlog.h>

#include "engine/log/RingBufferSink.h"

namespace engine {

namespace {
struct Sinks {
    std::shared_ptr<spdlog::sinks::stderr_color_sink_mt> console =
        std::make_shared<spdlog::sinks::stderr_color_sink_mt>();
    std::shared_ptr<RingBufferSink> ring = std::make_shared<RingBufferSink>(Log::Capacity());
    std::shared_ptr<spdlog::logger> logger;
    Sinks() {
        console->set_pattern("[%H:%M:%S.%e] [%l] %v");
        logger = std::make_shared<spdlog::logger>("tamarind", spdlog::sinks_init_list{console, ring});
        logger->set_level(spdlog::level::info);
    }
};
Sinks& TheSinks() {
    static Sinks sinks;
    return sinks;
}
}  // namespace

void Log::Info(std::string text) {
    TheSinks().logger->info("{}", text);
}
namespace {
std::mutex errorListenerMutex;
std::function<void(const std::string&)> errorListener;
}  // namespace

void Log::Error(std::string text) {
    {
        // The lock stays held while the listener runs, so a replaced listener is no longer running
        // once SetErrorListener returns. A listener must not call Log::Error or SetErrorListener:
        // the mutex is not recursive.
        std::lock_guard lock(errorListenerMutex);
        if (errorListener) errorListener(text);
    }
    TheSinks().logger->error("{}", text);
}

void Log::SetErrorListener(std::function<void(const std::string&)> listener) {
    std::lock_guard lock(errorListenerMutex);
    errorListener = std::move(listener);
}

std::vector<Log::Line> Log::Recent() {
    std::vector<Line> out;
    // Lines() returns copies, so moving the text out leaves the ring intact.
    for (auto& entry : TheSinks().ring->Lines())
        out.push_back({entry.error ? Level::Error : Level::Info, std::move(entry.text)});
    return out;
}

void Log::ClearRecent() {
    TheSinks().ring->Clear();
}

uint64_t Log::RecentVersion() {
    return TheSinks().ring->Version();
}

void Log::SetEcho(bool echo) {
    TheSinks().console->set_level(echo ? spdlog::level::trace : spdlog::level::off);
}

}  // namespace engine
