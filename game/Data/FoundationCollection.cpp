/*
 * Turns a property key into a foundation's rate through the index over the inherited collection.
 */
#include "game/Data/FoundationCollection.h"

namespace Tamarind::Data {

int FoundationCollection::GetFoundationRateByPropertyKey(const std::string& key) const {
    const Foundation* foundation = byPropertyKey_.Find(collection, key);
    return foundation ? foundation->rate() : 1;
}

}  // namespace Tamarind::Data
