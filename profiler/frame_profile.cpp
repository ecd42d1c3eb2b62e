/*
 * Splits each frame's running time into phases, keeps the closed frames in a ring and works out
 * the numbers a chart of them needs. A boundary closes the open frame into the ring and opens the
 * next, and a mark in between moves the clock from one phase to another. Statistics reach the ring
 * through frame_profile_at, so the frame still open stays out of them. The chart helpers at the
 * end are plain arithmetic and hold no state.
 */
#include "profiler/frame_profile.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr int32_t LOW_LIST_MAX = 5;

uint32_t ns_add(uint32_t a, uint64_t b) {
    const uint64_t sum = static_cast<uint64_t>(a) + b;
    // b may be near the top of its range, so test it on its own as well.
    if (b > FRAME_PROFILE_NS_MAX || sum > FRAME_PROFILE_NS_MAX) return FRAME_PROFILE_NS_MAX;
    return static_cast<uint32_t>(sum);
}

// Charges the time since last_ns to the running phase, then restarts the count from now_ns. A
// clock that stands still or runs back adds 0, where the unsigned subtraction would wrap to a huge
// time.
void close_open_phase(frame_profile* profile, uint64_t now_ns) {
    const uint64_t elapsed = now_ns > profile->last_ns ? now_ns - profile->last_ns : 0;
    uint32_t& slot = profile->current.phase_ns[profile->current_phase];
    slot = ns_add(slot, elapsed);
    profile->last_ns = now_ns;
}

}  // namespace

void frame_profile_init(frame_profile* profile) { std::memset(profile, 0, sizeof(*profile)); }

void frame_profile_boundary(frame_profile* profile, uint64_t now_ns) {
    // The first boundary finds no frame open and so stores nothing.
    if (profile->open) {
        close_open_phase(profile, now_ns);
        uint32_t total = 0;
        for (uint32_t ns : profile->current.phase_ns) total = ns_add(total, ns);
        profile->current.total_ns = total;
        profile->ring[profile->head] = profile->current;
        profile->head = (profile->head + 1) % FRAME_PROFILE_CAPACITY;
        if (profile->count < FRAME_PROFILE_CAPACITY) profile->count++;
    }
    profile->current = {};
    profile->current_phase = FRAME_PHASE_EVT;
    profile->last_ns = now_ns;
    profile->open = true;
}

void frame_profile_mark(frame_profile* profile, uint32_t phase, uint64_t now_ns) {
    if (!profile->open || phase >= static_cast<uint32_t>(FRAME_PROFILE_PHASES)) return;
    close_open_phase(profile, now_ns);
    profile->current_phase = phase;
}

void frame_profile_count_step(frame_profile* profile) {
    if (profile->current.steps < FRAME_PROFILE_STEPS_MAX) profile->current.steps++;
}

const frame_profile_frame* frame_profile_at(const frame_profile* profile, int32_t age) {
    if (age < 0 || age >= profile->count) return nullptr;
    // Adding twice the capacity keeps the left side of % positive: with head 0, age 0 gives 1023 %
    // 512 = slot 511.
    const int32_t slot = (profile->head - 1 - age + 2 * FRAME_PROFILE_CAPACITY) % FRAME_PROFILE_CAPACITY;
    return &profile->ring[slot];
}

void frame_profile_stats(const frame_profile* profile, int32_t n, frame_profile_summary* out) {
    *out = {};
    n = std::min(n, profile->count);
    if (n < 1) return;
    // One frame in a hundred, but at least 1 and at most 5: 99 frames give 1, 250 give 2, 512 give
    // 5.
    const int32_t k = std::clamp(n / 100, 1, LOW_LIST_MAX);
    uint32_t slowest[LOW_LIST_MAX] = {};  // falling order
    uint64_t sum = 0;
    uint32_t min_ns = FRAME_PROFILE_NS_MAX;
    uint32_t max_ns = 0;
    for (int32_t age = 0; age < n; age++) {
        const uint32_t t = frame_profile_at(profile, age)->total_ns;
        sum += t;
        min_ns = std::min(min_ns, t);
        max_ns = std::max(max_ns, t);
        for (int32_t i = 0; i < k; i++) {
            if (slowest[i] < t) {
                for (int32_t j = k - 1; j > i; j--) slowest[j] = slowest[j - 1];
                slowest[i] = t;
                break;
            }
        }
    }
    uint64_t low_sum = 0;
    for (int32_t i = 0; i < k; i++) low_sum += slowest[i];
    out->frames = n;
    out->avg_ns = static_cast<uint32_t>(sum / static_cast<uint64_t>(n));
    out->min_ns = min_ns;
    out->max_ns = max_ns;
    out->low_ns = static_cast<uint32_t>(low_sum / static_cast<uint64_t>(k));
}

void frame_profile_chart_layout(int32_t count, float width, frame_profile_chart* out) {
    out->bar_width = 2.0f;
    out->columns = 0;
    if (!(width > 0.0f) || count < 1) return;
    const float half = width / 2.0f;
    // Compared as a float first, so that a huge width never overflows the cast.
    if (half >= static_cast<float>(FRAME_PROFILE_CAPACITY)) {
        out->bar_width = width / static_cast<float>(FRAME_PROFILE_CAPACITY);
        out->columns = count;
        return;
    }
    out->columns = std::min(static_cast<int32_t>(half), count);
}

// Picks the lowest rung that holds the peak, or 200 if none does. The scale grows at once but
// shrinks only when the peak is under half the previous one, so it does not flicker: from 100, a
// peak of 60 stays at 100 and a peak of 45 gives 66.7.
double frame_profile_ladder_pick(double peak_ms, double previous_ms) {
    double candidate = FRAME_PROFILE_LADDER[FRAME_PROFILE_LADDER_RUNGS - 1];
    for (double rung : FRAME_PROFILE_LADDER) {
        if (rung >= peak_ms) {
            candidate = rung;
            break;
        }
    }
    if (candidate >= previous_ms) return candidate;
    if (peak_ms < previous_ms / 2.0) return candidate;
    return previous_ms;
}

float frame_profile_sample_y(uint64_t ns, double scale_ms, float height) {
    if (!(scale_ms > 0.0)) return 0.0f;
    const double ms = static_cast<double>(ns) / 1000000.0;
    const double y = static_cast<double>(height) * (ms / scale_ms);
    if (!(y > 0.0)) return 0.0f;
    if (y >= static_cast<double>(height)) return height;
    return static_cast<float>(y);
}
