#pragma once

#include "game/Data/Collection.h"
#include "game/Data/Title.h"

namespace Tamarind::Data {

class TitleCollection : public Collection<Title> {
public:
    using Collection::Collection;
};

}  // namespace Tamarind::Data
