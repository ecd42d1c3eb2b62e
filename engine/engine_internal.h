// Test seam of the engine: its fixed-step record, so that a test can owe the
// fixed step an exact amount of time instead of waiting for the clock.
#pragma once

#include "engine/timestep.h"

// The started engine's fixed-step record.
timestep* _engine_timestep();
