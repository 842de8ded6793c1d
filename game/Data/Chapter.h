#pragma once

#include "game/Data/Milestone.h"

namespace Tamarind::Data {

// A chapter of the story.
class Chapter : public Milestone {
public:
    using Milestone::Milestone;
};

}  // namespace Tamarind::Data
