// Asset family: the music track "FluffyTail", a bouncy sixteen-bar tune in
// C major at 126 beats per minute: a lead melody, a bass line, an arpeggio
// and drums, rendered from the note tables below into one stereo loop of
// about 30.5 seconds and written as Ogg Vorbis and as MP3. Notes still
// ringing at the end of the loop are mixed into its start, so the loop
// joins without a click.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "asset_tool.h"
#include "sound_file.h"
#include "tone.h"

namespace asset_tool {

namespace {

using namespace tone;

constexpr int32_t RATE = 44100;
constexpr int64_t STEP = 5250;  // frames per sixteenth note: 44100 * 60 / 126 / 4
constexpr int32_t BARS = 16;
constexpr int32_t STEPS_PER_BAR = 16;
constexpr int64_t LOOP_FRAMES = BARS * STEPS_PER_BAR * STEP;
constexpr double STEP_SECONDS = static_cast<double>(STEP) / RATE;
constexpr float PEAK = 0.89f;

// ---------------------------------------------------------------------------
// Note tables. Pitches are MIDI note numbers; lengths count sixteenths.

enum : int32_t {
    REST = 0,
    B4 = 71, C5 = 72, D5 = 74, E5 = 76, F5 = 77, G5 = 79, A5 = 81, B5 = 83,
    C6 = 84, D6 = 86, E6 = 88, F6 = 89,
};

struct note {
    int32_t pitch;
    int32_t steps;
};

// The melody, one line per bar.
constexpr note MELODY[] = {
    {E5, 2}, {G5, 2}, {C6, 4}, {G5, 2}, {E5, 2}, {D5, 2}, {E5, 2},  // C
    {C5, 4}, {E5, 2}, {A5, 2}, {G5, 4}, {E5, 4},                    // Am
    {F5, 2}, {A5, 2}, {C6, 2}, {A5, 2}, {G5, 4}, {F5, 2}, {E5, 2},  // F
    {D5, 6}, {B4, 2}, {D5, 2}, {G5, 2}, {F5, 2}, {D5, 2},           // G
    {E5, 2}, {G5, 2}, {C6, 4}, {D6, 2}, {C6, 2}, {G5, 2}, {E5, 2},  // C
    {A5, 4}, {G5, 2}, {E5, 2}, {C5, 4}, {D5, 2}, {E5, 2},           // Am
    {F5, 2}, {E5, 2}, {F5, 2}, {A5, 2}, {C6, 4}, {A5, 4},           // F
    {G5, 8}, {REST, 4}, {B4, 2}, {D5, 2},                           // G
    {C6, 6}, {A5, 2}, {F5, 4}, {A5, 4},                             // F
    {B5, 6}, {G5, 2}, {D5, 4}, {G5, 4},                             // G
    {G5, 4}, {E5, 2}, {G5, 2}, {B5, 4}, {G5, 4},                    // Em
    {A5, 8}, {E5, 4}, {C5, 4},                                      // Am
    {F5, 2}, {A5, 2}, {C6, 2}, {F6, 2}, {E6, 2}, {C6, 2}, {A5, 4},  // F
    {G5, 2}, {B5, 2}, {D6, 4}, {B5, 2}, {G5, 2}, {D5, 4},           // G
    {E5, 2}, {G5, 2}, {C6, 4}, {B5, 2}, {C6, 2}, {E6, 4},           // C
    {D6, 4}, {B5, 2}, {G5, 2}, {F5, 4}, {D5, 4},                    // G
};

constexpr int32_t melody_steps() {
    int32_t steps = 0;
    for (const note& n : MELODY) steps += n.steps;
    return steps;
}
static_assert(melody_steps() == BARS * STEPS_PER_BAR, "the melody fills the loop exactly");

// A bar's harmony: the bass root and four arpeggio tones.
struct chord {
    int32_t root;
    int32_t tones[4];
};

constexpr chord C_MAJOR = {48, {60, 64, 67, 72}};
constexpr chord A_MINOR = {45, {57, 60, 64, 69}};
constexpr chord F_MAJOR = {41, {57, 60, 65, 69}};
constexpr chord G_MAJOR = {43, {59, 62, 67, 71}};
constexpr chord E_MINOR = {40, {55, 59, 64, 67}};

constexpr chord PROGRESSION[BARS] = {
    C_MAJOR, A_MINOR, F_MAJOR, G_MAJOR, C_MAJOR, A_MINOR, F_MAJOR, G_MAJOR,
    F_MAJOR, G_MAJOR, E_MINOR, A_MINOR, F_MAJOR, G_MAJOR, C_MAJOR, G_MAJOR,
};

// The bass plays eighths this many semitones above the bar's root.
constexpr int32_t BASS_PATTERN[8] = {0, 12, 7, 12, 0, 12, 7, 12};
// The arpeggio plays sixteenths of these chord tones, from bar 5 on.
constexpr int32_t ARPEGGIO_PATTERN[STEPS_PER_BAR] = {0, 1, 2, 3, 2, 1, 0, 1, 2, 3, 2, 1, 0, 2, 1, 3};
constexpr int32_t ARPEGGIO_FIRST_BAR = 4;

// Drums, one character per sixteenth: k kick, s snare, h hi-hat, H accented hi-hat.
struct drum_bar {
    const char* kick;
    const char* snare;
    const char* hat;
};
constexpr drum_bar GROOVE = {"k.......k.k.....", "....s.......s...", "h.H.h.H.h.H.h.H."};
constexpr drum_bar FILL = {"k.......k.......", "....s.......ssss", "h.H.h.H.h.H....."};

bool is_fill_bar(int32_t bar) { return bar % 8 == 7; }

// ---------------------------------------------------------------------------
// Voices: each renders one note into the loop, wrapping past its end.

struct loop_buffer {
    std::vector<float> samples = std::vector<float>(static_cast<size_t>(LOOP_FRAMES) * 2, 0.0f);
    void add(int64_t frame, double left, double right) {
        const size_t i = static_cast<size_t>(frame % LOOP_FRAMES) * 2;
        samples[i] += static_cast<float>(left);
        samples[i + 1] += static_cast<float>(right);
    }
};

int64_t frames_of(double seconds) { return static_cast<int64_t>(seconds * RATE); }

void lead(loop_buffer& out, int64_t start, int32_t steps, int32_t pitch) {
    const double gate = steps * STEP_SECONDS * 0.85;
    const double hz = midi_hz(pitch);
    double phase = 0.0;
    for (int64_t i = 0, end = frames_of(gate + 0.09); i < end; i++) {
        const double t = static_cast<double>(i) / RATE;
        const double vibrato = 0.004 * std::sin(TAU * 5.5 * t) * rise(std::max(0.0, t - 0.15), 0.1);
        phase += hz * (1.0 + vibrato) / RATE;
        const double envelope = rise(t, 0.006) * (0.7 + 0.3 * decay(t, 0.12)) * release(t, gate, 0.09);
        const double v = 0.2 * envelope * (0.6 * square(phase, 7) + 0.4 * triangle(phase, 5));
        out.add(start + i, v * 0.58, v * 0.42);
    }
}

void bass(loop_buffer& out, int64_t start, int32_t pitch) {
    const double gate = 2 * STEP_SECONDS * 0.8;
    const double hz = midi_hz(pitch);
    for (int64_t i = 0, end = frames_of(gate + 0.04); i < end; i++) {
        const double t = static_cast<double>(i) / RATE;
        const double envelope = rise(t, 0.004) * (0.55 + 0.45 * decay(t, 0.15)) * release(t, gate, 0.04);
        const double v = 0.34 * envelope * triangle(hz * t, 7);
        out.add(start + i, v, v);
    }
}

void arpeggio(loop_buffer& out, int64_t start, int32_t pitch) {
    const double hz = midi_hz(pitch);
    for (int64_t i = 0, end = frames_of(0.4); i < end; i++) {
        const double t = static_cast<double>(i) / RATE;
        const double envelope = rise(t, 0.003) * decay(t, 0.09) * release(t, 0.35, 0.05);
        const double v = 0.09 * envelope * (std::sin(TAU * hz * t) + 0.25 * std::sin(2.0 * TAU * hz * t));
        out.add(start + i, v * 0.35, v * 0.65);
    }
}

void kick(loop_buffer& out, int64_t start) {
    double phase = 0.0;
    for (int64_t i = 0, end = frames_of(0.3); i < end; i++) {
        const double t = static_cast<double>(i) / RATE;
        phase += (48.0 + 100.0 * decay(t, 0.03)) / RATE;
        const double v = 0.5 * rise(t, 0.001) * decay(t, 0.12) * release(t, 0.25, 0.05) * std::sin(TAU * phase);
        out.add(start + i, v, v);
    }
}

void snare(loop_buffer& out, int64_t start, uint32_t seed) {
    noise hiss = {seed};
    for (int64_t i = 0, end = frames_of(0.22); i < end; i++) {
        const double t = static_cast<double>(i) / RATE;
        const double body = 0.5 * std::sin(TAU * 190.0 * t) * decay(t, 0.04);
        const double v = 0.28 * rise(t, 0.001) * decay(t, 0.06) * release(t, 0.18, 0.04) * (0.6 * hiss.next() + body);
        out.add(start + i, v, v);
    }
}

void hat(loop_buffer& out, int64_t start, uint32_t seed, double level) {
    noise hiss = {seed};
    double previous = 0.0;
    for (int64_t i = 0, end = frames_of(0.06); i < end; i++) {
        const double t = static_cast<double>(i) / RATE;
        const double sample = hiss.next();
        const double v = level * rise(t, 0.0005) * decay(t, 0.015) * release(t, 0.05, 0.01) * (sample - previous);
        previous = sample;
        out.add(start + i, v * 0.45, v * 0.55);
    }
}

// ---------------------------------------------------------------------------

std::vector<float> render_fluffy_tail() {
    loop_buffer out;
    int64_t at = 0;
    for (const note& n : MELODY) {
        if (n.pitch != REST) lead(out, at, n.steps, n.pitch);
        at += n.steps * STEP;
    }
    uint32_t seed = 1;
    for (int32_t bar = 0; bar < BARS; bar++) {
        const chord& harmony = PROGRESSION[bar];
        const int64_t bar_start = bar * STEPS_PER_BAR * STEP;
        for (int32_t eighth = 0; eighth < 8; eighth++) {
            bass(out, bar_start + eighth * 2 * STEP, harmony.root + BASS_PATTERN[eighth]);
        }
        const drum_bar& drums = is_fill_bar(bar) ? FILL : GROOVE;
        for (int32_t step = 0; step < STEPS_PER_BAR; step++) {
            const int64_t frame = bar_start + step * STEP;
            if (bar >= ARPEGGIO_FIRST_BAR) arpeggio(out, frame, harmony.tones[ARPEGGIO_PATTERN[step]]);
            if (drums.kick[step] == 'k') kick(out, frame);
            if (drums.snare[step] == 's') snare(out, frame, seed++);
            if (drums.hat[step] != '.') hat(out, frame, seed++, drums.hat[step] == 'H' ? 0.11 : 0.07);
        }
    }
    float peak = 0.0f;
    for (float s : out.samples) peak = std::max(peak, std::fabs(s));
    if (peak > 0.0f) {
        for (float& s : out.samples) s *= PEAK / peak;
    }
    return std::move(out.samples);
}

// Rendered once for both encodings.
const std::vector<float>& fluffy_tail() {
    static const std::vector<float> samples = render_fluffy_tail();
    return samples;
}

bool make_music(const context&, const fs::path& target) { return save_sound(target, fluffy_tail(), 2, RATE); }

const asset ASSETS[] = {
    {"audio/music/FluffyTail.ogg", make_music},
    {"audio/music/FluffyTail.mp3", make_music},
};

}  // namespace

const family MUSIC = {"music", ASSETS};

}  // namespace asset_tool
