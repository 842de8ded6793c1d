#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/json/JsonNode.h"
#include "engine/ui/ComponentRegistry.h"
#include "engine/ui/LayoutError.h"
#include "engine/ui/Node.h"

namespace engine::ui {

// The screen and popup layouts, one JSON file each, loaded at start-up from
// assets/layouts and named by file stem ("demo.json" is "demo"). Loading
// builds every layout once, so every problem is reported at start-up; a file
// that does not parse is left out and the others load. The tree built at load
// is the layout's first instance: most layouts are instantiated once, at start.
class LayoutLibrary {
public:
    LayoutLibrary();

    // The process-wide library (empty until loaded); tests replace it.
    static LayoutLibrary& Current();
    static void SetCurrent(std::shared_ptr<LayoutLibrary> library);

    // Register component factories before loading, so layouts can name them.
    ComponentRegistry& components() { return *components_; }

    // Loads every *.json file of a folder (sorted by name). False when any problem was found.
    bool LoadDirectory(const std::filesystem::path& folder);
    // Loads one layout from text; `file` names it in errors.
    bool LoadText(const std::string& name, std::string_view text, const std::string& file);

    bool Has(const std::string& name) const { return layouts_.contains(name); }
    std::vector<std::string> Names() const;
    // A fresh tree of a layout; nothing (and a log line) when there is no such layout.
    std::shared_ptr<Node> Instantiate(const std::string& name) const;

    // Every problem found so far, each also written to the log.
    const std::vector<LayoutError>& errors() const { return errors_; }

private:
    struct Entry {
        engine::json::NodePtr spec;
        std::string file;
        // The tree built at load, until the first Instantiate takes it; built with the
        // components of `registryVersion`.
        mutable std::shared_ptr<Node> spare;
        uint64_t registryVersion = 0;
    };
    // One file's parse and build; it reads only the component registry.
    struct Loaded {
        std::string name;
        std::optional<Entry> entry;
        std::vector<LayoutError> errors;
    };
    Loaded Load(std::string name, std::string_view text, const std::string& file) const;
    // Keeps a loaded layout and its problems, logging them; false when there were any.
    bool Keep(Loaded loaded);

    std::shared_ptr<ComponentRegistry> components_;
    std::map<std::string, Entry> layouts_;
    std::vector<LayoutError> errors_;
};

}  // namespace engine::ui
