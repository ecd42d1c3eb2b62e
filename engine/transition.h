// Fade-to-black transition between screens.
#pragma once

#include <cstdint>

enum transition_phase : int32_t {
    TRANSITION_IDLE = 0,
    TRANSITION_COVERING = 1,
    TRANSITION_UNCOVERING = 2,
};

struct transition_record {
    int32_t phase;
    int32_t target;
    double duration;
    double cover;
    double prev_cover;
};

bool transition_fade_to(int32_t state, double seconds);
void transition_fixed_update(double dt);
void transition_screen_changed(int32_t state);
double transition_cover(double alpha);
void transition_tick();
// Read-only view of the record, for tests and diagnostics.
const transition_record* transition_state();
