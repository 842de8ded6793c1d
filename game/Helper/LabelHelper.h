#pragma once

#include <memory>
#include <optional>
#include <string>

#include "engine/ui/Label.h"
#include "game/Data/LabelListener.h"
#include "game/Data/Model.h"
#include "game/Helper/Helper.h"

namespace Tamarind::Helper {

// A text bound to one key of a record: it shows the value under the key and
// refreshes itself whenever that exact key is written through the record.
class LabelHelper : public Helper, public Data::LabelListener {
public:
    enum class JsonSource { Player = 0, Model = 1 };

    // The text shown; taken from the component's own node at start when unset.
    engine::ui::Label* label = nullptr;
    // Player: the current player of gameController; otherwise propertyModel as set by the owner.
    JsonSource jsonSource = JsonSource::Player;
    std::shared_ptr<Data::Model> propertyModel;
    std::string propertyKey;
    // When set, a value below zero is shown in this colour (a debt in the cash figure), others in
    // the label's own colour.
    std::optional<engine::ui::Color> negativeColor;

    void Start() override;
    // Binds the record (the current player's when the source is Player),
    // listens to propertyKey, then refreshes.
    void Init() override;
    // Shows the record's value under propertyKey, read through its indexer.
    void Refresh() override;

private:
    bool initialising_ = false;
    std::optional<engine::ui::Color> ownColor_;
};

}  // namespace Tamarind::Helper
