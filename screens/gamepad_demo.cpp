/*
 * Shows the active controller's state on each tick and sends a rumble when R is pressed. Setup
 * allocates the one record, which holds the title and the rumble countdown, and registers the key
 * handler; cleanup undoes both. The tick and the key handler use the record without a null check,
 * so they may run only between the two. The countdown and the held-button list work on their
 * arguments alone, which lets them run without the screen.
 */
#include "screens/gamepad_demo.h"

#include "engine/engine.h"
#include "input/gamepad.h"
#include "screens/gamepad_demo_internal.h"
#include "screens/gamepad_diagram.h"

namespace {

constexpr const char* TITLE = "Gamepad Demo";

// Indexed by SDL_GamepadAxis, so the order must stay that of SDL's enum.
constexpr const char* AXIS_NAMES[SDL_GAMEPAD_AXIS_COUNT] = {
    "LEFT X", "LEFT Y", "RIGHT X", "RIGHT Y", "L TRIGGER", "R TRIGGER",
};

constexpr float LINE_PITCH = 12.0f;
constexpr float MARGIN = 16.0f;
constexpr float STATUS_Y = 54.0f;
constexpr float DIAGRAM_Y = 84.0f;
// The diagram starts at 16 and reaches 420 further right, to 436, so the readouts at 480 clear it.
constexpr float READOUTS_X = 480.0f;
// A debug character is 8 high, which leaves 16 free below the footer.
constexpr float FOOTER_FROM_BOTTOM = 16.0f + 8.0f;

// Both motors at 49152 of 65535 for 400 ms; the footer confirms for as long.
constexpr uint16_t RUMBLE_STRENGTH = 0xC000;
constexpr uint32_t RUMBLE_MILLISECONDS = 400;
// The same 400 ms in seconds, for the frame timer; change the two together.
constexpr double RUMBLE_CONFIRM_SECONDS = 0.4;

struct gamepad_demo_record {
    TTF_Text* title;
    double rumble_timer;
};

gamepad_demo_record* gamepad_demo = nullptr;

void set_color(SDL_Renderer* renderer, SDL_Color color) {
    SDL_SetRenderDrawColor(renderer, color.r, color.g, color.b, color.a);
}

// Ignoring key repeats makes a held R send one rumble. The timer starts only when the rumble call
// succeeds, so the footer does not confirm one that failed.
bool gamepad_demo_key_down(SDL_Event* event) {
    if (event->key.key == SDLK_R && !event->key.repeat &&
        gamepad_rumble(RUMBLE_STRENGTH, RUMBLE_STRENGTH, RUMBLE_MILLISECONDS)) {
        gamepad_demo->rumble_timer = RUMBLE_CONFIRM_SECONDS;
    }
    return true;
}

// An absent axis keeps its row, so the lines below stay in place when controllers change.
void draw_axis_rows(SDL_Renderer* renderer, float x, float y) {
    for (int i = 0; i < SDL_GAMEPAD_AXIS_COUNT; i++) {
        const SDL_GamepadAxis axis = static_cast<SDL_GamepadAxis>(i);
        if (gamepad_has_axis(axis)) {
            set_color(renderer, COLOR_TEXT);
            SDL_RenderDebugTextFormat(renderer, x, y, "%-12s %6d   %+6.3f", AXIS_NAMES[i],
                                      static_cast<int>(gamepad_axis_raw(axis)),
                                      static_cast<double>(gamepad_axis(axis)));
        } else {
            // The dashes stand under the last characters of both columns.
            set_color(renderer, COLOR_TEXT_DIM);
            SDL_RenderDebugTextFormat(renderer, x, y, "%-12s      -        -", AXIS_NAMES[i]);
        }
        y += LINE_PITCH;
    }
}

void draw_stick_row(SDL_Renderer* renderer, float x, float y, const char* format, float sx, float sy) {
    // The format must take three doubles: x, y and the magnitude. A pair of 0.6 and 0.8 gives
    // 1.000.
    const float magnitude = SDL_sqrtf(sx * sx + sy * sy);
    SDL_RenderDebugTextFormat(renderer, x, y, format, static_cast<double>(sx), static_cast<double>(sy),
                              static_cast<double>(magnitude));
}

// The axis table shows each stick axis with the per-axis dead zone, the
// stick lines the pair after the radial one, so the two can differ.
void draw_readouts(SDL_Renderer* renderer, float x, float y) {
    set_color(renderer, COLOR_TEXT_DIM);
    SDL_RenderDebugText(renderer, x, y, "AXIS            RAW     VALUE");
    y += LINE_PITCH;
    draw_axis_rows(renderer, x, y);
    // Six axis rows and a blank line, 7 * 12 = 84; draw_axis_rows advanced only its own copy of y.
    y += LINE_PITCH * (SDL_GAMEPAD_AXIS_COUNT + 1);

    float lx = 0.0f, ly = 0.0f, rx = 0.0f, ry = 0.0f;
    gamepad_left_stick(&lx, &ly);
    gamepad_right_stick(&rx, &ry);
    set_color(renderer, COLOR_TEXT_DIM);
    SDL_RenderDebugTextFormat(renderer, x, y, "AFTER DEADZONE %.2f", static_cast<double>(gamepad_deadzone()));
    y += LINE_PITCH;
    set_color(renderer, COLOR_TEXT);
    draw_stick_row(renderer, x, y, "LEFT   %+6.3f %+6.3f  mag %5.3f", lx, ly);
    y += LINE_PITCH;
    draw_stick_row(renderer, x, y, "RIGHT  %+6.3f %+6.3f  mag %5.3f", rx, ry);
    y += LINE_PITCH * 2;

    bool held[SDL_GAMEPAD_BUTTON_COUNT];
    for (int i = 0; i < SDL_GAMEPAD_BUTTON_COUNT; i++) {
        const SDL_GamepadButton button = static_cast<SDL_GamepadButton>(i);
        // A button the controller lacks counts as not held.
        held[i] = gamepad_has_button(button) && gamepad_button(button);
    }
    char list[GAMEPAD_DEMO_HELD_SIZE];
    const size_t length = _gamepad_demo_held_list(list, held, SDL_GetGamepadStringForButton);
    set_color(renderer, COLOR_TEXT_DIM);
    SDL_RenderDebugText(renderer, x, y, "HELD");
    y += LINE_PITCH;
    set_color(renderer, length > 0 ? COLOR_ACTIVE : COLOR_TEXT_DIM);
    SDL_RenderDebugTextFormat(renderer, x, y, "%s", length > 0 ? list : "none");
}

}  // namespace

// Each entry after the first carries its blank in front, so the list never ends in one: "a" and
// then " b" give "a b" and a length of 3.
size_t _gamepad_demo_held_list(char (&list)[GAMEPAD_DEMO_HELD_SIZE],
                               const bool (&held)[SDL_GAMEPAD_BUTTON_COUNT], gamepad_demo_button_name_fn name) {
    // Keeps the list a terminated, empty string when no button is held.
    SDL_zeroa(list);
    size_t length = 0;
    for (int i = 0; i < SDL_GAMEPAD_BUTTON_COUNT; i++) {
        if (!held[i]) continue;
        const char* text = name(static_cast<SDL_GamepadButton>(i));
        if (!text) continue;
        const size_t room = sizeof(list) - length;
        const int written = SDL_snprintf(list + length, room, "%s%s", length == 0 ? "" : " ", text);
        // SDL_snprintf returns the length the entry wanted, so a result of room or more means it
        // was cut. At length 155 the room is 5: a five-character entry stores four characters and
        // the NUL, and the length stays 155.
        if (written <= 0 || static_cast<size_t>(written) >= room) break;
        length += static_cast<size_t>(written);
    }
    return length;
}

// A timer of 0.010 less a frame of 0.016 ends at -0.006 and stays there. The screen tests for
// above 0, so the overshoot does not show.
double _gamepad_demo_count_down(double timer, double frame_seconds) {
    return timer > 0.0 ? timer - frame_seconds : timer;
}

double _gamepad_demo_rumble_timer() { return gamepad_demo ? gamepad_demo->rumble_timer : 0.0; }

bool gamepad_demo_setup() {
    // A repeated call must not allocate a second record or register the handler twice.
    if (gamepad_demo) return true;
    gamepad_demo = static_cast<gamepad_demo_record*>(SDL_calloc(1, sizeof(gamepad_demo_record)));
    if (!gamepad_demo) return engine_error("[GAMEPAD_DEMO] Memory allocation failed, error: %s", SDL_GetError());
    gamepad_demo->title = engine_prepare_text(engine_get_font_by_index(SHARED_FONT_UI), TITLE, SDL_strlen(TITLE),
                                              COLOR_TEXT);
    if (!gamepad_demo->title) return false;
    return engine_add_callback(SDL_EVENT_KEY_DOWN, gamepad_demo_key_down);
}

void gamepad_demo_tick() {
    SDL_Renderer* renderer = engine_renderer();
    set_color(renderer, COLOR_BACKGROUND);
    SDL_RenderClear(renderer);
    float view_h = 0.0f;
    engine_view_size(nullptr, &view_h);
    engine_render_text(gamepad_demo->title, MARGIN, MARGIN);

    const bool connected = gamepad_connected();
    set_color(renderer, connected ? COLOR_ACTIVE : COLOR_TEXT_DIM);
    SDL_RenderDebugTextFormat(renderer, MARGIN, STATUS_Y, "%s   %s   [%s]",
                              connected ? "CONNECTED" : "NO CONTROLLER", gamepad_name(), gamepad_type_name());
    draw_diagram(renderer, MARGIN, DIAGRAM_Y);
    draw_readouts(renderer, READOUTS_X, DIAGRAM_Y);

    // Counted down before the test, so the frame that uses up the time already draws the footer
    // without "(sent)".
    gamepad_demo->rumble_timer = _gamepad_demo_count_down(gamepad_demo->rumble_timer, engine_fps_delta());
    const bool sent = gamepad_demo->rumble_timer > 0.0;
    set_color(renderer, sent ? COLOR_ACTIVE : COLOR_TEXT_DIM);
    SDL_RenderDebugTextFormat(renderer, MARGIN, view_h - FOOTER_FROM_BOTTOM,
                              "R  rumble test%s        ESC  back to menu", sent ? "  (sent)" : "");
}

void gamepad_demo_cleanup() {
    if (!gamepad_demo) return;
    // The handler writes to the record, so it is removed before the record is freed.
    engine_remove_callback(SDL_EVENT_KEY_DOWN, gamepad_demo_key_down);
    engine_cleanup_text(&gamepad_demo->title);
    SDL_free(gamepad_demo);
    gamepad_demo = nullptr;
}
