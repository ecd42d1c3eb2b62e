// Asset family: interface sounds, short mono Ogg Vorbis files: a click, a
// rising "select" blip, a falling "back" blip, a bright rising arpeggio for
// "confirm" and a low buzzing double pulse for "error". Each is a list of
// tones laid over one another; every tone starts and ends at silence.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <span>
#include <vector>

#include "asset_tool.h"
#include "sound_file.h"
#include "tone.h"

namespace asset_tool {

namespace {

using namespace tone;

constexpr int32_t RATE = 44100;
constexpr double TAIL_SECONDS = 0.01;  // silence after the last tone

enum class timbre { sine, bell, square, buzz, tick };

struct tone_def {
    double start;      // seconds
    double hz;         // at the start
    double end_hz;     // at the end of the tone: a glide between the two
    double length;     // seconds until silence
    double tau;        // decay time constant, seconds
    double level;
    timbre kind;
};

double wave(timbre kind, double phase, noise& hiss) {
    switch (kind) {
        case timbre::sine:
            return std::sin(TAU * phase);
        case timbre::bell:
            return std::sin(TAU * phase) + 0.3 * std::sin(2.0 * TAU * phase) + 0.1 * std::sin(3.0 * TAU * phase);
        case timbre::square:
            return square(phase, 5);
        case timbre::buzz:
            return square(phase, 15);
        case timbre::tick:
            return 0.7 * std::sin(TAU * phase) + 0.3 * hiss.next();
    }
    return 0.0;
}

std::vector<float> render(std::span<const tone_def> tones) {
    double length = 0.0;
    for (const tone_def& t : tones) length = std::max(length, t.start + t.length);
    std::vector<float> samples(static_cast<size_t>((length + TAIL_SECONDS) * RATE), 0.0f);
    noise hiss = {7};
    for (const tone_def& t : tones) {
        const size_t first = static_cast<size_t>(t.start * RATE);
        const size_t count = static_cast<size_t>(t.length * RATE);
        double phase = 0.0;
        for (size_t i = 0; i < count && first + i < samples.size(); i++) {
            const double time = static_cast<double>(i) / RATE;
            const double share = time / t.length;
            phase += (t.hz + (t.end_hz - t.hz) * share) / RATE;
            const double envelope = rise(time, 0.002) * decay(time, t.tau) * release(time, t.length * 0.8, t.length * 0.2);
            samples[first + i] += static_cast<float>(t.level * envelope * wave(t.kind, phase, hiss));
        }
    }
    return samples;
}

constexpr tone_def CLICK[] = {
    {0.0, 2400.0, 1800.0, 0.03, 0.006, 0.6, timbre::tick},
};
constexpr tone_def SELECT[] = {
    {0.0, 660.0, 680.0, 0.07, 0.05, 0.35, timbre::square},
    {0.055, 990.0, 1010.0, 0.09, 0.06, 0.35, timbre::square},
};
constexpr tone_def BACK[] = {
    {0.0, 880.0, 860.0, 0.07, 0.05, 0.35, timbre::square},
    {0.06, 587.0, 560.0, 0.11, 0.07, 0.35, timbre::square},
};
constexpr tone_def CONFIRM[] = {
    {0.0, 523.25, 523.25, 0.2, 0.08, 0.3, timbre::bell},
    {0.07, 659.25, 659.25, 0.2, 0.08, 0.3, timbre::bell},
    {0.14, 783.99, 783.99, 0.22, 0.09, 0.3, timbre::bell},
    {0.21, 1046.5, 1046.5, 0.3, 0.12, 0.32, timbre::bell},
};
constexpr tone_def ERROR[] = {
    {0.0, 185.0, 175.0, 0.12, 0.2, 0.32, timbre::buzz},
    {0.0, 196.0, 186.0, 0.12, 0.2, 0.2, timbre::buzz},
    {0.16, 150.0, 138.0, 0.16, 0.25, 0.32, timbre::buzz},
    {0.16, 159.0, 147.0, 0.16, 0.25, 0.2, timbre::buzz},
};

bool make(const fs::path& target, std::span<const tone_def> tones) {
    return save_sound(target, render(tones), 1, RATE);
}

const asset ASSETS[] = {
    {"audio/sfx/interface/click_001.ogg", [](const context&, const fs::path& t) { return make(t, CLICK); }},
    {"audio/sfx/interface/select_001.ogg", [](const context&, const fs::path& t) { return make(t, SELECT); }},
    {"audio/sfx/interface/back_001.ogg", [](const context&, const fs::path& t) { return make(t, BACK); }},
    {"audio/sfx/interface/confirmation_001.ogg", [](const context&, const fs::path& t) { return make(t, CONFIRM); }},
    {"audio/sfx/interface/error_001.ogg", [](const context&, const fs::path& t) { return make(t, ERROR); }},
};

}  // namespace

const family INTERFACE_SOUNDS = {"interface_sounds", ASSETS};

}  // namespace asset_tool
