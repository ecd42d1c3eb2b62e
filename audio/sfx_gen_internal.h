// Test seam of the synthesiser: its shared random state, which only the
// module itself reads and writes.
#pragma once

#include <cstdint>

extern uint64_t sfx_rng_state;
