#pragma once

#include "game/Data/Collection.h"
#include "game/Data/Title.h"

namespace Tamarind::Data {

class TitleCollection : public Collection<Title> {
public:
    using Collection::Collection;

    // The title held at `exposure`: of the titles whose exposureMax has been
    // reached, the one with the highest exposureMax (of equal ones, the later in
    // the dataset); null when none has been reached.
    const Title* GetByExposure(int exposure) const;
};

}  // namespace Tamarind::Data
