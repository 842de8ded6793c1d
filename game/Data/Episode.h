#pragma once

#include "game/Data/Milestone.h"

namespace Tamarind::Data {

// An episode of one district's story.
class Episode : public Milestone {
public:
    using Milestone::Milestone;
};

}  // namespace Tamarind::Data
