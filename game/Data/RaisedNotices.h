#pragma once

#include <string>
#include <vector>

namespace Tamarind::Data {

// The notice ids the game's code raises by name. The notices dataset must hold
// each of them: a missing id shows nothing and the flow silently moves on.
// Ids raised by content records (an entertainment's own id) are not listed.
class RaisedNotices {
public:
    static const std::vector<std::string>& Ids();
    // Whether the code passes a replacement text the notice should show
    // through "&value1&" (a signed difference, an amount, a name).
    static bool ShowsValue(const std::string& id);
};

}  // namespace Tamarind::Data
