#pragma once

// Levels of recorded sound, measured by sox: the sound tests read what SDL's disk driver wrote.
// Header-only: shared by the test areas.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace tamarind_test {

// RMS amplitude (0 to 1) of raw 16-bit stereo at 44.1 kHz between two times; -1 when sox fails.
inline double Rms(const std::filesystem::path& raw, double from, double to) {
    const std::string command = "sox -t raw -r 44100 -e signed -b 16 -c 2 -L '" + raw.string() +
                                "' -n trim " + std::to_string(from) + " =" + std::to_string(to) +
                                " stat 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return -1;
    std::string out;
    char buffer[256];
    while (fgets(buffer, sizeof buffer, pipe)) out += buffer;
    pclose(pipe);
    const auto at = out.find("RMS     amplitude:");
    return at == std::string::npos ? -1 : std::atof(out.c_str() + at + 18);
}

// A stretch of the recording and whether anything should be heard in it.
struct SoundWindow {
    double from, to;
    bool heard;
    const char* what;
};

// Each window is loud (music or a cue) or silent, as it says.
inline void ExpectLevels(const std::filesystem::path& raw, const std::vector<SoundWindow>& windows) {
    for (const auto& w : windows) {
        const double rms = Rms(raw, w.from, w.to);
        ASSERT_GE(rms, 0) << "sox could not read the recording";
        if (w.heard)
            EXPECT_GT(rms, 0.005) << w.what << " (" << w.from << "-" << w.to << " s)";
        else
            EXPECT_LT(rms, 0.0002) << w.what << " (" << w.from << "-" << w.to << " s)";
    }
}

}  // namespace tamarind_test
