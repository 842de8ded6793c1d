// tamarind-loop IN.wav OUT.wav SECONDS: cuts a rendered piece to exactly
// SECONDS and mixes what rings on past that (reverb, releases) into its start,
// so the clip loops without a gap or a click and lasts what it was written for.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace {

// Loads a whole WAV into memory, folds its samples onto a buffer of the requested length and
// writes that buffer as 16-bit PCM. Load walks the chunks with the little-endian readers and fills
// a Wav; main then sums in 32 bits and emits header and samples through Put. The output is opened
// only after the input and the length have been accepted, so a refused run leaves an existing file
// untouched.
uint32_t Read32(const char* p) {
    // The uint8_t casts stop a negative char from sign-extending over the other bytes. The top
    // byte is widened first because 0x80 << 24 does not fit an int.
    return uint8_t(p[0]) | uint8_t(p[1]) << 8 | uint8_t(p[2]) << 16 | uint32_t(uint8_t(p[3])) << 24;
}
uint16_t Read16(const char* p) {
    return uint16_t(uint8_t(p[0]) | uint8_t(p[1]) << 8);
}

struct Wav {
    uint32_t rate = 0;
    uint16_t channels = 0;
    std::vector<int16_t> samples;  // interleaved
};

bool Load(const char* file, Wav& wav, std::string& error) {
    std::ifstream in(file, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (bytes.size() < 12 || std::memcmp(bytes.data(), "RIFF", 4) || std::memcmp(bytes.data() + 8, "WAVE", 4))
        return error = "not a WAV file", false;
    uint16_t bits = 0;
    for (size_t at = 12; at + 8 <= bytes.size();) {
        const uint32_t size = Read32(bytes.data() + at + 4);
        const char* body = bytes.data() + at + 8;
        // The loop condition guarantees at + 8 <= bytes.size(), so this subtraction cannot wrap.
        if (size > bytes.size() - at - 8) return error = "a chunk runs past the end", false;
        if (!std::memcmp(bytes.data() + at, "fmt ", 4) && size >= 16) {
            if (Read16(body) != 1) return error = "not 16-bit PCM", false;
            wav.channels = Read16(body + 2);
            wav.rate = Read32(body + 4);
            bits = Read16(body + 14);
        } else if (!std::memcmp(bytes.data() + at, "data", 4)) {
            // bits is still 0 if no fmt chunk came before the data, so that order is refused here
            // too.
            if (bits != 16 || wav.channels == 0) return error = "not 16-bit PCM", false;
            wav.samples.resize(size / 2);
            for (size_t i = 0; i < wav.samples.size(); ++i) wav.samples[i] = int16_t(Read16(body + 2 * i));
            return true;
        }
        // Chunks are padded to an even length: a 5-byte body advances by 14, not 13.
        at += 8 + size + (size & 1);
    }
    return error = "no audio data", false;
}

void Put(std::ofstream& out, uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) out.put(char((v >> (8 * i)) & 0xFF));
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: tamarind-loop IN.wav OUT.wav SECONDS\n");
        return 2;
    }
    Wav wav;
    std::string error;
    if (!Load(argv[1], wav, error)) {
        std::fprintf(stderr, "tamarind-loop: %s: %s\n", argv[1], error.c_str());
        return 1;
    }
    const double seconds = std::atof(argv[3]);
    const size_t frames = static_cast<size_t>(seconds * wav.rate + 0.5), n = frames * wav.channels;
    // Text that atof cannot read gives 0, and a zero rate gives no frames. Stopping here also
    // keeps n from being a zero divisor below.
    if (seconds <= 0 || n == 0) {
        std::fprintf(stderr, "tamarind-loop: %s is not a length in seconds\n", argv[3]);
        return 2;
    }
    std::vector<int32_t> mixed(n, 0);
    // n is a whole number of frames, so wrapping keeps the channels apart: in stereo with n = 4,
    // sample 5 (right) lands on 1 (right). Input shorter than n leaves silence at the end.
    for (size_t i = 0; i < wav.samples.size(); ++i) mixed[i % n] += wav.samples[i];
    std::ofstream out(argv[2], std::ios::binary);
    out.write("RIFF", 4);
    Put(out, uint32_t(36 + 2 * n), 4);
    out.write("WAVEfmt ", 8);
    Put(out, 16, 4);
    Put(out, 1, 2);
    Put(out, wav.channels, 2);
    Put(out, wav.rate, 4);
    Put(out, wav.rate * wav.channels * 2, 4);
    Put(out, wav.channels * 2u, 2);
    Put(out, 16, 2);
    out.write("data", 4);
    Put(out, uint32_t(2 * n), 4);
    // Overlaps can exceed 16 bits, so 30000 + 30000 is held as 60000 and clipped to 32767 only
    // here.
    for (int32_t s : mixed) Put(out, uint16_t(int16_t(std::clamp(s, -32768, 32767))), 2);
    if (!out) {
        std::fprintf(stderr, "tamarind-loop: cannot write %s\n", argv[2]);
        return 1;
    }
    std::printf("%s: %.2f s\n", argv[2], double(frames) / wav.rate);
    return 0;
}
