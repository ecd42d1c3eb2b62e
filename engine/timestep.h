// Fixed simulation step: an accumulator of owed time consumed in whole steps.
#pragma once

#include <cstdint>

inline constexpr double TIMESTEP_MAX_ADVANCE = 0.25;

struct timestep {
    double step;
    double accumulator;
};

void timestep_init(timestep* ts, int32_t hz);
void timestep_advance(timestep* ts, double seconds);
bool timestep_consume_step(timestep* ts);
double timestep_alpha(const timestep* ts);
void timestep_reset(timestep* ts);

inline double timestep_lerp(double a, double b, double t) { return (b - a) * t + a; }
