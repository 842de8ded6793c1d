#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/GameApp.h"
#include "app/Options.h"
#include "engine/prefs/PreferenceStore.h"

int main(int argc, char** argv) {
    std::string error;
    auto options = Tamarind::App::Options::Parse(std::vector<std::string>(argv + 1, argv + argc), error);
    if (!options) {
        std::fprintf(stderr, "tamarind: %s\n", error.c_str());
        return 2;
    }
    if (options->help) {
        std::fputs(Tamarind::App::Options::Usage().c_str(), stdout);
        return 0;
    }
    std::signal(SIGINT, [](int) { Tamarind::App::GameApp::RequestQuit(); });
    std::signal(SIGTERM, [](int) { Tamarind::App::GameApp::RequestQuit(); });
    int code = 0;
    {
        Tamarind::App::GameApp app(std::move(*options));
        code = app.Run();
    }  // the app's pieces are gone: network threads joined, headless sound flushed
    // (a window's sound device is left open for the process's end: nothing of it is kept)
    // With the store committed and closed and the output flushed, nothing is left to lose: the
    // content, layouts and caches on the heap are the system's to free (freeing them took longer
    // than the rest of the exit).
    engine::PreferenceStore::Current().Flush();
    engine::PreferenceStore::SetCurrent(nullptr);
    std::fflush(stdout);
    std::fflush(stderr);
    std::_Exit(code);
}
