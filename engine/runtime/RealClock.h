#pragma once

#include <chrono>

namespace engine {

// The wall clock, read only here: the desktop loop turns it into frame times
// for Runtime::RunFrame and sets the runtime's calendar time from it once.
class RealClock {
public:
    RealClock() : last_(std::chrono::steady_clock::now()) {}

    // Seconds since the previous Lap (or since construction).
    double Lap() {
        const auto now = std::chrono::steady_clock::now();
        const std::chrono::duration<double> elapsed = now - last_;
        last_ = now;
        return elapsed.count();
    }

    // Seconds since 1970-01-01 UTC.
    static double UnixNow() {
        using namespace std::chrono;
        return duration<double>(system_clock::now().time_since_epoch()).count();
    }

private:
    std::chrono::steady_clock::time_point last_;
};

}  // namespace engine
