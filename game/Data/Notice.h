#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "game/Data/Model.h"

namespace Tamarind::Data {

// A message of the game screen. "displayText", "type" and "timestamp" are
// written on the dataset's own node while the notice is shown, so every
// showing of the same id shares them; the replacement text and the callback
// belong to one showing (one copy of the view).
class Notice : public Model {
public:
    using Model::Model;

    std::string id() const { return Get<std::string>("id"); }
    // May hold the placeholder "&value1&" for the replacement text.
    std::string text() const { return Get<std::string>("text"); }

    std::string displayText() const { return Get<std::string>("displayText"); }
    void SetDisplayText(const std::string& value) { Set("displayText", value); }
    // 0 neutral, 1 gain, -1 loss.
    int type() const { return Get<int>("type"); }
    void SetType(int value) { Set("type", value); }
    // Seconds since 1970-01-01 UTC of the last showing (0 when never shown).
    int64_t timestamp() const;
    void SetTimestamp(int64_t value) { Set("timestamp", std::to_string(value)); }

    // Not stored: the current showing's replacement text and what runs when it ends.
    std::string replaceText1;
    std::function<void()> callback;
};

}  // namespace Tamarind::Data
