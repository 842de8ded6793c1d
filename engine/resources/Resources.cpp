#include "engine/resources/Resources.h"

#include <unistd.h>

#include <fstream>
#include <sstream>

namespace engine {

namespace {
std::shared_ptr<Resources>& Slot() {
    static std::shared_ptr<Resources> current;
    return current;
}

std::filesystem::path ExecutableDir() {
    std::error_code ec;
    auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::filesystem::path() : exe.parent_path();
}

// `<exe>/<name>`, then `<exe>/../share/tamarind/<name>`, then the source tree.
std::filesystem::path Find(const char* name) {
    auto dir = ExecutableDir();
    for (auto candidate : {dir / name, dir / ".." / "share" / "tamarind" / name}) {
        std::error_code ec;
        if (!dir.empty() && std::filesystem::is_directory(candidate, ec)) return candidate;
    }
    return std::filesystem::path(TAMARIND_SOURCE_ROOT) / name;
}
}  // namespace

Resources::Resources(std::filesystem::path contentRoot) : root_(std::move(contentRoot)) {}

Resources& Resources::Current() {
    auto& slot = Slot();
    if (!slot) slot = std::make_shared<Resources>(DefaultContentRoot());
    return *slot;
}

void Resources::SetCurrent(std::shared_ptr<Resources> resources) {
    Slot() = std::move(resources);
}

std::filesystem::path Resources::DefaultContentRoot() {
    return Find("content");
}
std::filesystem::path Resources::AssetsRoot() {
    return Find("assets");
}

std::optional<std::string> Resources::ReadText(const std::string& name) const {
    // Names are ours (dataset names), but never let one climb out of the root.
    if (name.empty() || name.find("..") != std::string::npos || name.front() == '/') return std::nullopt;
    return ReadFile(root_ / (name + ".json"));
}

std::optional<std::string> ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream buffer;
    buffer << in.rdbuf();
    if (in.bad()) return std::nullopt;
    return buffer.str();
}

}  // namespace engine
