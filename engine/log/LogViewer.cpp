#include "engine/log/LogViewer.h"

#include <string_view>

#include "engine/log/Log.h"
#include "engine/ui/Label.h"
#include "engine/ui/ScrollView.h"

namespace engine {

namespace {
bool IsHex(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// Whether a colour code starts at `i`: [c], [/c], [-] or [rrggbb].
bool CodeAt(const std::string& text, size_t i) {
    const std::string_view rest = std::string_view(text).substr(i);
    if (rest.starts_with("[c]") || rest.starts_with("[/c]") || rest.starts_with("[-]")) return true;
    if (rest.size() < 8 || rest[7] != ']') return false;
    for (size_t k = 1; k < 7; ++k)
        if (!IsHex(rest[k])) return false;
    return true;
}

// Log text is shown as written: what looks like a colour code gets a
// full-width bracket, so it cannot recolour the rest.
std::string Escaped(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '[' && CodeAt(text, i))
            out += "\uff3b";
        else
            out += text[i];
    }
    return out;
}
}  // namespace

void LogViewer::Update(double) {
    if (Log::RecentVersion() != shownVersion_) Refresh();
}

void LogViewer::Refresh() {
    shownVersion_ = Log::RecentVersion();
    const auto recent = Log::Recent();
    const size_t first = recent.size() > lines_ ? recent.size() - lines_ : 0;
    std::string text;
    size_t count = 0;
    for (size_t i = recent.size(); i-- > first;) {
        const auto& line = recent[i];
        if (!text.empty()) text += '\n';
        if (line.level == Log::Level::Error)
            text += "[c][ff7070]" + Escaped(line.text) + "[/c]";
        else
            text += Escaped(line.text);
        ++count;
    }
    text_->SetText(std::move(text));
    // Unwrapped lines: the label is as tall as its lines, so the view scrolls over all of them.
    text_->wrap = false;
    text_->size.y = static_cast<float>(count) * static_cast<float>(text_->fontSize) * 1.5f + 8.0f;
}

}  // namespace engine
