// The frame timing record: phase sums, the ring, statistics, chart layout,
// scale ladder and sample heights, as exact arithmetic.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "profiler/frame_profile.h"

namespace {

// The record is 20 KB; keep it off the stack.
std::unique_ptr<frame_profile> fresh() {
    // make_unique zeroes the record before frame_profile_init runs on it.
    auto profile = std::make_unique<frame_profile>();
    frame_profile_init(profile.get());
    return profile;
}

// Closes one frame per total, oldest first, each spent wholly in phase 0.
std::unique_ptr<frame_profile> with_totals(const std::vector<uint32_t>& totals) {
    // The first boundary opens a frame without storing one, so n totals take n + 1 boundaries. {7,
    // 8, 9} puts them at 1000, 1007, 1015 and 1024.
    auto profile = fresh();
    uint64_t t = 1000;
    frame_profile_boundary(profile.get(), t);
    for (uint32_t total : totals) {
        t += total;
        frame_profile_boundary(profile.get(), t);
    }
    return profile;
}

TEST(FrameProfile, NothingCountsBeforeTheFirstBoundary) {
    auto profile = fresh();
    // A mark before any frame is open changes neither the running phase nor last_ns; otherwise the
    // first frame would inherit time from before it began.
    frame_profile_mark(profile.get(), FRAME_PHASE_TICK, 500);
    EXPECT_EQ(profile->current_phase, 0u);
    EXPECT_EQ(profile->last_ns, 0u);
    // Steps are counted even while no frame is open. The first boundary clears them, so they do
    // not leak into the first real frame.
    frame_profile_count_step(profile.get());
    EXPECT_EQ(profile->current.steps, 1);

    frame_profile_boundary(profile.get(), 700);
    EXPECT_EQ(profile->count, 0);
    EXPECT_TRUE(profile->open);
    EXPECT_EQ(profile->current.steps, 0);
    EXPECT_EQ(profile->last_ns, 700u);
    // Opening a frame does not make it readable; frame_profile_at sees closed frames only.
    EXPECT_EQ(frame_profile_at(profile.get(), 0), nullptr);
}

TEST(FrameProfile, PhasesOfOneFrame) {
    auto profile = fresh();
    frame_profile_boundary(profile.get(), 1000);
    // A mark gives the time since the previous change to the phase that was running, then
    // switches. Phase 0 gets 1500 - 1000 = 500, and FRAME_PHASE_FIX, index 2, gets 1800 - 1500 =
    // 300.
    frame_profile_mark(profile.get(), FRAME_PHASE_FIX, 1500);
    frame_profile_count_step(profile.get());
    frame_profile_count_step(profile.get());
    frame_profile_mark(profile.get(), FRAME_PHASE_TICK, 1800);
    frame_profile_mark(profile.get(), FRAME_PHASE_TICK, 2000);  // the running phase: no change
    frame_profile_boundary(profile.get(), 2600);

    ASSERT_EQ(profile->count, 1);
    const frame_profile_frame* frame = frame_profile_at(profile.get(), 0);
    ASSERT_NE(frame, nullptr);
    // Index 3 holds 2600 - 1800 = 800: marking the running phase again at 2000 neither splits nor
    // loses its time. The sum 500 + 300 + 800 is the frame's total of 1600.
    const uint32_t expected[FRAME_PROFILE_PHASES] = {500, 0, 300, 800, 0, 0, 0, 0};
    for (int p = 0; p < FRAME_PROFILE_PHASES; p++) EXPECT_EQ(frame->phase_ns[p], expected[p]) << p;
    EXPECT_EQ(frame->total_ns, 1600u);
    EXPECT_EQ(frame->steps, 2);
    EXPECT_EQ(frame_profile_at(profile.get(), 1), nullptr);
    // The next frame starts afresh in phase 0.
    EXPECT_EQ(profile->current_phase, 0u);
    // The closed frame kept its 2 steps, while the open one counts from 0 again.
    EXPECT_EQ(profile->current.steps, 0);
}

TEST(FrameProfile, ClockGoingBackwardsAddsNothing) {
    auto profile = fresh();
    frame_profile_boundary(profile.get(), 1000);
    frame_profile_mark(profile.get(), FRAME_PHASE_FIX, 900);  // earlier: phase 0 gets 0
    // last_ns follows the clock down even though no time is added. Were it held at 1000, phase 2
    // would get 0 instead of the 100 ns from 900 to 1000.
    EXPECT_EQ(profile->last_ns, 900u);
    frame_profile_mark(profile.get(), FRAME_PHASE_TICK, 1000);  // phase 2 gets 100
    frame_profile_mark(profile.get(), FRAME_PHASE_OVL, 1000);   // same time: phase 3 gets 0
    frame_profile_boundary(profile.get(), 400);                 // earlier again
    EXPECT_EQ(profile->last_ns, 400u);
    // Measured from the lowered 400, this frame lasts 50 ns; measured from 1000 it would come out
    // as 0.
    frame_profile_boundary(profile.get(), 450);

    ASSERT_EQ(profile->count, 2);
    // Index 1 is the older of the two frames, since frame_profile_at counts back from the newest.
    const frame_profile_frame* first = frame_profile_at(profile.get(), 1);
    EXPECT_EQ(first->phase_ns[0], 0u);
    EXPECT_EQ(first->phase_ns[2], 100u);
    EXPECT_EQ(first->phase_ns[3], 0u);
    EXPECT_EQ(first->phase_ns[4], 0u);
    EXPECT_EQ(first->total_ns, 100u);
    EXPECT_EQ(frame_profile_at(profile.get(), 0)->total_ns, 50u);
}

TEST(FrameProfile, DurationsAndStepsSaturate) {
    auto profile = fresh();
    // One phase of 5 s.
    frame_profile_boundary(profile.get(), 0);
    // 5,000,000,000 ns is more than the 4,294,967,295 an unsigned 32-bit value can hold, so the
    // duration has to be clamped before it is narrowed.
    frame_profile_boundary(profile.get(), 5000000000ull);
    // Two phases of 3 s: each fits, their sum does not.
    frame_profile_mark(profile.get(), FRAME_PHASE_FIX, 8000000000ull);
    // The phases keep their exact 3,000,000,000 ns each and only the total is clamped, so the
    // total needs a saturating sum of its own.
    frame_profile_boundary(profile.get(), 11000000000ull);
    // One phase reached in two 3 s pieces, then a jump of nearly 2^64 ns.
    frame_profile_mark(profile.get(), FRAME_PHASE_EVT, 14000000000ull);
    // FRAME_PHASE_EVT is phase 0, already running since the boundary at 11 s. By the mark at 17 s
    // it has 6 s, which must saturate even though each 3 s piece fits.
    frame_profile_mark(profile.get(), FRAME_PHASE_EVT, 17000000000ull);
    frame_profile_mark(profile.get(), FRAME_PHASE_SLEEP, 17000000000ull);
    frame_profile_boundary(profile.get(), UINT64_MAX);
    // The step counter must stop at FRAME_PROFILE_STEPS_MAX instead of wrapping. The boundary that
    // follows carries the same time as the last one, so this frame has steps but no duration.
    for (int i = 0; i < 70000; i++) frame_profile_count_step(profile.get());
    frame_profile_boundary(profile.get(), UINT64_MAX);

    ASSERT_EQ(profile->count, 4);
    const frame_profile_frame* one = frame_profile_at(profile.get(), 3);
    EXPECT_EQ(one->phase_ns[0], FRAME_PROFILE_NS_MAX);
    EXPECT_EQ(one->total_ns, FRAME_PROFILE_NS_MAX);
    const frame_profile_frame* two = frame_profile_at(profile.get(), 2);
    EXPECT_EQ(two->phase_ns[0], 3000000000u);
    EXPECT_EQ(two->phase_ns[2], 3000000000u);
    EXPECT_EQ(two->total_ns, FRAME_PROFILE_NS_MAX);
    const frame_profile_frame* three = frame_profile_at(profile.get(), 1);
    EXPECT_EQ(three->phase_ns[0], FRAME_PROFILE_NS_MAX);
    EXPECT_EQ(three->phase_ns[7], FRAME_PROFILE_NS_MAX);
    EXPECT_EQ(frame_profile_at(profile.get(), 0)->steps, FRAME_PROFILE_STEPS_MAX);
}

TEST(FrameProfile, PhaseOutsideTheTableIsIgnored) {
    auto profile = fresh();
    frame_profile_boundary(profile.get(), 100);
    frame_profile_mark(profile.get(), FRAME_PHASE_TICK, 200);
    const auto before = std::make_unique<frame_profile>();
    // A byte copy carries any padding along too, so memcmp below compares nothing but what the
    // marks change.
    std::memcpy(before.get(), profile.get(), sizeof(frame_profile));
    // Valid phases are 0 to 7, which makes 8 the first index past the table; the large values
    // would write far outside it if they were used unchecked.
    for (uint32_t phase : {8u, 9u, 255u, 0xFFFFFFFFu}) {
        frame_profile_mark(profile.get(), phase, 300);
        EXPECT_EQ(std::memcmp(profile.get(), before.get(), sizeof(frame_profile)), 0) << phase;
    }
    // The running phase keeps the time the ignored marks passed over.
    frame_profile_boundary(profile.get(), 400);
    // TICK runs from 200 to 400. Had an ignored mark moved last_ns to 300, only 100 ns would be
    // left here.
    EXPECT_EQ(frame_profile_at(profile.get(), 0)->phase_ns[3], 200u);
}

TEST(FrameProfile, RingWrapsAt512) {
    auto profile = fresh();
    EXPECT_EQ(frame_profile_at(profile.get(), 0), nullptr);
    std::vector<uint32_t> totals;
    // One frame more than the ring holds, with lengths that identify the frames.
    for (uint32_t i = 1; i <= 513; i++) totals.push_back(i);  // frame n lasts n ns
    profile = with_totals(totals);

    EXPECT_EQ(profile->count, 512);
    // The 513th frame overwrote the first, at slot 0, so head is 513 mod 512 = 1.
    EXPECT_EQ(profile->head, 1);
    EXPECT_EQ(frame_profile_at(profile.get(), 0)->total_ns, 513u);
    EXPECT_EQ(frame_profile_at(profile.get(), 1)->total_ns, 512u);
    // The oldest frame still held is number 2. Valid indices run from 0 to count - 1; one past
    // that, or a negative one, gives null.
    EXPECT_EQ(frame_profile_at(profile.get(), 511)->total_ns, 2u);
    EXPECT_EQ(frame_profile_at(profile.get(), 512), nullptr);
    EXPECT_EQ(frame_profile_at(profile.get(), -1), nullptr);

    // Before the ring is full, the limit is the number of frames stored, not the capacity.
    auto partial = with_totals({7, 8, 9});
    EXPECT_EQ(frame_profile_at(partial.get(), 0)->total_ns, 9u);
    EXPECT_EQ(frame_profile_at(partial.get(), 2)->total_ns, 7u);
    EXPECT_EQ(frame_profile_at(partial.get(), 3), nullptr);
}

TEST(FrameProfile, Statistics) {
    struct row {
        const char* name;
        std::vector<uint32_t> totals;  // oldest first
        int32_t n;
        // The expected values stand in the order average, minimum, maximum, low and frames used.
        // Low is the mean of the k slowest frames, with k = n / 100 rounded down but at least 1.
        frame_profile_summary expected;
    };
    std::vector<uint32_t> hundred;
    for (uint32_t i = 1; i <= 100; i++) hundred.push_back(i);
    // With k = 1 the low value is the slowest frame alone, 70. The average is (149 * 10 + 70) /
    // 150 = 10.4, stored as 10.
    std::vector<uint32_t> one_fifty(150, 10);
    one_fifty[40] = 70;
    // With k = 2 the low value is (40 + 35) / 2 = 37.5, truncated to 37; the 30 at the newest
    // position must not take part.
    std::vector<uint32_t> two_fifty(250, 10);
    two_fifty[3] = 40;
    two_fifty[200] = 35;
    two_fifty[249] = 30;
    // 512 frames: the five slowest are 9000, 9000, 8000, 7000 and 6000.
    std::vector<uint32_t> full(512, 1000);
    full[0] = 8000;
    full[10] = 9000;
    full[100] = 5000;
    full[300] = 6000;
    full[500] = 9000;
    full[511] = 7000;
    // An old slow frame outside a window of the three newest.
    std::vector<uint32_t> windowed = {1000000, 10, 30, 20};

    const row rows[] = {
        {"empty ring", {}, 10, {0, 0, 0, 0, 0}},
        {"n zero", {5, 6}, 0, {0, 0, 0, 0, 0}},
        {"n negative", {5, 6}, -3, {0, 0, 0, 0, 0}},
        {"one frame", {1234}, 1, {1234, 1234, 1234, 1234, 1}},
        {"n above count", {10, 30, 20}, 512, {20, 10, 30, 30, 3}},
        {"newest three only", windowed, 3, {20, 10, 30, 30, 3}},
        {"truncated mean", {1, 2}, 2, {1, 1, 2, 2, 2}},
        {"100 frames", hundred, 100, {50, 1, 100, 100, 100}},
        {"150 frames: k 1", one_fifty, 150, {10, 10, 70, 70, 150}},
        {"250 frames: k 2", two_fifty, 250, {10, 10, 40, 37, 250}},
        {"512 frames: k 5", full, 512, {1074, 1000, 9000, 7800, 512}},
    };
    for (const row& r : rows) {
        auto profile = with_totals(r.totals);
        frame_profile_summary s;
        // The fill makes a field that frame_profile_stats leaves unwritten fail the comparison,
        // above all in the rows that expect zeros.
        std::memset(&s, 0xAB, sizeof(s));
        frame_profile_stats(profile.get(), r.n, &s);
        EXPECT_EQ(s.avg_ns, r.expected.avg_ns) << r.name;
        EXPECT_EQ(s.min_ns, r.expected.min_ns) << r.name;
        EXPECT_EQ(s.max_ns, r.expected.max_ns) << r.name;
        EXPECT_EQ(s.low_ns, r.expected.low_ns) << r.name;
        EXPECT_EQ(s.frames, r.expected.frames) << r.name;
    }
}

TEST(FrameProfile, StatisticsOverSaturatedFramesDoNotWrap) {
    auto profile = fresh();
    uint64_t t = 0;
    frame_profile_boundary(profile.get(), t);
    // 512 saturated frames add up to about 2.2e12 ns, far beyond 32 bits, so the sums need a wider
    // type even though the averages fit.
    for (int i = 0; i < FRAME_PROFILE_CAPACITY; i++) {
        t += 5000000000ull;
        frame_profile_boundary(profile.get(), t);
    }
    frame_profile_summary s;
    frame_profile_stats(profile.get(), 512, &s);
    EXPECT_EQ(s.avg_ns, FRAME_PROFILE_NS_MAX);
    EXPECT_EQ(s.low_ns, FRAME_PROFILE_NS_MAX);
    EXPECT_EQ(s.min_ns, FRAME_PROFILE_NS_MAX);
}

TEST(FrameProfile, ChartLayout) {
    struct row {
        int32_t count;
        float width;
        float bar_width;
        int32_t columns;
    };
    // A bar is at least 2 wide and otherwise width / 512; columns are the whole bars that fit,
    // limited by the frame count. 301.9 / 2 = 150.95 gives 150, while 1500 / 512 = 2.9296875
    // leaves room for 512 bars but only 100 frames exist. Zero, negative and NAN widths give no
    // columns but still a bar width of 2.
    const row rows[] = {
        {512, 0.0f, 2.0f, 0},      {0, 300.0f, 2.0f, 0},       {512, -5.0f, 2.0f, 0},
        {512, NAN, 2.0f, 0},       {512, 300.0f, 2.0f, 150},   {40, 300.0f, 2.0f, 40},
        {512, 301.9f, 2.0f, 150},  {512, 1.5f, 2.0f, 0},       {512, 1023.9f, 2.0f, 511},
        {512, 1024.0f, 2.0f, 512}, {100, 1500.0f, 2.9296875f, 100},
        {512, 1212.0f, 2.3671875f, 512}, {286, 572.0f, 2.0f, 286},
        {512, 1e30f, 1e30f / 512.0f, 512},
    };
    for (const row& r : rows) {
        // The start values of -1 show up if a field is left unwritten.
        frame_profile_chart chart = {-1.0f, -1};
        frame_profile_chart_layout(r.count, r.width, &chart);
        // Dividing by 512, a power of two, is exact for these floats, so no tolerance is needed.
        EXPECT_EQ(chart.bar_width, r.bar_width) << r.count << " x " << r.width;
        EXPECT_EQ(chart.columns, r.columns) << r.count << " x " << r.width;
    }
}

TEST(FrameProfile, LadderSteps) {
    struct row {
        double peak;
        double previous;
        double expected;
    };
    // The pick is the smallest step that holds the peak, and 200 for anything above it. A previous
    // step is kept until the peak drops below half of it, which stops the chart from flickering:
    // half of 33.3 is 16.65, so 16.68 keeps 33.3 but 16.6 falls to 16.7. Exactly half, 100 of 200,
    // still keeps the step. A fall may skip steps, as 200 to 2 does.
    const row rows[] = {
        {0.0, 0.0, 2.0},     {2.0, 0.0, 2.0},       {2.01, 0.0, 4.0},     {16.7, 0.0, 16.7},
        {16.71, 0.0, 33.3},  {250.0, 0.0, 200.0},   {199.0, 0.0, 200.0},  {16.7, 4.0, 16.7},
        // Falling: only when the peak fills less than half of the chart.
        {16.68, 33.3, 33.3}, {16.6, 33.3, 16.7},    {60.0, 100.0, 100.0}, {49.0, 100.0, 66.7},
        {1.0, 200.0, 2.0},   {100.0, 200.0, 200.0}, {250.0, 200.0, 200.0},
    };
    for (const row& r : rows) {
        EXPECT_EQ(frame_profile_ladder_pick(r.peak, r.previous), r.expected)
            << "peak " << r.peak << " previous " << r.previous;
    }
}

TEST(FrameProfile, SampleHeights) {
    // The sample is in nanoseconds and the scale in milliseconds: 8 / 16.7 * 100 = 47.904.
    EXPECT_NEAR(frame_profile_sample_y(8000000, 16.7, 100.0f), 47.904f, 0.001f);
    EXPECT_EQ(frame_profile_sample_y(0, 16.7, 100.0f), 0.0f);
    EXPECT_EQ(frame_profile_sample_y(40000000, 33.3, 100.0f), 100.0f);
    EXPECT_EQ(frame_profile_sample_y(33300000, 33.3, 100.0f), 100.0f);
    // A scale of zero or below gives height 0 instead of a division result that could be infinite
    // or negative.
    EXPECT_EQ(frame_profile_sample_y(8000000, 0.0, 100.0f), 0.0f);
    EXPECT_EQ(frame_profile_sample_y(8000000, -2.0, 100.0f), 0.0f);
    // Samples above the scale stop at the full height, however large they are.
    EXPECT_EQ(frame_profile_sample_y(UINT64_MAX, 200.0, 60.0f), 60.0f);
    EXPECT_EQ(frame_profile_sample_y(1000000, 4.0, 60.0f), 15.0f);
}

}  // namespace
