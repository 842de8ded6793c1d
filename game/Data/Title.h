#pragma once

#include <string>

#include "game/Data/Model.h"

namespace Tamarind::Data {

// A title the player holds from an exposure of `exposureMax` on.
class Title : public Model {
public:
    using Model::Model;

    std::string id() const { return Get<std::string>("id"); }
    std::string name() const { return Get<std::string>("name"); }
    int level() const { return Get<int>("level"); }
    int exposureMax() const { return Get<int>("exposureMax"); }
};

}  // namespace Tamarind::Data
