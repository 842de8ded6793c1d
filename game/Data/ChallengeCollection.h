#pragma once

#include "game/Data/Collection.h"
#include "game/Data/Challenge.h"

namespace Tamarind::Data {

class ChallengeCollection : public Collection<Challenge> {
public:
    using Collection::Collection;
};

}  // namespace Tamarind::Data
