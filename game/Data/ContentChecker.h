#pragma once

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "engine/json/JsonNode.h"
#include "game/Data/ContentProblems.h"
#include "game/Data/ContentSet.h"

namespace Tamarind::Data {

// The content checker: reads a set of datasets and reports everything that
// would make the game misbehave on them, one problem per line with the
// dataset, the record id and the key path. It checks that every dataset
// parses and has the right shape; that ids are unique and usable in the
// save's key paths; that every reference resolves (notice ids the code
// raises, opponents, styles, spells, pools, districts, images); that every
// rule node can evaluate; and that stored numbers lie in their bounds.
class ContentChecker {
public:
    using NodePtr = engine::json::NodePtr;

    // A dataset file (its name without ".json" names the dataset), or every
    // ".json" file of a folder.
    void AddPath(const std::filesystem::path& path);
    void AddDataset(const std::string& name, NodePtr root);
    // Where the art lives (images are looked up as <dir>/**/<name>.svg); images
    // are not checked until one is set.
    void SetArtDirectory(std::filesystem::path directory) { artDirectory_ = std::move(directory); }

    // Runs every check once; later calls return the same problems.
    const ContentProblems& Check();

    // The image names the content references (sprites, portraits, map and
    // ending pictures, the skill banner of each style), sorted.
    std::set<std::string> ImageNames() const;
    size_t datasetCount() const { return datasetCount_; }
    size_t recordCount() const;

private:
    struct ImageReference {
        std::string dataset, record, path, name;
    };
    std::vector<ImageReference> ImageReferences() const;
    void CheckShapes();
    void CheckConfig();
    void CheckWholeSet();
    void CheckImages();

    ContentSet content_;
    ContentProblems problems_;
    std::filesystem::path artDirectory_;
    size_t datasetCount_ = 0;
    bool checked_ = false;
};

}  // namespace Tamarind::Data
