// tamarind-compose OUTDIR: writes the game's music as General MIDI files
// (OUTDIR/<name>.mid). Each piece is written out here: a chord per bar, a
// melody in note names, and accompaniment patterns that follow the chords.
// The build renders the files to audio with FluidSynth.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace {

// One quarter note is 480 ticks, so a sixteenth is 120 and a bar of 16 steps is 1920. The gaps cut
// from note ends further down (10, 20 and 30 ticks) are all shorter than one step, so a note of
// one step keeps a positive length.
constexpr int kTicksPerQuarter = 480;
constexpr int kTicksPerStep = kTicksPerQuarter / 4;  // patterns and durations count sixteenths
constexpr int kStepsPerBar = 16;

// How a part plays the chords. Patterns hold one character per sixteenth and repeat:
// pad holds the chord; comp plays it at 'x'; arp plays chord tone 1-4 at a digit;
// bass plays R (root), 3, 5 or 8 (octave); drum hits the part's key at 'x' (loud) or 'o' (soft).
// '-' holds the previous note, '.' is a rest.
struct Part {
    enum Style { Pad, Comp, Arp, Bass, Drum } style;
    int program;  // General MIDI program (0-based); drums ignore it
    int octave;   // where the chord's root sits
    int velocity;
    // May be longer or shorter than a bar, as it repeats over the running step count and not per
    // chord. It may be empty only for a Pad, which never reads it; for the other styles its size
    // is a divisor.
    std::string pattern;
    int key = 0;  // drum key
};

// The table in Pieces() fills this by position, so a field added or moved here shifts the values
// in every entry.
struct Piece {
    const char* name;
    // Either a tempo, or the exact length the whole piece must last (the tempo follows).
    double bpm;
    // Wins over bpm when above zero. If it is 0, bpm must be set, because the tempo is then found
    // by dividing by it.
    double seconds;
    // The form is played this many times: as written, then in the variant voice, then (from four
    // passes on) a break without the melody, and as written again at the end.
    int passes;
    int variantProgram;
    int variantShift;    // semitones
    std::string chords;  // one chord a bar; "Am,G" splits a bar in halves
    int melodyProgram;
    int melodyVelocity;
    std::string melody;  // note:sixteenths, r for a rest, | between bars for reading
    std::vector<Part> parts;
};

struct Chord {
    int root;  // MIDI note in octave 0 (C = 0)
    std::vector<int> intervals;
    int steps;
};

// Gives the semitones above C for 'a' to 'g' and does no range check, so callers must pass a
// lower-case note letter; ParseChords converts its capitals first.
int PitchClass(char letter) {
    static const int classes[] = {9, 11, 0, 2, 4, 5, 7};  // a b c d e f g
    return classes[letter - 'a'];
}

// "c#5" -> 73; letters lower case, # or b, then the octave.
int NoteNumber(const std::string& name) {
    // Scanning for accidentals starts at the second character, so the first 'b' of "bb5" is the
    // note and the second the flat: 11 - 1 + 12 * (5 + 1) = 82. One is added to the octave because
    // MIDI note 0 lies an octave below c0 in this numbering, which puts c4 at 60.
    int pc = PitchClass(name[0]);
    size_t i = 1;
    if (i < name.size() && name[i] == '#') ++pc, ++i;
    if (i < name.size() && name[i] == 'b') --pc, ++i;
    return pc + 12 * (std::stoi(name.substr(i)) + 1);
}

// Whitespace separates bars and commas split one bar evenly, so "Am,G" gives two chords of 8
// steps. The division is a whole-number one: only 1, 2, 4, 8 or 16 chords fill the bar, while
// three would get 5 steps each and leave it one step short.
std::vector<Chord> ParseChords(const std::string& text) {
    std::vector<Chord> chords;
    std::istringstream bars(text);
    std::string bar;
    while (bars >> bar) {
        std::vector<std::string> names;
        std::stringstream split(bar);
        for (std::string name; std::getline(split, name, ',');) names.push_back(name);
        for (const auto& name : names) {
            Chord chord{
                PitchClass(static_cast<char>(name[0] - 'A' + 'a')), {}, kStepsPerBar / int(names.size())};
            size_t i = 1;
            if (i < name.size() && name[i] == '#') ++chord.root, ++i;
            if (i < name.size() && name[i] == 'b') --chord.root, ++i;
            // What remains after the letter and its accidental: "Bbm7" has root 11 - 1 = 10 and
            // quality "m7". An empty or unlisted quality falls through to the major triad without
            // an error, so a new chord type needs its own branch.
            const std::string quality = name.substr(i);
            if (quality == "m")
                chord.intervals = {0, 3, 7};
            else if (quality == "m7")
                chord.intervals = {0, 3, 7, 10};
            else if (quality == "7")
                chord.intervals = {0, 4, 7, 10};
            else if (quality == "maj7")
                chord.intervals = {0, 4, 7, 11};
            else if (quality == "sus4")
                chord.intervals = {0, 5, 7};
            else
                chord.intervals = {0, 4, 7};
            chords.push_back(chord);
        }
    }
    return chords;
}

// Collects events at absolute ticks in whatever order they are added; Encode sorts them and turns
// the ticks into the differences a MIDI file stores. That lets Write and Accompany add each note's
// start and end together.
struct Track {
    struct Event {
        uint32_t tick;
        // The full ranking is -2 for meta events, -1 for program changes, 0 for note-offs and 1
        // for note-ons. A tempo or voice set at a tick is thus in force before the notes there
        // start, and a repeated key is released before it is struck again.
        int order;  // note-offs before note-ons at the same tick
        std::vector<uint8_t> bytes;
    };
    std::vector<Event> events;

    void Note(int channel, int key, int velocity, uint32_t start, uint32_t length) {
        key = std::clamp(key, 0, 127);
        // The lower bound is 1 because MIDI reads a note-on with velocity 0 as a note-off.
        velocity = std::clamp(velocity, 1, 127);
        events.push_back({start, 1, {uint8_t(0x90 | channel), uint8_t(key), uint8_t(velocity)}});
        events.push_back({start + length, 0, {uint8_t(0x80 | channel), uint8_t(key), 0}});
    }
    void Program(int channel, int program, uint32_t tick = 0) {
        events.push_back({tick, -1, {uint8_t(0xC0 | channel), uint8_t(program)}});
    }
    // The length is written as a single byte, which MIDI's variable-length numbers allow only up
    // to 127, so `data`, including a piece's name, must stay below 128 bytes.
    void Meta(uint32_t tick, uint8_t type, std::vector<uint8_t> data) {
        std::vector<uint8_t> bytes{0xFF, type, uint8_t(data.size())};
        bytes.insert(bytes.end(), data.begin(), data.end());
        events.push_back({tick, -2, bytes});
    }

    std::vector<uint8_t> Encode(uint32_t end) {
        // A stable sort keeps events of equal tick and order as they were added, so the bytes do
        // not depend on the sorting algorithm.
        std::stable_sort(events.begin(), events.end(), [](const Event& a, const Event& b) {
            return std::tie(a.tick, a.order) < std::tie(b.tick, b.order);
        });
        std::vector<uint8_t> out;
        uint32_t now = 0;
        // Writes the ticks since the previous event as a variable-length number: seven bits a
        // byte, highest first, with the top bit set on all but the last. The first loop stacks the
        // groups in reverse and the second unloads them: 480 becomes 0x6083 in the buffer and goes
        // out as 83 60. Clamping to `end` keeps `now` from passing it, so the subtraction cannot
        // wrap.
        auto delta = [&](uint32_t tick) {
            uint32_t d = std::min(tick, end) - now, buffer = d & 0x7F;
            now = std::min(tick, end);
            while (d >>= 7) buffer = (buffer << 8) | 0x80 | (d & 0x7F);
            for (;; buffer >>= 8) {
                out.push_back(uint8_t(buffer & 0xFF));
                if (!(buffer & 0x80)) break;
            }
        };
        for (const auto& e : events) {
            // Notes still sounding at the loop point end there, so the file loops cleanly.
            if (e.tick >= end && e.order != 0) continue;
            delta(e.tick);
            out.insert(out.end(), e.bytes.begin(), e.bytes.end());
        }
        // The end marker sits exactly at `end`, even if the track closes with rests, so all tracks
        // of a piece last equally long.
        delta(end);
        out.insert(out.end(), {0xFF, 0x2F, 0x00});
        return out;
    }
};

// Writes the lowest `bytes` bytes of v with the highest first, as MIDI files require: 480 in two
// bytes is 01 E0.
void Put(std::vector<uint8_t>& out, uint32_t v, int bytes) {
    for (int i = bytes - 1; i >= 0; --i) out.push_back(uint8_t((v >> (8 * i)) & 0xFF));
}

// Adds the part to `track` over the whole chord list.
void Accompany(const Part& part, int channel, const std::vector<Chord>& chords, Track& track,
               std::mt19937& rng) {
    // The generator is shared by the melody and all parts of a piece, so adding a part or a note
    // also changes the small velocity offsets of everything generated after it.
    std::uniform_int_distribution<int> human(-6, 6);
    if (part.style != Part::Drum) track.Program(channel, part.program);
    // Runs on through the whole chord list and is not reset per chord or pass, which is what lets
    // a pattern span several bars.
    int step = 0;
    for (const auto& chord : chords) {
        // The same octave numbering as NoteNumber: C in octave 4 is 60, A in octave 3 is 9 + 48 =
        // 57.
        const int base = chord.root + 12 * (part.octave + 1);
        // An index past the chord's last tone wraps to its start an octave higher: on a triad,
        // index 3 is the root plus 12.
        auto tone = [&](int index) {
            const int n = int(chord.intervals.size());
            return base + chord.intervals[index % n] + 12 * (index / n);
        };
        // A pad strikes each chord once, even when the same chord follows, and releases it 10
        // ticks early: a full bar sounds for 1910 of its 1920 ticks. It must advance `step`
        // itself, as it skips the loop below.
        if (part.style == Part::Pad) {
            for (int i = 0; i < int(chord.intervals.size()); ++i)
                track.Note(channel, tone(i), part.velocity + human(rng), step * kTicksPerStep,
                           chord.steps * kTicksPerStep - 10);
            step += chord.steps;
            continue;
        }
        for (int s = 0; s < chord.steps; ++s, ++step) {
            const char c = part.pattern[step % part.pattern.size()];
            if (c == '.' || c == '-') continue;
            int length = 1;
            // Counts the '-' that follow, up to the end of the chord, because the held tones
            // belong to it; a '-' opening the next chord is then silent. "R-------" within one bar
            // gives length 8, or 960 - 20 = 940 ticks.
            while (s + length < chord.steps && part.pattern[(step + length) % part.pattern.size()] == '-')
                ++length;
            const uint32_t start = step * kTicksPerStep, ticks = length * kTicksPerStep - 20;
            // Drawn once per hit, so the tones of a Comp chord share one velocity, whereas a pad
            // draws one for each tone. A soft hit in a part of velocity 60 is 40, give or take 6.
            const int velocity = (c == 'o' ? part.velocity * 2 / 3 : part.velocity) + human(rng);
            switch (part.style) {
                case Part::Comp:
                    for (int i = 0; i < int(chord.intervals.size()); ++i)
                        track.Note(channel, tone(i), velocity, start, ticks);
                    break;
                case Part::Arp:
                    // Digits count chord tones, not scale steps: on a triad '4' is the root an
                    // octave up and '5' the third an octave up, from index 4. Other characters
                    // make no sound.
                    if (c >= '1' && c <= '9') track.Note(channel, tone(c - '1'), velocity, start, ticks);
                    break;
                case Part::Bass: {
                    // Here '5' is a fixed seven semitones above the root, unlike in Arp, while '3'
                    // takes the chord's second tone and so follows minor and sus4. Any other
                    // character that gets this far plays the root.
                    const int key = c == '3' ? tone(1) : c == '5' ? base + 7 : c == '8' ? base + 12 : base;
                    track.Note(channel, key, velocity, start, ticks);
                    break;
                }
                case Part::Drum:
                    // Channel 9, counted from 0, is General MIDI's percussion channel, where the
                    // key picks the instrument. The length is fixed at half a step, so '-' does
                    // not lengthen a drum hit.
                    track.Note(9, part.key, velocity, start, kTicksPerStep / 2);
                    break;
                case Part::Pad:
                    break;
            }
        }
    }
}

// The whole piece's length in seconds, from its tempo event and its number of quarter notes.
struct Timing {
    uint32_t microsPerQuarter;
    double seconds;
};

// Rounds the tempo to whole microseconds and derives the length from the rounded value, so it
// matches the file and not the request. For 150 s over 256 quarters, 585937.5 becomes 585938, and
// the piece lasts 150.000128 s.
Timing TimingOf(const Piece& piece, int formSteps) {
    const double quarters = formSteps * piece.passes / 4.0;
    const auto micros = static_cast<uint32_t>(piece.seconds > 0 ? piece.seconds * 1e6 / quarters + 0.5
                                                                : 60e6 / piece.bpm + 0.5);
    return {micros, micros * quarters / 1e6};
}

bool Write(const Piece& piece, const std::filesystem::path& file, std::string& error) {
    const auto form = ParseChords(piece.chords);
    int formSteps = 0;
    for (const auto& c : form) formSteps += c.steps;
    std::vector<Chord> chords;
    for (int p = 0; p < piece.passes; ++p) chords.insert(chords.end(), form.begin(), form.end());
    const uint32_t formTicks = formSteps * kTicksPerStep, end = formTicks * piece.passes;
    // Seeding from the name gives each piece its own repeatable velocities. The values come from
    // the standard library's hash and distribution, so another library may produce slightly
    // different files.
    std::mt19937 rng(static_cast<uint32_t>(std::hash<std::string>{}(piece.name)));

    std::vector<Track> tracks(1);
    const uint32_t tempo = TimingOf(piece, formSteps).microsPerQuarter;
    // The tempo event holds 24 bits, highest byte first: 585938 is written as 08 F0 D2.
    tracks[0].Meta(0, 0x51, {uint8_t(tempo >> 16), uint8_t(tempo >> 8), uint8_t(tempo)});
    // The second number is a power of two, so this states 4/4, in line with kStepsPerBar.
    tracks[0].Meta(0, 0x58, {4, 2, 24, 8});
    tracks[0].Meta(0, 0x03,
                   std::vector<uint8_t>(piece.name, piece.name + std::char_traits<char>::length(piece.name)));

    Track melody;
    std::uniform_int_distribution<int> human(-5, 5);
    for (int pass = 0; pass < piece.passes; ++pass) {
        // Three passes play as written, variant, as written; four put the break before the last.
        // With two passes the second is already the last, so both play as written.
        const bool last = pass == piece.passes - 1, variant = pass == 1 && !last;
        if (pass == 2 && !last) continue;  // the break
        // Sent for each pass that plays, since the voice would otherwise stay on the variant's
        // program afterwards.
        melody.Program(0, variant ? piece.variantProgram : piece.melodyProgram, pass * formTicks);
        std::istringstream notes(piece.melody);
        uint32_t at = 0;
        for (std::string token; notes >> token;) {
            if (token == "|") continue;
            const auto colon = token.find(':');
            // The comma operator stores the message and then returns false; the other failures
            // below use the same form.
            if (colon == std::string::npos) return error = "bad melody token '" + token + "'", false;
            // Lengths must be at least 1: the note is shortened by 30 ticks, and on an unsigned
            // zero that would wrap around.
            const uint32_t length = std::stoi(token.substr(colon + 1)) * kTicksPerStep;
            const std::string note = token.substr(0, colon);
            // Notes on the beat a little louder, so the line breathes.
            const int accent = at % kTicksPerQuarter == 0 ? 8 : 0;
            if (note != "r")
                melody.Note(0, NoteNumber(note) + (variant ? piece.variantShift : 0),
                            piece.melodyVelocity + accent + human(rng), pass * formTicks + at, length - 30);
            at += length;
        }
        // Only the total is compared, as the bar signs are skipped: 16 chords of a bar need 256
        // sixteenths. A mismatch would let the melody drift from the chords or run into the next
        // pass.
        if (at != formTicks)
            return error = "the melody lasts " + std::to_string(at / kTicksPerStep) +
                           " sixteenths, the chords " + std::to_string(formSteps),
                   false;
    }
    tracks.push_back(std::move(melody));

    int channel = 1;
    for (const auto& part : piece.parts) {
        Track track;
        Accompany(part, part.style == Part::Drum ? 9 : channel, chords, track, rng);
        // The melody has channel 0 and all drum parts share 9, so only pitched parts use up a
        // number and the count jumps from 8 to 10. With 16 channels, that leaves room for 14
        // pitched parts.
        if (part.style != Part::Drum && ++channel == 9) ++channel;
        tracks.push_back(std::move(track));
    }

    // The header chunk: 6 bytes of content, format 1 (tracks played together), the number of
    // tracks, and the ticks per quarter note.
    std::vector<uint8_t> out{'M', 'T', 'h', 'd'};
    Put(out, 6, 4);
    Put(out, 1, 2);
    Put(out, uint32_t(tracks.size()), 2);
    Put(out, kTicksPerQuarter, 2);
    for (auto& track : tracks) {
        // Encoded before the chunk header is written, because the header needs the size in bytes.
        const auto bytes = track.Encode(end);
        out.insert(out.end(), {'M', 'T', 'r', 'k'});
        Put(out, uint32_t(bytes.size()), 4);
        out.insert(out.end(), bytes.begin(), bytes.end());
    }
    std::ofstream stream(file, std::ios::binary);
    stream.write(reinterpret_cast<const char*>(out.data()), std::streamsize(out.size()));
    if (!stream) return error = "cannot write " + file.string(), false;
    return true;
}

// General MIDI programs and drum keys used below.
enum Program {
    // Counted from 0 as the program change event wants it, so each value is one below the number
    // in the usual General MIDI lists: Flute is 73 here and 74 there.
    ElectricPiano = 4,
    Vibraphone = 11,
    Marimba = 12,
    NylonGuitar = 24,
    DistortionGuitar = 30,
    FingeredBass = 33,
    FretlessBass = 35,
    PizzicatoStrings = 45,
    Timpani = 47,
    Strings = 48,
    Violin = 40,
    BrassSection = 61,
    Flute = 73,
    Shakuhachi = 77,
    WarmPad = 89,
    Koto = 107,
    Taiko = 116,
    Piano = 0,
    Clarinet = 71,
    Shamisen = 106,
    FrenchHorn = 60,
};
enum Drum {
    // These are note numbers for the percussion channel and belong in Part::key, the last field,
    // not in `program`.
    Kick = 36,
    SideStick = 37,
    Snare = 38,
    ClosedHat = 42,
    LowTom = 45,
    OpenHat = 46,
    Crash = 49,
    HighBongo = 60,
    LowBongo = 61,
    Shaker = 70
};

// Each entry sets either bpm or seconds and leaves the other 0. The melody must last as long as
// one pass of its chords, or Write refuses the piece; the drum rows give 0 for the program and
// octave they do not use.
std::vector<Piece> Pieces() {
    return {
        {"normal1",
         0,
         150,
         4,
         Flute,
         0,
         "C Am F G C Am Dm G F G Em Am Dm G C C",
         Vibraphone,
         92,
         "e5:4 g5:4 a5:2 g5:2 e5:4 | c5:4 e5:4 d5:8 | c5:4 d5:2 e5:2 f5:4 a5:4 | g5:12 r:4 | "
         "e5:4 g5:4 c6:4 b5:2 a5:2 | a5:4 g5:4 e5:8 | f5:4 e5:2 d5:2 c5:4 d5:4 | d5:12 r:4 | "
         "a5:4 c6:4 a5:4 g5:4 | b5:4 d6:4 b5:4 g5:4 | g5:4 e5:4 b4:4 e5:4 | a5:8 c6:8 | "
         "d6:4 c6:2 a5:2 f5:4 a5:4 | g5:4 f5:2 e5:2 d5:4 b4:4 | c5:16 | r:8 g4:2 a4:2 b4:4",
         {{Part::Comp, ElectricPiano, 4, 62, "..x-..x-..x-.xx-"},
          {Part::Pad, Strings, 3, 40, ""},
          {Part::Bass, FingeredBass, 2, 86, "R-..R-.5R-..5-8-"},
          {Part::Drum, 0, 0, 70, "x.......x.x.....", Kick},
          {Part::Drum, 0, 0, 62, "....x.......x...", SideStick},
          {Part::Drum, 0, 0, 48, "x.o.x.o.x.o.x.o.", ClosedHat}}},
        {"normal2",
         0,
         150,
         3,
         Clarinet,
         -12,
         "F Dm Bb C F Am Bb C Dm Am Bb F Gm C F C",
         Flute,
         88,
         "a5:6 g5:2 f5:4 c5:4 | d5:4 f5:4 a5:8 | bb5:4 a5:2 g5:2 f5:4 d5:4 | e5:4 g5:4 c5:8 | "
         "a5:6 c6:2 a5:4 f5:4 | e5:4 a5:4 c6:8 | d6:4 c6:2 bb5:2 a5:4 g5:4 | g5:16 | "
         "f5:4 a5:4 d6:4 c6:4 | c6:4 a5:4 e5:8 | d5:4 f5:4 bb5:4 a5:4 | a5:8 f5:8 | "
         "g5:4 bb5:4 d6:4 c6:2 bb5:2 | a5:4 g5:4 e5:4 g5:4 | f5:16 | r:8 c5:4 e5:4",
         {{Part::Arp, NylonGuitar, 3, 64, "1.3.5.8.3.5.8.5."},
          {Part::Pad, WarmPad, 3, 38, ""},
          {Part::Bass, FretlessBass, 2, 80, "R-------5---R---"},
          {Part::Drum, 0, 0, 40, "x.o.x.o.x.o.x.oo", Shaker}}},
        {"field",
         112,
         0,
         2,
         Koto,
         0,
         "Dm C Bb C Dm F G A Dm C Bb Am Gm A Dm Dm",
         Shakuhachi,
         94,
         "d5:4 f5:2 g5:2 a5:8 | g5:4 e5:4 c5:8 | d5:4 f5:4 g5:2 f5:2 d5:4 | c5:4 e5:4 g5:8 | "
         "a5:4 c6:2 a5:2 g5:4 f5:4 | a5:4 f5:4 c5:8 | d5:4 g5:4 b5:4 d6:4 | c#6:8 a5:8 | "
         "d6:6 c6:2 a5:4 g5:4 | e5:4 g5:4 c6:8 | bb5:4 a5:4 f5:4 d5:4 | e5:8 a5:8 | "
         "g5:4 bb5:4 d6:4 bb5:4 | a5:4 e5:4 c#5:8 | d5:16 | r:8 a4:4 c5:4",
         {{Part::Arp, Marimba, 4, 70, "1.3.5.3.8.5.3.5."},
          {Part::Comp, PizzicatoStrings, 3, 56, "x...x...x...x.x."},
          {Part::Bass, FingeredBass, 2, 88, "R..R..5.R...5.8."},
          {Part::Drum, 0, 0, 72, "x.....x...x.....", Kick},
          {Part::Drum, 0, 0, 60, "..x...x..x.x..x.", HighBongo},
          {Part::Drum, 0, 0, 58, "x.....x.....x...", LowBongo},
          {Part::Drum, 0, 0, 42, "xoxoxoxoxoxoxoxo", Shaker}}},
        {"battle1",
         0,
         90,
         4,
         Shamisen,
         0,
         "Am Am F G Am Am F E Dm Am F G Dm E Am E",
         Violin,
         104,
         "a5:2 a5:2 c6:2 a5:2 e6:4 d6:2 c6:2 | b5:2 c6:2 a5:4 e5:8 | f5:2 a5:2 c6:4 b5:2 a5:2 g5:4 | "
         "g5:2 b5:2 d6:4 c6:2 b5:2 g5:4 | a5:2 a5:2 c6:2 a5:2 e6:4 g6:2 e6:2 | d6:2 e6:2 c6:4 a5:8 | "
         "f6:4 e6:2 d6:2 c6:4 a5:4 | g#5:4 b5:4 e6:8 | d6:2 f6:2 e6:2 d6:2 a5:8 | "
         "c6:2 e6:2 d6:2 c6:2 a5:8 | a5:2 c6:2 f6:4 e6:2 d6:2 c6:4 | b5:2 d6:2 g6:4 f6:2 e6:2 d6:4 | "
         "f6:4 e6:4 d6:4 c6:4 | b5:4 g#5:4 e5:8 | a5:16 | e5:2 g#5:2 b5:2 e6:2 g#6:8",
         {{Part::Comp, DistortionGuitar, 3, 70, "x.x.x.x.x.xxx.x."},
          {Part::Arp, Strings, 4, 58, "1-3-5-3-1-3-5-8-"},
          {Part::Bass, FingeredBass, 1, 96, "R.R.R.R.R.R.5.8."},
          {Part::Pad, Taiko, 1, 90, ""},
          {Part::Drum, 0, 0, 100, "x..x..x.x..x..x.", Kick},
          {Part::Drum, 0, 0, 92, "....x.......x...", Snare},
          {Part::Drum, 0, 0, 60, "x.x.x.x.x.x.x.x.", ClosedHat},
          {Part::Drum, 0, 0, 90, "x...............................................................", Crash}}},
        {"battle2",
         0,
         90,
         3,
         FrenchHorn,
         -12,
         "Em C D B Em C Am B C D Em Em Am B Em B",
         BrassSection,
         100,
         "e5:4 g5:4 b5:6 a5:2 | g5:4 e5:4 c5:8 | d5:4 f#5:4 a5:6 g5:2 | f#5:4 d#5:4 b4:8 | "
         "e5:2 e5:2 g5:2 b5:2 e6:4 d6:4 | c6:4 b5:2 a5:2 g5:8 | a5:4 c6:4 e6:4 c6:4 | b5:8 d#6:8 | "
         "e6:4 d6:2 c6:2 b5:4 g5:4 | a5:4 f#5:2 d5:2 a5:4 d6:4 | b5:4 g5:4 e5:4 g5:4 | b5:8 e6:8 | "
         "c6:4 b5:4 a5:4 e5:4 | f#5:4 a5:4 b5:4 d#6:4 | e6:16 | b5:4 a5:4 f#5:4 d#5:4",
         {{Part::Arp, Piano, 2, 76, "1151115111518151"},
          {Part::Comp, Strings, 4, 62, "x.x.x.x.x.x.xxxx"},
          {Part::Bass, Timpani, 1, 92, "R.......5.......R.......R...5.R."},
          {Part::Drum, 0, 0, 96, "x.....x.x.....x.", Kick},
          {Part::Drum, 0, 0, 86, "....x.......x..x", Snare},
          {Part::Drum, 0, 0, 70, "..........x.x.xx", LowTom},
          {Part::Drum, 0, 0, 54, "x.x.x.x.x.x.x.x.", OpenHat}}},
    };
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: tamarind-compose OUTDIR\n");
        return 2;
    }
    const std::filesystem::path outDir = argv[1];
    std::filesystem::create_directories(outDir);
    const auto pieces = Pieces();
    int done = 0;
    // The lengths, for the build (which cuts each rendering to its loop) and for code that
    // schedules the next clip when one ends.
    std::ofstream lengths(outDir / "music.json");
    lengths << "{";
    for (const auto& piece : pieces) {
        std::string error;
        const auto file = outDir / (std::string(piece.name) + ".mid");
        // The first piece that fails ends the run before music.json gets its closing brace, so the
        // output is complete only when the exit status is 0.
        if (!Write(piece, file, error)) {
            std::fprintf(stderr, "tamarind-compose: %s: %s\n", piece.name, error.c_str());
            return 1;
        }
        int steps = 0;
        for (const auto& chord : ParseChords(piece.chords)) steps += chord.steps;
        // Uses the same function and step count as Write, so the length listed agrees with the
        // tempo stored in the file.
        const Timing timing = TimingOf(piece, steps);
        const double seconds = timing.seconds;
        std::printf("[%d/%zu] %s: %.1f bpm, %d passes, %.1f s\n", ++done, pieces.size(), file.c_str(),
                    60e6 / timing.microsPerQuarter, piece.passes, seconds);
        char entry[96];
        // `done` was already raised in the printf above, so it is 1 for the first piece and the
        // comma goes in front of every later one. snprintf cuts an entry that exceeds the buffer,
        // so names have to stay short.
        std::snprintf(entry, sizeof entry, "%s\n  \"%s\": %.6f", done > 1 ? "," : "", piece.name, seconds);
        lengths << entry;
    }
    lengths << "\n}\n";
    if (!lengths) {
        std::fprintf(stderr, "tamarind-compose: cannot write %s\n", (outDir / "music.json").c_str());
        return 1;
    }
    return 0;
}
