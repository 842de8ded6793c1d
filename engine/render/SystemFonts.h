#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "engine/render/FontLibrary.h"

namespace engine::render {

// The fonts installed on the machine, as fontconfig knows them.
class SystemFonts {
public:
    // The face fontconfig ranks first for sans-serif text in a language (a tag such as
    // "zh-tw") among the faces that cover all of that language's characters; nothing
    // when none does, or (with `error` set) when fontconfig cannot be opened. `fontDirs`,
    // when given, are the only folders searched.
    static std::optional<FontLibrary::Face> ForLanguage(
        const std::string& language, std::string& error,
        const std::vector<std::filesystem::path>& fontDirs = {});
};

}  // namespace engine::render
