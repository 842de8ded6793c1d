#pragma once

#include <string>

#include "game/Data/Collection.h"
#include "game/Data/Notice.h"

namespace Tamarind::Data {

class NoticeCollection : public Collection<Notice> {
public:
    using Collection::Collection;

    // The first notice with that id, or null.
    const Notice* GetNoticeById(const std::string& id) const { return GetById(id); }
    Notice* GetNoticeById(const std::string& id) { return GetById(id); }
};

}  // namespace Tamarind::Data
