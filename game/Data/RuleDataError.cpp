#include "game/Data/RuleDataError.h"

#include <map>
#include <utility>

#include "engine/log/Log.h"
#include "game/Controller/GameController.h"

namespace Tamarind::Data {

using Controller::GameController;
using engine::json::JsonNode;
using engine::json::NodePtr;

namespace {

// Beyond this many distinct problems the memory of what was logged starts afresh.
constexpr size_t kMaxRemembered = 4096;

// Problems already logged, by the node and the problem's text. Each entry keeps
// its node alive, so a later node can never reuse a remembered address.
using ReportKey = std::pair<const JsonNode*, std::string>;
std::map<ReportKey, NodePtr>& Reported() {
    static std::map<ReportKey, NodePtr> reported;
    return reported;
}

// The dataset whose collection holds `owner` as one of its records.
std::string DatasetOf(const NodePtr& owner) {
    const Model* collections[] = {
        GameController::books.get(),
        GameController::challenges.get(),
        GameController::chapters.get(),
        GameController::characters.get(),
        GameController::contests.get(),
        GameController::districts.get(),
        GameController::endings.get(),
        GameController::entertainments.get(),
        GameController::episodes.get(),
        GameController::equipments.get(),
        GameController::foundations.get(),
        GameController::assessmentIncidents.get(),
        GameController::challengeIncidents.get(),
        GameController::stories.get(),
        GameController::incidents.get(),
        GameController::notices.get(),
        GameController::npcs.get(),
        GameController::spells.get(),
        GameController::styles.get(),
        GameController::tasks.get(),
        GameController::titles.get(),
        GameController::positions.get(),
    };
    for (const Model* collection : collections) {
        if (!collection || !collection->jsonNode) continue;
        for (const NodePtr& record : collection->jsonNode->Children())
            if (record == owner) return collection->dataset.empty() ? "?" : collection->dataset;
    }
    return "?";
}

// The dotted key path from `root` down to `target`, or false when `target` is
// not inside `root`.
bool PathTo(const NodePtr& root, const NodePtr& target, std::string& path) {
    if (root == target) return true;
    const bool isObject = root->IsObject();
    const std::vector<std::string> keys = isObject ? root->Keys() : std::vector<std::string>();
    const std::vector<NodePtr> children = root->Children();
    for (size_t i = 0; i < children.size(); ++i) {
        std::string below;
        if (!PathTo(children[i], target, below)) continue;
        path = isObject ? keys[i] : std::to_string(i);
        if (!below.empty()) path += "." + below;
        return true;
    }
    return false;
}

}  // namespace

std::string RuleDataError::Describe(const NodePtr& owner, const NodePtr& node, const std::string& member,
                                    const std::string& problem) {
    std::string dataset = "?";
    std::string record = "?";
    std::string key = member;
    if (owner) {
        dataset = DatasetOf(owner);
        if (const NodePtr id = owner->Get("id"); id && !id->Value().empty()) record = id->Value();
        std::string path;
        if (node && PathTo(owner, node, path) && !path.empty()) key = path + "." + member;
    }
    return "Rule data error [dataset = " + dataset + ", record = " + record + ", key = " + key +
           "]: " + problem;
}

void RuleDataError::Report(const NodePtr& owner, const NodePtr& node, const std::string& member,
                           const std::string& problem) {
    auto& reported = Reported();
    if (reported.size() >= kMaxRemembered) reported.clear();
    // Describing walks the content; only a problem not seen before pays for it.
    if (!reported.try_emplace(ReportKey(node.get(), member + "\n" + problem), node).second) return;
    engine::Log::Error(Describe(owner, node, member, problem));
}

void RuleDataError::ForgetReported() {
    Reported().clear();
}

}  // namespace Tamarind::Data
