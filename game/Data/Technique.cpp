/*
 * Works out a technique's experience cost and fills the "$x", "$y" and "$z" placeholders of its
 * description with values for a given level.
 */
#include "game/Data/Technique.h"

#include <algorithm>
#include <cmath>

#include "game/Data/DecimalText.h"
#include "game/Data/LevelCost.h"

namespace Tamarind::Data {

namespace {

void ReplaceAll(std::string& text, const std::string& from, const std::string& to) {
    // The search resumes after the inserted text, so a replacement is never scanned again.
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
}

}  // namespace

int Technique::GetExperienceRequired(int atLevel) const {
    return std::max(0, LevelCost(experienceBase(), experienceGrowth(), atLevel));
}

std::string Technique::GetFunctionText(int atLevel) const {
    std::string text = function();
    // Levels below 1 count as level 1, which gives the plain base.
    const float steps = static_cast<float>(std::max(0, atLevel - 1));
    for (const char* letter : {"x", "y", "z"}) {
        const float base = Get<float>(std::string(letter) + "Base");
        // Without a positive base the letter's placeholders stay in the text as written.
        if (!(base > 0.0f)) continue;
        // Base 0.25, growth 0.25, level 3: 0.25 × 2 + 0.25 = 0.75, so "$x%" is filled from 75 and
        // "$x" from 0.75.
        const float value = Get<float>(std::string(letter) + "Growth") * steps + base;
        const float percent = value * 100.0f;
        // Two decimals, ties to even (the default rounding mode).
        const double rounded = std::nearbyint(static_cast<double>(percent) * 100.0) / 100.0;
        // "$x%" first, so that it is not read as "$x" followed by "%".
        const std::string placeholder = std::string("$") + letter;
        ReplaceAll(text, placeholder + "%", DecimalText(rounded, 15) + "%");
        ReplaceAll(text, placeholder, DecimalText(value, 7));
    }
    return text;
}

}  // namespace Tamarind::Data
