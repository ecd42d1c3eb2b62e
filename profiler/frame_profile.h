// Frame timing record: the last 512 frames, each timed in eight phases, and
// the arithmetic the frame-time panel draws from. Pure: reads no clock,
// allocates nothing, cannot fail.
#pragma once

#include <cstdint>

// The phases of a frame, in the order a frame runs through them.
enum frame_phase : uint32_t {
    FRAME_PHASE_EVT = 0,
    FRAME_PHASE_SWAP = 1,
    FRAME_PHASE_FIX = 2,
    FRAME_PHASE_TICK = 3,
    FRAME_PHASE_OVL = 4,
    FRAME_PHASE_PANEL = 5,
    FRAME_PHASE_PRES = 6,
    FRAME_PHASE_SLEEP = 7,
};

inline constexpr int32_t FRAME_PROFILE_PHASES = 8;
inline constexpr int32_t FRAME_PROFILE_CAPACITY = 512;
inline constexpr uint32_t FRAME_PROFILE_NS_MAX = 4294967295u;
inline constexpr uint16_t FRAME_PROFILE_STEPS_MAX = 65535;

// The chart's scales in milliseconds, rising.
inline constexpr int32_t FRAME_PROFILE_LADDER_RUNGS = 8;
inline constexpr double FRAME_PROFILE_LADDER[FRAME_PROFILE_LADDER_RUNGS] = {
    2.0, 4.0, 8.0, 16.7, 33.3, 66.7, 100.0, 200.0};

struct frame_profile_frame {
    uint32_t phase_ns[FRAME_PROFILE_PHASES];  // saturating at FRAME_PROFILE_NS_MAX
    uint32_t total_ns;                        // saturating sum, set when the frame closes
    uint16_t steps;                           // fixed steps, saturating at 65535
};

// A plain value: an all-zero record is empty with no frame open.
struct frame_profile {
    frame_profile_frame ring[FRAME_PROFILE_CAPACITY];
    int32_t head;   // slot the next closed frame goes to
    int32_t count;  // closed frames held, 0 to 512
    frame_profile_frame current;
    uint32_t current_phase;
    uint64_t last_ns;
    bool open;
};

struct frame_profile_summary {
    uint32_t avg_ns;
    uint32_t min_ns;
    uint32_t max_ns;
    uint32_t low_ns;  // mean of the k slowest frames (the 1% low)
    int32_t frames;
};

struct frame_profile_chart {
    float bar_width;
    int32_t columns;
};

void frame_profile_init(frame_profile* profile);
void frame_profile_boundary(frame_profile* profile, uint64_t now_ns);
// A phase outside 0 to 7 is ignored: the running phase keeps running.
void frame_profile_mark(frame_profile* profile, uint32_t phase, uint64_t now_ns);
void frame_profile_count_step(frame_profile* profile);
// A closed frame by age (0 the newest), or null outside 0 to count - 1.
const frame_profile_frame* frame_profile_at(const frame_profile* profile, int32_t age);
void frame_profile_stats(const frame_profile* profile, int32_t n, frame_profile_summary* out);
void frame_profile_chart_layout(int32_t count, float width, frame_profile_chart* out);
double frame_profile_ladder_pick(double peak_ms, double previous_ms);
float frame_profile_sample_y(uint64_t ns, double scale_ms, float height);
