// Input actions: binding texts, the press model for frames and fixed steps,
// and held tests for keys (through the keyboard-state seam) and pads.
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "engine/config.h"
#include "input/gamepad.h"
#include "input/input.h"
#include "tests/support/input_fixture.h"

// Found by argument lookup, so they live beside input_binding.
static bool operator==(const input_binding& a, const input_binding& b) {
    // All three fields count: "pad:leftx-" and "pad:leftx+" differ in nothing but the direction.
    return a.kind == b.kind && a.code == b.code && a.direction == b.direction;
}

// GoogleTest prints values through this operator, so a failed comparison shows kind, code and
// direction.
static std::ostream& operator<<(std::ostream& out, const input_binding& b) {
    return out << "{" << b.kind << "," << b.code << "," << b.direction << "}";
}

namespace {

// This helper and the next two build the expected bindings. Keys and buttons have direction 0,
// while an axis has -1 or 1 for the side that counts as pressed.
input_binding key(SDL_Scancode scancode) {
    return {INPUT_BINDING_KEY, static_cast<uint32_t>(scancode), 0};
}
input_binding button(SDL_GamepadButton b) {
    return {INPUT_BINDING_BUTTON, static_cast<uint32_t>(b), 0};
}
input_binding axis(SDL_GamepadAxis a, int32_t direction) {
    return {INPUT_BINDING_AXIS, static_cast<uint32_t>(a), direction};
}

// Pads text with blanks after its first item to exactly 127 characters.
std::string padded_to_127(const std::string& first, const std::string& rest) {
    // The two parts together must not exceed 127 characters, or the unsigned subtraction wraps
    // round. "Left Shift" and ", pad:b" take 10 + 7, which leaves 110 blanks.
    return first + std::string(127 - first.size() - rest.size(), ' ') + rest;
}

// Pins down the text format: items are split at commas, blanks around them and the case of letters
// do not matter, and empty items are passed over without counting as skipped. An unknown item, one
// that is too long and one beyond the fourth binding each add 1 to the skipped count.
TEST(InputParse, Table) {
    struct row {
        std::string text;
        std::vector<input_binding> expected;
        int32_t skipped;
    };
    // One character more than the 63 that are kept of an item, so it must be skipped while the "A"
    // after it still binds.
    const std::string long_item(64, 'x');
    // An unknown name takes up no place: "A, Nope, B, C, D" still binds four keys with 1 skipped.
    // In "A, B, C, D, E" all names are known, and E is the one skipped because the four places are
    // taken.
    const row rows[] = {
        {"  Left Shift ,pad:a\t", {key(SDL_SCANCODE_LSHIFT), button(SDL_GAMEPAD_BUTTON_SOUTH)}, 0},
        {"left shift, SPACE", {key(SDL_SCANCODE_LSHIFT), key(SDL_SCANCODE_SPACE)}, 0},
        {"Left,, ,\t, Right", {key(SDL_SCANCODE_LEFT), key(SDL_SCANCODE_RIGHT)}, 0},
        {"PAD:start, Pad:DpLeft",
         {button(SDL_GAMEPAD_BUTTON_START), button(SDL_GAMEPAD_BUTTON_DPAD_LEFT)},
         0},
        {"pad:leftx-, pad:RIGHTY+",
         {axis(SDL_GAMEPAD_AXIS_LEFTX, -1), axis(SDL_GAMEPAD_AXIS_RIGHTY, 1)},
         0},
        {"pad:lefttrigger, pad:righttrigger",
         {axis(SDL_GAMEPAD_AXIS_LEFT_TRIGGER, 1), axis(SDL_GAMEPAD_AXIS_RIGHT_TRIGGER, 1)},
         0},
        // A trailing sign on a trigger is refused; SDL's axis-name lookup
        // itself skips one leading sign, so a leading sign still names the
        // trigger (always +1) and a stick with one is still unsigned.
        {"pad:lefttrigger+, pad:righttrigger-", {}, 2},
        {"pad:-lefttrigger, pad:+righttrigger",
         {axis(SDL_GAMEPAD_AXIS_LEFT_TRIGGER, 1), axis(SDL_GAMEPAD_AXIS_RIGHT_TRIGGER, 1)},
         0},
        {"pad:leftx, pad:+leftx, pad:leftx+-", {}, 3},
        {"pad:, pad, pad:+, pad:south, Nonsense, A", {key(SDL_SCANCODE_A)}, 5},
        {"A, B, C, D, E",
         {key(SDL_SCANCODE_A), key(SDL_SCANCODE_B), key(SDL_SCANCODE_C), key(SDL_SCANCODE_D)},
         1},
        {"A, Nope, B, C, D",
         {key(SDL_SCANCODE_A), key(SDL_SCANCODE_B), key(SDL_SCANCODE_C), key(SDL_SCANCODE_D)},
         1},
        {"A, B, C, D, Nope",
         {key(SDL_SCANCODE_A), key(SDL_SCANCODE_B), key(SDL_SCANCODE_C), key(SDL_SCANCODE_D)},
         1},
        {"", {}, 0},
        {" \t ", {}, 0},
        {long_item + ", A", {key(SDL_SCANCODE_A)}, 1},
        {padded_to_127("Left Shift", ", pad:b"),
         {key(SDL_SCANCODE_LSHIFT), button(SDL_GAMEPAD_BUTTON_EAST)},
         0},
        {std::string(127, 'k'), {}, 1},
    };
    for (const row& r : rows) {
        // One element longer than the limit passed in; the spare one must still be all zero
        // afterwards, which shows that nothing was written past the end.
        input_binding out[INPUT_MAX_BINDINGS + 1] = {};
        // Starts at a count that cannot occur, so a parser that forgets to set it is noticed.
        int32_t skipped = -1;
        const int32_t count = _input_parse(r.text.c_str(), out, INPUT_MAX_BINDINGS, &skipped);
        // Just the first count elements are compared; the ones behind them are not part of the
        // result.
        EXPECT_EQ(std::vector<input_binding>(out, out + count), r.expected) << '"' << r.text << '"';
        EXPECT_EQ(skipped, r.skipped) << '"' << r.text << '"';
        EXPECT_EQ(out[INPUT_MAX_BINDINGS], input_binding{}) << "wrote past max: " << r.text;
        // The public function has to agree with the internal one on the number of bindings.
        EXPECT_EQ(input_parse_bindings(r.text.c_str(), out, INPUT_MAX_BINDINGS), count);
    }
}

TEST(InputParse, DefaultTextsBindEverything) {
    // Expected number of bindings, indexed by action. Pause, for example, has "P, pad:start" and
    // so 2. Together with a skipped count of 0 this shows that every default item is understood.
    const int32_t items[INPUT_ACTION_COUNT] = {4, 4, 4, 4, 3, 3, 3, 2};
    for (int32_t action = 0; action < INPUT_ACTION_COUNT; action++) {
        input_binding out[INPUT_MAX_BINDINGS];
        int32_t skipped = -1;
        EXPECT_EQ(
            _input_parse(input_actions[action].default_bindings, out, INPUT_MAX_BINDINGS, &skipped),
            items[action]);
        EXPECT_EQ(skipped, 0) << input_actions[action].name;
    }
}

// Names are matched without regard to case but in full: "JUMP" is found, the beginning "jum" is
// not, and a miss gives -1.
TEST(InputNames, LookupsAndInvalidIndices) {
    EXPECT_EQ(input_action_from_name("JUMP"), INPUT_ACTION_JUMP);
    EXPECT_EQ(input_action_from_name("pause"), INPUT_ACTION_PAUSE);
    EXPECT_EQ(input_action_from_name("jum"), -1);
    EXPECT_EQ(input_action_from_name(""), -1);
    EXPECT_STREQ(input_action_name(INPUT_ACTION_RUN), "run");
    EXPECT_STREQ(input_default_bindings_text(INPUT_ACTION_PAUSE), "P, pad:start");
    // 8 is the first index past the last action. An index outside 0 to 7 gets an empty text, not a
    // null pointer, and counts as neither pressed nor held.
    for (int32_t bad : {-1, 8, 100, INT32_MIN, INT32_MAX}) {
        EXPECT_STREQ(input_action_name(bad), "");
        EXPECT_STREQ(input_default_bindings_text(bad), "");
        EXPECT_STREQ(input_bindings_text(bad), "");
        EXPECT_FALSE(input_pressed(bad));
        EXPECT_FALSE(input_held(bad));
    }
}

// Uses no fixture, so nothing has been set up: the hooks must do nothing and the queries must give
// their empty answers.
TEST(InputNames, HooksAndQueriesWithoutRecord) {
    SDL_Event event{};
    event.type = SDL_EVENT_KEY_DOWN;
    event.key.scancode = SDL_SCANCODE_SPACE;
    input_frame_start();
    input_handle_event(&event);
    input_fixed_step_begin();
    input_fixed_step_end();
    input_clear_presses();
    EXPECT_FALSE(input_pressed(INPUT_ACTION_JUMP));
    EXPECT_FALSE(input_held(INPUT_ACTION_JUMP));
    EXPECT_FALSE(input_bind(INPUT_ACTION_JUMP, "Space"));
    EXPECT_STREQ(input_bindings_text(INPUT_ACTION_JUMP), "") << "no settings record either";
}

// The held state the tests control; it is shared by all tests here and cleared in SetUp.
bool fake_keys[SDL_SCANCODE_COUNT];
const bool* fake_keyboard_state(int* numkeys) {
    if (numkeys) *numkeys = SDL_SCANCODE_COUNT;
    return fake_keys;
}

// Feeds input mostly by calling input_handle_event directly, which makes the order of events,
// frames and steps exact. Frames and fixed steps begin and end just where a test says so.
class InputTest : public input_fixture {
protected:
    void SetUp() override {
        input_fixture::SetUp();
        // A skip or fatal failure in the base SetUp returns from that function alone, so it has to
        // be asked for here before going on.
        if (IsSkipped() || HasFatalFailure()) return;
        SDL_zeroa(fake_keys);
        _input_set_keyboard_state(fake_keyboard_state);
    }

    static void send(const SDL_Event& event) { input_handle_event(&event); }

    // Every field except the type is zero, so the senders below fill in just what the input code
    // needs.
    static SDL_Event event_of(SDL_EventType type) {
        SDL_Event event{};
        event.type = type;
        return event;
    }

    // Changes no held state: a test that wants the key held sets it in fake_keys too.
    static void send_key(SDL_EventType type, SDL_Scancode scancode, bool repeat = false) {
        SDL_Event event = event_of(type);
        event.key.scancode = scancode;
        event.key.repeat = repeat;
        send(event);
    }
    static void key_down(SDL_Scancode scancode, bool repeat = false) {
        send_key(SDL_EVENT_KEY_DOWN, scancode, repeat);
    }

    static void send_button(SDL_EventType type, SDL_GamepadButton b) {
        SDL_Event event = event_of(type);
        event.gbutton.button = static_cast<Uint8>(b);
        send(event);
    }
    static void button_down(SDL_GamepadButton b) { send_button(SDL_EVENT_GAMEPAD_BUTTON_DOWN, b); }

    // Takes a plain number instead of the enum, so that axis numbers beyond SDL's range can be
    // sent as well.
    static void axis_motion(uint8_t a, int16_t raw) {
        SDL_Event event = event_of(SDL_EVENT_GAMEPAD_AXIS_MOTION);
        event.gaxis.axis = a;
        event.gaxis.value = raw;
        send(event);
    }

    // The raw stick value that reads as `value` after the default dead zone.
    static int16_t stick_raw(float value) {
        // The dead zone's formula turned round, for values from 0 to 1: 0.6 gives 0.6 * 0.85 +
        // 0.15 = 0.66 of 32767, which rounds to 21626. A value of 0 gives 4915, the last raw value
        // that still reads 0.
        return static_cast<int16_t>(SDL_lroundf((value * 0.85f + 0.15f) * 32767.0f));
    }
};

TEST_F(InputTest, DefaultsStartWithoutMessages) {
    ASSERT_NO_FATAL_FAILURE(start_modules());
    // Position 0 would mean that the message starts with the input module's tag; other modules may
    // log what they like.
    for (const std::string& m : messages) EXPECT_NE(m.rfind("[INPUT]", 0), 0u) << m;
}

// A record that cannot be allocated fails the start with its message and
// leaves no record behind, so a later set-up starts afresh.
TEST_F(InputTest, FailedAllocationFailsTheSetUp) {
    SDL_malloc_func malloc_fn;
    SDL_calloc_func calloc_fn;
    SDL_realloc_func realloc_fn;
    SDL_free_func free_fn;
    SDL_GetMemoryFunctions(&malloc_fn, &calloc_fn, &realloc_fn, &free_fn);
    // Replaces calloc alone with one that always fails. The lambda captures nothing, so it
    // converts to the plain function pointer SDL wants.
    SDL_SetMemoryFunctions(malloc_fn, [](size_t, size_t) -> void* { return nullptr; }, realloc_fn,
                           free_fn);
    const bool gamepad_started = gamepad_setup();
    const bool input_started = input_setup();
    // Put back before the first check, so that no failure can end the test with the broken
    // allocator still in place.
    SDL_SetMemoryFunctions(malloc_fn, calloc_fn, realloc_fn, free_fn);
    EXPECT_FALSE(gamepad_started);
    EXPECT_FALSE(input_started);
    // Fatal if it fails, because the next lines index both messages.
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[0].rfind("[GAMEPAD] Memory allocation failed, error: ", 0), 0u) << messages[0];
    EXPECT_EQ(messages[1].rfind("[INPUT] Memory allocation failed, error: ", 0), 0u) << messages[1];
    EXPECT_EQ(gamepad_deadzone(), 0.0f);
    EXPECT_FALSE(input_bind(INPUT_ACTION_JUMP, "Space"));
    ASSERT_NO_FATAL_FAILURE(start_modules());
    EXPECT_TRUE(input_bind(INPUT_ACTION_JUMP, "Space"));
}

// "Bogus" takes no place, so Space, A, B and C fill the four and D is one too many. The text is
// set before the start because that is when the bindings are read from the settings.
TEST_F(InputTest, SkippedItemsAreReportedAndTheRestWork) {
    cfg_set_input_bindings(INPUT_ACTION_JUMP, "Space, Bogus, A, B, C, D");
    ASSERT_NO_FATAL_FAILURE(start_modules());
    EXPECT_EQ(count_messages("[INPUT] Unknown binding \"Bogus\", skipped"), 1);
    EXPECT_EQ(count_messages("[INPUT] More than 4 bindings, \"D\" skipped"), 1);
    EXPECT_EQ(count_messages("[INPUT] Some bindings for \"jump\" were not recognised"), 1);
    key_down(SDL_SCANCODE_C);
    EXPECT_TRUE(input_pressed(INPUT_ACTION_JUMP));
    // Clears the press that C made; otherwise the check for D would see that one.
    input_frame_start();
    key_down(SDL_SCANCODE_D);
    EXPECT_FALSE(input_pressed(INPUT_ACTION_JUMP));
}

// Binding texts reach the log word for word. If one were used as a format, its %s and %n would act
// on arguments that do not exist.
TEST_F(InputTest, BindingTextsGoOutOnlyAsArguments) {
    ASSERT_NO_FATAL_FAILURE(start_modules());
    const std::string text = "%s%n%x, pad:%s";
    EXPECT_FALSE(input_bind(INPUT_ACTION_LEFT, text.c_str()));
    EXPECT_EQ(count_messages("[INPUT] Unknown binding \"%s%n%x\", skipped"), 1);
    EXPECT_EQ(count_messages("[INPUT] Unknown binding \"pad:%s\", skipped"), 1);
    // An item that is too long is shown as its first 63 characters.
    const std::string long_item = std::string(63, 'y') + "%n";
    // The item has 65 characters, so the cut to 63 drops exactly the "%n" at its end.
    input_bind(INPUT_ACTION_LEFT, long_item.c_str());
    EXPECT_EQ(count_messages("[INPUT] Unknown binding \"" + std::string(63, 'y') + "\", skipped"),
              1);
}

TEST_F(InputTest, BindReplacesBindingsAndStoresTheText) {
    ASSERT_NO_FATAL_FAILURE(start_modules());
    EXPECT_TRUE(input_bind(INPUT_ACTION_JUMP, "Return"));
    EXPECT_STREQ(input_bindings_text(INPUT_ACTION_JUMP), "Return");
    // Space was a default for jump and must be forgotten, since a bind replaces the whole list and
    // does not add to it.
    key_down(SDL_SCANCODE_SPACE);
    EXPECT_FALSE(input_pressed(INPUT_ACTION_JUMP));
    key_down(SDL_SCANCODE_RETURN);
    EXPECT_TRUE(input_pressed(INPUT_ACTION_JUMP));

    // Stored even when items were skipped, so it is saved as typed.
    EXPECT_FALSE(input_bind(INPUT_ACTION_RUN, "X, Nope"));
    EXPECT_STREQ(input_bindings_text(INPUT_ACTION_RUN), "X, Nope");

    // The longest text the settings keep binds its last item.
    const std::string longest = padded_to_127("Q", ", pad:y");
    // Exactly 127 characters: "Q" at the front, ", pad:y" at the very end. The north button
    // pressed below proves that the end was not lost.
    EXPECT_TRUE(input_bind(INPUT_ACTION_ATTACK, longest.c_str()));
    EXPECT_EQ(input_bindings_text(INPUT_ACTION_ATTACK), longest);
    button_down(SDL_GAMEPAD_BUTTON_NORTH);
    EXPECT_TRUE(input_pressed(INPUT_ACTION_ATTACK));

    // A longer text binds only what the settings keep of it, so the bindings
    // in use are the ones the next start reads back: here the cut leaves
    // "pad:ba" of "pad:back", which is unknown.
    input_frame_start();
    // 127 + 2 = 129 characters go in, so the last two, "ck", are cut off. The result is false
    // although the text as passed names a known button.
    EXPECT_FALSE(input_bind(INPUT_ACTION_ATTACK, (padded_to_127("Q", ", pad:ba") + "ck").c_str()));
    EXPECT_EQ(input_bindings_text(INPUT_ACTION_ATTACK), padded_to_127("Q", ", pad:ba"));
    EXPECT_EQ(count_messages("[INPUT] Unknown binding \"pad:ba\", skipped"), 1);
    // The back button must not press, as the full name never became a binding.
    button_down(SDL_GAMEPAD_BUTTON_BACK);
    EXPECT_FALSE(input_pressed(INPUT_ACTION_ATTACK));

    // The count itself is one past the last action, and -1 lies before the first; both are
    // refused.
    EXPECT_FALSE(input_bind(INPUT_ACTION_COUNT, "Space"));
    EXPECT_FALSE(input_bind(-1, "Space"));
}

// Keeps two sources apart: a press comes from a key-down event that is not a repeat, while held is
// read from the keyboard state each time it is asked.
TEST_F(InputTest, AutoRepeatDoesNotPressAndHeldFollowsTheKeyboard) {
    ASSERT_NO_FATAL_FAILURE(start_modules());
    key_down(SDL_SCANCODE_SPACE, true);
    EXPECT_FALSE(input_pressed(INPUT_ACTION_JUMP));

    fake_keys[SDL_SCANCODE_Z] = true;
    key_down(SDL_SCANCODE_Z);
    EXPECT_TRUE(input_pressed(INPUT_ACTION_JUMP));
    EXPECT_TRUE(input_held(INPUT_ACTION_JUMP));
    EXPECT_FALSE(input_held(INPUT_ACTION_RUN));

    // Ends the frame in which Z was pressed, so a press seen below could only come from the
    // repeat.
    input_frame_start();
    key_down(SDL_SCANCODE_Z, true);
    EXPECT_FALSE(input_pressed(INPUT_ACTION_JUMP));
    EXPECT_TRUE(input_held(INPUT_ACTION_JUMP));

    // The cleared table entry is what ends the hold; the key-up event must not count as a press.
    fake_keys[SDL_SCANCODE_Z] = false;
    send_key(SDL_EVENT_KEY_UP, SDL_SCANCODE_Z);
    EXPECT_FALSE(input_held(INPUT_ACTION_JUMP));
    EXPECT_FALSE(input_pressed(INPUT_ACTION_JUMP));
}

// A press is kept twice, once for the frame and once for the next fixed step. Between
// input_fixed_step_begin and input_fixed_step_end input_pressed answers from the second, otherwise
// from the first, and each is cleared on its own.
TEST_F(InputTest, PressReachesExactlyTheNextFixedStep) {
    ASSERT_NO_FATAL_FAILURE(start_modules());
    // A frame with two fixed steps: only the first sees the press; the tick
    // after them still sees the frame's press.
    input_frame_start();
    key_down(SDL_SCANCODE_LEFT);
    input_fixed_step_begin();
    EXPECT_TRUE(input_pressed(INPUT_ACTION_LEFT));
    input_fixed_step_end();
    input_fixed_step_begin();
    EXPECT_FALSE(input_pressed(INPUT_ACTION_LEFT));
    input_fixed_step_end();
    EXPECT_TRUE(input_pressed(INPUT_ACTION_LEFT));

    // A frame without a fixed step keeps the step press for the next frame.
    input_frame_start();
    key_down(SDL_SCANCODE_A);
    EXPECT_TRUE(input_pressed(INPUT_ACTION_LEFT));
    input_frame_start();
    // The new frame has dropped the frame's copy, while the step's copy waits for the step that
    // begins next.
    EXPECT_FALSE(input_pressed(INPUT_ACTION_LEFT));
    input_fixed_step_begin();
    EXPECT_TRUE(input_pressed(INPUT_ACTION_LEFT));
    input_fixed_step_end();
    input_fixed_step_begin();
    EXPECT_FALSE(input_pressed(INPUT_ACTION_LEFT));
    input_fixed_step_end();

    // A screen change forgets both.
    key_down(SDL_SCANCODE_A);
    // Clears the frame's and the step's copy together, so a press made on one screen cannot act on
    // the next.
    input_clear_presses();
    EXPECT_FALSE(input_pressed(INPUT_ACTION_LEFT));
    input_fixed_step_begin();
    EXPECT_FALSE(input_pressed(INPUT_ACTION_LEFT));
    input_fixed_step_end();
}

TEST_F(InputTest, OneInputPressesEveryActionBoundToIt) {
    ASSERT_NO_FATAL_FAILURE(start_modules());
    // Jump has both inputs by default, so they are now shared by two actions.
    ASSERT_TRUE(input_bind(INPUT_ACTION_ATTACK, "pad:a, Space"));
    button_down(SDL_GAMEPAD_BUTTON_SOUTH);
    EXPECT_TRUE(input_pressed(INPUT_ACTION_JUMP));
    EXPECT_TRUE(input_pressed(INPUT_ACTION_ATTACK));
    EXPECT_FALSE(input_pressed(INPUT_ACTION_RUN));
    input_frame_start();
    // Letting go must not press, and the press of the frame before is gone.
    send_button(SDL_EVENT_GAMEPAD_BUTTON_UP, SDL_GAMEPAD_BUTTON_SOUTH);
    EXPECT_FALSE(input_pressed(INPUT_ACTION_JUMP));
}

// An axis presses when it goes from at most half to beyond half on one side, not while it stays
// there. After 0.7 the value 0.8 is silent; falling to 0.3 makes the next 0.8 press again, and
// jumping from 0.8 to -0.7 presses the other side.
TEST_F(InputTest, AxisPressesOnlyWhenCrossingHalf) {
    ASSERT_NO_FATAL_FAILURE(start_modules());
    struct step {
        float value;  // after the dead zone
        bool right;
        bool left;
    };
    const step steps[] = {{0.0f, false, false}, {0.7f, true, false},   {0.8f, false, false},
                          {0.3f, false, false}, {0.8f, true, false},   {0.8f, false, false},
                          {-0.7f, false, true}, {-0.9f, false, false}, {0.6f, true, false}};
    for (const step& s : steps) {
        input_frame_start();
        // stick_raw works for values from 0 up, so a negative one is converted by its size and
        // then negated: -0.7 becomes -24411.
        axis_motion(SDL_GAMEPAD_AXIS_LEFTX,
                    s.value < 0 ? static_cast<int16_t>(-stick_raw(-s.value)) : stick_raw(s.value));
        EXPECT_EQ(input_pressed(INPUT_ACTION_RIGHT), s.right) << s.value;
        EXPECT_EQ(input_pressed(INPUT_ACTION_LEFT), s.left) << s.value;
    }

    // The dead zone applies to sticks: half the raw travel is not past half.
    axis_motion(SDL_GAMEPAD_AXIS_LEFTY, 0);
    input_frame_start();
    // 16384 is 0.50002 of the raw travel but reads 0.41178 after the dead zone, which is short of
    // half.
    axis_motion(SDL_GAMEPAD_AXIS_LEFTY, 16384);
    EXPECT_FALSE(input_pressed(INPUT_ACTION_DOWN));

    // A removed pad forgets where its axes were, so the next value presses.
    send(event_of(SDL_EVENT_GAMEPAD_REMOVED));
    input_frame_start();
    // The last value before the removal was also 0.6. Were it remembered, this would count as
    // staying beyond half and no press would follow.
    axis_motion(SDL_GAMEPAD_AXIS_LEFTX, stick_raw(0.6f));
    EXPECT_TRUE(input_pressed(INPUT_ACTION_RIGHT));

    // Axis numbers beyond the triggers are ignored.
    axis_motion(SDL_GAMEPAD_AXIS_COUNT, 32767);
    axis_motion(255, 32767);
}

// Two neighbouring raw values lie on either side of half, 16383 / 32767 and 16384 / 32767. On a
// stick the second would not press, because the dead zone lowers it to 0.41178.
TEST_F(InputTest, TriggerPressesPastHalfWithoutDeadZone) {
    ASSERT_NO_FATAL_FAILURE(start_modules());
    ASSERT_TRUE(input_bind(INPUT_ACTION_ATTACK, "pad:righttrigger"));
    axis_motion(SDL_GAMEPAD_AXIS_RIGHT_TRIGGER, 16383);  // 0.49998
    EXPECT_FALSE(input_pressed(INPUT_ACTION_ATTACK));
    axis_motion(SDL_GAMEPAD_AXIS_RIGHT_TRIGGER, 16384);  // 0.50002
    EXPECT_TRUE(input_pressed(INPUT_ACTION_ATTACK));
}

// Takes the whole path from a virtual pad through SDL's events, with a trigger, a stick and a
// button, each bound to a different action.
TEST_F(InputTest, HeldFollowsTheActivePad) {
    virtual_pad pad("Held Pad");
    ASSERT_NO_FATAL_FAILURE(start_modules());
    ASSERT_TRUE(gamepad_connected());
    ASSERT_TRUE(input_bind(INPUT_ACTION_ATTACK, "pad:righttrigger"));

    pad.set_axis(SDL_GAMEPAD_AXIS_RIGHT_TRIGGER, 32767);
    pad.set_axis(SDL_GAMEPAD_AXIS_LEFTX, 32767);
    pad.set_button(SDL_GAMEPAD_BUTTON_SOUTH, true);
    // The frame starts before pump(), since starting it afterwards would clear the presses that
    // the pump brings in.
    input_frame_start();
    pump();
    for (int32_t action : {INPUT_ACTION_ATTACK, INPUT_ACTION_RIGHT, INPUT_ACTION_JUMP}) {
        EXPECT_TRUE(input_pressed(action)) << action;
        EXPECT_TRUE(input_held(action)) << action;
    }
    // The same axis is bound to left with the opposite direction, and full travel to the right
    // must not hold it.
    EXPECT_FALSE(input_held(INPUT_ACTION_LEFT));

    // Staying there holds without pressing again.
    input_frame_start();
    pump();
    for (int32_t action : {INPUT_ACTION_ATTACK, INPUT_ACTION_RIGHT, INPUT_ACTION_JUMP}) {
        EXPECT_FALSE(input_pressed(action)) << action;
        EXPECT_TRUE(input_held(action)) << action;
    }

    // A virtual trigger's range starts at -32768, so this is fully released, whereas 0 would leave
    // it halfway down.
    pad.set_axis(SDL_GAMEPAD_AXIS_RIGHT_TRIGGER, -32768);
    pad.set_axis(SDL_GAMEPAD_AXIS_LEFTX, 0);
    pad.set_button(SDL_GAMEPAD_BUTTON_SOUTH, false);
    pump();
    for (int32_t action : {INPUT_ACTION_ATTACK, INPUT_ACTION_RIGHT, INPUT_ACTION_JUMP}) {
        EXPECT_FALSE(input_held(action)) << action;
    }
}

}  // namespace
