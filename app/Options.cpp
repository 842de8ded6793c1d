/*
 * Turns command-line arguments into an Options value through one table of rows, each pairing an
 * option's name with a function that checks the value and stores it. Parse looks each argument up
 * there, gathers its value and lets the row apply it; the first error text ends the parse with no
 * options returned. Two environment variables are consulted after the arguments, and Usage prints
 * its help from the same table, so a new row is both parsed and documented.
 */
#include "app/Options.h"

#include <charconv>
#include <cstdlib>
#include <functional>

namespace Tamarind::App {

namespace {

// A server address: http or https, ending with "/" so that request paths append to it.
std::string ServerAddress(const std::string& source, const std::string& value, std::string& out) {
    // rfind with position 0 matches only at the start. An empty value fails here too, which is
    // what makes the back() below valid.
    if (value.rfind("http://", 0) != 0 && value.rfind("https://", 0) != 0)
        return source + " needs an http:// or https:// address, not \"" + value + "\"";
    out = value.back() == '/' ? value : value + "/";
    return {};
}

// valueName steers Parse as well as the help: when it is set, an option without "=" consumes the
// following argument.
struct Option {
    const char* name;
    const char* valueName;  // nullptr for a flag
    const char* help;
    // Applies the value; answers an error text, or "" when it was accepted.
    std::function<std::string(Options&, const std::string&)> apply;
};

// Built on the first call and kept until the program ends, so Parse can hold a pointer to a row.
const std::vector<Option>& Table() {
    static const std::vector<Option> table{
        {"--headless", nullptr, "run without a window",
         [](Options& o, const std::string&) {
             o.headless = true;
             return std::string();
         }},
        {"--seed", "N", "seed the random source (a whole number) so a run can be replayed",
         [](Options& o, const std::string& v) {
             uint64_t seed = 0;
             // from_chars skips no spaces and accepts no sign for an unsigned type. "12x" parses
             // as 12 but leaves end at the x, and 18446744073709551616 reports out of range; both
             // are refused before o.seed is touched.
             auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), seed);
             if (v.empty() || ec != std::errc() || end != v.data() + v.size())
                 return "--seed needs a whole number from 0 to 18446744073709551615, not \"" + v + "\"";
             o.seed = seed;
             return std::string();
         }},
        {"--data-dir", "DIR", "keep the preference store in DIR instead of the user's data directory",
         [](Options& o, const std::string& v) {
             if (v.empty()) return std::string("--data-dir needs a directory");
             o.dataDir = v;
             return std::string();
         }},
        {"--exit-after-load", nullptr, "exit once the configuration and the datasets are loaded",
         [](Options& o, const std::string&) {
             o.exitAfterLoad = true;
             return std::string();
         }},
        {"--script", "FILE", "play an automation script (\"-\" reads standard input); see docs/automation.md",
         [](Options& o, const std::string& v) {
             if (v.empty()) return std::string("--script needs a file, or - for standard input");
             o.script = v;
             return std::string();
         }},
        {"--demo", nullptr, "show the UI toolkit's demonstration screen",
         [](Options& o, const std::string&) {
             o.demo = true;
             return std::string();
         }},
        {"--screenshot", "FILE", "write a PNG of the screen once started (after the script), then exit",
         [](Options& o, const std::string& v) {
             if (v.empty()) return std::string("--screenshot needs a file");
             o.screenshot = v;
             return std::string();
         }},
        {"--content-host", "URL",
         "fetch content from URL instead of the configured host (also TAMARIND_CONTENT_HOST)",
         [](Options& o, const std::string& v) { return ServerAddress("--content-host", v, o.contentHost); }},
        {"--socket-url", "URL",
         "connect the PvP socket to URL instead of the configured one (also TAMARIND_SOCKET_URL)",
         [](Options& o, const std::string& v) { return ServerAddress("--socket-url", v, o.socketUrl); }},
        {"--new-game", "N", "start a new career at once with character N of the content (from 1)",
         [](Options& o, const std::string& v) {
             const int n = std::atoi(v.c_str());
             // Converting back catches what atoi lets through: "3x" and "03" both give 3, whose
             // text "3" differs from the input. Text without a number gives 0 and fails the first
             // test.
             if (n < 1 || std::to_string(n) != v)
                 return std::string("--new-game needs a character number from 1");
             o.newGame = n;
             return std::string();
         }},
        {"--help", nullptr, "show this help",
         [](Options& o, const std::string&) {
             // Only recorded; parsing goes on, so a bad argument after --help is still an error.
             o.help = true;
             return std::string();
         }},
    };
    return table;
}

}  // namespace

std::optional<Options> Options::Parse(const std::vector<std::string>& args, std::string& error) {
    Options options;
    for (size_t i = 0; i < args.size(); ++i) {
        std::string name = args[i], value;
        bool inlineValue = false;
        // Splits at the first "=", so a value may contain more of them: "--script=a=b" gives the
        // value "a=b". The value must be copied out before the name is cut.
        if (auto eq = name.find('='); name.rfind("--", 0) == 0 && eq != std::string::npos) {
            value = name.substr(eq + 1);
            name.resize(eq);
            inlineValue = true;
        }
        const Option* option = nullptr;
        for (const auto& o : Table())
            if (name == o.name) option = &o;
        if (!option) {
            error = "unknown option \"" + args[i] + "\" (see --help)";
            return std::nullopt;
        }
        if (option->valueName && !inlineValue) {
            if (i + 1 >= args.size()) {
                error = std::string(option->name) + " needs " + option->valueName;
                return std::nullopt;
            }
            // Advancing i keeps the loop from reading the value as an option. It is taken as it
            // stands, which lets "--script -" work.
            value = args[++i];
        } else if (!option->valueName && inlineValue) {
            error = std::string(option->name) + " takes no value";
            return std::nullopt;
        }
        // Rows apply in argument order, so a repeated option keeps its last value.
        if (std::string e = option->apply(options, value); !e.empty()) {
            error = e;
            return std::nullopt;
        }
    }
    // Runs after the arguments so that a field they filled wins; its variable is then not even
    // checked. A variable set to nothing counts as unset.
    for (auto [variable, field] : {std::pair{"TAMARIND_CONTENT_HOST", &Options::contentHost},
                                   std::pair{"TAMARIND_SOCKET_URL", &Options::socketUrl}}) {
        const char* value = std::getenv(variable);
        if (!value || !*value || !(options.*field).empty()) continue;
        if (std::string e = ServerAddress(variable, value, options.*field); !e.empty()) {
            error = e;
            return std::nullopt;
        }
    }
    return options;
}

std::string Options::Usage() {
    std::string text = "usage: tamarind [options]\n";
    for (const auto& o : Table()) {
        std::string left = std::string("  ") + o.name + (o.valueName ? std::string(" ") + o.valueName : "");
        // Pads short names so the help texts line up: "  --seed N" is 10 characters and gains 14
        // spaces. The test keeps resize from cutting a longer name.
        if (left.size() < 24) left.resize(24, ' ');
        text += left + " " + o.help + "\n";
    }
    return text;
}

}  // namespace Tamarind::App
