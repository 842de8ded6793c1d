#pragma once

#include <memory>
#include <string>

namespace Tamarind::Controller {
class GameController;
}
namespace Tamarind::Data {
class Notice;
}

namespace Tamarind::Helper {

// Writes the career journal of the running game: what the notices announce
// (moves of position, salary, level-ups, new styles and spells, home
// entertainment) and what the popups report (contests, challenges).
class JournalRecorder {
public:
    // Listens to the controller's notices, keeping any listener already there.
    explicit JournalRecorder(Controller::GameController& controller);

    // An entry stamped with the current player's day label.
    void Record(const std::string& text);
    // Whether a shown notice makes an entry.
    static bool Records(const std::string& noticeId);

private:
    void OnNotice(const Data::Notice& notice);

    Controller::GameController& controller_;
    // The notice hook outlives this recorder: it checks this first.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace Tamarind::Helper
