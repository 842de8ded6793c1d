#pragma once

#include <string>
#include <vector>

#include "game/Data/Model.h"
#include "game/Data/Spell.h"
#include "game/Data/Style.h"

namespace Tamarind::Data {

// A playable character. Its object is also the complete starting record of a
// new career: besides these keys it carries every player key that should not
// start at 0, and "styles"/"spells" in the shape of the player's own.
class Character : public Model {
public:
    using Model::Model;

    std::string id() const { return Get<std::string>("id"); }
    std::string name() const { return Get<std::string>("name"); }
    std::string description() const { return Get<std::string>("description"); }
    int strength() const { return Get<int>("strength"); }
    int body() const { return Get<int>("body"); }
    int speed() const { return Get<int>("speed"); }
    int mind() const { return Get<int>("mind"); }
    int luck() const { return Get<int>("luck"); }

    // The character's starting techniques as fresh views over the content
    // records, with the entry's level and flags; ids the content lacks are skipped.
    std::vector<Spell> spells() const;
    std::vector<Style> styles() const;
};

}  // namespace Tamarind::Data
