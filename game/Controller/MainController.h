#pragma once

#include <string>

namespace Tamarind::Controller {

// The menu controller. Its process-wide values are read by every part of the game.
class MainController {
public:
    static inline bool isLoggedIn = false;
    // Result of the last exchange with the game server.
    static inline bool isConnected = false;
    // Seconds; every HTTP request's time-out. 5 until the configuration is loaded.
    static inline int connectionTimeout = 5;
    // The last failed JSON read (nothing reads it back; kept for diagnosis).
    static inline std::string exceptionMessage;
};

}  // namespace Tamarind::Controller
