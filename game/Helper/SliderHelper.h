#pragma once

#include <memory>
#include <string>

#include "engine/ui/ProgressBar.h"
#include "engine/ui/Tween.h"
#include "game/Data/Model.h"
#include "game/Helper/Helper.h"

namespace Tamarind::Helper {

// A bar whose fill is the ratio of two record values (health ÷ healthMax).
class SliderHelper : public Helper {
public:
    enum class PropertySource { Player = 0, Model = 1 };
    enum class PropertyBaseSource { Player = 0, Model = 1 };

    // The bar; taken from the component's own node at start when unset.
    engine::ui::ProgressBar* slider = nullptr;
    // A fill tween; when set, changes of the fill are animated.
    engine::ui::Tween* tween = nullptr;
    // The filled node whose current fill the tween starts from (the bar itself when unset).
    engine::ui::Node* sprite = nullptr;
    PropertySource propertySource = PropertySource::Player;
    PropertyBaseSource propertyBaseSource = PropertyBaseSource::Player;
    std::shared_ptr<Data::Model> propertyModel;
    std::string propertyKey;
    std::shared_ptr<Data::Model> propertyBaseModel;
    std::string propertyBaseKey;

    void Start() override;
    // Binds the player's record for each source that is Player, then refreshes.
    void Init() override;
    // Fill = value ÷ full-bar value, at once or through the tween.
    void Refresh() override;

    // The fill a value and a full-bar value show: empty when the full-bar
    // value is not positive or the ratio is not a number, else clamped to 0...1.
    static float Ratio(float value, float baseValue);

private:
    bool initialising_ = false;
};

}  // namespace Tamarind::Helper
