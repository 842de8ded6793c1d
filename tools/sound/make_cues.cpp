// tamarind-cues CUES.json OUTDIR: writes every cue of the definitions file as
// OUTDIR/<name>.wav (16-bit mono). A cue is a sum of layers, each a tone or
// noise with a pitch sweep and an envelope, so a designer tunes a cue by
// editing numbers, not code.
#include <rapidjson/document.h>
#include <rapidjson/error/en.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Turns a JSON table of named layer lists into sound files. For each cue, main reads the entries
// into Layer values, limiting them to usable ranges, and Render adds each one onto a buffer shared
// by the cue. WriteWav then clips the sum and converts it to 16 bits. One noise generator serves
// all layers of a cue, so the order of its noise layers affects the result. The first cue that
// fails ends the run, and files written before it stay.
constexpr int kRate = 44100;

// The initial values double as the defaults for keys that a cue leaves out, since main passes them
// to Number as fallbacks; only "to" falls back differently.
struct Layer {
    std::string wave = "sine";       // sine, triangle, square, saw, noise
    double from = 440, to = 440;     // Hz, swept exponentially over the layer
    double start = 0, length = 0.1;  // seconds
    double attack = 0.005;           // linear rise
    double decay = 0;                // time constant of the exponential fall; 0 keeps it flat
    double gain = 0.5;
    double tone = 1;  // noise only: 1 is white, smaller values darker (one-pole low-pass)
};

// Falls back on a missing key as well as on a value of another type. The HasMember test must come
// first, because RapidJSON asserts when operator[] is given an absent key; v must be an object.
double Number(const rapidjson::Value& v, const char* key, double fallback) {
    return v.HasMember(key) && v[key].IsNumber() ? v[key].GetDouble() : fallback;
}

// Phase counts cycles, not radians, and only its fraction matters. A wave name that matches none
// of the tests sounds as a sine.
double Oscillator(const std::string& wave, double phase) {
    const double x = phase - std::floor(phase);
    if (wave == "square") return x < 0.5 ? 1.0 : -1.0;
    if (wave == "saw") return 2 * x - 1;
    // Runs from -1 at x = 0 through 0 at 0.25 to 1 at 0.5, then back down.
    if (wave == "triangle") return 1 - 4 * std::abs(x - 0.5);
    return std::sin(2 * std::numbers::pi * x);
}

void Render(const Layer& layer, std::vector<double>& out, std::mt19937& noise) {
    const auto first = static_cast<size_t>(layer.start * kRate);
    const auto count = static_cast<size_t>(layer.length * kRate);
    // Growing keeps what earlier layers added and fills gaps with silence. Start 0.5 and length
    // 0.25 give first 22050 and count 11025, so the buffer needs 33075 samples.
    if (out.size() < first + count) out.resize(first + count, 0.0);
    std::uniform_real_distribution<double> white(-1, 1);
    double phase = 0, lowpass = 0;
    for (size_t i = 0; i < count; ++i) {
        const double t = static_cast<double>(i) / kRate;
        // Equal times give equal pitch ratios: 220 to 880 Hz passes 440 halfway.
        const double f = layer.from * std::pow(layer.to / layer.from, t / layer.length);
        // Phase is accumulated rather than computed as f * t, which would give the wrong pitch
        // while f is changing.
        phase += f / kRate;
        double s;
        if (layer.wave == "noise") {
            // Moves the held value a fraction of the way to a fresh random one. At tone 1 it
            // becomes that value; at 0.1 it covers a tenth of the distance, which darkens the
            // noise and also makes it quieter.
            lowpass += layer.tone * (white(noise) - lowpass);
            s = lowpass;
        } else {
            s = Oscillator(layer.wave, phase);
        }
        double env = layer.attack > 0 ? std::min(1.0, t / layer.attack) : 1.0;
        // The fall is timed from the start of the layer, not from the end of the attack. With
        // decay 0.2 the factor is about 0.37 at 0.2 s.
        if (layer.decay > 0) env *= std::exp(-t / layer.decay);
        // A short fade at the end so no layer stops with a click.
        env *= std::min(1.0, (layer.length - t) / 0.004);
        out[first + i] += s * env * layer.gain;
    }
}

// Writes the lowest bytes of v, low byte first; the count comes from the argument, so 4-byte
// fields go through here too.
void Put16(std::ofstream& out, uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) out.put(static_cast<char>((v >> (8 * i)) & 0xff));
}

bool WriteWav(const std::filesystem::path& file, const std::vector<double>& samples) {
    std::ofstream out(file, std::ios::binary);
    const auto dataBytes = static_cast<uint32_t>(samples.size() * 2);
    out.write("RIFF", 4);
    Put16(out, 36 + dataBytes, 4);
    out.write("WAVEfmt ", 8);
    Put16(out, 16, 4);
    Put16(out, 1, 2);  // PCM
    Put16(out, 1, 2);  // mono
    Put16(out, kRate, 4);
    Put16(out, kRate * 2, 4);
    Put16(out, 2, 2);
    Put16(out, 16, 2);
    out.write("data", 4);
    Put16(out, dataBytes, 4);
    for (double s : samples) {
        // Layers that add up beyond full scale are clipped here. Scaling by 32767 keeps both ends
        // in range: 1.0 gives 32767 and -1.0 gives -32767.
        const auto v = static_cast<int16_t>(std::lround(std::clamp(s, -1.0, 1.0) * 32767));
        Put16(out, static_cast<uint16_t>(v), 2);
    }
    return static_cast<bool>(out);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: tamarind-cues CUES.json OUTDIR\n");
        return 2;
    }
    std::ifstream in(argv[1]);
    std::stringstream text;
    text << in.rdbuf();
    rapidjson::Document doc;
    doc.Parse(text.str().c_str());
    // The order matters: the member lookups are valid only once the document is known to have
    // parsed as an object.
    if (!in || doc.HasParseError() || !doc.IsObject() || !doc.HasMember("cues") || !doc["cues"].IsObject()) {
        std::fprintf(
            stderr, "tamarind-cues: %s: %s (offset %zu); expected {\"cues\": {name: [layers]}}\n", argv[1],
            doc.HasParseError() ? rapidjson::GetParseError_En(doc.GetParseError()) : "not a cue file",
            doc.GetErrorOffset());
        return 1;
    }
    const std::filesystem::path outDir = argv[2];
    std::filesystem::create_directories(outDir);
    int written = 0, total = static_cast<int>(doc["cues"].MemberCount());
    for (const auto& cue : doc["cues"].GetObject()) {
        const std::string name = cue.name.GetString();
        if (!cue.value.IsArray()) {
            std::fprintf(stderr, "tamarind-cues: %s: cue '%s' must be a list of layers\n", argv[1],
                         name.c_str());
            return 1;
        }
        std::vector<double> samples;
        // Seeding from the name gives a cue the same noise on each run of the same build, whatever
        // other cues exist. Renaming it changes the noise, and so may another standard library,
        // whose hash can differ.
        std::mt19937 noise(static_cast<uint32_t>(std::hash<std::string>{}(name)));
        for (const auto& v : cue.value.GetArray()) {
            if (!v.IsObject()) continue;
            Layer layer;
            if (v.HasMember("wave") && v["wave"].IsString()) layer.wave = v["wave"].GetString();
            // Render divides by this and raises the ratio to a power, so it has to stay above
            // zero.
            layer.from = std::max(1.0, Number(v, "from", layer.from));
            // Falls back to the "from" just read, so a layer without "to" holds its pitch; this
            // line must stay after the one above.
            layer.to = std::max(1.0, Number(v, "to", layer.from));
            layer.start = std::max(0.0, Number(v, "start", layer.start));
            // The lower bound keeps the sweep's divisor above zero and the layer longer than its 4
            // ms closing fade.
            layer.length = std::clamp(Number(v, "length", layer.length), 0.005, 10.0);
            layer.attack = std::max(0.0, Number(v, "attack", layer.attack));
            layer.decay = std::max(0.0, Number(v, "decay", layer.decay));
            layer.gain = std::clamp(Number(v, "gain", layer.gain), 0.0, 1.0);
            layer.tone = std::clamp(Number(v, "tone", layer.tone), 0.001, 1.0);
            Render(layer, samples, noise);
        }
        if (!WriteWav(outDir / (name + ".wav"), samples)) {
            std::fprintf(stderr, "tamarind-cues: cannot write %s\n", (outDir / (name + ".wav")).c_str());
            return 1;
        }
        std::printf("[%d/%d] %s.wav %.2f s\n", ++written, total, name.c_str(),
                    static_cast<double>(samples.size()) / kRate);
    }
    return 0;
}
