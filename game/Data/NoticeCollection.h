#pragma once

#include <string>

#include "game/Data/Collection.h"
#include "game/Data/Notice.h"
#include "game/Data/RecordIndex.h"

namespace Tamarind::Data {

class NoticeCollection : public Collection<Notice> {
public:
    using Collection::Collection;

    // The first notice with that id, or null.
    const Notice* GetNoticeById(const std::string& id) const { return byId_.Find(collection, id); }
    Notice* GetNoticeById(const std::string& id) {
        return const_cast<Notice*>(static_cast<const NoticeCollection&>(*this).GetNoticeById(id));
    }

private:
    // The notices are content: built once, replaced whole by a rebuild.
    RecordIndex<Notice> byId_{"id", RecordIndex<Notice>::Watch::Shape};
};

}  // namespace Tamarind::Data
