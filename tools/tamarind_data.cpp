// Content authors' data tool.
//   tamarind-data check FILE...   parse each file with the game's JSON reader;
//                                 prints file:line:column: message per bad file.
#include <cstdio>
#include <cstring>
#include <string>

#include "engine/json/JsonParser.h"
#include "engine/resources/Resources.h"

namespace {
int Usage() {
    std::fprintf(stderr, "usage: tamarind-data check FILE...\n");
    return 2;
}

int Check(int argc, char** argv) {
    int failures = 0;
    for (int i = 0; i < argc; ++i) {
        auto text = engine::ReadFile(argv[i]);
        if (!text) {
            std::printf("%s: cannot read file\n", argv[i]);
            ++failures;
            continue;
        }
        engine::json::ParseError error;
        if (!engine::json::Parse(*text, &error)) {
            std::printf("%s:%s\n", argv[i], error.ToString().c_str());
            ++failures;
        }
    }
    if (failures == 0) std::printf("%d file(s) OK\n", argc);
    return failures == 0 ? 0 : 1;
}
}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) return Usage();
    if (std::strcmp(argv[1], "check") == 0) return Check(argc - 2, argv + 2);
    return Usage();
}
