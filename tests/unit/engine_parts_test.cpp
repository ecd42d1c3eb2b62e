// Pure pieces of the engine runtime: UI scale, fixed step, interpolation and
// the screen table.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "engine/main.h"
#include "engine/timestep.h"
#include "engine/ui_scale.h"
#include "tests/support/log_capture.h"

namespace {

// Each row runs the pick with a display scale, a stored setting and an option, and expects a whole
// scale within 1 to 8.
TEST(UiScale, PickTable) {
    struct row {
        float display;
        int32_t setting;
        int32_t option;
        int32_t expected;
    };
    // Halves round up: 1.5 gives 2 and 2.5 gives 3, where rounding to even would give 2. A
    // positive option wins over the setting, and a positive setting over the display, so {2.0, 3,
    // 5} gives 5; option -1 counts as not given and leaves display scale 2. NAN must be caught
    // before it becomes an integer, and yields 1.
    const row rows[] = {
        {1.5f, 0, 0, 2},  {1.49f, 0, 0, 1}, {2.5f, 0, 0, 3}, {0.75f, 0, 0, 1},
        {NAN, 0, 0, 1},   {9.0f, 0, 0, 8},  {1.0f, 3, 0, 3}, {1.0f, 12, 0, 8},
        {2.0f, 3, 5, 5},  {2.0f, 0, -1, 2}, {8.0f, 0, 0, 8}, {1.0f, -4, 0, 1},
    };
    for (const row& r : rows) {
        EXPECT_EQ(ui_scale_pick(r.display, r.setting, r.option), r.expected)
            << r.display << " " << r.setting << " " << r.option;
    }
    EXPECT_EQ(ui_scale_clamp(0), 1);
    EXPECT_EQ(ui_scale_clamp(9), 8);
}

// A rate below 1 runs at 60 Hz; one above 1000 Hz runs at 1000 Hz, with a
// warning, so that a frame cannot owe more steps than it can run.
TEST(Timestep, StepFromRate) {
    struct row {
        int32_t hz;
        double step;
        const char* warning;
    };
    const row rows[] = {
        {0, 1.0 / 60.0, nullptr},
        {-5, 1.0 / 60.0, nullptr},
        {120, 1.0 / 120.0, nullptr},
        {1000, 0.001, nullptr},
        {1001, 0.001, "WARNING: [ENGINE] Fixed step rate 1001 Hz is above 1000 Hz, using 1000 Hz"},
        {2147483647, 0.001, "WARNING: [ENGINE] Fixed step rate 2147483647 Hz is above 1000 Hz, using 1000 Hz"},
    };
    for (const row& r : rows) {
        log_capture log;
        // Both fields start at 1.0 so the row fails if timestep_init leaves either of them unset.
        timestep ts = {1.0, 1.0};
        timestep_init(&ts, r.hz);
        EXPECT_DOUBLE_EQ(ts.step, r.step) << r.hz;
        EXPECT_EQ(ts.accumulator, 0.0) << r.hz;
        EXPECT_EQ(log.warnings(), r.warning ? std::vector<std::string>{r.warning} : std::vector<std::string>{})
            << r.hz;
    }
}

TEST(Timestep, StallIsCappedAtQuarterSecond) {
    timestep ts;
    timestep_init(&ts, 60);
    // Two seconds would owe 120 steps at 60 Hz; the cap keeps 0.25 s, which is 15 steps of 1/60 s.
    timestep_advance(&ts, 2.0);
    EXPECT_EQ(ts.accumulator, 0.25);
    int steps = 0;
    while (timestep_consume_step(&ts)) steps++;
    EXPECT_EQ(steps, 15);
    // After the loop less than one step is left, so the blend factor stays in [0, 1).
    EXPECT_LT(timestep_alpha(&ts), 1.0);
    EXPECT_GE(timestep_alpha(&ts), 0.0);
}

TEST(Timestep, ExactStepIsConsumed) {
    timestep ts;
    timestep_init(&ts, 60);
    // An accumulator equal to the step has to count as a full step, so the comparison must include
    // equality.
    timestep_advance(&ts, ts.step);
    EXPECT_TRUE(timestep_consume_step(&ts));
    EXPECT_EQ(ts.accumulator, 0.0);
    EXPECT_FALSE(timestep_consume_step(&ts));
    // 0.01 s is less than a step of about 0.0167 s, so it stays in the accumulator until the reset
    // drops it.
    timestep_advance(&ts, 0.01);
    timestep_reset(&ts);
    EXPECT_EQ(ts.accumulator, 0.0);
}

TEST(Timestep, LerpDoesNotClamp) {
    // The factor is applied as given: 2 + (4 - 2) * 1.5 = 5 lies beyond the second value.
    EXPECT_DOUBLE_EQ(timestep_lerp(2, 4, 0.25), 2.5);
    EXPECT_DOUBLE_EQ(timestep_lerp(2, 4, 1.5), 5.0);
}

TEST(ScreenTable, NamesAndRows) {
    // The named screens use states 3 to 13, so 2 and 14 are the neighbours on either side. -1
    // turns into 4294967295, which an upper bound check has to reject.
    EXPECT_EQ(screen_for(2), nullptr);
    EXPECT_EQ(screen_for(14), nullptr);
    EXPECT_EQ(screen_for(static_cast<uint32_t>(-1)), nullptr);
    const char* names[] = {"main-menu",      "text-demo",    "texture-demo", "tilemap-demo",
                           "sprite-demo",    "platformer-demo", "gamepad-demo", "logical-demo",
                           "input-demo",     "audio-demo",   "physics-demo"};
    // The loop runs to SCREEN_NAME_COUNT, so a new screen name needs an entry in the array above,
    // at the same position.
    for (int32_t i = 0; i < SCREEN_NAME_COUNT; i++) {
        EXPECT_STREQ(screen_names[i].name, names[i]);
        EXPECT_EQ(screen_names[i].state, i + 3);
    }
    for (int32_t state = 0; state < ENGINE_STATE_COUNT; state++) {
        const screen& row = screens[state];
        // A row without a tick may be empty, but one that ticks must bring both set-up and
        // cleanup.
        if (row.tick) {
            EXPECT_NE(row.setup, nullptr) << state;
            EXPECT_NE(row.cleanup, nullptr) << state;
        }
        const bool logical = state == ENGINE_STATE_LOGICAL_DEMO;
        EXPECT_EQ(row.logical_width, logical && row.tick ? 256 : 0) << state;
        EXPECT_EQ(row.logical_height, logical && row.tick ? 144 : 0) << state;
    }
    EXPECT_EQ(screens[ENGINE_STATE_MAIN_MENU].fixed_update, nullptr);
    EXPECT_EQ(screens[ENGINE_STATE_TEXT_DEMO].fixed_update, nullptr);
    EXPECT_EQ(screens[ENGINE_STATE_GAMEPAD_DEMO].fixed_update, nullptr);
    screen_fixed_update(ENGINE_STATE_MAIN_MENU, 1.0 / 60.0);  // no fixed update: the check is not crashing
}

TEST(EngineError, WithoutRecordOnlyLogs) {
    log_capture log;
    // The result is false although the message was logged, and the log holds the expanded format
    // as its single line.
    EXPECT_FALSE(engine_error("[TEST] value %d", 5));
    EXPECT_EQ(log.lines(), std::vector<std::string>{"ERROR: [TEST] value 5"});
}

}  // namespace
