// Frame profiler hooks; each does nothing while the profiler is not set up.
#pragma once

#include <cstdint>

bool profiler_setup();
void profiler_cleanup();
void profiler_frame_boundary(uint64_t now_ns);
void profiler_mark(int32_t phase);
void profiler_count_step();
void profiler_toggle_freeze();
void profiler_tick();
