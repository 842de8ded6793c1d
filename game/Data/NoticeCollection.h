#pragma once

#include "game/Data/Collection.h"
#include "game/Data/Notice.h"

namespace Tamarind::Data {

class NoticeCollection : public Collection<Notice> {
public:
    using Collection::Collection;
};

}  // namespace Tamarind::Data
