#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine::automation {

// A parsed automation script: one command per line (docs/automation.md).
// Blank lines and lines starting with '#' are skipped; arguments are split
// at spaces, and "double quotes" keep spaces (with \" and \\ inside).
class Script {
public:
    enum class Verb {
        Tap,          // tap PATH
        Scroll,       // scroll PATH PIXELS
        Type,         // type PATH TEXT
        Key,          // key enter|backspace
        Back,         // back
        Focus,        // focus lost|gained
        Wait,         // wait SECONDS
        WaitVisible,  // wait visible PATH [SECONDS]
        WaitHidden,   // wait hidden PATH [SECONDS]
        WaitText,     // wait text TEXT [SECONDS]
        DumpNode,     // dump node PATH
        DumpTree,     // dump tree [PATH]
        DumpRecord,   // dump record NAME
        DumpTime,     // dump time
        Screenshot,   // screenshot FILE
    };

    struct Command {
        size_t line = 0;
        std::string source;  // the line as written, for messages
        Verb verb = Verb::Back;
        std::string path;    // node path, record name, file, key or focus word
        std::string text;    // typed or awaited text
        double seconds = 0;  // wait time or time limit
        float pixels = 0;    // how far to scroll; positive brings what lies below into view
    };

    static constexpr double kDefaultLimit = 10;

    // The script, or nothing with every problem in `errors` as "NAME:LINE: message".
    static std::optional<Script> Parse(std::string_view text, const std::string& name,
                                       std::vector<std::string>& errors);

    const std::string& name() const { return name_; }
    const std::vector<Command>& commands() const { return commands_; }

private:
    std::string name_;
    std::vector<Command> commands_;
};

}  // namespace engine::automation
