#pragma once

#include <functional>

#include "engine/ui/Component.h"
#include "game/Helper/PlayerSource.h"

namespace Tamarind::Helper {

// The base of every view component and popup.
class Helper : public engine::ui::Component {
public:
    // The tag of the scene object that carries the day-cycle controller.
    static constexpr const char* kGameControllerTag = "GameController";

    // The day-cycle controller, found by its tag when the component starts.
    PlayerSource* gameController = nullptr;

    // Looks the controller up.
    void Start() override;
    // Looks the controller up only if it is still unset.
    virtual void Init();
    virtual void Refresh() {}

    static void ExecuteCallback(const std::function<void()>& callback) {
        if (callback) callback();
    }

protected:
    // The controller on the tagged object of this component's scene, or nothing.
    PlayerSource* FindGameController() const;
};

}  // namespace Tamarind::Helper
