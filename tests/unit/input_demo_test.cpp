// The input actions screen: the arena and the marker's movement as plain
// values; then the screen inside a started engine, fed pushed events and
// held keys, checked by its counters and the pixels it drew.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/engine.h"
#include "engine/main.h"
#include "input/input.h"
#include "screens/input_demo.h"
#include "screens/input_demo_internal.h"
#include "tests/support/debug_text.h"
#include "tests/support/demo_palette.h"
#include "tests/support/screen_setup.h"
#include "tests/support/started_engine.h"

namespace {

using namespace demo_palette;

// The arena starts at 16,202 and takes the view less 32 in width and 242 in height, but at least
// 16 each way: 800 x 450 gives 768 x 208, and 48 x 258 is the last size that meets the minimum
// without clamping.
TEST(InputDemoArena, FollowsTheViewAndKeepsItsMinimumSize) {
    struct row {
        float w, h;
        SDL_FRect arena;
    };
    const row rows[] = {
        {800, 450, {16, 202, 768, 208}},
        {1280, 720, {16, 202, 1248, 478}},
        {49, 259, {16, 202, 17, 17}},
        {48, 258, {16, 202, 16, 16}},
        {47, 257, {16, 202, 16, 16}},
        {0, 0, {16, 202, 16, 16}},
    };
    for (const row& r : rows) {
        const SDL_FRect a = _input_demo_arena_for(r.w, r.h);
        EXPECT_EQ(a.x, r.arena.x) << r.w << "x" << r.h;
        EXPECT_EQ(a.y, r.arena.y) << r.w << "x" << r.h;
        EXPECT_EQ(a.w, r.arena.w) << r.w << "x" << r.h;
        EXPECT_EQ(a.h, r.arena.h) << r.w << "x" << r.h;
    }
}

// Positions are relative to the arena and mark the marker's top left corner, so its room is the
// arena less the 16 x 16 marker. Speed is 160 units a second on each axis, doubled by run: 0.25 s
// moves 40, or 80 when running. Opposite directions cancel, and a diagonal is not slowed down.
TEST(InputDemoMove, HeldActionsAndClamping) {
    const SDL_FRect arena = {16, 202, 768, 208};  // the marker's room: 0..752 by 0..192
    struct row {
        std::vector<input_action> held;
        double dt;
        SDL_FPoint from, to;
    };
    const row rows[] = {
        {{}, 0.25, {100, 100}, {100, 100}},
        {{INPUT_ACTION_RIGHT, INPUT_ACTION_DOWN}, 0.25, {100, 100}, {140, 140}},  // 160 per axis
        {{INPUT_ACTION_RIGHT, INPUT_ACTION_DOWN, INPUT_ACTION_RUN}, 0.25, {100, 100}, {180, 180}},
        {{INPUT_ACTION_LEFT, INPUT_ACTION_UP}, 0.25, {100, 100}, {60, 60}},
        {{INPUT_ACTION_LEFT, INPUT_ACTION_RIGHT}, 0.25, {100, 100}, {100, 100}},
        {{INPUT_ACTION_LEFT, INPUT_ACTION_RIGHT, INPUT_ACTION_UP}, 0.25, {100, 100}, {100, 60}},
        {{INPUT_ACTION_RUN, INPUT_ACTION_JUMP, INPUT_ACTION_PAUSE}, 0.25, {100, 100}, {100, 100}},
        {{INPUT_ACTION_LEFT, INPUT_ACTION_UP}, 10.0, {100, 100}, {0, 0}},
        {{INPUT_ACTION_RIGHT, INPUT_ACTION_DOWN}, 10.0, {100, 100}, {752, 192}},
        {{INPUT_ACTION_RIGHT}, 0.0, {900, -5}, {752, 0}},  // a shrunk arena clamps at once
    };
    for (const row& r : rows) {
        bool held[INPUT_ACTION_COUNT] = {};
        for (input_action a : r.held) held[a] = true;
        const SDL_FPoint p = _input_demo_move(r.from, r.dt, held, arena);
        EXPECT_EQ(p.x, r.to.x) << "row to " << r.to.x << "," << r.to.y;
        EXPECT_EQ(p.y, r.to.y) << "row to " << r.to.x << "," << r.to.y;
    }
    bool right[INPUT_ACTION_COUNT] = {};
    right[INPUT_ACTION_RIGHT] = true;
    // A 16 x 16 arena leaves 16 - 16 = 0 units of room, so a whole second to the right moves
    // nothing.
    const SDL_FPoint p = _input_demo_move({0, 0}, 1.0, right, {16, 202, 16, 16});
    EXPECT_EQ(p.x, 0.0f) << "the smallest arena holds the marker at 0";
}

// Stands in for the keyboard's held state. It outlives a single test, which is why SetUp clears
// it.
bool fake_keys[SDL_SCANCODE_COUNT];
// Has the shape of SDL_GetKeyboardState, where the count pointer may be null.
const bool* fake_keyboard_state(int* numkeys) {
    if (numkeys) *numkeys = SDL_SCANCODE_COUNT;
    return fake_keys;
}

constexpr double STEP = 1.0 / 60.0;
constexpr int ARENA_X = 16;
constexpr int ARENA_Y = 202;
constexpr int PAUSED_X = ARENA_X + 8;
constexpr int PAUSED_Y = ARENA_Y + 8;

// Puts the screen in a started engine and drives it by hand. Presses arrive as events pushed to
// SDL's queue, held keys through fake_keys; the two are independent, so a test that needs both
// sets both.
class InputDemoScreen : public started_engine {
protected:
    // The order matters: the engine first, then the fake keyboard, the shared fonts and the screen
    // itself. The screen's record exists once input_demo_setup has succeeded, so demo is fetched
    // last.
    void SetUp() override {
        started_engine::SetUp();
        if (!ready()) return;
        SDL_zeroa(fake_keys);
        _input_set_keyboard_state(fake_keyboard_state);
        ASSERT_TRUE(shared_fonts_setup());
        ASSERT_TRUE(input_demo_setup());
        demo = _input_demo_state();
    }

    // Undoes SetUp in reverse: the screen goes while the engine still runs, and the fake keyboard
    // is removed even if the engine did not start, because GoogleTest calls TearDown after a
    // failed SetUp as well.
    void TearDown() override {
        if (started) input_demo_cleanup();
        _input_set_keyboard_state(nullptr);
        started_engine::TearDown();
    }

    // One frame as the main loop runs it: polling, the fixed steps, the tick.
    static void frame(int steps) {
        engine_event_poll();
        for (int i = 0; i < steps; i++) {
            input_fixed_step_begin();
            input_demo_fixed_update(STEP);
            input_fixed_step_end();
        }
        input_demo_tick();
    }

    // SDL copies the event into its queue, so passing the address of a local is enough.
    static void push(SDL_Event event) { ASSERT_TRUE(SDL_PushEvent(&event)); }
    // Queues the press alone. The key does not count as held unless the test also sets it in
    // fake_keys.
    static void key_down(SDL_Scancode scancode) {
        SDL_Event event{};
        event.type = SDL_EVENT_KEY_DOWN;
        event.key.scancode = scancode;
        event.key.key = SDL_GetKeyFromScancode(scancode, SDL_KMOD_NONE, false);
        event.key.down = true;
        event.key.windowID = SDL_GetWindowID(engine_window());
        push(event);
    }

    // Points at the screen's live record, so values read after a frame are the new ones; a test
    // that compares must copy the old value first.
    const input_demo_record* demo = nullptr;
};

// A press counts once in each column, however many fixed steps run in the
// frame that polled it: none (the next frame's step sees it), one or two.
TEST_F(InputDemoScreen, OneTapCountsOneStepAndOneTick) {
    for (int steps : {0, 1, 2}) {
        const int32_t step_before = demo->step_counts[INPUT_ACTION_JUMP];
        const int32_t tick_before = demo->tick_counts[INPUT_ACTION_JUMP];
        key_down(SDL_SCANCODE_SPACE);
        frame(steps);
        EXPECT_EQ(demo->tick_counts[INPUT_ACTION_JUMP], tick_before + 1) << steps;
        // With no step in this frame the step column lags behind the tick column; the frame(1)
        // below delivers the waiting press and brings it level.
        EXPECT_EQ(demo->step_counts[INPUT_ACTION_JUMP], step_before + (steps > 0 ? 1 : 0)) << steps;
        frame(1);
        // Three more steps in two frames: a press that was not used up would be counted again
        // here.
        frame(2);
        EXPECT_EQ(demo->tick_counts[INPUT_ACTION_JUMP], tick_before + 1) << steps;
        EXPECT_EQ(demo->step_counts[INPUT_ACTION_JUMP], step_before + 1) << steps;
    }
    for (int32_t action = 0; action < INPUT_ACTION_COUNT; action++) {
        if (action == INPUT_ACTION_JUMP) continue;
        EXPECT_EQ(demo->step_counts[action], 0) << action;
        EXPECT_EQ(demo->tick_counts[action], 0) << action;
    }
    const frame_pixels shot(engine_renderer());
    // The table has one line per action, 12 pixels apart from y 90. Both counters show 3, one tap
    // for each of the three rounds.
    const int jump_y = 90 + 12 * INPUT_ACTION_JUMP;
    expect_debug_text(shot, 144, jump_y, "3", TEXT, BACKGROUND);
    expect_debug_text(shot, 200, jump_y, "3", TEXT, BACKGROUND);
    expect_debug_text(shot, 16, jump_y, "jump", TEXT, BACKGROUND);
    expect_debug_text(shot, 256, jump_y, "Space, Z, pad:a", TEXT_DIM, BACKGROUND);
}

// Right is held from the start, and P pauses in the very step that sees it, before the marker
// moves. Space pressed during the pause still counts in both columns and starts the flash.
TEST_F(InputDemoScreen, PauseStopsTheMarkerWhileCountsAndTheFlashGoOn) {
    const SDL_FPoint start = demo->position;
    // (768 - 16) / 2 = 376, and below (208 - 16) / 2 = 96.
    EXPECT_EQ(start.x, 376.0f);  // centred in the 768 x 208 arena
    EXPECT_EQ(start.y, 96.0f);
    fake_keys[SDL_SCANCODE_RIGHT] = true;
    key_down(SDL_SCANCODE_P);
    frame(1);
    EXPECT_TRUE(demo->paused);
    EXPECT_EQ(demo->position.x, start.x);
    key_down(SDL_SCANCODE_SPACE);
    frame(1);
    EXPECT_EQ(demo->position.x, start.x);
    EXPECT_EQ(demo->step_counts[INPUT_ACTION_JUMP], 1);
    EXPECT_EQ(demo->tick_counts[INPUT_ACTION_JUMP], 1);
    EXPECT_GT(demo->flash_timer, 0.0);
    {
        const frame_pixels shot(engine_renderer());
        expect_debug_text(shot, PAUSED_X, PAUSED_Y, "PAUSED", FLASH, BACKGROUND);
        // All 16 * 16 = 256 pixels of the marker have the flash colour.
        EXPECT_EQ(shot.count(ARENA_X + 376, ARENA_Y + 96, ARENA_X + 392, ARENA_Y + 112, FLASH), 256)
            << "the marker flashes";
        EXPECT_TRUE(shot.is(100 + 4, 90 + 12 * INPUT_ACTION_RIGHT + 4, ACTIVE)) << "right is held";
        EXPECT_TRUE(shot.is(100 + 4, 90 + 12 * INPUT_ACTION_LEFT + 4, IDLE));
    }
    // The flash runs out in fixed-step time; P again resumes.
    for (int i = 0; i < 15; i++) frame(1);
    EXPECT_LE(demo->flash_timer, 0.0);
    key_down(SDL_SCANCODE_P);
    frame(1);
    EXPECT_FALSE(demo->paused);
    // P takes effect before the move when resuming too, so this one frame already moves the marker
    // by 160 / 60 = 2.67 units.
    EXPECT_FLOAT_EQ(demo->position.x, start.x + 160.0f * STEP);
    EXPECT_EQ(demo->step_counts[INPUT_ACTION_PAUSE], 2);
    EXPECT_EQ(demo->tick_counts[INPUT_ACTION_PAUSE], 2);
    const frame_pixels shot(engine_renderer());
    // Six letters of 8 x 8 pixels make the 48 x 8 area where the word stood.
    EXPECT_EQ(shot.count(PAUSED_X, PAUSED_Y, PAUSED_X + 48, PAUSED_Y + 8, FLASH), 0) << "no PAUSED";
}

// No pad is attached: the button event by itself is enough for a press.
TEST_F(InputDemoScreen, GamepadStartCountsPause) {
    SDL_Event event{};
    event.type = SDL_EVENT_GAMEPAD_BUTTON_DOWN;
    event.gbutton.button = SDL_GAMEPAD_BUTTON_START;
    event.gbutton.down = true;
    push(event);
    frame(1);
    EXPECT_EQ(demo->step_counts[INPUT_ACTION_PAUSE], 1);
    EXPECT_EQ(demo->tick_counts[INPUT_ACTION_PAUSE], 1);
    EXPECT_TRUE(demo->paused);
}

// Right and Down held for half a second of steps: 80 units along each axis,
// drawn there once the tick interpolates to the last step.
TEST_F(InputDemoScreen, HeldKeysMoveTheMarker) {
    fake_keys[SDL_SCANCODE_RIGHT] = true;
    fake_keys[SDL_SCANCODE_S] = true;
    for (int i = 0; i < 30; i++) frame(1);
    // 30 steps of 1/60 s at 160 units a second make 80. The tolerance covers the rounding that
    // adds up over the steps.
    EXPECT_NEAR(demo->position.x, 376.0f + 80.0f, 1e-3f);
    EXPECT_NEAR(demo->position.y, 96.0f + 80.0f, 1e-3f);
    fake_keys[SDL_SCANCODE_LSHIFT] = true;
    for (int i = 0; i < 30; i++) frame(1);
    // Running doubles the speed, so the same half second adds 160 across. Down would go from 176
    // to 336 and stops at 192, which is exact because the clamp sets it.
    EXPECT_NEAR(demo->position.x, 376.0f + 80.0f + 160.0f, 1e-3f);
    EXPECT_EQ(demo->position.y, 192.0f) << "clamped to the arena's floor";

    fake_keys[SDL_SCANCODE_RIGHT] = false;
    fake_keys[SDL_SCANCODE_S] = false;
    frame(1);  // the last step moves nothing: previous and current agree
    const frame_pixels shot(engine_renderer());
    // 16 + 376 + 240 = 632, the 240 being 80 walked and 160 run.
    const int x = ARENA_X + 376 + 240;
    const int y = ARENA_Y + 192;
    // The 16 x 16 marker, within the pixel the steps' rounding leaves open.
    EXPECT_EQ(shot.count(x - 1, y, x + 17, y + 16, ACTIVE), 256);
    // The 14 inner columns are covered whether the marker's x was rounded up or down, so they must
    // be filled without a gap.
    EXPECT_EQ(shot.count(x + 1, y, x + 15, y + 16, ACTIVE), 14 * 16);
    // The arena's outline: its top edge across the view, less the margins.
    EXPECT_EQ(shot.count(0, ARENA_Y, 800, ARENA_Y + 1, OUTLINE), 768);
    expect_debug_text(shot, 16, 54, "NO CONTROLLER   No controller", TEXT_DIM, BACKGROUND);
    expect_debug_text(shot, 16, 450 - 24,
                      "Bindings: [input] in config/halvorn-engine.ini        ESC  back to menu", TEXT_DIM,
                      BACKGROUND);
}

// A binding text from the settings file is drawn as it stands, never as a
// format.
TEST_F(InputDemoScreen, BindingTextsAreDrawnAsTheyStand) {
    // The bind reports false as "%s%n" names no key, but the text is kept and is what the screen
    // shows.
    ASSERT_FALSE(input_bind(INPUT_ACTION_ATTACK, "%s%n, J"));
    // No fixed step is needed: the tick alone draws the table.
    frame(0);
    const frame_pixels shot(engine_renderer());
    expect_debug_text(shot, 256, 90 + 12 * INPUT_ACTION_ATTACK, "%s%n, J", TEXT_DIM, BACKGROUND);
}

// Leaves the screen's set-up to the test, which has to see it fail; TearDown only ends what the
// test left running.
class InputDemoSetUp : public started_engine {
protected:
    void TearDown() override {
        if (started) input_demo_cleanup();
        started_engine::TearDown();
    }
};

TEST_F(InputDemoSetUp, EachFailingStepFailsTheSetUp) {
    if (!ready()) return;
    ASSERT_TRUE(shared_fonts_setup());
    ASSERT_NO_FATAL_FAILURE(expect_setup_fails_per_allocation(input_demo_setup, input_demo_cleanup, "INPUT_DEMO"));
    // A failed set-up must leave no record behind, and the next line shows that a later one still
    // succeeds.
    EXPECT_EQ(_input_demo_state(), nullptr);
    EXPECT_TRUE(input_demo_setup());
}

}  // namespace
