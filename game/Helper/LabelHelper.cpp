#include "game/Helper/LabelHelper.h"

#include "engine/ui/Node.h"

namespace Tamarind::Helper {

void LabelHelper::Start() {
    Helper::Start();
    if (!label) label = dynamic_cast<engine::ui::Label*>(node());
}

void LabelHelper::Init() {
    initialising_ = true;
    Start();
    if (jsonSource == JsonSource::Player) {
        propertyModel = gameController ? gameController->CurrentPlayer() : nullptr;
    }
    if (propertyModel) {
        // Components live in shared ownership on their node; the record holds only a weak reference.
        if (auto self = std::dynamic_pointer_cast<Data::LabelListener>(weak_from_this().lock()))
            propertyModel->AddListener(propertyKey, self);
    }
    Refresh();
    initialising_ = false;
}

void LabelHelper::Refresh() {
    if (!propertyModel && !initialising_) Init();
    if (!propertyModel) {
        // No game running yet (or no record set by the owner): keep the layout's text.
        return;
    }
    if (!label) return;
    const std::string text = Data::PropertyValueText(propertyModel->Item(propertyKey));
    label->SetText(text);
    if (negativeColor) {
        if (!ownColor_) ownColor_ = label->color;
        label->color = !text.empty() && text.front() == '-' ? *negativeColor : *ownColor_;
    }
}

}  // namespace Tamarind::Helper
