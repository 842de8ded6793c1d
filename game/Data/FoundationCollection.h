#pragma once

#include <string>

#include "game/Data/Collection.h"
#include "game/Data/Foundation.h"

namespace Tamarind::Data {

class FoundationCollection : public Collection<Foundation> {
public:
    using Collection::Collection;

    // The rate of the first foundation whose propertyKey is `key`; 1 (not 0)
    // when there is none, so an untrained attribute multiplies by 1.
    int GetFoundationRateByPropertyKey(const std::string& key) const;

private:
    RecordIndex<Foundation> byPropertyKey_{"propertyKey"};
};

}  // namespace Tamarind::Data
