#pragma once

#include <string>

namespace Tamarind::Data {

class Incident;
class Notice;
class Spell;
class Style;
class Title;
class WorkPosition;

// The content queries a player record makes, answered from the process-wide
// collections of GameController. Every query copes with content that is not
// loaded yet: it then finds nothing (and a rate of 1).
class PlayerContent {
public:
    static const WorkPosition* PositionByLevel(int level);
    // 0 when there are no positions.
    static int MaxPositionLevel();
    static const Title* TitleByExposure(int exposure);
    // The rate of the first foundation training `propertyKey`; 1 when none does.
    static int FoundationRate(const std::string& propertyKey);
    static const Style* StyleById(const std::string& id);
    static const Spell* SpellById(const std::string& id);
    static const Notice* NoticeById(const std::string& id);
    // Office incidents and field stories by id.
    static const Incident* IncidentById(const std::string& id);
    static const Incident* StoryById(const std::string& id);
};

}  // namespace Tamarind::Data
