/*
 * Turns the text of an automation script into a list of checked commands. Parse walks the text
 * line by line, Words splits a line into words, and Read checks their number and form and fills in
 * a Command. A bad line adds its message and parsing goes on, so one run reports the problems of
 * the whole script; a script is answered only if none were added. Later code can thus rely on the
 * ranges and key words checked here.
 */
#include "engine/automation/Script.h"

#include <cmath>
#include <cstdlib>

namespace engine::automation {

namespace {

// Splits a line into words; false when a quote is left open.
bool Words(std::string_view line, std::vector<std::string>& words) {
    // A quote opens a quoted word only at the start of a word, and its closing quote ends that
    // word: a"b stays one word with the quote in it, while "a b"c gives the two words a b and c.
    // An empty pair of quotes gives an empty word, which still counts as an argument.
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
        if (i >= line.size()) break;
        std::string word;
        if (line[i] == '"') {
            ++i;
            bool closed = false;
            while (i < line.size()) {
                const char c = line[i++];
                // A backslash takes the next character as it is, whatever it is, so \n gives the
                // letter n. A backslash at the very end of the line is kept as text, and the word
                // then fails as unclosed.
                if (c == '\\' && i < line.size()) {
                    word += line[i++];
                } else if (c == '"') {
                    closed = true;
                    break;
                } else {
                    word += c;
                }
            }
            if (!closed) return false;
        } else {
            while (i < line.size() && line[i] != ' ' && line[i] != '\t') word += line[i++];
        }
        words.push_back(std::move(word));
    }
    return true;
}

std::optional<double> Seconds(const std::string& word) {
    char* end = nullptr;
    const double v = std::strtod(word.c_str(), &end);
    // The whole word must be used up: "1.5s" stops at the s and is refused. An empty word needs
    // its own test, since there the end pointer equals the end of the word. strtod also accepts
    // "inf" and "nan", hence the finite test.
    if (word.empty() || end != word.c_str() + word.size() || !std::isfinite(v) || v < 0 || v > 86400)
        return std::nullopt;
    return v;
}

// Reads one command; answers an error text, or "" when it was understood.
std::string Read(const std::vector<std::string>& w, Script::Command& c) {
    // There is at least one word, because Parse skips blank lines. `n` counts the arguments
    // without the verb, so w[n] is the last word.
    const std::string& verb = w[0];
    const size_t n = w.size() - 1;
    // Reads the optional time limit at word `i`, which must be the last. "wait visible menu 5" has
    // n = 3 and takes 5 from w[3]; without the 5, n is 2 and the default of 10 stays. An unquoted
    // "wait text Game over" takes "over" for the limit and gets the message about seconds.
    auto limitAt = [&](size_t i) -> std::string {
        c.seconds = Script::kDefaultLimit;
        if (n < i) return "";
        auto s = Seconds(w[i]);
        if (!s) return "the time limit must be seconds (a number from 0 to 86400), not \"" + w[i] + "\"";
        c.seconds = *s;
        return n > i ? "too many words (quote a text that has spaces)" : "";
    };
    if (verb == "tap") {
        if (n != 1) return "usage: tap PATH";
        c.verb = Script::Verb::Tap, c.path = w[1];
    } else if (verb == "scroll") {
        char* end = nullptr;
        const double v = n == 2 ? std::strtod(w[2].c_str(), &end) : 0;
        if (n != 2 || end != w[2].c_str() + w[2].size() || !std::isfinite(v) || std::fabs(v) > 100000)
            return "usage: scroll PATH PIXELS (a number from -100000 to 100000)";
        c.verb = Script::Verb::Scroll, c.path = w[1], c.pixels = static_cast<float>(v);
    } else if (verb == "type") {
        if (n < 2) return "usage: type PATH TEXT";
        c.verb = Script::Verb::Type, c.path = w[1];
        // Joins the words with one space each, so unquoted text works but runs of spaces shrink to
        // one; quotes keep them.
        for (size_t i = 2; i <= n; ++i) c.text += (i > 2 ? " " : "") + w[i];
    } else if (verb == "key") {
        if (n != 1 || (w[1] != "enter" && w[1] != "backspace")) return "usage: key enter|backspace";
        c.verb = Script::Verb::Key, c.path = w[1];
    } else if (verb == "back") {
        if (n != 0) return "usage: back";
        c.verb = Script::Verb::Back;
    } else if (verb == "focus") {
        if (n != 1 || (w[1] != "lost" && w[1] != "gained")) return "usage: focus lost|gained";
        c.verb = Script::Verb::Focus, c.path = w[1];
    } else if (verb == "wait") {
        if (n == 0) return "usage: wait SECONDS | wait visible|hidden PATH [LIMIT] | wait text TEXT [LIMIT]";
        if (w[1] == "visible" || w[1] == "hidden") {
            if (n < 2) return "usage: wait " + w[1] + " PATH [LIMIT]";
            c.verb = w[1] == "visible" ? Script::Verb::WaitVisible : Script::Verb::WaitHidden, c.path = w[2];
            return limitAt(3);
        }
        if (w[1] == "text") {
            if (n < 2) return "usage: wait text TEXT [LIMIT]";
            c.verb = Script::Verb::WaitText, c.text = w[2];
            return limitAt(3);
        }
        auto s = Seconds(w[1]);
        if (!s || n != 1) return "usage: wait SECONDS (a number from 0 to 86400)";
        c.verb = Script::Verb::Wait, c.seconds = *s;
    } else if (verb == "dump") {
        if (n >= 1 && w[1] == "node" && n == 2) {
            c.verb = Script::Verb::DumpNode, c.path = w[2];
        } else if (n >= 1 && w[1] == "tree" && n <= 2) {
            c.verb = Script::Verb::DumpTree, c.path = n == 2 ? w[2] : "";
        } else if (n >= 1 && w[1] == "record" && n == 2) {
            c.verb = Script::Verb::DumpRecord, c.path = w[2];
        } else if (n == 1 && w[1] == "time") {
            c.verb = Script::Verb::DumpTime;
        } else {
            return "usage: dump node PATH | dump tree [PATH] | dump record NAME | dump time";
        }
    } else if (verb == "screenshot") {
        if (n != 1) return "usage: screenshot FILE";
        c.verb = Script::Verb::Screenshot, c.path = w[1];
    } else {
        return "unknown command \"" + verb + "\"";
    }
    return "";
}

}  // namespace

std::optional<Script> Script::Parse(std::string_view text, const std::string& name,
                                    std::vector<std::string>& errors) {
    Script script;
    script.name_ = name;
    // The caller's list may already hold messages from elsewhere, so success is judged by whether
    // it grew, not by whether it is empty.
    const size_t before = errors.size();
    size_t lineNumber = 0;
    while (!text.empty()) {
        ++lineNumber;
        const size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        // The last line may lack a newline; clearing the text then ends the loop. Line numbers are
        // counted before blank lines and remarks are skipped, so they match the file.
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        const size_t first = line.find_first_not_of(" \t");
        if (first == std::string_view::npos || line[first] == '#') continue;
        const std::string where = name + ":" + std::to_string(lineNumber) + ": ";
        std::vector<std::string> words;
        if (!Words(line, words)) {
            errors.push_back(where + "a quote is not closed");
            continue;
        }
        Command command;
        command.line = lineNumber;
        command.source = std::string(line.substr(first));
        if (std::string problem = Read(words, command); !problem.empty()) {
            errors.push_back(where + problem);
            continue;
        }
        script.commands_.push_back(std::move(command));
    }
    if (errors.size() != before) return std::nullopt;
    return script;
}

}  // namespace engine::automation
