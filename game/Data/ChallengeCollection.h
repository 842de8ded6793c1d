/*
 * Gives Challenge records the typed list and id lookup of Collection.
 */
#pragma once

#include "game/Data/Challenge.h"
#include "game/Data/Collection.h"

namespace Tamarind::Data {

class ChallengeCollection : public Collection<Challenge> {
public:
    using Collection::Collection;
};

}  // namespace Tamarind::Data
