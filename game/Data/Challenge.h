#pragma once

#include <string>

#include "game/Data/Model.h"

namespace Tamarind::Data {

// A staged challenge that draws its incidents from a pool; the player's
// progress is "challenges." + id + ".level".
class Challenge : public Model {
public:
    using Model::Model;

    std::string id() const { return Get<std::string>("id"); }
    // The pool of challenge incidents it draws from.
    std::string pool() const { return Get<std::string>("pool"); }
    int maxLevel() const { return Get<int>("maxLevel"); }
    // The lowest work-position level that may take it.
    int workPosition() const { return Get<int>("workPosition"); }
    // Experience spent to take a stage.
    int experience() const { return Get<int>("experience"); }
    std::string name() const { return Get<std::string>("name"); }
    std::string description() const { return Get<std::string>("description"); }
    std::string lockMessage() const { return Get<std::string>("lockMessage"); }
};

}  // namespace Tamarind::Data
