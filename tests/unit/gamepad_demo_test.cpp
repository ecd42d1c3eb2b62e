// The gamepad screen: the diagram's geometry and captions, the held-button
// list and the rumble countdown as plain values; then the screen inside a
// started engine with SDL's virtual joysticks, checked by the pixels it drew.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "engine/main.h"
#include "input/gamepad.h"
#include "screens/gamepad_demo.h"
#include "screens/gamepad_demo_internal.h"
#include "screens/gamepad_diagram_internal.h"
#include "tests/support/debug_text.h"
#include "tests/support/demo_palette.h"
#include "tests/support/failing_realloc.h"
#include "tests/support/input_fixture.h"
#include "tests/support/log_capture.h"
#include "tests/support/screen_setup.h"
#include "tests/support/started_engine.h"

namespace {

using namespace demo_palette;

// SDL_Color is a plain C struct without operator==, so the channels are compared one by one, alpha
// included.
bool same(SDL_Color a, SDL_Color b) { return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a; }

TEST(GamepadDiagram, CircleIsOneFanOf24Triangles) {
    SDL_Vertex v[GAMEPAD_DIAGRAM_CIRCLE_VERTICES];
    int indices[GAMEPAD_DIAGRAM_CIRCLE_INDICES];
    _gamepad_diagram_circle(100.0f, 50.0f, 10.0f, {255, 0, 51, 255}, v, indices);
    // One centre plus 25 rim points make 26 vertices, and 24 triangles of three corners make 72
    // indices.
    ASSERT_EQ(GAMEPAD_DIAGRAM_CIRCLE_VERTICES, 26);
    ASSERT_EQ(GAMEPAD_DIAGRAM_CIRCLE_INDICES, 72);
    EXPECT_EQ(v[0].position.x, 100.0f);
    EXPECT_EQ(v[0].position.y, 50.0f);
    // Rim vertex i + 1 is 15 degrees further round; y grows downwards.
    struct row {
        int vertex;
        float x, y;
    };
    // Vertex 4 lies at 45 degrees, where 10 * cos(45) = 7.0711 is added to both coordinates.
    // Vertex 7, at 90 degrees, has y = 60 and so sits below the centre on screen.
    const row rim[] = {{1, 110, 50}, {4, 107.0711f, 57.0711f}, {7, 100, 60}, {13, 90, 50}, {19, 100, 40}};
    for (const row& r : rim) {
        EXPECT_NEAR(v[r.vertex].position.x, r.x, 1e-4f) << r.vertex;
        EXPECT_NEAR(v[r.vertex].position.y, r.y, 1e-4f) << r.vertex;
    }
    EXPECT_NEAR(v[25].position.x, v[1].position.x, 1e-4f) << "the last rim vertex closes the fan";
    EXPECT_NEAR(v[25].position.y, v[1].position.y, 1e-4f);
    // SDL_Vertex takes colours as floats, so the bytes are divided by 255: 51 becomes 0.2. The fan
    // is untextured and its texture coordinates stay 0.
    for (const SDL_Vertex& vertex : v) {
        EXPECT_EQ(vertex.color.r, 1.0f);
        EXPECT_EQ(vertex.color.g, 0.0f);
        EXPECT_EQ(vertex.color.b, 0.2f);
        EXPECT_EQ(vertex.color.a, 1.0f);
        EXPECT_EQ(vertex.tex_coord.x, 0.0f);
        EXPECT_EQ(vertex.tex_coord.y, 0.0f);
    }
    // Triangle k joins the centre with rim points k and k + 1. The last one uses vertex 25, which
    // repeats vertex 1, so no index has to wrap.
    for (int k = 1; k <= 24; k++) {
        EXPECT_EQ(indices[(k - 1) * 3], 0) << k;
        EXPECT_EQ(indices[(k - 1) * 3 + 1], k) << k;
        EXPECT_EQ(indices[(k - 1) * 3 + 2], k + 1) << k;
    }
}

TEST(GamepadDiagram, FaceCaptionsBySdlLabel) {
    // The array is indexed by the label's number. 0 is SDL's unknown label and 9 lies past its
    // last one; both must return the caller's fallback and not read outside a table.
    const char* const want[] = {"fallback", "A", "B", "X", "Y", "CRS", "CIR", "SQR", "TRI", "fallback"};
    for (int label = 0; label <= 9; label++) {
        EXPECT_STREQ(_gamepad_diagram_face_caption(static_cast<SDL_GamepadButtonLabel>(label), "fallback"),
                     want[label])
            << label;
    }
}

TEST(GamepadDiagram, TriggerCaptionTurnsDarkOnlyAboveHalf) {
    struct row {
        bool present;
        float value;
        SDL_Color colour;
    };
    // Exactly 0.5 still has the light caption. A missing trigger is dim whatever its value, so
    // presence has to be tested before the value.
    const row rows[] = {
        {true, 0.0f, TEXT}, {true, 0.5f, TEXT}, {true, 0.5001f, LABEL_ON}, {true, 1.0f, LABEL_ON},
        {false, 0.0f, TEXT_DIM}, {false, 1.0f, TEXT_DIM},
    };
    for (const row& r : rows) {
        EXPECT_TRUE(same(_gamepad_diagram_trigger_caption_color(r.present, r.value), r.colour))
            << r.present << " " << r.value;
    }
}

TEST(GamepadDiagram, CentredTextOrigin) {
    struct row {
        float cx, cy;
        const char* text;
        float x, y;
    };
    // A debug glyph is 8 x 8, so the origin is the centre less 4 per character across and 4 down.
    // "LB" at (47, 93) gives 47 - 8 = 39 and 93 - 4 = 89. The results are whole pixels: 10.5 - 4 =
    // 6.5 becomes 7, and -3.5 - 4 = -7.5 becomes -8. Empty text has no width, so its x stays put.
    const row rows[] = {
        {47.0f, 93.0f, "LB", 39.0f, 89.0f},
        {236.0f, 168.0f, "G", 232.0f, 164.0f},
        {166.0f, 332.0f, "LEFT STICK  L3", 110.0f, 328.0f},
        {10.5f, 10.5f, "A", 7.0f, 7.0f},    // halves away from zero, not to even
        {-3.5f, -3.5f, "A", -8.0f, -8.0f},  // below zero too
        {20.0f, 20.0f, "", 20.0f, 16.0f},
    };
    for (const row& r : rows) {
        const SDL_FPoint at = _gamepad_diagram_centered_text_origin(r.cx, r.cy, r.text);
        EXPECT_EQ(at.x, r.x) << r.text << " " << r.cx;
        EXPECT_EQ(at.y, r.y) << r.text << " " << r.cy;
    }
}

// Names the buttons as SDL does except EAST, which gets null, so the skipping of nameless buttons
// can be tested.
const char* no_name_for_east(SDL_GamepadButton button) {
    return button == SDL_GAMEPAD_BUTTON_EAST ? nullptr : SDL_GetGamepadStringForButton(button);
}

TEST(GamepadDemoHeldList, SdlOrderSingleBlanksNamelessSkipped) {
    struct row {
        std::vector<SDL_GamepadButton> held;
        gamepad_demo_button_name_fn name;
        const char* list;
    };
    // The output follows the button numbers, not the order in the row: MISC6 before SOUTH still
    // gives "a misc6". A nameless button must not leave its separator behind, so "a x" has a
    // single blank and "dpup" has none in front.
    const row rows[] = {
        {{}, SDL_GetGamepadStringForButton, ""},
        {{SDL_GAMEPAD_BUTTON_LEFT_SHOULDER, SDL_GAMEPAD_BUTTON_START}, SDL_GetGamepadStringForButton,
         "start leftshoulder"},
        {{SDL_GAMEPAD_BUTTON_MISC6, SDL_GAMEPAD_BUTTON_SOUTH}, SDL_GetGamepadStringForButton, "a misc6"},
        {{SDL_GAMEPAD_BUTTON_SOUTH, SDL_GAMEPAD_BUTTON_EAST, SDL_GAMEPAD_BUTTON_WEST}, no_name_for_east, "a x"},
        {{SDL_GAMEPAD_BUTTON_EAST, SDL_GAMEPAD_BUTTON_DPAD_UP}, no_name_for_east, "dpup"},
        {{SDL_GAMEPAD_BUTTON_EAST}, no_name_for_east, ""},
    };
    for (const row& r : rows) {
        bool held[SDL_GAMEPAD_BUTTON_COUNT] = {};
        for (SDL_GamepadButton b : r.held) held[b] = true;
        char list[GAMEPAD_DEMO_HELD_SIZE];
        // Filled with letters, the buffer exposes a missing terminator, most of all for the empty
        // list.
        std::memset(list, 'x', sizeof(list));
        const size_t length = _gamepad_demo_held_list(list, held, r.name);
        EXPECT_STREQ(list, r.list);
        // While the list fits, the returned length equals the string's length; the test below
        // covers the case where the two differ.
        EXPECT_EQ(length, std::strlen(r.list)) << r.list;
    }
}

// All 26 names with their blanks take 176 characters: the list keeps the
// entries that fit whole, then what fits of the next, cut at 159.
TEST(GamepadDemoHeldList, AllButtonsHeldAreCutAt159Characters) {
    const char* const names[] = {"a",       "b",       "x",        "y",       "back",    "guide",   "start",
                                 "leftstick", "rightstick", "leftshoulder", "rightshoulder", "dpup", "dpdown",
                                 "dpleft",  "dpright", "misc1",    "paddle1", "paddle2", "paddle3", "paddle4",
                                 "touchpad", "misc2",  "misc3",    "misc4",   "misc5",   "misc6"};
    // If SDL gains a button, this stops the build until its name and the lengths below are brought
    // up to date.
    static_assert(SDL_arraysize(names) == SDL_GAMEPAD_BUTTON_COUNT);
    std::string joined;
    size_t whole = 0;
    for (const char* name : names) {
        const std::string entry = (joined.empty() ? "" : " ") + std::string(name);
        // Tracks the length up to the last entry that fits whole. Once an entry goes over, joined
        // is already too long for any later one, so the value stays fixed.
        if (joined.size() + entry.size() <= 159) whole = joined.size() + entry.size();
        joined += entry;
    }
    ASSERT_EQ(joined.size(), 176u);

    bool held[SDL_GAMEPAD_BUTTON_COUNT];
    for (bool& h : held) h = true;
    char list[GAMEPAD_DEMO_HELD_SIZE];
    const size_t length = _gamepad_demo_held_list(list, held, SDL_GetGamepadStringForButton);
    // The entries up to misc3 take 158 characters, so the one place left goes to the blank before
    // misc4. The buffer therefore holds 159 characters while the function returns 158.
    EXPECT_EQ(std::string(list), joined.substr(0, 159));
    EXPECT_EQ(length, whole);
}

// At 60 frames per second the confirmation shows for 0.4 s of frame time,
// 23 or 24 frames depending on the last rounding; one long frame ends it.
TEST(GamepadDemoRumble, ConfirmationCountsDownByFrameTime) {
    // 0.4 s at 60 frames per second is 24 frames. Rounding in the repeated subtraction decides
    // whether the 24th ends just above or just below zero.
    double timer = 0.4;
    int shown = 0;
    for (int frame = 0; frame < 100; frame++) {
        timer = _gamepad_demo_count_down(timer, 1.0 / 60.0);
        shown += timer > 0.0 ? 1 : 0;
    }
    EXPECT_GE(shown, 23);
    EXPECT_LE(shown, 24);
    EXPECT_LE(timer, 0.0);
    // The countdown stops once the timer is no longer positive, so it overshoots by less than one
    // frame and does not drift further down over the idle frames.
    EXPECT_GT(timer, -1.0 / 60.0) << "idle below 0 stays where it ended";

    EXPECT_LE(_gamepad_demo_count_down(0.4, 0.5), 0.0);
    // Zero and negative timers come back unchanged, whatever the frame time.
    EXPECT_EQ(_gamepad_demo_count_down(0.0, 0.5), 0.0);
    EXPECT_EQ(_gamepad_demo_count_down(-0.01, 0.5), -0.01);
}

// Starts the engine but leaves the screen's set-up to the test, which has to see it fail.
class GamepadDemoSetUp : public started_engine {
protected:
    void TearDown() override {
        // The screen is cleaned up while the engine still runs, before the base class takes it
        // down.
        if (started) gamepad_demo_cleanup();
        started_engine::TearDown();
    }
};

// Each failing step fails the set-up with its report: the record, the title,
// the key-down callback. A later set-up starts afresh.
TEST_F(GamepadDemoSetUp, EachFailingStepFailsTheSetUp) {
    if (!ready()) return;
    ASSERT_TRUE(shared_fonts_setup());
    ASSERT_NO_FATAL_FAILURE(
        expect_setup_fails_per_allocation(gamepad_demo_setup, gamepad_demo_cleanup, "GAMEPAD_DEMO"));
    {
        log_capture log;
        {
            // The inner block limits the failing growth to this one set-up; the cleanup and the
            // final set-up run after it.
            failing_realloc no_growth;
            failing_realloc::fail = true;  // the key-down list is still empty
            EXPECT_FALSE(gamepad_demo_setup());
        }
        // Cleanup follows a set-up that stopped half way, so it has to cope with a screen that is
        // only partly built.
        gamepad_demo_cleanup();
        const auto errors = log.errors();
        ASSERT_EQ(errors.size(), 1u);
        // rfind with start position 0 matches only at the beginning, so this tests the prefix and
        // leaves the rest of the message free.
        EXPECT_EQ(errors[0].rfind("ERROR: [CALLBACK_ARRAY] ", 0), 0u) << errors[0];
    }
    // Succeeds only if the failed attempts left nothing behind that blocks a new start. TearDown
    // cleans this one up.
    EXPECT_TRUE(gamepad_demo_setup());
}

// The screen at (16, 84) and (480, 84) in the default 800 x 450 view.
constexpr int READOUT_X = 480;
constexpr int ROW_Y = 96;  // axis 0; one row per 12
// The left stick's line; the right stick's follows 12 lower.
constexpr int STICK_Y = 192;
constexpr int HELD_LIST_Y = 240;
constexpr int FOOTER_Y = 450 - 24;
constexpr int LB_INSIDE_X = 16 + 20 + 3;  // inside {36, 84, 74, 18}, clear of its caption
// The RB probe uses this height too, as both shoulder buttons lie in the same row.
constexpr int LB_INSIDE_Y = 84 + 3;
constexpr int RB_INSIDE_X = 16 + 346 + 3;
// Diagram coordinates plus the diagram's origin: (150, 196) from (16, 84) is (166, 280), the
// centre of the left disc.
constexpr int LEFT_STICK_X = 16 + 150;
constexpr int LEFT_STICK_Y = 84 + 196;

// Runs the screen in a started engine and gives the tests one frame of work, key events and text
// checks against the drawn pixels.
class GamepadDemoScreen : public started_engine {
protected:
    void SetUp() override {
        // Other tests' windows take the focus on a shared display; SDL drops
        // the pad's presses while no window of this process has it.
        SDL_SetHintWithPriority(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1", SDL_HINT_OVERRIDE);
        // Starts the engine after the hint is set, so the hint already holds when SDL begins to
        // deliver joystick events.
        started_engine::SetUp();
        if (!ready()) return;
        // A real controller would supply its own name, axes and buttons in place of the virtual
        // pad's, so the expected pixels could not match.
        if (gamepad_connected()) GTEST_SKIP() << "a real controller is connected";
        ASSERT_TRUE(shared_fonts_setup());
        ASSERT_TRUE(gamepad_demo_setup());
    }

    void TearDown() override {
        // TearDown also runs after a skip in SetUp, when the screen was never set up, so cleanup
        // has to accept that state as well.
        if (started) gamepad_demo_cleanup();
        started_engine::TearDown();
        // The hint is global to the process; it goes back only after the engine is down, so other
        // tests get the default.
        SDL_ResetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS);
    }

    // One frame's polling (joystick changes and pushed events) and the tick.
    static void frame() {
        // Polling comes first, so the tick draws the pad state and key presses that arrived just
        // before it.
        engine_event_poll();
        gamepad_demo_tick();
    }

    // Only queues the key. Nothing reacts until the next engine_event_poll, which lets a test look
    // at the state between the poll and the tick.
    static void key_down(SDL_Keycode key, bool repeat = false) {
        // The fields that are not set stay zero, among them the modifiers.
        SDL_Event event{};
        event.type = SDL_EVENT_KEY_DOWN;
        event.key.key = key;
        event.key.down = true;
        event.key.repeat = repeat;
        // The event names the engine's own window, as a real key press there would.
        event.key.windowID = SDL_GetWindowID(engine_window());
        ASSERT_TRUE(SDL_PushEvent(&event));
    }

    static void expect_text(const frame_pixels& shot, int x, int y, const std::string& text, SDL_Color colour,
                            SDL_Color background = BACKGROUND) {
        // The background is compared along with the glyphs, so text on a coloured control needs
        // that control's fill passed in.
        ASSERT_NO_FATAL_FAILURE(expect_debug_text(shot, x, y, text, colour, background));
    }

    // The confirmation sits in the middle of the line and moves the ESC part to the right, so the
    // two footers are checked as whole lines.
    static void expect_footer(const frame_pixels& shot, bool sent) {
        if (sent) {
            expect_text(shot, 16, FOOTER_Y, "R  rumble test  (sent)        ESC  back to menu", ACTIVE);
        } else {
            expect_text(shot, 16, FOOTER_Y, "R  rumble test        ESC  back to menu", TEXT_DIM);
        }
    }
};

TEST_F(GamepadDemoScreen, WithoutControllerEverythingShowsAbsent) {
    // R is pressed with no pad to receive it; the footer check further down shows that this does
    // not count as sent.
    key_down(SDLK_R);
    frame();
    const frame_pixels shot(engine_renderer());
    expect_text(shot, 16, 54, "NO CONTROLLER   No controller   [none]", TEXT_DIM);
    expect_text(shot, READOUT_X, 84, "AXIS            RAW     VALUE", TEXT_DIM);
    const char* const captions[] = {"LEFT X", "LEFT Y", "RIGHT X", "RIGHT Y", "L TRIGGER", "R TRIGGER"};
    for (int axis = 0; axis < 6; axis++) {
        std::string row = captions[axis];
        // Captions are padded to 12 characters so that the dashes land in the columns of the
        // heading.
        row.resize(12, ' ');
        expect_text(shot, READOUT_X, ROW_Y + 12 * axis, row + "      -        -", TEXT_DIM);
    }
    expect_text(shot, READOUT_X, 180, "AFTER DEADZONE 0.15", TEXT_DIM);
    // The stick lines show zeros in normal text even without a pad, unlike the axis rows, which
    // turn to dashes.
    expect_text(shot, READOUT_X, STICK_Y, "LEFT   +0.000 +0.000  mag 0.000", TEXT);
    expect_text(shot, READOUT_X, STICK_Y + 12, "RIGHT  +0.000 +0.000  mag 0.000", TEXT);
    expect_text(shot, READOUT_X, 228, "HELD", TEXT_DIM);
    expect_text(shot, READOUT_X, HELD_LIST_Y, "none", TEXT_DIM);
    expect_footer(shot, false);

    // The diagram: absent fills, outlined, with dim captions and the face
    // buttons' positional fallbacks; no control shows as active.
    EXPECT_TRUE(shot.is(LB_INSIDE_X, LB_INSIDE_Y, ABSENT));
    // The count covers x from 36 up to but not including 110 on the single row 84, which is the
    // full 74 pixels.
    EXPECT_EQ(shot.count(36, 84, 110, 85, OUTLINE), 74) << "the top edge of LB";
    // The origin is worked out by hand: 20 + 37 is the middle of LB's 74 width, less 8 for two
    // glyphs, and 9 - 4 centres it in the height of 18.
    expect_text(shot, 16 + 20 + 37 - 8, 84 + 9 - 4, "LB", TEXT_DIM, ABSENT);
    expect_text(shot, 16 + 356 - 4, 84 + 78 - 4, "Y", TEXT_DIM, ABSENT);
    expect_text(shot, 16 + 324 - 4, 84 + 110 - 4, "X", TEXT_DIM, ABSENT);
    expect_text(shot, 16 + 388 - 4, 84 + 110 - 4, "B", TEXT_DIM, ABSENT);
    expect_text(shot, 16 + 356 - 4, 84 + 142 - 4, "A", TEXT_DIM, ABSENT);
    EXPECT_TRUE(shot.is(LEFT_STICK_X, LEFT_STICK_Y, ABSENT)) << "the dot sits on the disc's centre";
    // 20 to the right of the centre is still on the disc but clear of the dot, so the two probes
    // check both parts.
    EXPECT_TRUE(shot.is(LEFT_STICK_X + 20, LEFT_STICK_Y, ABSENT));
    // Covers the whole 800 x 450 view, so a control lit by mistake is caught wherever it is.
    EXPECT_EQ(shot.count(0, 0, 800, 450, ACTIVE), 0);
}

TEST_F(GamepadDemoScreen, RumbleIsConfirmedOnlyWhenTheRequestWentThrough) {
    // Declared before the pads that hold its address, so it is destroyed after them. Both pads of
    // this test report to it.
    virtual_pad::rumble_record rumble;
    virtual_pad pad("Rumble Pad", &rumble);
    frame();
    {
        const frame_pixels shot(engine_renderer());
        expect_text(shot, 16, 54, "CONNECTED   Rumble Pad   [standard]", ACTIVE);
    }
    key_down(SDLK_R, true);  // an auto-repeat asks for nothing
    frame();
    EXPECT_EQ(rumble.calls, 0);
    EXPECT_EQ(_gamepad_demo_rumble_timer(), 0.0);

    key_down(SDLK_R);
    // Only the events are polled here. The request goes out from the key-down handling, before any
    // tick, so the timer can be compared with exactly 0.4.
    engine_event_poll();
    EXPECT_EQ(rumble.calls, 1);
    EXPECT_EQ(rumble.low, 0xC000);
    EXPECT_EQ(rumble.high, 0xC000);
    EXPECT_EQ(_gamepad_demo_rumble_timer(), 0.4);
    // engine_tick has not run since the key press, so this tick has the full confirmation to draw.
    gamepad_demo_tick();
    {
        const frame_pixels shot(engine_renderer());
        expect_footer(shot, true);
    }
    // A second R restarts the confirmation at 0.4 s.
    engine_tick();  // a frame's worth of time off the timer from here on
    frame();
    // Makes sure that time has really been taken off; without this, the check for 0.4 below would
    // prove nothing.
    ASSERT_LT(_gamepad_demo_rumble_timer(), 0.4);
    key_down(SDLK_R);
    engine_event_poll();
    // The timer is set again, not added to, so two presses do not show the confirmation for
    // longer.
    EXPECT_EQ(_gamepad_demo_rumble_timer(), 0.4);

    // A controller that refuses leaves the timer and shows nothing.
    rumble.accept = false;
    // The first pad has to go before the second arrives, so that the screen talks to the refusing
    // one; the name check below confirms the switch.
    pad.detach();
    virtual_pad refusing("Refusing Pad", &rumble);
    frame();
    ASSERT_STREQ(gamepad_name(), "Refusing Pad");
    // The old confirmation must run out first, or the footer would still say sent. Frame start and
    // engine tick are needed because they advance the frame time that the countdown uses.
    while (_gamepad_demo_rumble_timer() > 0.0) {
        engine_frame_start();
        engine_tick();
        gamepad_demo_tick();
    }
    // The timer usually stops a little below zero, so the refused press is compared with this
    // value and not with 0.
    const double idle = _gamepad_demo_rumble_timer();
    key_down(SDLK_R);
    frame();
    EXPECT_EQ(_gamepad_demo_rumble_timer(), idle);
    const frame_pixels shot(engine_renderer());
    expect_footer(shot, false);
}

// The pad's name, outside text, is shown as it stands, never as a format.
TEST_F(GamepadDemoScreen, PadWithoutRumbleShowsNoConfirmation) {
    virtual_pad pad("%s%n Pad");
    frame();
    ASSERT_TRUE(gamepad_connected());
    key_down(SDLK_R);
    frame();
    // No request succeeded, so the timer was never started and is exactly 0 with no rounding to
    // allow for.
    EXPECT_EQ(_gamepad_demo_rumble_timer(), 0.0);
    const frame_pixels shot(engine_renderer());
    expect_text(shot, 16, 54, "CONNECTED   %s%n Pad   [standard]", ACTIVE);
    expect_footer(shot, false);
}

// Each axis row shows the raw value and the value after the per-axis dead
// zone; the stick lines the pair after the radial one.
TEST_F(GamepadDemoScreen, AxisRowsAndStickLines) {
    // One pad serves all the rows, and axes keep their values between them. RIGHT Y stays at 16384
    // and shows up again in the stick lines at the end.
    virtual_pad pad("Axis Pad");
    struct row {
        SDL_GamepadAxis axis;
        Sint16 value;  // virtual: triggers map -32768..32767 onto 0..32767
        const char* text;
    };
    // Outside the dead zone of 0.15 the rest of the range is stretched back to 0..1: 16384 / 32767
    // = 0.5, and (0.5 - 0.15) / 0.85 = 0.412. 4000 / 32767 = 0.122 lies inside and shows 0.
    const row rows[] = {
        {SDL_GAMEPAD_AXIS_LEFTX, 0, "LEFT X            0   +0.000"},
        {SDL_GAMEPAD_AXIS_LEFTX, 4000, "LEFT X         4000   +0.000"},  // inside the dead zone
        {SDL_GAMEPAD_AXIS_LEFTX, -32768, "LEFT X       -32768   -1.000"},
        {SDL_GAMEPAD_AXIS_RIGHTY, 16384, "RIGHT Y       16384   +0.412"},
        {SDL_GAMEPAD_AXIS_LEFT_TRIGGER, -32768, "L TRIGGER         0   +0.000"},
        {SDL_GAMEPAD_AXIS_RIGHT_TRIGGER, 32767, "R TRIGGER     32767   +1.000"},
    };
    for (const row& r : rows) {
        pad.set_axis(r.axis, r.value);
        frame();
        const frame_pixels shot(engine_renderer());
        // The row's position comes from SDL's axis number, so the readout must list the axes in
        // SDL's order.
        expect_text(shot, READOUT_X, ROW_Y + 12 * r.axis, r.text, TEXT);
    }

    // Both axes at their limit make a vector of length 1.414. The axis rows treat each axis alone
    // and show 1.000, while the radial result is cut to length 1, or 0.707 on each axis. The dot
    // follows the per-axis pair: with the radial one it would move only about 28.
    pad.set_axis(SDL_GAMEPAD_AXIS_LEFTX, 32767);
    pad.set_axis(SDL_GAMEPAD_AXIS_LEFTY, 32767);
    frame();
    const frame_pixels shot(engine_renderer());
    expect_text(shot, READOUT_X, ROW_Y, "LEFT X        32767   +1.000", TEXT);
    expect_text(shot, READOUT_X, ROW_Y + 12, "LEFT Y        32767   +1.000", TEXT);
    expect_text(shot, READOUT_X, STICK_Y, "LEFT   +0.707 +0.707  mag 1.000", TEXT);
    // With x at 0 the radial dead zone gives the same 0.412 as the per-axis one, so length and y
    // agree.
    expect_text(shot, READOUT_X, STICK_Y + 12, "RIGHT  +0.000 +0.412  mag 0.412", TEXT);
    // The dot goes 40 along each axis, outside the disc.
    EXPECT_EQ(shot.count(LEFT_STICK_X + 39, LEFT_STICK_Y + 39, LEFT_STICK_X + 42, LEFT_STICK_Y + 42, ACTIVE), 9);
    // Fully pulled, the right trigger's bar is filled across its 74 units.
    EXPECT_EQ(shot.count(16 + 346 + 1, 84 + 26 + 2, 16 + 346 + 73, 84 + 26 + 3, ACTIVE), 72);
    // The range leaves out one outline pixel at each end, so 72 of the 74 are counted.
    EXPECT_EQ(shot.count(16 + 20 + 1, 84 + 26 + 2, 16 + 20 + 73, 84 + 26 + 3, IDLE), 72) << "LT released";
}

TEST_F(GamepadDemoScreen, HeldButtonsInSdlOrderLightTheirControls) {
    virtual_pad pad("Button Pad");
    pad.set_button(SDL_GAMEPAD_BUTTON_START, true);
    pad.set_button(SDL_GAMEPAD_BUTTON_LEFT_SHOULDER, true);
    frame();
    const frame_pixels shot(engine_renderer());
    // The names come from SDL's mapping strings, so the shoulder button is "leftshoulder" here but
    // LB in the diagram.
    expect_text(shot, READOUT_X, HELD_LIST_Y, "start leftshoulder", ACTIVE);
    EXPECT_TRUE(shot.is(LB_INSIDE_X, LB_INSIDE_Y, ACTIVE));
    // On the active fill the caption switches to its dark colour, so both the text and its
    // background differ from the idle case.
    expect_text(shot, 16 + 20 + 37 - 8, 84 + 9 - 4, "LB", LABEL_ON, ACTIVE);
    EXPECT_TRUE(shot.is(16 + 250 + 2, 84 + 76 + 2, ACTIVE)) << "start";
    // RB was not pressed and must stay idle, which shows that a press lights its own control and
    // not the pair.
    EXPECT_TRUE(shot.is(RB_INSIDE_X, LB_INSIDE_Y, IDLE));
    expect_text(shot, 16 + 346 + 37 - 8, 84 + 9 - 4, "RB", TEXT, IDLE);
}

// A pad made without LB and without the left stick's y axis: LB draws
// absent, and the left stick, missing one of its axes, is absent as a whole.
TEST_F(GamepadDemoScreen, ControlsMissingFromThePadDrawAbsent) {
    // Bit n of the masks stands for button or axis n. All bits are set first, then the one to
    // leave out is cleared.
    const Uint32 all_buttons = (1u << SDL_GAMEPAD_BUTTON_COUNT) - 1;
    const Uint32 all_axes = (1u << SDL_GAMEPAD_AXIS_COUNT) - 1;
    virtual_pad pad("Partial Pad", nullptr, all_buttons & ~(1u << SDL_GAMEPAD_BUTTON_LEFT_SHOULDER),
                    all_axes & ~(1u << SDL_GAMEPAD_AXIS_LEFTY));
    frame();
    ASSERT_TRUE(gamepad_connected());
    // Checks that the mask reached the engine's view of the pad before the pixels are judged.
    ASSERT_FALSE(gamepad_has_button(SDL_GAMEPAD_BUTTON_LEFT_SHOULDER));
    const frame_pixels shot(engine_renderer());
    EXPECT_TRUE(shot.is(LB_INSIDE_X, LB_INSIDE_Y, ABSENT));
    expect_text(shot, 16 + 20 + 37 - 8, 84 + 9 - 4, "LB", TEXT_DIM, ABSENT);
    EXPECT_TRUE(shot.is(RB_INSIDE_X, LB_INSIDE_Y, IDLE));
    EXPECT_TRUE(shot.is(LEFT_STICK_X + 20, LEFT_STICK_Y, ABSENT)) << "left stick disc";
    EXPECT_TRUE(shot.is(LEFT_STICK_X, LEFT_STICK_Y, ABSENT)) << "left stick dot";
    // The right stick has both of its axes and stays idle, so the missing axis affects only its
    // own stick.
    EXPECT_TRUE(shot.is(16 + 300 + 20, LEFT_STICK_Y, IDLE)) << "right stick disc";
    // The readout goes by single axis, unlike the disc: LEFT Y turns to dashes while LEFT X keeps
    // its value.
    expect_text(shot, READOUT_X, ROW_Y + 12, "LEFT Y            -        -", TEXT_DIM);
    expect_text(shot, READOUT_X, ROW_Y, "LEFT X            0   +0.000", TEXT);
}

}  // namespace
