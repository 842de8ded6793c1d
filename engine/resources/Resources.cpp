#include "engine/resources/Resources.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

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
    // One open, one size, one read into the final string: the stream-and-copy of before cost more
    // than the read itself on the start's many small files.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    struct stat info {};
    if (::fstat(fd, &info) != 0 || S_ISDIR(info.st_mode)) {
        ::close(fd);
        return std::nullopt;
    }
    // Room for the JSON parser's padding, so that parsing the text where it stands needs no move.
    constexpr size_t kSpare = 16;
    const size_t expected = info.st_size > 0 ? static_cast<size_t>(info.st_size) : 0;
    std::string text;
    text.reserve(expected + kSpare);
    text.resize(expected);
    size_t size = 0;
    bool failed = false;
    while (size < expected) {
        const ssize_t got = ::read(fd, text.data() + size, expected - size);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) {
            failed = got < 0;
            break;
        }
        size += static_cast<size_t>(got);
    }
    text.resize(size);
    // A file that grew since, or one whose size stat does not tell (/proc): the rest in steps.
    char more[4096];
    while (!failed && size == expected) {
        const ssize_t got = ::read(fd, more, sizeof more);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) {
            failed = got < 0;
            break;
        }
        text.append(more, static_cast<size_t>(got));
    }
    ::close(fd);
    if (failed) return std::nullopt;
    return text;
}

}  // namespace engine
