// Inside a started engine (real windows, software renderer): the callback lists
// and the engine's own keys, the fade's tick, F12 requests, the drawing
// spaces and the system cursors.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/args.h"
#include "engine/capture.h"
#include "engine/engine.h"
#include "engine/transition.h"
#include "tests/support/log_capture.h"
#include "tests/support/temp_dir.h"
#include "tests/support/window_video.h"

namespace fs = std::filesystem;

namespace {

// The callbacks below are plain function pointers and can carry no state of their own, so they
// record their runs in this shared list. TearDown empties it, so one test's entries do not reach
// the next.
std::vector<std::string> calls;

// The comma operator appends the name first and then yields the return value. These three return
// true, which lets the next callback in the list run; cb_stop returns false, which ends the walk.
bool cb_a(SDL_Event*) { return calls.emplace_back("a"), true; }
bool cb_b(SDL_Event*) { return calls.emplace_back("b"), true; }
bool cb_c(SDL_Event*) { return calls.emplace_back("c"), true; }
bool cb_stop(SDL_Event*) { return calls.emplace_back("stop"), false; }

// Gives each test its own started engine, with a fresh temporary directory as the current one, so
// relative paths such as "captures" land there and go away with it.
class EngineEvents : public ::testing::Test {
protected:
    void SetUp() override {
        // A skip returns from SetUp at once, but TearDown still runs. started_ is then false and
        // both paths are empty, which is why TearDown tests each of them before using it.
        if (const char* missing = window_video_missing()) GTEST_SKIP() << missing;
        dir_ = make_temp_dir(fs::temp_directory_path(), "halvorn-engine-");
        ASSERT_FALSE(dir_.empty());
        previous_dir_ = fs::current_path();
        fs::current_path(dir_);
        // An ASSERT inside start only returns from start itself. The wrapper makes that failure
        // end SetUp too, so no test body runs without an engine.
        ASSERT_NO_FATAL_FAILURE(start({}));
    }

    void TearDown() override {
        // The engine stops first, while the temporary directory is still the current one. The
        // working directory is then put back before the removal, since some platforms refuse to
        // delete a directory in use.
        if (started_) engine_stop();
        calls.clear();
        if (!previous_dir_.empty()) fs::current_path(previous_dir_);
        // The error_code overload reports a failed removal here instead of throwing out of
        // TearDown.
        std::error_code ignored;
        if (!dir_.empty()) fs::remove_all(dir_, ignored);
        SDL_ResetHint(SDL_HINT_VIDEO_DRIVER);
        SDL_ResetHint(SDL_HINT_RENDER_DRIVER);
        SDL_ResetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION);
    }

    // Starts the engine with extra command-line arguments, stopping a running one first. A test
    // can therefore call it again to replace the engine that SetUp started.
    void start(std::vector<std::string> extra) {
        if (started_) engine_stop();
        // Cleared before the asserts below, so that a restart that fails half way does not make
        // TearDown stop the engine a second time.
        started_ = false;
        // SDL forgets its hints when it quits, so they are set for every start.
        SDL_SetHintWithPriority(SDL_HINT_VIDEO_DRIVER, window_video_driver(), SDL_HINT_OVERRIDE);
        SDL_SetHintWithPriority(SDL_HINT_RENDER_DRIVER, "software", SDL_HINT_OVERRIDE);
        SDL_SetHintWithPriority(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0", SDL_HINT_OVERRIDE);
        // Static, because argv points into these strings: a pointer kept from parsing stays valid
        // after this function returns, until the next start refills the list.
        static std::vector<std::string> held;
        held = {"halvorn", "--no-config-save"};
        held.insert(held.end(), extra.begin(), extra.end());
        std::vector<char*> argv;
        // The pointers are taken once held is complete, because the insert above may reallocate
        // and move the strings. With {"--capture-at", "2"} as extra, argv has four entries.
        for (auto& a : held) argv.push_back(a.data());
        ASSERT_EQ(args_parse(static_cast<int>(argv.size()), argv.data()), 0);
        ASSERT_TRUE(engine_start(ENGINE_TITLE));
        started_ = true;
        enter(ENGINE_STATE_TEXT_DEMO);
    }

    // The state as the main loop leaves it after a handled change, with no
    // screen set up and the fade idle.
    static void enter(int32_t state) {
        // After these calls the previous state equals the current one, which the tests rely on to
        // tell a finished change from a pending one. If the state is already current, the first
        // call changes nothing and the other two still settle it.
        engine_set_state(state);
        engine_state_change_handled();
        transition_screen_changed(state);
    }

    // Queues one key press and polls at once, so callbacks and engine keys have run by the time it
    // returns. Callers wrap it in ASSERT_NO_FATAL_FAILURE because its own ASSERT leaves only this
    // function.
    static void key_down(SDL_Keycode key, SDL_Keymod mod = SDL_KMOD_NONE, bool repeat = false) {
        SDL_Event event{};
        event.type = SDL_EVENT_KEY_DOWN;
        event.key.key = key;
        event.key.mod = mod;
        event.key.down = true;
        event.key.repeat = repeat;
        ASSERT_TRUE(SDL_PushEvent(&event));
        engine_event_poll();
    }

    fs::path dir_;
    fs::path previous_dir_;
    bool started_ = false;
};

TEST_F(EngineEvents, CallbacksRunInListOrder) {
    for (event_callback f : {cb_a, cb_b, cb_c, cb_a}) ASSERT_TRUE(engine_add_callback(SDL_EVENT_KEY_DOWN, f));
    ASSERT_NO_FATAL_FAILURE(key_down(SDLK_X));
    EXPECT_EQ(calls, (std::vector<std::string>{"a", "b", "c", "a"})) << "twice registered runs twice";
    calls.clear();
    // One removal takes the first occurrence; the last element fills its place.
    ASSERT_TRUE(engine_remove_callback(SDL_EVENT_KEY_DOWN, cb_a));
    ASSERT_NO_FATAL_FAILURE(key_down(SDLK_X));
    EXPECT_EQ(calls, (std::vector<std::string>{"a", "b", "c"}));
    calls.clear();
    // The list is now a, b, c. Removing a moves c into the first place, leaving c, b, so a removal
    // can change the order in which the rest run.
    ASSERT_TRUE(engine_remove_callback(SDL_EVENT_KEY_DOWN, cb_a));
    ASSERT_NO_FATAL_FAILURE(key_down(SDLK_X));
    EXPECT_EQ(calls, (std::vector<std::string>{"c", "b"}));
    calls.clear();
    EXPECT_TRUE(engine_remove_callback(SDL_EVENT_KEY_DOWN, cb_a)) << "not in the list: still true";
    EXPECT_TRUE(engine_remove_callback(SDL_EVENT_MOUSE_MOTION, cb_a));
    ASSERT_TRUE(engine_remove_callback(SDL_EVENT_KEY_DOWN, cb_b));
    ASSERT_TRUE(engine_remove_callback(SDL_EVENT_KEY_DOWN, cb_c));
    ASSERT_NO_FATAL_FAILURE(key_down(SDLK_X));
    EXPECT_TRUE(calls.empty());
}

TEST_F(EngineEvents, FalseStopsLaterCallbacksButNotTheEngineKeys) {
    ASSERT_TRUE(engine_add_callback(SDL_EVENT_KEY_DOWN, cb_stop));
    ASSERT_TRUE(engine_add_callback(SDL_EVENT_KEY_DOWN, cb_a));
    ASSERT_NO_FATAL_FAILURE(key_down(SDLK_Q));
    EXPECT_EQ(engine_get_state(), ENGINE_STATE_TEXT_DEMO) << "Q without Ctrl does nothing";
    ASSERT_NO_FATAL_FAILURE(key_down(SDLK_Q, SDL_KMOD_RCTRL));
    // One "stop" for each press and no "a": the false result held back cb_a both times, yet Ctrl+Q
    // still reached the engine.
    EXPECT_EQ(calls, (std::vector<std::string>{"stop", "stop"}));
    EXPECT_EQ(engine_get_state(), ENGINE_STATE_QUIT);
    engine_remove_callback(SDL_EVENT_KEY_DOWN, cb_stop);
    engine_remove_callback(SDL_EVENT_KEY_DOWN, cb_a);
}

TEST_F(EngineEvents, UnsupportedTypesAreRefused) {
    log_capture log;
    // 0x1307 and 0x1308 are neighbours, so together they pin where the supported types end. A
    // refused type gives false, unlike a callback that is merely not in the list.
    EXPECT_FALSE(engine_add_callback(0x1308, cb_a));
    EXPECT_FALSE(engine_remove_callback(0x2000, cb_a));
    EXPECT_TRUE(engine_add_callback(0x1307, cb_a));
    EXPECT_TRUE(engine_remove_callback(0x1307, cb_a));
    EXPECT_EQ(log.errors(), (std::vector<std::string>{
                                "ERROR: [ENGINE] Attempting to add a callback for a type that is not supported: 0x1308",
                                "ERROR: [ENGINE] Attempting to remove a callback for a type that is not supported: 0x2000"}));
}

TEST_F(EngineEvents, QuitEventEndsTheRun) {
    SDL_Event quit{};
    quit.type = SDL_EVENT_QUIT;
    ASSERT_TRUE(SDL_PushEvent(&quit));
    engine_event_poll();
    EXPECT_EQ(engine_get_state(), ENGINE_STATE_QUIT);
}

// Escape held down on a screen, one auto-repeat a frame, frames run as the
// main loop runs them: the first press starts the fade and the repeats do
// nothing, also in the frame after the fade asked for the menu, whose events
// still reach the old screen; a repeat once the menu is set up quits.
TEST_F(EngineEvents, HeldEscapeQuitsOnlyOnceTheMenuIsSetUp) {
    ASSERT_NO_FATAL_FAILURE(key_down(SDLK_ESCAPE));
    const transition_record* t = transition_state();
    EXPECT_EQ(t->phase, TRANSITION_COVERING);
    EXPECT_EQ(t->target, ENGINE_STATE_MAIN_MENU);
    EXPECT_EQ(t->duration, 0.25);
    int frames = 0;
    // The cap of 100 turns a fade that never completes into a failed test instead of an endless
    // loop.
    while (engine_get_state() == ENGINE_STATE_TEXT_DEMO && frames < 100) {
        // Time advances and the tick runs before the key arrives. In the last round the tick has
        // already asked for the menu, so that repeat meets the new state before its screen is set
        // up.
        transition_fixed_update(1.0 / 60.0);
        transition_tick();
        ASSERT_NO_FATAL_FAILURE(key_down(SDLK_ESCAPE, SDL_KMOD_NONE, true));
        frames++;
    }
    // 0.25 s in steps of 1/60 s is 15 steps. If each repeat restarted the fade, the loop would run
    // to its cap.
    EXPECT_EQ(frames, 15) << "a repeat restarted the 0.25 s fade";
    EXPECT_EQ(engine_get_state(), ENGINE_STATE_MAIN_MENU) << "a repeat quit before the menu was set up";
    // A previous state that differs from the current one shows that the change is still waiting to
    // be carried out.
    EXPECT_EQ(engine_get_prev_state(), ENGINE_STATE_TEXT_DEMO);
    enter(ENGINE_STATE_MAIN_MENU);
    ASSERT_NO_FATAL_FAILURE(key_down(SDLK_ESCAPE, SDL_KMOD_NONE, true));
    EXPECT_EQ(engine_get_state(), ENGINE_STATE_QUIT);
}

TEST_F(EngineEvents, FadeTickSwitchesOnceCoveredAndRestoresTheRenderer) {
    SDL_Renderer* renderer = engine_renderer();
    const auto check_untouched = [&](const char* when) {
        Uint8 r = 0, g = 0, b = 0, a = 0;
        SDL_BlendMode mode = SDL_BLENDMODE_NONE;
        SDL_GetRenderDrawColor(renderer, &r, &g, &b, &a);
        SDL_GetRenderDrawBlendMode(renderer, &mode);
        EXPECT_EQ((std::vector<int>{r, g, b, a}), (std::vector<int>{1, 2, 3, 4})) << when;
        EXPECT_EQ(mode, SDL_BLENDMODE_ADD) << when;
    };
    // Unusual values on purpose: a colour or blend mode left behind by the fade's drawing would
    // differ from them.
    SDL_SetRenderDrawColor(renderer, 1, 2, 3, 4);
    SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_ADD);
    transition_tick();  // idle: nothing at all
    check_untouched("idle");

    ASSERT_TRUE(transition_fade_to(ENGINE_STATE_MAIN_MENU, 0.25));
    // 14 steps make about 0.233 s, just short of the 0.25 s fade; the single step further down
    // completes it.
    for (int i = 0; i < 14; i++) transition_fixed_update(1.0 / 60.0);
    transition_tick();
    check_untouched("covering");
    EXPECT_EQ(engine_get_state(), ENGINE_STATE_TEXT_DEMO) << "not yet covered";
    transition_fixed_update(1.0 / 60.0);
    transition_tick();
    EXPECT_EQ(engine_get_state(), ENGINE_STATE_MAIN_MENU) << "switched once covered";
    EXPECT_EQ(transition_state()->phase, TRANSITION_COVERING) << "until the change is carried out";
    enter(ENGINE_STATE_MAIN_MENU);

    // A fade to the state already current uncovers without any change.
    transition_screen_changed(ENGINE_STATE_NONE);
    ASSERT_TRUE(transition_fade_to(ENGINE_STATE_MAIN_MENU, 0.0));
    // With a duration of zero, one step is enough to cover. The target is already current, so no
    // screen change will follow, and the tick itself has to begin uncovering.
    transition_fixed_update(1.0 / 60.0);
    transition_tick();
    EXPECT_EQ(transition_state()->phase, TRANSITION_UNCOVERING);
    EXPECT_EQ(engine_get_state(), ENGINE_STATE_MAIN_MENU);
    EXPECT_EQ(engine_get_prev_state(), ENGINE_STATE_MAIN_MENU);
}

TEST_F(EngineEvents, F12InTheNamedFrameGivesOneCapture) {
    ASSERT_NO_FATAL_FAILURE(start({"--capture-at", "2"}));
    engine_frame_start();  // frame 1
    EXPECT_TRUE(capture_tick()) << "nothing due";
    EXPECT_FALSE(fs::exists("captures"));
    engine_frame_start();  // frame 2
    // The key request and --capture-at 2 fall in the same frame and must merge into one file.
    ASSERT_NO_FATAL_FAILURE(key_down(SDLK_F12));
    EXPECT_TRUE(capture_tick());
    engine_frame_start();  // frame 3: the request was spent
    EXPECT_TRUE(capture_tick());
    ASSERT_TRUE(fs::is_directory("captures"));
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator("captures")) names.push_back(entry.path().filename().string());
    ASSERT_EQ(names.size(), 1u);
    // The compared ending is 11 characters long: a dash, the frame number padded to six digits,
    // and the extension.
    EXPECT_EQ(names[0].substr(names[0].size() - 11), "-000002.png");
}

TEST_F(EngineEvents, ErrorsStatesAndTheFontRegistry) {
    log_capture log;
    EXPECT_TRUE(engine_start(ENGINE_TITLE)) << "a second start changes nothing";
    EXPECT_EQ(engine_get_state(), ENGINE_STATE_TEXT_DEMO);
    engine_set_state(ENGINE_STATE_TEXT_DEMO);  // the current state: no change, no line
    EXPECT_EQ(engine_get_prev_state(), ENGINE_STATE_TEXT_DEMO);

    EXPECT_FALSE(engine_error("[TEST] value %d", 5));
    EXPECT_STREQ(engine_get_error(), "[TEST] value 5");
    EXPECT_TRUE(engine_has_error());
    engine_clear_error();
    EXPECT_EQ(engine_get_error(), nullptr);
    EXPECT_FALSE(engine_has_error());

    EXPECT_EQ(font_open("no/such/font.ttf", 12.0f), nullptr);
    // Null fonts stand in for real ones: the registry only keeps the pointers.
    for (int32_t i = 0; i < MAX_FONTS; i++) EXPECT_EQ(engine_add_font(nullptr), i);
    // MAX_FONTS is 8, so the loop filled indexes 0 to 7 and the ninth font is refused with -1.
    EXPECT_EQ(engine_add_font(nullptr), -1);
    EXPECT_EQ(engine_get_font_by_index(MAX_FONTS), nullptr);
    // The whole log is compared, so this also proves that the second start, the repeated state and
    // the cleared error wrote nothing.
    EXPECT_EQ(log.lines(), (std::vector<std::string>{"ERROR: [TEST] value 5",
                                                     "[FONTS] Setting up font: no/such/font.ttf",
                                                     "ERROR: [FONTS] Font file not found (no/such/font.ttf)",
                                                     "ERROR: [ENGINE] Maximum number of fonts reached: fonts: MAX_FONTS=8"}));
}

// The frame-rate wait counts what the frame already took, present included,
// and a frame longer than the limit does not wait at all.
TEST_F(EngineEvents, FrameRateWaitCountsTheWholeFrame) {
    // Half-second frames, so that the right and the wrong waits lie far
    // apart and a loaded machine cannot blur them.
    engine_set_target_fps(2);
    engine_frame_start();
    SDL_Delay(400);
    // At 2 frames a second a frame lasts 500 ms. With 400 ms gone, about 100 ms of waiting remain;
    // a full wait would end near 0.9 s, well past the 0.75 bound.
    engine_tick();
    EXPECT_GE(engine_fps_delta(), 0.5);
    EXPECT_LT(engine_fps_delta(), 0.75) << "the wait ignored the time already spent";
    engine_frame_start();
    SDL_Delay(600);
    // 600 ms already exceeds the 500 ms frame, so the result stays near 0.6 s. An added full wait
    // would give about 1.1 s.
    engine_tick();
    EXPECT_GE(engine_fps_delta(), 0.6);
    EXPECT_LT(engine_fps_delta(), 0.95) << "a frame already too long waited";
}

TEST_F(EngineEvents, DrawingSpacesAndCursors) {
    float w = 0.0f;
    float h = 0.0f;
    ASSERT_EQ(engine_ui_scale(), 1);
    engine_view_size(&w, &h);
    EXPECT_EQ(w, 800.0f);
    EXPECT_EQ(h, 450.0f);
    ASSERT_TRUE(engine_set_logical_size(256, 144));
    EXPECT_TRUE(engine_in_logical_space());
    // Either output may be null, so a caller can ask for one dimension alone.
    engine_view_size(&w, nullptr);
    engine_view_size(nullptr, &h);
    EXPECT_EQ(w, 256.0f);
    EXPECT_EQ(h, 144.0f);
    // Switching to the interface space keeps the logical size, which is why
    // engine_apply_space(false) can return to it without being given 256 by 144 again.
    engine_use_ui_space();
    EXPECT_FALSE(engine_in_logical_space());
    engine_view_size(&w, &h);
    EXPECT_EQ(w, 800.0f);
    EXPECT_EQ(h, 450.0f);
    ASSERT_TRUE(engine_apply_space(false));
    EXPECT_TRUE(engine_in_logical_space()) << "back to the screen's space";
    ASSERT_TRUE(engine_set_logical_size(0, 0));

    EXPECT_EQ(engine_get_system_cursor_type(), SDL_SYSTEM_CURSOR_DEFAULT);
    engine_set_system_cursor(SDL_SYSTEM_CURSOR_POINTER);
    EXPECT_EQ(engine_get_system_cursor_type(), SDL_SYSTEM_CURSOR_POINTER);
    // A value the engine does not accept falls back to the default cursor. Starting from the
    // pointer cursor tells that apart from the call being ignored.
    engine_set_system_cursor(5);
    EXPECT_EQ(engine_get_system_cursor_type(), SDL_SYSTEM_CURSOR_DEFAULT);

    TTF_Text* none = nullptr;
    engine_cleanup_text(nullptr);  // the check is not crashing
    engine_cleanup_text(&none);
    EXPECT_EQ(none, nullptr);
    EXPECT_EQ(engine_get_font_by_index(-1), nullptr);
    // Index 0 is within range, but this test has added no font, so the slot is still empty.
    EXPECT_EQ(engine_get_font_by_index(0), nullptr);
}

}  // namespace
