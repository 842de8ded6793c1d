#include <csignal>
#include <cstdio>
#include <string>
#include <vector>

#include "app/GameApp.h"
#include "app/Options.h"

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
    return Tamarind::App::GameApp(std::move(*options)).Run();
}
