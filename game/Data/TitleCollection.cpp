#include "game/Data/TitleCollection.h"

namespace Tamarind::Data {

// The same answer as sorting the titles stably by exposureMax and taking the
// last one reached, in one pass.
const Title* TitleCollection::GetByExposure(int exposure) const {
    const Title* held = nullptr;
    int heldFrom = 0;
    for (const Title& title : collection) {
        const int from = title.exposureMax();
        if (from <= exposure && (!held || from >= heldFrom)) {
            held = &title;
            heldFrom = from;
        }
    }
    return held;
}

}  // namespace Tamarind::Data
