// Content authors' data tool: checks the datasets and lists the images they name.
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "game/Data/ContentChecker.h"

namespace {

// Command-line front end to ContentChecker: main picks the command from the first argument and
// hands the rest to Check or Images, which feed paths to their own checker and print what it
// returns. Results and requested help go to stdout, while usage errors go to stderr through
// UsageError. Their status 2 lets a script tell a wrong call from problems found in the data,
// which give 1.
const char kUsage[] =
    "usage: tamarind-data check [--art DIR | --no-art] PATH...\n"
    "       tamarind-data images PATH...\n"
    "       tamarind-data --help\n"
    "\n"
    "PATH is a dataset file (content/Data/incidents.json) or a folder of them (content/Data).\n"
    "\n"
    "check    reports every problem of the datasets, one line each: dataset: record: key path: message.\n"
    "         Images named by the content are looked up as DIR/**/<name>.svg (default: assets/art when\n"
    "         that folder exists). Exit status 0 when there is no problem, 1 otherwise.\n"
    "images   prints the image names the content references, one a line (content/images.txt).\n";

// Returns the exit status so that callers can report and leave in one statement. A null problem
// prints the usage text alone.
int UsageError(const char* problem) {
    if (problem) std::fprintf(stderr, "tamarind-data: %s\n", problem);
    std::fputs(kUsage, stderr);
    return 2;
}

// Options and paths may come in any order, because paths are collected first and reach the checker
// only after the whole command line has been accepted.
int Check(const std::vector<std::string>& args) {
    Tamarind::Data::ContentChecker checker;
    std::filesystem::path art = "assets/art";
    bool artGiven = false, noArt = false;
    std::vector<std::string> paths;
    for (size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--art") {
            if (i + 1 >= args.size()) return UsageError("--art needs a folder");
            // Advancing i consumes the folder, so the next pass does not take it for a dataset
            // path. If --art is repeated, the last one wins.
            art = args[++i];
            artGiven = true;
        } else if (args[i] == "--no-art") {
            noArt = true;
        } else if (!args[i].empty() && args[i][0] == '-') {
            return UsageError(("unknown option " + args[i]).c_str());
        } else {
            paths.push_back(args[i]);
        }
    }
    if (paths.empty()) return UsageError("check needs at least one dataset file or folder");
    for (const std::string& path : paths) checker.AddPath(path);
    std::error_code error;
    // A folder given with --art is passed on even if it does not exist; only the default is
    // dropped when absent, with a notice. --no-art overrides --art in either order. The error_code
    // overload keeps a failed lookup from throwing, and counts as no folder.
    if (!noArt && (artGiven || std::filesystem::is_directory(art, error)))
        checker.SetArtDirectory(art);
    else if (!noArt)
        std::printf("images not checked: no folder %s (give one with --art)\n", art.string().c_str());

    const auto& problems = checker.Check();
    for (const auto& problem : problems.all()) std::printf("%s\n", problem.ToString().c_str());
    if (problems.empty()) {
        std::printf("%zu dataset(s), %zu record(s): no problems\n", checker.datasetCount(),
                    checker.recordCount());
        return 0;
    }
    std::printf("%zu problem(s) in %zu dataset(s)\n", problems.all().size(), checker.datasetCount());
    return 1;
}

// Takes no options: each argument is used as a path, even one that starts with a dash.
int Images(const std::vector<std::string>& args) {
    if (args.empty()) return UsageError("images needs at least one dataset file or folder");
    Tamarind::Data::ContentChecker checker;
    for (const std::string& path : args) checker.AddPath(path);
    // Only names are printed to stdout, so the output can be redirected straight into a list file.
    for (const std::string& name : checker.ImageNames()) std::printf("%s\n", name.c_str());
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc >= 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    if (argc < 2) return UsageError(nullptr);
    // argc is at least 2 here, so the range is valid; with no further arguments it is empty, which
    // both commands reject.
    std::vector<std::string> args(argv + 2, argv + argc);
    if (std::strcmp(argv[1], "check") == 0) return Check(args);
    if (std::strcmp(argv[1], "images") == 0) return Images(args);
    return UsageError(("unknown command " + std::string(argv[1])).c_str());
}
