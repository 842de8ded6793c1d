#include "game/Data/FoundationCollection.h"

namespace Tamarind::Data {

int FoundationCollection::GetFoundationRateByPropertyKey(const std::string& key) const {
    for (const Foundation& foundation : collection)
        if (foundation.propertyKey() == key) return foundation.rate();
    return 1;
}

}  // namespace Tamarind::Data
