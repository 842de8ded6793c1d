#pragma once

#include <vector>

#include "game/Controller/SaveListScreen.h"

namespace Tamarind::Controller {

// The endless mode screen: careers that reached day 1800, continued with no
// practical end as the slot's endless save.
class EndlessModeController : public SaveListScreen {
public:
    static constexpr int kLastNormalDay = 1800;
    static constexpr int kEndlessMaxDay = 99999;

    using SaveListScreen::SaveListScreen;

    void Refresh() override;
    void OnGo() override;

    // The listed saves with their slots, in slot order.
    struct Row {
        int slot = 0;
        Data::Player player;
    };
    const std::vector<Row>& rows() const { return rows_; }

protected:
    void OnTableEntryInit(Data::Model& record, const std::vector<engine::ui::Label*>& labels,
                          const std::vector<engine::ui::Button*>& buttons,
                          const std::vector<engine::ui::Node*>& gameObjects,
                          engine::ui::Node& entry) override;

private:
    std::vector<Row> rows_;
};

}  // namespace Tamarind::Controller
