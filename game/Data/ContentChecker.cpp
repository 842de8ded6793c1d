/*
 * Loads dataset files into one content set and gathers everything wrong with them in a problem
 * list, without stopping at the first finding. Paths or parsed roots are added first; Check then
 * runs its passes in order: the shape of each dataset, the settings, the single records, the rules
 * that span several records, and the images. The passes share the content set and the problem
 * list, and the later ones skip roots of the wrong type because the shape pass has already
 * reported them.
 */
#include "game/Data/ContentChecker.h"

#include <algorithm>
#include <cstdlib>
#include <map>
#include <system_error>

#include "engine/json/JsonParser.h"
#include "engine/resources/Resources.h"
#include "game/Data/RaisedNotices.h"
#include "game/Data/RecordChecker.h"

namespace Tamarind::Data {

using engine::json::NodePtr;
namespace fs = std::filesystem;

namespace {
std::string Quote(const std::string& text) {
    return "\"" + text + "\"";
}

// Datasets whose ids become member names of the save, read back through
// dotted key paths.
const char* const kKeyPathIds[] = {"styles",
                                   "spells",
                                   "books",
                                   "equipments",
                                   "tasks",
                                   "challenges",
                                   "contests",
                                   "incidents",
                                   "incidents_field",
                                   "incidents_challenge",
                                   "incidents_assessment"};

// The settings that Config reads as integers. A new one has to be listed here too, or its value
// goes unchecked.
const char* const kConfigIntegers[] = {"connectionTimeout", "inactiveSocketTimeout",
                                       "disconnectedSocketTimeout", "pvpPendingCountdown",
                                       "pvpAutoCellDelay"};
}  // namespace

// Takes a single file or a folder; a folder hands each of its ".json" entries back to this method,
// so both go through the same loading steps.
void ContentChecker::AddPath(const fs::path& path) {
    // With an error_code, is_directory answers false instead of throwing for a path that does not
    // exist, which then goes on to the file branch.
    std::error_code error;
    if (fs::is_directory(path, error)) {
        std::vector<fs::path> files;
        for (const auto& entry : fs::directory_iterator(path, error))
            if (entry.path().extension() == ".json") files.push_back(entry.path());
        // Directory iteration has no specified order; sorting makes files load, and their problems
        // appear, in the same order on every run.
        std::sort(files.begin(), files.end());
        for (const fs::path& file : files) AddPath(file);
        return;
    }
    // The file name without its extension is the dataset's name: "styles.json" is checked as
    // "styles".
    const std::string name = path.stem().string();
    auto text = engine::ReadFile(path);
    if (!text) {
        problems_.Add(name, "", "", "cannot read " + path.string());
        return;
    }
    engine::json::ParseError parseError;
    NodePtr root = engine::json::Parse(*text, &parseError);
    if (!root) {
        problems_.Add(name, "", "", path.string() + ":" + parseError.ToString());
        // The name is registered without a tree, so CheckShapes can tell a dataset that failed to
        // parse from one that is missing and does not report it twice.
        content_.Add(name, nullptr);
        return;
    }
    AddDataset(name, root);
}

void ContentChecker::AddDataset(const std::string& name, NodePtr root) {
    // Tested before the root is stored, so giving a second root for the same name does not raise
    // the count.
    if (!content_.Has(name)) ++datasetCount_;
    content_.Add(name, std::move(root));
}

// Goes through the names the game loads, so records in a dataset of some other name are not
// counted.
size_t ContentChecker::recordCount() const {
    size_t count = 0;
    for (const std::string& name : ContentSet::DatasetNames()) count += content_.Records(name).size();
    return count;
}

// The passes run on the first call only, and later calls return the same list. Datasets must
// therefore be added beforehand: one added afterwards is not examined by these passes.
const ContentProblems& ContentChecker::Check() {
    if (checked_) return problems_;
    checked_ = true;
    CheckShapes();
    CheckConfig();
    RecordChecker records(content_, problems_);
    // The root is tested for null before its type is asked, since a dataset may be absent or
    // unparsed. The settings are an object and have their own pass.
    for (const std::string& name : ContentSet::DatasetNames())
        if (name != "config" && content_.Root(name) && content_.Root(name)->IsArray()) records.Check(name);
    CheckWholeSet();
    CheckImages();
    return problems_;
}

void ContentChecker::CheckShapes() {
    for (const std::string& name : ContentSet::DatasetNames()) {
        if (!content_.Has(name)) {
            problems_.Add(name, "", "", "missing: the game would load it empty");
            continue;
        }
        NodePtr root = content_.Root(name);
        if (!root) continue;  // did not parse, reported already
        if (name == "config") {
            if (!root->IsObject()) problems_.Add(name, "", "", "must be one object of settings");
            continue;
        }
        if (!root->IsArray()) {
            problems_.Add(name, "", "", "must be a list of records");
            continue;
        }
        bool keyPathIds = std::any_of(std::begin(kKeyPathIds), std::end(kKeyPathIds),
                                      [&](const char* dataset) { return name == dataset; });
        std::map<std::string, size_t> firstAt;
        for (size_t i = 0; i < root->Count(); ++i) {
            NodePtr record = root->At(static_cast<long long>(i));
            // Until an id is known, a record is named by its position counted from 0, so "#2" is
            // the third one.
            std::string position = "#" + std::to_string(i);
            if (!record->IsObject()) {
                problems_.Add(name, position, "", "a record must be an object");
                continue;
            }
            std::string id = ContentSet::Text(record, "id");
            if (id.empty()) {
                problems_.Add(name, position, "id", "missing or empty");
                continue;
            }
            // emplace leaves an existing entry alone, so the map keeps the first position of each
            // id. For the ids a, b, a, the third record is reported as a duplicate of record #0.
            auto [it, first] = firstAt.emplace(id, i);
            if (!first)
                problems_.Add(name, id, "id",
                              "also the id of record #" + std::to_string(it->second) +
                                  ": only the first is ever found");
            if (keyPathIds && ContentSet::IsAllDigits(id))
                problems_.Add(name, id, "id",
                              "a pure number selects by position in the save's key paths; "
                              "add a non-digit (s01)");
            if (keyPathIds && id.find('.') != std::string::npos)
                problems_.Add(name, id, "id", "contains \".\", which splits the save's key paths");
            if (name == "characters") {
                // The first record expects '1' and the third '3'; "character_1" fits the first
                // place, its digit being at index 10. The size test comes first so that index 10
                // exists when it is read.
                char expected = static_cast<char>('1' + i);
                if (id.size() < 11 || id[10] != expected)
                    problems_.Add(name, id, "id",
                                  std::string("the character number (the digit at position 10) "
                                              "must be ") +
                                      expected + ", its place in the list");
            }
        }
    }
    // The opposite direction of the loop above: names that were added but are not known, such as a
    // misspelt file name.
    for (const std::string& name : content_.Names())
        if (!ContentSet::IsDataset(name))
            problems_.Add(name, "", "", "is not one of the datasets the game loads");
}

void ContentChecker::CheckConfig() {
    NodePtr config = content_.Root("config");
    // A missing or wrongly shaped settings root was reported by CheckShapes, so the single
    // settings are not reported on top of it.
    if (!config || !config->IsObject()) return;
    for (const char* key : {"host", "wsUrl"})
        if (ContentSet::Text(config, key).empty()) problems_.Add("config", "", key, "missing or empty");
    std::string host = ContentSet::Text(config, "host");
    // An empty host was already reported just above, and back() must not be called on an empty
    // string.
    if (!host.empty() && host.back() != '/')
        problems_.Add("config", "", "host", "must end with \"/\": request paths are appended to it");
    for (const char* key : kConfigIntegers) {
        std::string value = ContentSet::Text(config, key);
        // The text has to pass IsInteger before its number is compared, so "0" is rejected for its
        // value and a word for its form.
        if (!ContentSet::IsInteger(value) || std::strtol(value.c_str(), nullptr, 10) < 1)
            problems_.Add("config", "", key, Quote(value) + " is not a whole number of seconds above 0");
    }
}

// The checks for required ids first ask whether their dataset is there, so a missing dataset is
// reported once by CheckShapes and not again for each id.
void ContentChecker::CheckWholeSet() {
    if (content_.Has("npcs") && !content_.HasId("npcs", "11010"))
        problems_.Add("npcs", "", "", "lacks \"11010\", the opponent fought when an id is not found");
    for (const char* id : {"workAssessmentSuccess", "workAssessmentFailure"})
        if (content_.Has("incidents_assessment") && !content_.HasId("incidents_assessment", id))
            problems_.Add("incidents_assessment", "", "",
                          std::string("lacks \"") + id + "\", an assessment outcome");
    if (content_.Has("notices")) {
        for (const std::string& id : RaisedNotices::Ids()) {
            NodePtr notice = content_.Find("notices", id);
            if (!notice)
                problems_.Add("notices", "", "", "lacks " + Quote(id) + ", which the game raises");
            else if (RaisedNotices::ShowsValue(id) &&
                     ContentSet::Text(notice, "text").find("&value1&") == std::string::npos)
                problems_.Add("notices", id, "text", "should show the value it is given with \"&value1&\"");
        }
    }
    // Every level between the lowest and the highest must exist: a promotion or
    // demotion by one step would otherwise find no position.
    std::set<long> levels;
    for (const NodePtr& position : content_.Records("workPositions")) {
        std::string level = ContentSet::Text(position, "level");
        // A level that is not an integer is left out, so it cannot widen the range examined below.
        if (!ContentSet::IsInteger(level)) continue;
        if (!levels.insert(std::strtol(level.c_str(), nullptr, 10)).second)
            problems_.Add("workPositions", ContentSet::Text(position, "id"), "level",
                          "level " + level + " is held by an earlier position too");
    }
    // An empty set has no first or last element to read, hence the test. Levels 1, 2 and 5 make
    // the loop run from 1 to 4 and report 3 and 4.
    if (!levels.empty())
        for (long level = *levels.begin(); level < *levels.rbegin(); ++level)
            if (!levels.count(level))
                problems_.Add("workPositions", "", "", "no position at level " + std::to_string(level));
    for (const NodePtr& district : content_.Records("districts")) {
        std::string id = ContentSet::Text(district, "id");
        bool hasEpisode = false;
        for (const NodePtr& episode : content_.Records("episodes"))
            hasEpisode = hasEpisode || ContentSet::Text(episode, "districtId") == id;
        if (!hasEpisode)
            problems_.Add("districts", id, "", "no episode has this districtId: progress stays 0%");
    }
}

// The one place that knows which record fields name an image. ImageNames and CheckImages both
// build on it, so a new image field added here reaches both.
std::vector<ContentChecker::ImageReference> ContentChecker::ImageReferences() const {
    std::vector<ImageReference> references;
    auto collect = [&](const std::string& dataset, const std::string& key) {
        for (const NodePtr& record : content_.Records(dataset)) {
            std::string name = ContentSet::Text(record, key);
            // An empty name is dropped, so a record without an image is not reported by
            // CheckImages.
            if (!name.empty()) references.push_back({dataset, ContentSet::Text(record, "id"), key, name});
        }
    };
    collect("characters", "sprite");
    collect("npcs", "sprite");
    collect("districts", "spriteName");
    collect("endings", "spriteName");
    collect("styles", "id");  // the skill banner shows the image named by the style's id
    return references;
}

// The set merges repeats: an image shared by two records is listed once here, while CheckImages
// reports each of the two when it is absent.
std::set<std::string> ContentChecker::ImageNames() const {
    std::set<std::string> names;
    for (const ImageReference& reference : ImageReferences()) names.insert(reference.name);
    return names;
}

void ContentChecker::CheckImages() {
    // Without an art folder the image pass is skipped and adds no problems.
    if (artDirectory_.empty()) return;
    std::error_code error;
    if (!fs::is_directory(artDirectory_, error)) {
        problems_.Add("images", "", "", "no art folder " + artDirectory_.string());
        return;
    }
    std::set<std::string> drawn;
    // Subfolders are searched too and only the stem is kept, so "a/b/hero.svg" satisfies a
    // reference to "hero". The error_code forms end the walk on an error instead of throwing.
    for (auto it = fs::recursive_directory_iterator(artDirectory_, error); !error && it != fs::end(it);
         it.increment(error))
        if (it->path().extension() == ".svg") drawn.insert(it->path().stem().string());
    for (const ImageReference& reference : ImageReferences())
        if (!drawn.count(reference.name))
            problems_.Add(reference.dataset, reference.record, reference.path,
                          "no image " + Quote(reference.name + ".svg") + " in the art folder");
}

}  // namespace Tamarind::Data
