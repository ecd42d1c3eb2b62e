// Building blocks of the generated music and sounds: waves made of a few
// harmonics (so they stay free of aliasing), a repeatable noise source and
// envelope pieces. Phases are in cycles, times in seconds.
#pragma once

#include <cmath>
#include <cstdint>
#include <numbers>

namespace asset_tool::tone {

inline constexpr double TAU = 2.0 * std::numbers::pi;

inline double midi_hz(int note) { return 440.0 * std::pow(2.0, (note - 69) / 12.0); }

// Odd harmonics 1, 3, 5 ... up to `highest` at 1/n: a rounded square wave.
inline double square(double phase, int highest) {
    double sum = 0.0;
    for (int n = 1; n <= highest; n += 2) sum += std::sin(TAU * n * phase) / n;
    return sum * (4.0 / std::numbers::pi) * 0.85;
}

// Odd harmonics at 1/n^2 with alternating signs: a rounded triangle wave.
inline double triangle(double phase, int highest) {
    double sum = 0.0;
    double sign = 1.0;
    for (int n = 1; n <= highest; n += 2, sign = -sign) sum += sign * std::sin(TAU * n * phase) / (n * n);
    return sum * 8.0 / (std::numbers::pi * std::numbers::pi);
}

// White noise from -1 to 1, the same sequence for the same seed.
struct noise {
    uint32_t state;
    double next() {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return state / 2147483647.5 - 1.0;
    }
};

// 0 to 1 over the first `attack` seconds, then 1.
inline double rise(double t, double attack) { return t >= attack ? 1.0 : t / attack; }

// 1 falling by e every `tau` seconds.
inline double decay(double t, double tau) { return std::exp(-t / tau); }

// 1 until `gate`, then falling linearly to 0 over `release` seconds.
inline double release(double t, double gate, double release_time) {
    if (t <= gate) return 1.0;
    return t >= gate + release_time ? 0.0 : 1.0 - (t - gate) / release_time;
}

}  // namespace asset_tool::tone
