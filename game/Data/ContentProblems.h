#pragma once

#include <set>
#include <string>
#include <tuple>
#include <vector>

namespace Tamarind::Data {

// One problem found in the content: where it is (dataset, record id, key path
// inside the record) and what is wrong.
struct ContentProblem {
    std::string dataset;
    std::string record;  // empty for a problem of the whole dataset
    std::string path;    // empty for a problem of the whole record
    std::string message;

    // "dataset: record: key.path: message", leaving out the empty parts.
    std::string ToString() const;
};

// The problems of one check, in the order found, each distinct one once (a
// variable reached from several rules is reported a single time).
class ContentProblems {
public:
    void Add(std::string dataset, std::string record, std::string path, std::string message);
    const std::vector<ContentProblem>& all() const { return problems_; }
    bool empty() const { return problems_.empty(); }

private:
    std::vector<ContentProblem> problems_;
    std::set<std::tuple<std::string, std::string, std::string, std::string>> seen_;
};

}  // namespace Tamarind::Data
