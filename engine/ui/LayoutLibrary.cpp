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
    if (ec) {
        LayoutError e{folder.string(), "", "cannot read the layout folder: " + ec.message()};
        engine::Log::Error("layout {}", e.ToString());
        errors_.push_back(std::move(e));
        return false;
    }
    std::sort(files.begin(), files.end());
    bool ok = true;
    for (const auto& path : files) {
        auto text = engine::ReadFile(path);
        if (!text) {
            LayoutError e{path.string(), "", "cannot be read"};
            engine::Log::Error("layout {}", e.ToString());
            errors_.push_back(std::move(e));
            ok = false;
            continue;
        }
        ok = LoadText(path.stem().string(), *text, path.string()) && ok;
    }
    return ok;
}

bool LayoutLibrary::LoadText(const std::string& name, std::string_view text, const std::string& file) {
    const size_t before = errors_.size();
    engine::json::ParseError parseError;
    engine::json::ParseLimits limits;
    limits.maxBytes = kMaxLayoutBytes;
    limits.maxDepth = 64;
    auto spec = engine::json::Parse(text, &parseError, limits);
    if (!spec) {
        errors_.push_back({file, "", parseError.ToString()});
    } else if (!spec->IsObject()) {
        errors_.push_back({file, "", "a layout must be one node (a JSON object)"});
    } else {
        LayoutLoader loader(components_);
        loader.Build(spec, file, errors_);
        layouts_[name] = {spec, file};
    }
    for (size_t i = before; i < errors_.size(); ++i) engine::Log::Error("layout {}", errors_[i].ToString());
    return errors_.size() == before;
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
    std::vector<LayoutError> errors;  // reported at load already
    LayoutLoader loader(components_);
    return loader.Build(it->second.spec, it->second.file, errors);
}

}  // namespace engine::ui
