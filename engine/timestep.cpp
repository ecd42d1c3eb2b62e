/*
 * Collects elapsed time and pays it out in whole steps; the remainder carries over and becomes the
 * blend factor for drawing.
 */
#include "engine/timestep.h"

#include <SDL3/SDL.h>

void timestep_init(timestep* ts, int32_t hz) {
    if (hz > TIMESTEP_MAX_HZ) {
        SDL_LogWarn(SDL_LOG_CATEGORY_ERROR, "[ENGINE] Fixed step rate %d Hz is above %d Hz, using %d Hz", hz,
                    TIMESTEP_MAX_HZ, TIMESTEP_MAX_HZ);
        hz = TIMESTEP_MAX_HZ;
    }
    ts->step = 1.0 / (hz > 0 ? hz : 60);
    ts->accumulator = 0.0;
}

void timestep_advance(timestep* ts, double seconds) {
    // The cap bounds the catch-up after a stall: at 60 Hz, a 2-second pause adds about 15 steps,
    // not 120.
    ts->accumulator += seconds < TIMESTEP_MAX_ADVANCE ? seconds : TIMESTEP_MAX_ADVANCE;
}

bool timestep_consume_step(timestep* ts) {
    if (ts->step > ts->accumulator) return false;
    ts->accumulator -= ts->step;
    return true;
}

// Below 1 once the steps are consumed: 0.05 s owed at a 0.02 s step leaves 0.01, so 0.5.
double timestep_alpha(const timestep* ts) { return ts->accumulator / ts->step; }

void timestep_reset(timestep* ts) { ts->accumulator = 0.0; }
