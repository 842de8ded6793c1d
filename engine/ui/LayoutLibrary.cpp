/*
 * Loads layouts from JSON and hands out node trees by name. Load parses and builds one text
 * without changing the library; Keep then logs its problems and stores the result, for
 * LoadDirectory and LoadText alike. Instantiate gives away the tree built at load once and
 * afterwards builds a new one from the stored spec.
 */
#include "engine/ui/LayoutLibrary.h"

#include <algorithm>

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

// Creates an empty library on first use, and again after SetCurrent was given null.
LayoutLibrary& LayoutLibrary::Current() {
    auto& slot = Slot();
    if (!slot) slot = std::make_shared<LayoutLibrary>();
    return *slot;
}

void LayoutLibrary::SetCurrent(std::shared_ptr<LayoutLibrary> library) {
    Slot() = std::move(library);
}

bool LayoutLibrary::LoadDirectory(const std::filesystem::path& folder) {
    std::error_code ec;
    std::vector<std::filesystem::path> files;
    for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
        if (it->path().extension() == ".json") files.push_back(it->path());
    // A failed scan loads nothing, even when some files were already listed.
    if (ec) {
        LayoutError e{folder.string(), "", "cannot read the layout folder: " + ec.message()};
        engine::Log::Error("layout {}", e.ToString());
        errors_.push_back(std::move(e));
        return false;
    }
    std::sort(files.begin(), files.end());
    bool ok = true;
    for (const auto& path : files) {
        Loaded loaded;
        if (auto text = engine::ReadFile(path))
            loaded = Load(path.stem().string(), *text, path.string());
        else
            loaded.errors.push_back({path.string(), "", "cannot be read"});
        // Keep stands on the left so that it runs for this file even after an earlier one failed.
        ok = Keep(std::move(loaded)) && ok;
    }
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
        // A tree with problems is stored too, and tree may be null; the version tells Instantiate
        // which state of the registry it was built with.
        out.entry = Entry{spec, file, std::move(tree), components_->version()};
    }
    return out;
}

bool LayoutLibrary::Keep(Loaded loaded) {
    for (const auto& e : loaded.errors) engine::Log::Error("layout {}", e.ToString());
    const bool clean = loaded.errors.empty();
    errors_.insert(errors_.end(), std::make_move_iterator(loaded.errors.begin()),
                   std::make_move_iterator(loaded.errors.end()));
    // Loading a name again replaces its layout, but a text that did not parse has no entry and
    // leaves the earlier layout in place.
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
    // Moving empties the spare, so no two callers share a tree. After the registry's version
    // changes the spare is dropped, since its components may be out of date.
    if (entry.spare && entry.registryVersion == components_->version()) return std::move(entry.spare);
    entry.spare.reset();
    std::vector<LayoutError> errors;  // reported at load already
    LayoutLoader loader(components_);
    return loader.Build(it->second.spec, it->second.file, errors);
}

}  // namespace engine::ui
