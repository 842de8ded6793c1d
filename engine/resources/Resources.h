#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

namespace engine {

// Built-in text resources by name ("Data/config" -> <content root>/Data/config.json).
// The content root is the `content` folder next to the installed binary, else the
// source tree's. Tests point the current instance at a fixture folder.
class Resources {
public:
    explicit Resources(std::filesystem::path contentRoot);

    // The process-wide instance (created on first use from the default root).
    static Resources& Current();
    static void SetCurrent(std::shared_ptr<Resources> resources);
    static std::filesystem::path DefaultContentRoot();
    // The assets folder (art, layouts, sounds), found the same way.
    static std::filesystem::path AssetsRoot();

    // The text of resource `name`, or nothing when there is no such resource.
    std::optional<std::string> ReadText(const std::string& name) const;
    const std::filesystem::path& root() const { return root_; }

private:
    std::filesystem::path root_;
};

// Reads a whole file; nothing when it cannot be read.
std::optional<std::string> ReadFile(const std::filesystem::path& path);

}  // namespace engine
