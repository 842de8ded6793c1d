#include "engine/ui/LayoutLibrary.h"

#include <algorithm>
#include <atomic>
#include <functional>
#include <thread>

#include "engine/json/JsonParser.h"
#include "engine/log/Log.h"
#include "engine/resources/Resources.h"
#include "engine/ui/LayoutLoader.h"

namespace engine::ui {

namespace {
std::shared_ptr<LayoutLibrary>& Slot() {
    static std::shared_ptr<LayoutLibrary> current;
    return current;
}
constexpr size_t kMaxLayoutBytes = 4u * 1024u * 1024u;
}  // namespace

LayoutLibrary::LayoutLibrary() : components_(std::make_shared<ComponentRegistry>()) {}

LayoutLibrary& LayoutLibrary::Current() {
    auto& slot = Slot();
    if (!slot) slot = std::make_shared<LayoutLibrary>();
    return *slot;
}

void LayoutLibrary::SetCurrent(std::shared_ptr<LayoutLibrary> library) {
    Slot() = std::move(library);
}

bool LayoutLibrary::LoadDirectory(const std::filesystem::path& folder, bool inParallel) {
    std::error_code ec;
    std::vector<std::filesystem::path> files;
    for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
        if (it->path().extension() == ".json") files.push_back(it->path());
    if (ec) {
        LayoutError e{folder.string(), "", "cannot read the layout folder: " + ec.message()};
        engine::Log::Error("layout {}", e.ToString());
        errors_.push_back(std::move(e));
        return false;
    }
    std::sort(files.begin(), files.end());
    // The largest files are taken first, so two threads end at about the same time.
    std::vector<std::pair<uintmax_t, size_t>> bySize;
    for (size_t i = 0; i < files.size(); ++i) {
        const uintmax_t size = std::filesystem::file_size(files[i], ec);
        bySize.emplace_back(ec ? 0 : size, i);
    }
    std::sort(bySize.begin(), bySize.end(), std::greater<>());
    std::vector<Loaded> loaded(files.size());
    std::atomic<size_t> next{0};
    auto work = [&] {
        for (size_t n; (n = next++) < bySize.size();) {
            const auto& path = files[bySize[n].second];
            auto& out = loaded[bySize[n].second];
            if (auto text = engine::ReadFile(path))
                out = Load(path.stem().string(), *text, path.string());
            else
                out.errors.push_back({path.string(), "", "cannot be read"});
        }
    };
    std::thread helper;
    if (inParallel && files.size() > 1) helper = std::thread(work);
    work();
    if (helper.joinable()) helper.join();
    bool ok = true;
    for (auto& one : loaded) ok = Keep(std::move(one)) && ok;
    return ok;
}

bool LayoutLibrary::LoadText(const std::string& name, std::string_view text, const std::string& file) {
    return Keep(Load(name, text, file));
}

LayoutLibrary::Loaded LayoutLibrary::Load(std::string name, std::string_view text,
                                          const std::string& file) const {
    Loaded out{std::move(name), std::nullopt, {}};
    engine::json::ParseError parseError;
    engine::json::ParseLimits limits;
    limits.maxBytes = kMaxLayoutBytes;
    limits.maxDepth = 64;
    auto spec = engine::json::Parse(text, &parseError, limits);
    if (!spec) {
        out.errors.push_back({file, "", parseError.ToString()});
    } else if (!spec->IsObject()) {
        out.errors.push_back({file, "", "a layout must be one node (a JSON object)"});
    } else {
        LayoutLoader loader(components_);
        auto tree = loader.Build(spec, file, out.errors);
        out.entry = Entry{spec, file, std::move(tree), components_->version()};
    }
    return out;
}

bool LayoutLibrary::Keep(Loaded loaded) {
    for (const auto& e : loaded.errors) engine::Log::Error("layout {}", e.ToString());
    const bool clean = loaded.errors.empty();
    errors_.insert(errors_.end(), std::make_move_iterator(loaded.errors.begin()),
                   std::make_move_iterator(loaded.errors.end()));
    if (loaded.entry) layouts_[loaded.name] = std::move(*loaded.entry);
    return clean;
}

std::vector<std::string> LayoutLibrary::Names() const {
    std::vector<std::string> names;
    for (const auto& [name, entry] : layouts_) names.push_back(name);
    return names;
}

std::shared_ptr<Node> LayoutLibrary::Instantiate(const std::string& name) const {
    auto it = layouts_.find(name);
    if (it == layouts_.end()) {
        engine::Log::Error("layout '{}' is not loaded", name);
        return nullptr;
    }
    const Entry& entry = it->second;
    if (entry.spare && entry.registryVersion == components_->version()) return std::move(entry.spare);
    entry.spare.reset();
    std::vector<LayoutError> errors;  // reported at load already
    LayoutLoader loader(components_);
    return loader.Build(it->second.spec, it->second.file, errors);
}

}  // namespace engine::ui
