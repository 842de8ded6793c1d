/*
 * Formats content problems as single lines and collects them in order without repeats.
 */
#include "game/Data/ContentProblems.h"

namespace Tamarind::Data {

std::string ContentProblem::ToString() const {
    std::string out = dataset;
    if (!record.empty()) out += ": " + record;
    if (!path.empty()) out += ": " + path;
    return out + ": " + message;
}

void ContentProblems::Add(std::string dataset, std::string record, std::string path, std::string message) {
    // The set takes copies, so the strings are still intact for the moves below.
    if (!seen_.emplace(dataset, record, path, message).second) return;
    problems_.push_back({std::move(dataset), std::move(record), std::move(path), std::move(message)});
}

}  // namespace Tamarind::Data
