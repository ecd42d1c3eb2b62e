/*
 * Takes the program from log and command line through engine, shared fonts and first screen to the
 * frame loop, then tears it all down in reverse order. Screens are rows of callbacks indexed by
 * engine state: setting a new state is the whole request, and the loop carries out the switch on
 * finding the state differs from the previous one. One screen at a time is resident, and its
 * cleanup runs before the next setup.
 */
#include "engine/main.h"

#include <SDL3/SDL.h>

#include "engine/args.h"
#include "engine/engine.h"
#include "engine/fonts.h"
#include "engine/log.h"
#include "engine/transition.h"
#include "input/input.h"
#include "profiler/profiler.h"
#include "screens/audio_demo.h"
#include "screens/gamepad_demo.h"
#include "screens/input_demo.h"
#include "screens/logical_demo.h"
#include "screens/main_menu.h"
#include "screens/physics_demo.h"
#include "screens/platformer_demo.h"
#include "screens/sprite_demo.h"
#include "screens/text_demo.h"
#include "screens/texture_demo.h"
#include "screens/tilemap_demo.h"

// The row index is the engine state, so the order must follow the ENGINE_STATE constants. A row
// holds setup, fixed update, tick, cleanup, then the logical width and height; a null fixed update
// is skipped.
const screen screens[ENGINE_STATE_COUNT] = {
    {},  // 0 none
    {},  // 1 starting
    {},  // 2 quit
    {main_menu_setup, nullptr, main_menu_tick, main_menu_cleanup, 0, 0},  // 3 main menu
    {text_demo_setup, nullptr, text_demo_tick, text_demo_cleanup, 0, 0},  // 4 text demonstration
    {texture_demo_setup, texture_demo_fixed_update, texture_demo_tick, texture_demo_cleanup, 0,
     0},  // 5 texture demonstration
    {tilemap_demo_setup, tilemap_demo_fixed_update, tilemap_demo_tick, tilemap_demo_cleanup, 0,
     0},  // 6 tilemap demonstration
    {sprite_demo_setup, sprite_demo_fixed_update, sprite_demo_tick, sprite_demo_cleanup, 0,
     0},  // 7 sprite animation demonstration
    {platformer_demo_setup, platformer_demo_fixed_update, platformer_demo_tick, platformer_demo_cleanup, 0,
     0},  // 8 platformer demonstration
    {gamepad_demo_setup, nullptr, gamepad_demo_tick, gamepad_demo_cleanup, 0, 0},  // 9 gamepad demonstration
    {logical_demo_setup, logical_demo_fixed_update, logical_demo_tick, logical_demo_cleanup,
     LOGICAL_DEMO_WIDTH, LOGICAL_DEMO_HEIGHT},  // 10 logical resolution demonstration
    {input_demo_setup, input_demo_fixed_update, input_demo_tick, input_demo_cleanup, 0,
     0},  // 11 input actions demonstration
    {audio_demo_setup, audio_demo_fixed_update, audio_demo_tick, audio_demo_cleanup, 0,
     0},  // 12 audio demonstration
    {physics_demo_setup, physics_demo_fixed_update, physics_demo_tick, physics_demo_cleanup, 0,
     0},  // 13 physics demonstration
};

const screen_name screen_names[SCREEN_NAME_COUNT] = {
    {"main-menu", ENGINE_STATE_MAIN_MENU},
    {"text-demo", ENGINE_STATE_TEXT_DEMO},
    {"texture-demo", ENGINE_STATE_TEXTURE_DEMO},
    {"tilemap-demo", ENGINE_STATE_TILEMAP_DEMO},
    {"sprite-demo", ENGINE_STATE_SPRITE_DEMO},
    {"platformer-demo", ENGINE_STATE_PLATFORMER_DEMO},
    {"gamepad-demo", ENGINE_STATE_GAMEPAD_DEMO},
    {"logical-demo", ENGINE_STATE_LOGICAL_DEMO},
    {"input-demo", ENGINE_STATE_INPUT_DEMO},
    {"audio-demo", ENGINE_STATE_AUDIO_DEMO},
    {"physics-demo", ENGINE_STATE_PHYSICS_DEMO},
};

namespace {

// The screen whose setup was last begun, pointing into screens, or null. It is kept apart from the
// engine state, which already names the next screen when the old one has to be cleaned up.
const screen* resident_screen = nullptr;

// Runs the frames until the state becomes quit. False when a screen's setup
// failed while switching screens.
bool main_loop() {
    while (engine_get_state() != ENGINE_STATE_QUIT) {
        engine_frame_start();
        engine_event_poll();
        // Read once after the events, so the rest of the frame works on one state: a change made
        // by an event callback takes effect in this frame, one made during a tick in the next.
        const int32_t state = engine_get_state();
        if (state != engine_get_prev_state()) {
            profiler_mark(1);
            screen_cleanup();
            if (!screen_setup(state)) return false;
            engine_state_change_handled();
            transition_screen_changed(state);
        }
        profiler_mark(2);
        const double dt = engine_fixed_delta();
        // Runs as many times as whole steps are owed, possibly not at all in a frame. The input
        // calls bracket each step, not each frame.
        while (engine_fixed_step_consume()) {
            input_fixed_step_begin();
            screen_fixed_update(state, dt);
            transition_fixed_update(dt);
            input_fixed_step_end();
            profiler_count_step();
        }
        profiler_mark(3);
        screen_tick(state);
        transition_tick();
        engine_tick();
        const int32_t quit_at = args_quit_at();
        // Zero or less means no limit. The test follows the ticks, so the frame that reaches the
        // number is finished first, and quit replaces a state the screen has just asked for.
        if (quit_at > 0 && engine_frame_number() >= static_cast<uint64_t>(quit_at)) {
            engine_set_state(ENGINE_STATE_QUIT);
        }
    }
    return true;
}

}  // namespace

// Returns 0 for an unknown name, which cannot be mistaken for a screen because no row of
// screen_names has state 0.
int32_t resolve_start_screen() {
    const char* name = args_start_screen();
    if (!name) return ENGINE_STATE_MAIN_MENU;
    for (const screen_name& row : screen_names) {
        if (SDL_strcmp(row.name, name) == 0) return row.state;
    }
    SDL_LogError(SDL_LOG_CATEGORY_APPLICATION, "[MAIN] Unknown screen: %s", name);
    SDL_Log("Valid --screen names:");
    for (const screen_name& row : screen_names) SDL_Log("  %s", row.name);
    return 0;
}

const screen* screen_for(uint32_t state) {
    // Being unsigned, a negative state fails this test too: -1 arrives as 4294967295. Rows 0 to 2
    // have no tick and also give null.
    if (state >= static_cast<uint32_t>(ENGINE_STATE_COUNT)) return nullptr;
    const screen* row = &screens[state];
    return row->tick ? row : nullptr;
}

bool screen_setup(int32_t state) {
    // Recorded before anything can fail, so screen_cleanup also runs for a screen whose setup
    // failed; a screen's cleanup must cope with a half-finished setup.
    resident_screen = screen_for(static_cast<uint32_t>(state));
    if (!resident_screen) return true;
    if (!engine_set_logical_size(resident_screen->logical_width, resident_screen->logical_height)) {
        return false;
    }
    return resident_screen->setup();
}

void screen_fixed_update(int32_t state, double dt) {
    const screen* row = screen_for(static_cast<uint32_t>(state));
    if (row && row->fixed_update) row->fixed_update(dt);
}

void screen_tick(int32_t state) {
    const screen* row = screen_for(static_cast<uint32_t>(state));
    if (row) row->tick();
}

// Clears the resident screen, so a second call does nothing.
void screen_cleanup() {
    if (!resident_screen) return;
    resident_screen->cleanup();
    resident_screen = nullptr;
    engine_set_logical_size(0, 0);
}

bool shared_fonts_setup() {
    TTF_Font* ui = font_open("assets/fonts/EuroStyle Normal.ttf", 32.0f);
    if (!ui) return false;
    // The index depends on the order of registration, so both shared fonts must be added before
    // any other. A font that lands elsewhere is released here.
    if (engine_add_font(ui) != SHARED_FONT_UI) {
        font_cleanup(ui);
        return engine_error("[MAIN] Shared UI font did not land at SHARED_FONT_UI");
    }
    TTF_Font* heading = font_copy(ui);
    if (!heading) return false;
    if (engine_add_font(heading) != SHARED_FONT_UI_HEADING) {
        font_cleanup(heading);
        return engine_error("[MAIN] Shared heading font did not land at SHARED_FONT_UI_HEADING");
    }
    return font_set_size(heading, 48.0f);
}

// The box comes before log_cleanup, so the log stays open while the message is shown. A caller
// that has started the engine stops it first.
int32_t startup_failed() {
    SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, ENGINE_TITLE, MAIN_FAILURE_TEXT, nullptr);
    log_cleanup();
    return 1;
}

int32_t main_run(int argc, char** argv) {
    log_setup();
    const int32_t parsed = args_parse(argc, argv);
    if (parsed == ARGS_HELP_SHOWN || parsed == ARGS_HELP_NOT_WRITTEN) {
        // Asked only for the usage: no failure box, but a usage that did not
        // reach its reader is a failed run.
        log_cleanup();
        return parsed == ARGS_HELP_SHOWN ? 0 : 1;
    }
    if (parsed == ARGS_INVALID) return startup_failed();
    const int32_t start_state = resolve_start_screen();
    if (start_state == 0) return startup_failed();
    if (!engine_start(ENGINE_TITLE)) return startup_failed();
    if (!shared_fonts_setup()) {
        engine_stop();
        return startup_failed();
    }
    engine_set_state(start_state);
    if (!screen_setup(start_state)) {
        screen_cleanup();
        engine_stop();
        return startup_failed();
    }
    // Without this the first frame would take the start state for a change and set the same screen
    // up again.
    engine_state_change_handled();
    // A screen that fails to set up while switching ends the run as a failure.
    const bool ok = main_loop();
    // Finds nothing to do if quit was set during event polling, since the loop has then already
    // cleaned up; after quit from a tick or a failed switch the screen is still resident.
    screen_cleanup();
    engine_stop();
    log_cleanup();
    return ok ? 0 : 1;
}
