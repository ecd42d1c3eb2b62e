// The main menu inside a started engine: gamepad control, which cannot
// reach the real program from outside, and the system cursor around running
// an item.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/engine.h"
#include "engine/main.h"
#include "engine/transition.h"
#include "tests/support/failing_realloc.h"
#include "tests/support/key_event.h"
#include "tests/support/log_capture.h"
#include "tests/support/started_engine.h"

namespace {

bool filler(SDL_Event*) { return true; }

class MainMenu : public started_engine {
protected:
    void SetUp() override {
        started_engine::SetUp();
        if (!ready()) return;
        // Other tests' windows come and go on the same display; with the
        // pointer parked in the corner, outside every window, none of that
        // reaches this window as mouse motion.
        SDL_WarpMouseGlobal(0.0f, 0.0f);
        SDL_PumpEvents();
        SDL_FlushEvents(SDL_EVENT_FIRST, SDL_EVENT_LAST);
        ASSERT_TRUE(shared_fonts_setup());
        ASSERT_NO_FATAL_FAILURE(enter_menu());
    }

    void TearDown() override {
        if (started) screen_cleanup();
        started_engine::TearDown();
    }

    // A fresh menu, as after returning to it, with the transition idle.
    void enter_menu() {
        screen_cleanup();
        engine_set_state(ENGINE_STATE_MAIN_MENU);
        ASSERT_TRUE(screen_setup(ENGINE_STATE_MAIN_MENU));
        engine_state_change_handled();
        transition_screen_changed(ENGINE_STATE_MAIN_MENU);
        screen_tick(ENGINE_STATE_MAIN_MENU);
    }

    static void deliver(SDL_Event event) {
        EXPECT_TRUE(SDL_PushEvent(&event)) << SDL_GetError();
        engine_event_poll();
    }
    static void gamepad_button(SDL_GamepadButton button) {
        SDL_Event event{};
        event.type = SDL_EVENT_GAMEPAD_BUTTON_DOWN;
        event.gbutton.button = static_cast<Uint8>(button);
        event.gbutton.down = true;
        deliver(event);
    }
    static void key(SDL_Keycode code, SDL_Scancode scancode) { deliver_key_down(code, scancode); }
    static void mouse_motion(float x, float y) {
        SDL_Event event{};
        event.type = SDL_EVENT_MOUSE_MOTION;
        event.motion.windowID = SDL_GetWindowID(engine_window());
        event.motion.x = x;
        event.motion.y = y;
        deliver(event);
    }
    static void mouse_up(Uint8 button, float x, float y) {
        SDL_Event event{};
        event.type = SDL_EVENT_MOUSE_BUTTON_UP;
        event.button.windowID = SDL_GetWindowID(engine_window());
        event.button.button = button;
        event.button.x = x;
        event.button.y = y;
        deliver(event);
    }

    // The state the menu asked for: a fade's target, or the state set at once.
    static int32_t requested_state() {
        if (engine_get_state() != ENGINE_STATE_MAIN_MENU) return engine_get_state();
        const transition_record* fade = transition_state();
        return fade->phase == TRANSITION_COVERING ? fade->target : ENGINE_STATE_MAIN_MENU;
    }

};

// Points inside the labels of the first column in the 800 x 450 view.
constexpr float ITEM_X = 50.0f;
constexpr float TEXT_DEMO_Y = 120.0f;
constexpr float TEXTURE_DEMO_Y = 155.0f;

TEST_F(MainMenu, GamepadButtons) {
    struct row {
        std::vector<SDL_GamepadButton> buttons;
        int32_t requested;
    };
    const row rows[] = {
        {{SDL_GAMEPAD_BUTTON_EAST}, ENGINE_STATE_QUIT},  // at once, no fade
        {{SDL_GAMEPAD_BUTTON_SOUTH}, ENGINE_STATE_TEXT_DEMO},
        {{SDL_GAMEPAD_BUTTON_DPAD_UP, SDL_GAMEPAD_BUTTON_SOUTH}, ENGINE_STATE_QUIT},  // wraps to "Exit"
        {{SDL_GAMEPAD_BUTTON_DPAD_DOWN, SDL_GAMEPAD_BUTTON_DPAD_DOWN, SDL_GAMEPAD_BUTTON_SOUTH},
         ENGINE_STATE_TILEMAP_DEMO},
        {{SDL_GAMEPAD_BUTTON_DPAD_RIGHT, SDL_GAMEPAD_BUTTON_SOUTH}, ENGINE_STATE_AUDIO_DEMO},
        {{SDL_GAMEPAD_BUTTON_DPAD_RIGHT, SDL_GAMEPAD_BUTTON_DPAD_LEFT, SDL_GAMEPAD_BUTTON_SOUTH},
         ENGINE_STATE_TEXT_DEMO},
        {{SDL_GAMEPAD_BUTTON_DPAD_LEFT, SDL_GAMEPAD_BUTTON_SOUTH}, ENGINE_STATE_TEXT_DEMO},
        {{SDL_GAMEPAD_BUTTON_START, SDL_GAMEPAD_BUTTON_NORTH, SDL_GAMEPAD_BUTTON_WEST}, ENGINE_STATE_MAIN_MENU},
    };
    for (const row& r : rows) {
        ASSERT_NO_FATAL_FAILURE(enter_menu());
        for (SDL_GamepadButton button : r.buttons) gamepad_button(button);
        EXPECT_EQ(requested_state(), r.requested) << "first button " << r.buttons[0];
    }
}

TEST_F(MainMenu, SecondRunDuringTheFadeKeepsTheFirstTarget) {
    gamepad_button(SDL_GAMEPAD_BUTTON_SOUTH);
    gamepad_button(SDL_GAMEPAD_BUTTON_DPAD_DOWN);
    gamepad_button(SDL_GAMEPAD_BUTTON_SOUTH);
    EXPECT_EQ(requested_state(), ENGINE_STATE_TEXT_DEMO);
    gamepad_button(SDL_GAMEPAD_BUTTON_EAST);  // still quits at once
    EXPECT_EQ(engine_get_state(), ENGINE_STATE_QUIT);
}

TEST_F(MainMenu, MouseSelectsAndOnlyTheLeftReleaseRuns) {
    mouse_up(SDL_BUTTON_RIGHT, ITEM_X, TEXTURE_DEMO_Y);
    mouse_up(SDL_BUTTON_LEFT, 700, 400);  // outside every label
    EXPECT_EQ(requested_state(), ENGINE_STATE_MAIN_MENU);
    mouse_up(SDL_BUTTON_LEFT, ITEM_X, TEXTURE_DEMO_Y);
    EXPECT_EQ(requested_state(), ENGINE_STATE_TEXTURE_DEMO);
}

TEST_F(MainMenu, CursorFollowsTheLabelsAndIsResetAfterTheMenu) {
    EXPECT_EQ(engine_get_system_cursor_type(), SDL_SYSTEM_CURSOR_DEFAULT);
    mouse_motion(ITEM_X, TEXTURE_DEMO_Y);
    EXPECT_EQ(engine_get_system_cursor_type(), SDL_SYSTEM_CURSOR_POINTER);
    mouse_motion(700, 400);  // off the labels: the arrow, the selection stays
    EXPECT_EQ(engine_get_system_cursor_type(), SDL_SYSTEM_CURSOR_DEFAULT);
    key(SDLK_RETURN, SDL_SCANCODE_RETURN);
    EXPECT_EQ(requested_state(), ENGINE_STATE_TEXTURE_DEMO);

    // The callbacks stay live during the fade: motion shows the pointer again.
    mouse_motion(ITEM_X, TEXT_DEMO_Y);
    EXPECT_EQ(engine_get_system_cursor_type(), SDL_SYSTEM_CURSOR_POINTER);
    screen_cleanup();  // the main loop leaving the menu
    EXPECT_EQ(engine_get_system_cursor_type(), SDL_SYSTEM_CURSOR_DEFAULT);
}

TEST_F(MainMenu, KeysMoveTheSelection) {
    struct row {
        std::vector<SDL_Keycode> keys;
        int32_t requested;
    };
    const row rows[] = {
        {{SDLK_UP}, ENGINE_STATE_QUIT},
        {{SDLK_UP, SDLK_DOWN}, ENGINE_STATE_TEXT_DEMO},
        {{SDLK_DOWN, SDLK_DOWN, SDLK_RIGHT}, ENGINE_STATE_QUIT},       // 2 -> 10
        {{SDLK_DOWN, SDLK_DOWN, SDLK_DOWN, SDLK_DOWN, SDLK_DOWN, SDLK_RIGHT}, ENGINE_STATE_QUIT},  // clamped
        {{SDLK_RIGHT, SDLK_DOWN, SDLK_LEFT}, ENGINE_STATE_TEXTURE_DEMO},  // 8 -> 9 -> 1
        {{SDLK_KP_ENTER}, ENGINE_STATE_MAIN_MENU},
    };
    for (const row& r : rows) {
        ASSERT_NO_FATAL_FAILURE(enter_menu());
        for (SDL_Keycode k : r.keys) key(k, SDL_SCANCODE_UNKNOWN);
        if (engine_get_state() == ENGINE_STATE_MAIN_MENU && r.keys.back() != SDLK_KP_ENTER) {
            key(SDLK_RETURN, SDL_SCANCODE_RETURN);
        }
        EXPECT_EQ(requested_state(), r.requested) << "keys " << r.keys.size();
    }
}

// The layout follows the view's height on the next tick: Right from "Text
// Demo" lands on the first item of the second column.
TEST_F(MainMenu, ResizedViewIsLaidOutAgainOnTheNextTick) {
    struct row {
        int height;
        int32_t requested;
    };
    const row rows[] = {
        {450, ENGINE_STATE_AUDIO_DEMO},       // 8 rows
        {300, ENGINE_STATE_PLATFORMER_DEMO},  // 4 rows: item 4
        {200, ENGINE_STATE_TEXTURE_DEMO},     // 1 row: item 1
        {450, ENGINE_STATE_AUDIO_DEMO},
    };
    for (const row& r : rows) {
        ASSERT_TRUE(SDL_SetWindowSize(engine_window(), 800, r.height));
        SDL_SyncWindow(engine_window());
        engine_event_poll();
        float w = 0.0f;
        float h = 0.0f;
        engine_view_size(&w, &h);
        ASSERT_EQ(h, static_cast<float>(r.height));
        transition_screen_changed(ENGINE_STATE_MAIN_MENU);  // drop the previous row's fade
        screen_tick(ENGINE_STATE_MAIN_MENU);
        key(SDLK_RIGHT, SDL_SCANCODE_RIGHT);
        key(SDLK_RETURN, SDL_SCANCODE_RETURN);
        EXPECT_EQ(requested_state(), r.requested) << r.height;
        key(SDLK_LEFT, SDL_SCANCODE_LEFT);  // back to item 0, the selection kept across layouts
    }
}

// A registration whose list cannot grow fails the set-up, whichever of the
// four it is; the clean-up that follows leaves none of the menu's callbacks.
TEST_F(MainMenu, CallbackThatCannotBeRegisteredFailsTheSetUp) {
    const Uint32 types[] = {SDL_EVENT_KEY_DOWN, SDL_EVENT_MOUSE_MOTION, SDL_EVENT_MOUSE_BUTTON_UP,
                            SDL_EVENT_GAMEPAD_BUTTON_DOWN};
    // With 40 callbacks in the list, the menu's one needs a 41st slot.
    constexpr int FILLERS = 40;
    for (const Uint32 type : types) {
        screen_cleanup();
        for (int i = 0; i < FILLERS; i++) ASSERT_TRUE(engine_add_callback(type, filler));
        log_capture log;
        bool set_up = true;
        {
            failing_realloc allocator;
            failing_realloc::fail_size = 41 * sizeof(event_callback);
            failing_realloc::fail = true;
            set_up = screen_setup(ENGINE_STATE_MAIN_MENU);
        }
        EXPECT_FALSE(set_up) << std::hex << type;
        const std::vector<std::string> errors = log.errors();
        ASSERT_EQ(errors.size(), 1u) << std::hex << type;
        EXPECT_EQ(errors[0].rfind("ERROR: [CALLBACK_ARRAY] Memory allocation failed while growing the array to 41 elements, error: ", 0), 0u)
            << errors[0];
        screen_cleanup();
        for (int i = 0; i < FILLERS; i++) ASSERT_TRUE(engine_remove_callback(type, filler));

        // Nothing of the menu answers any more.
        gamepad_button(SDL_GAMEPAD_BUTTON_SOUTH);
        key(SDLK_RETURN, SDL_SCANCODE_RETURN);
        mouse_motion(ITEM_X, TEXT_DEMO_Y);
        mouse_up(SDL_BUTTON_LEFT, ITEM_X, TEXT_DEMO_Y);
        EXPECT_EQ(requested_state(), ENGINE_STATE_MAIN_MENU) << std::hex << type;
        EXPECT_EQ(engine_get_system_cursor_type(), SDL_SYSTEM_CURSOR_DEFAULT) << std::hex << type;
    }
    ASSERT_NO_FATAL_FAILURE(enter_menu());
}

}  // namespace
