#pragma once

#include <string>
#include <vector>

namespace Tamarind::Data {

class Incident;
class Model;
class Notice;
class Spell;
class Style;
class Title;
class WorkPosition;

// The content queries a player record makes, answered by the process-wide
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
    // The styles and spells a record owns, as fresh views of the content.
    static std::vector<Style> StylesOf(const Model& owner);
    static std::vector<Spell> SpellsOf(const Model& owner);
    static const Notice* NoticeById(const std::string& id);
    // Office incidents and field stories by id.
    static const Incident* IncidentById(const std::string& id);
    static const Incident* StoryById(const std::string& id);
};

}  // namespace Tamarind::Data
