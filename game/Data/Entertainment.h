#pragma once

#include <string>
#include <vector>

#include "game/Data/Operation.h"
#include "game/Data/RuleRecord.h"

namespace Tamarind::Data {

// A one-off leisure activity at home; its operations (with its variables) run
// when it is used, and the notice of the same id is shown after it.
class Entertainment : public RuleRecord {
public:
    using RuleRecord::RuleRecord;

    std::string id() const { return Get<std::string>("id"); }
    std::string name() const { return Get<std::string>("name"); }
    std::string description() const { return Get<std::string>("description"); }
    std::vector<Operation> operations() const { return Operation::ListOf(*this, "operations"); }
};

}  // namespace Tamarind::Data
