#include "engine/timestep.h"

void timestep_init(timestep* ts, int32_t hz) {
    ts->step = 1.0 / (hz > 0 ? hz : 60);
    ts->accumulator = 0.0;
}

void timestep_advance(timestep* ts, double seconds) {
    ts->accumulator += seconds < TIMESTEP_MAX_ADVANCE ? seconds : TIMESTEP_MAX_ADVANCE;
}

bool timestep_consume_step(timestep* ts) {
    if (ts->step > ts->accumulator) return false;
    ts->accumulator -= ts->step;
    return true;
}

double timestep_alpha(const timestep* ts) { return ts->accumulator / ts->step; }

void timestep_reset(timestep* ts) { ts->accumulator = 0.0; }
