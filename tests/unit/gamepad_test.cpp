// The gamepad: value functions with dead zones, and the active controller
// through SDL's virtual joysticks (hot-plug, axes, rumble, removal).
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <utility>

#include "input/gamepad.h"
#include "tests/support/input_fixture.h"

namespace {

// The dead zone in force after a start with untouched settings. On the raw scale its edge lies at
// 0.15 * 32767 = 4915.05, so the tables below probe 4915, which still reads 0, and 4916, the first
// value above it.
constexpr float DEFAULT_DEADZONE = 0.15f;

// Beyond the dead zone's edge the remaining travel is stretched over the whole range, with the
// sign kept. For 16384: 16384 / 32767 = 0.50002, then (0.50002 - 0.15) / 0.85 = 0.41178.
TEST(GamepadValues, AxisTable) {
    struct row {
        int16_t raw;
        float expected;
    };
    const row rows[] = {{0, 0.0f},     {4915, 0.0f},    {4916, 3.45e-5f},    {16384, 0.41178f},
                        {32767, 1.0f}, {-32768, -1.0f}, {-16384, -0.41178f}, {-4915, 0.0f}};
    for (const row& r : rows) {
        const float value = gamepad_axis_deadzone(gamepad_axis_normalise(r.raw), DEFAULT_DEADZONE);
        EXPECT_NEAR(value, r.expected, 2e-5f) << r.raw;
        // A tolerance of 2e-5 would accept a tiny positive leftover where 0 is expected, so the
        // edge is also tested by sign: 4915 must not read above 0 and 4916 must.
        EXPECT_EQ(value > 0.0f, r.expected > 0.0f) << r.raw;
    }
    EXPECT_EQ(gamepad_axis_normalise(-32768), -1.0f);
    EXPECT_EQ(gamepad_axis_deadzone(1.0f, DEFAULT_DEADZONE), 1.0f);
    // With a dead zone of 1 there is no travel left to rescale and the formula would divide 0 by
    // 0, so the answer is fixed at 0. The next line checks (0.95 - 0.9) / 0.1 = 0.5 with the sign
    // put back.
    EXPECT_EQ(gamepad_axis_deadzone(1.0f, 1.0f), 0.0f);
    EXPECT_NEAR(gamepad_axis_deadzone(-0.95f, 0.9f), -0.5f, 1e-5f);
}

// A trigger pulls one way from 0: negative raw values read 0 and the others are divided by 32767
// with nothing swallowed, so 1000 gives 0.030518.
TEST(GamepadValues, TriggerTable) {
    struct row {
        int16_t raw;
        float expected;
    };
    const row rows[] = {
        {-32768, 0.0f}, {-5, 0.0f}, {0, 0.0f}, {1000, 0.030518f}, {16384, 0.50002f}};
    for (const row& r : rows) {
        EXPECT_NEAR(gamepad_trigger_normalise(r.raw), r.expected, 1e-5f) << r.raw;
    }
    EXPECT_EQ(gamepad_trigger_normalise(32767), 1.0f);
}

// The dead zone applies to the stick's length, not to each axis, which keeps the direction. For
// 20000,20000 each axis is 0.61037 and the length 0.86319; (0.86319 - 0.15) / 0.85 = 0.83905, and
// 0.70711 of that is 0.59330. The corner's length of 1.41421 is capped at 1.
TEST(GamepadValues, StickTable) {
    struct row {
        int16_t x, y;
        float out_x, out_y;
    };
    const row rows[] = {
        {32767, 32767, 0.70711f, 0.70711f},
        {20000, 20000, 0.59330f, 0.59330f},
        {3277, 3277, 0.0f, 0.0f},
        {0, 0, 0.0f, 0.0f},
        {32767, 0, 1.0f, 0.0f},
        {-32768, -32768, -0.70711f, -0.70711f},
        {0, -32768, 0.0f, -1.0f},
    };
    for (const row& r : rows) {
        // NAN fails the comparisons below, so an output that was not written cannot pass for 0.
        float x = NAN, y = NAN;
        gamepad_stick_deadzone(gamepad_axis_normalise(r.x), gamepad_axis_normalise(r.y),
                               DEFAULT_DEADZONE, &x, &y);
        EXPECT_NEAR(x, r.out_x, 1e-4f) << r.x << "," << r.y;
        EXPECT_NEAR(y, r.out_y, 1e-4f) << r.x << "," << r.y;
    }
    float x = NAN, y = NAN;
    gamepad_stick_deadzone(1.0f, 0.0f, 1.0f, &x, &y);
    EXPECT_EQ(x, 0.0f);
    EXPECT_EQ(y, 0.0f);
}

// No setting can leave the sticks dead: a NaN, infinite or out-of-range
// dead zone is clamped so that full travel still reads 1.
TEST(GamepadValues, DeadZoneSettingIsClamped) {
    const float inf = std::numeric_limits<float>::infinity();
    struct row {
        float setting;
        float expected;
    };
    // Both ends of 0 to 0.9 are allowed values. NaN has rows of its own because it compares false
    // with everything and could slip through a clamp made of plain comparisons.
    const row rows[] = {{-1.0f, 0.0f}, {2.0f, 0.9f}, {NAN, 0.0f},    {-NAN, 0.0f}, {inf, 0.9f},
                        {-inf, 0.0f},  {0.0f, 0.0f}, {0.25f, 0.25f}, {0.9f, 0.9f}, {1.0f, 0.9f}};
    for (const row& r : rows) {
        const float deadzone = _gamepad_clamp_deadzone(r.setting);
        EXPECT_EQ(deadzone, r.expected) << r.setting;
        EXPECT_EQ(gamepad_axis_deadzone(1.0f, deadzone), 1.0f) << r.setting;
        float x = 0.0f, y = 0.0f;
        gamepad_stick_deadzone(0.0f, -1.0f, deadzone, &x, &y);
        EXPECT_EQ(y, -1.0f) << r.setting;
    }
}

// Runs the active-controller code against virtual pads. A pad that is attached, moved or detached
// after the start shows in the queries and the recorded messages once pump() has run.
class GamepadTest : public input_fixture {
protected:
    // Every query answers its fixed "none" value.
    static void expect_no_controller() {
        EXPECT_FALSE(gamepad_connected());
        EXPECT_STREQ(gamepad_name(), "No controller");
        EXPECT_STREQ(gamepad_type_name(), "none");
        EXPECT_FALSE(gamepad_has_button(SDL_GAMEPAD_BUTTON_SOUTH));
        EXPECT_FALSE(gamepad_button(SDL_GAMEPAD_BUTTON_SOUTH));
        EXPECT_EQ(gamepad_button_label(SDL_GAMEPAD_BUTTON_SOUTH), SDL_GAMEPAD_BUTTON_LABEL_UNKNOWN);
        EXPECT_FALSE(gamepad_has_axis(SDL_GAMEPAD_AXIS_LEFTX));
        EXPECT_EQ(gamepad_axis_raw(SDL_GAMEPAD_AXIS_LEFTX), 0);
        EXPECT_EQ(gamepad_axis(SDL_GAMEPAD_AXIS_LEFTX), 0.0f);
        EXPECT_FALSE(gamepad_rumble(0xC000, 0xC000, 400));
        float x = NAN, y = NAN;
        gamepad_left_stick(&x, &y);
        EXPECT_EQ(x, 0.0f);
        EXPECT_EQ(y, 0.0f);
        // Back to NAN, since the left stick's zeros would otherwise hide a right-stick query that
        // writes nothing.
        x = y = NAN;
        gamepad_right_stick(&x, &y);
        EXPECT_EQ(x, 0.0f);
        EXPECT_EQ(y, 0.0f);
    }

    // The id names the pad that was turned away, the text the one that stays active.
    static std::string ignoring(SDL_JoystickID id, const char* active) {
        return "[GAMEPAD] Ignoring additional controller " + std::to_string(id) + ", " + active +
               " is already active";
    }
};

// Asks everything twice: before set-up, when even the dead zone is 0, and after a start without a
// pad, when the dead zone has its default but the other answers are unchanged.
TEST_F(GamepadTest, WithoutControllerQueriesAnswerFixedValues) {
    EXPECT_EQ(gamepad_deadzone(), 0.0f);
    expect_no_controller();
    // A failed ASSERT inside a helper leaves just that helper; this wrapper ends the test too.
    ASSERT_NO_FATAL_FAILURE(start_modules());
    EXPECT_EQ(count_messages("[GAMEPAD] No controller connected"), 1);
    EXPECT_EQ(gamepad_deadzone(), DEFAULT_DEADZONE);
    expect_no_controller();
}

// Set-up takes the dead zone from the settings file's text and clamps it.
TEST_F(GamepadTest, DeadZoneComesFromTheSettings) {
    const std::pair<const char*, float> rows[] = {{"-1", 0.0f}, {"2", 0.9f}, {"0.25", 0.25f}};
    for (const auto& [text, expected] : rows) {
        ASSERT_EQ(cfg_load_handler(nullptr, "gamepad", "deadzone", text), 1);
        // The setting is read here, so its text has to be stored first, and the cleanup below lets
        // the next row set up afresh.
        ASSERT_TRUE(gamepad_setup());
        EXPECT_EQ(gamepad_deadzone(), expected) << text;
        gamepad_cleanup();
    }
}

// Set up before the settings exist, the gamepad answers with no dead zone.
TEST_F(GamepadTest, SetUpWithoutTheSettingsHasNoDeadZone) {
    cfg_cleanup();
    ASSERT_TRUE(gamepad_setup());
    EXPECT_EQ(gamepad_deadzone(), 0.0f);
}

TEST_F(GamepadTest, HotPlugKeepsTheFirstPad) {
    ASSERT_NO_FATAL_FAILURE(start_modules());
    virtual_pad first("First Pad");
    pump();
    ASSERT_TRUE(gamepad_connected());
    EXPECT_STREQ(gamepad_name(), "First Pad");
    EXPECT_STREQ(gamepad_type_name(), "standard");
    EXPECT_EQ(count_messages("[GAMEPAD] Connected: First Pad (standard)"), 1);

    virtual_pad second("Second Pad");
    pump();
    EXPECT_STREQ(gamepad_name(), "First Pad");
    // At least one message, not exactly one: the test leaves open how often the same extra pad is
    // reported.
    EXPECT_GE(count_messages(ignoring(second.id, "First Pad")), 1);

    // Removing the active pad rescans: the second one takes over.
    first.detach();
    pump();
    EXPECT_EQ(count_messages("[GAMEPAD] Disconnected: First Pad"), 1);
    EXPECT_STREQ(gamepad_name(), "Second Pad");
    EXPECT_EQ(count_messages("[GAMEPAD] Connected: Second Pad (standard)"), 1);

    const size_t before = messages.size();
    second.detach();
    pump();
    // Losing the last pad logs the disconnection and nothing else; no second pad is announced and
    // "No controller connected" is not repeated.
    ASSERT_EQ(messages.size(), before + 1);
    EXPECT_EQ(messages.back(), "[GAMEPAD] Disconnected: Second Pad");
    expect_no_controller();
    // The dead zone belongs to the set-up, not to a pad, so it outlasts the last one.
    EXPECT_EQ(gamepad_deadzone(), DEFAULT_DEADZONE);
}

TEST_F(GamepadTest, TwoPadsAtStartAndRemovingTheOtherOne) {
    virtual_pad first("First Pad");
    virtual_pad second("Second Pad");
    ASSERT_NO_FATAL_FAILURE(start_modules());
    EXPECT_EQ(count_messages("[GAMEPAD] Connected: First Pad (standard)"), 1);
    EXPECT_EQ(count_messages(ignoring(second.id, "First Pad")), 1);
    // Handles whatever is still queued from attaching the two pads, so those messages fall before
    // the count taken next.
    pump();

    const size_t before = messages.size();
    second.detach();
    pump();
    // A second removal for an id that is already gone must log nothing and leave the active pad
    // alone.
    gamepad_handle_removed(second.id);
    EXPECT_EQ(messages.size(), before);
    EXPECT_STREQ(gamepad_name(), "First Pad");
}

// Sends a name full of conversions through the connect, ignore and disconnect messages. Used as a
// format, its %s and %n would work on arguments nobody passed.
TEST_F(GamepadTest, ControllerNamesAreNeverFormats) {
    virtual_pad pad("%s%n%x Pad");
    ASSERT_NO_FATAL_FAILURE(start_modules());
    EXPECT_STREQ(gamepad_name(), "%s%n%x Pad");
    EXPECT_EQ(count_messages("[GAMEPAD] Connected: %s%n%x Pad (standard)"), 1);
    virtual_pad other("Other");
    pump();
    EXPECT_GE(count_messages(ignoring(other.id, "%s%n%x Pad")), 1);
    pad.detach();
    pump();
    EXPECT_EQ(count_messages("[GAMEPAD] Disconnected: %s%n%x Pad"), 1);
}

TEST_F(GamepadTest, ControllerThatCannotOpenIsAWarning) {
    ASSERT_NO_FATAL_FAILURE(start_modules());
    gamepad_handle_added(987654);
    ASSERT_FALSE(messages.empty());
    // Finding the text at position 0 makes this a prefix test; what follows "error: " is left open
    // and shown on failure.
    EXPECT_EQ(messages.back().rfind("[GAMEPAD] Could not open controller 987654, error: ", 0), 0u)
        << messages.back();
    expect_no_controller();
}

TEST_F(GamepadTest, AxesRescaleFromTheDeadZoneEdge) {
    virtual_pad pad("Axis Pad");
    ASSERT_NO_FATAL_FAILURE(start_modules());
    struct row {
        int16_t raw;
        float expected;
    };
    const row rows[] = {
        {4915, 0.0f}, {4916, 3.45e-5f}, {16384, 0.41178f}, {32767, 1.0f}, {-32768, -1.0f}};
    for (const row& r : rows) {
        pad.set_axis(SDL_GAMEPAD_AXIS_RIGHTY, r.raw);
        pump();
        EXPECT_EQ(gamepad_axis_raw(SDL_GAMEPAD_AXIS_RIGHTY), r.raw);
        const float value = gamepad_axis(SDL_GAMEPAD_AXIS_RIGHTY);
        EXPECT_NEAR(value, r.expected, 2e-5f) << r.raw;
        EXPECT_EQ(value > 0.0f, r.expected > 0.0f) << r.raw;
    }

    // The left stick sits in a corner, length 1.41421 capped to 1. The right one has 0.10001 on
    // each axis, a length of 0.14144, which is inside the dead zone of 0.15.
    pad.set_axis(SDL_GAMEPAD_AXIS_LEFTX, 32767);
    pad.set_axis(SDL_GAMEPAD_AXIS_LEFTY, 32767);
    pad.set_axis(SDL_GAMEPAD_AXIS_RIGHTX, 3277);
    pad.set_axis(SDL_GAMEPAD_AXIS_RIGHTY, 3277);
    pump();
    float x = 0.0f, y = 0.0f;
    gamepad_left_stick(&x, &y);
    EXPECT_NEAR(x, 0.70711f, 1e-4f);
    EXPECT_NEAR(y, 0.70711f, 1e-4f);
    gamepad_right_stick(&x, &y);
    EXPECT_EQ(x, 0.0f);
    EXPECT_EQ(y, 0.0f);

    // Triggers take no dead zone: a light pull already reads above 0.
    pad.set_axis(SDL_GAMEPAD_AXIS_LEFT_TRIGGER, -30000);
    pad.set_axis(SDL_GAMEPAD_AXIS_RIGHT_TRIGGER, 32767);
    pump();
    // SDL maps the virtual -30000 to 1383 of the trigger's 0 to 32767, below
    // the 4915 that a stick's dead zone of 0.15 would swallow: 1383 / 32767.
    ASSERT_EQ(gamepad_axis_raw(SDL_GAMEPAD_AXIS_LEFT_TRIGGER), 1383);
    EXPECT_NEAR(gamepad_axis(SDL_GAMEPAD_AXIS_LEFT_TRIGGER), 0.0422071f, 1e-7f);
    EXPECT_EQ(gamepad_axis(SDL_GAMEPAD_AXIS_RIGHT_TRIGGER), 1.0f);
}

TEST_F(GamepadTest, RumbleReachesTheController) {
    // Declared before the pad that keeps a pointer to it, so it is destroyed after the pad.
    virtual_pad::rumble_record rumble;
    virtual_pad pad("Rumble Pad", &rumble);
    ASSERT_NO_FATAL_FAILURE(start_modules());
    // Two different strengths, so swapped low and high motors would show.
    EXPECT_TRUE(gamepad_rumble(0xC000, 0x1234, 400));
    EXPECT_EQ(rumble.calls, 1);
    EXPECT_EQ(rumble.low, 0xC000);
    EXPECT_EQ(rumble.high, 0x1234);

    rumble.accept = false;
    // A refusal by the device comes back as false, yet the call did reach it and is counted.
    EXPECT_FALSE(gamepad_rumble(0x4000, 0x4000, 100));
    EXPECT_EQ(rumble.calls, 2);

    pad.detach();
    pump();
    // Without an active pad the call fails before it reaches any device, so the count stays at 2.
    EXPECT_FALSE(gamepad_rumble(0xC000, 0xC000, 400));
    EXPECT_EQ(rumble.calls, 2);
}

TEST_F(GamepadTest, ButtonsOfTheActivePad) {
    virtual_pad pad("Button Pad");
    ASSERT_NO_FATAL_FAILURE(start_modules());
    EXPECT_TRUE(gamepad_has_button(SDL_GAMEPAD_BUTTON_START));
    EXPECT_TRUE(gamepad_has_axis(SDL_GAMEPAD_AXIS_RIGHT_TRIGGER));
    EXPECT_EQ(gamepad_button_label(SDL_GAMEPAD_BUTTON_SOUTH), SDL_GAMEPAD_BUTTON_LABEL_A);
    pad.set_button(SDL_GAMEPAD_BUTTON_START, true);
    pump();
    EXPECT_TRUE(gamepad_button(SDL_GAMEPAD_BUTTON_START));
    EXPECT_FALSE(gamepad_button(SDL_GAMEPAD_BUTTON_SOUTH));
    pad.detach();
    pump();
    expect_no_controller();
}

}  // namespace
