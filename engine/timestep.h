// Fixed simulation step: an accumulator of owed time consumed in whole steps.
#pragma once

#include <cstdint>

inline constexpr double TIMESTEP_MAX_ADVANCE = 0.25;
// The highest rate the fixed step runs at (a step of 1 ms); above it a frame
// would run more steps than it can in any time.
inline constexpr int32_t TIMESTEP_MAX_HZ = 1000;

struct timestep {
    double step;
    double accumulator;
};

// Step of 1 / hz seconds: 60 Hz for a rate below 1, at most TIMESTEP_MAX_HZ
// (with a warning).
void timestep_init(timestep* ts, int32_t hz);
void timestep_advance(timestep* ts, double seconds);
bool timestep_consume_step(timestep* ts);
double timestep_alpha(const timestep* ts);
void timestep_reset(timestep* ts);

inline double timestep_lerp(double a, double b, double t) { return (b - a) * t + a; }
