#include "profiler/profiler.h"

// Start-up version: the hooks do nothing while no profiler is set up.
bool profiler_setup() { return true; }
void profiler_cleanup() {}
void profiler_frame_boundary(uint64_t) {}
void profiler_mark(int32_t) {}
void profiler_count_step() {}
void profiler_toggle_freeze() {}
void profiler_tick() {}
