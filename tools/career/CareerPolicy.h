#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "tools/career/CareerTurn.h"

namespace Tamarind::Data {
class Incident;
}

namespace Tamarind::Tools {

// How a headless career plays: the day's action wherever the day waits, and
// the option taken in every incident. The runner asks it once for each day
// waiting for its action (after topping energy up) and once for each incident
// whose options are shown. A policy may keep state: one object plays one career.
//
// The home and field days are shared: a rest at home or, every other weekend
// day (even day numbers), a field exploration.
class CareerPolicy {
public:
    virtual ~CareerPolicy() = default;

    // The name `tamarind-career --policy` takes.
    virtual std::string name() const = 0;

    // Takes exactly one action for the day (or moves to where one is taken).
    void Act(CareerTurn& turn);
    // The row of the option to take among the incident's `options` listed.
    virtual size_t ChooseOption(const Data::Incident& incident, size_t options);

    // The built-in policies by name; null for an unknown one.
    static std::unique_ptr<CareerPolicy> Make(const std::string& name);
    static std::vector<std::string> Names();

protected:
    virtual void Office(CareerTurn& turn) = 0;
    virtual void Home(CareerTurn& turn);
    virtual void Field(CareerTurn& turn);
};

}  // namespace Tamarind::Tools
