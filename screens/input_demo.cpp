/*
 * Counts presses of the input actions twice, once in fixed updates and once in ticks, and shows
 * both counts beside the held state and binding text, above an arena where held actions move a
 * marker. Setup allocates one record that the updates and the drawing share, and cleanup frees it;
 * the update and the tick use it without a null check, so they must run between the two. Fixed
 * updates write the marker's current and previous positions, and the tick blends them by the
 * engine's fixed alpha, so drawing does not depend on how steps and frames line up.
 */
#include "screens/input_demo.h"

#include "engine/engine.h"
#include "input/gamepad.h"
#include "input/input.h"
#include "screens/input_demo_internal.h"

namespace {

constexpr SDL_Color COLOR_BACKGROUND = {20, 24, 30, 255};
constexpr SDL_Color COLOR_IDLE = {42, 49, 60, 255};
constexpr SDL_Color COLOR_OUTLINE = {74, 85, 100, 255};
constexpr SDL_Color COLOR_ACTIVE = {120, 216, 254, 255};
constexpr SDL_Color COLOR_TEXT = {208, 220, 230, 255};
constexpr SDL_Color COLOR_TEXT_DIM = {112, 124, 136, 255};
constexpr SDL_Color COLOR_FLASH = {255, 193, 7, 255};

constexpr const char* TITLE = "Input Actions Demo";

constexpr float MARGIN = 16.0f;
constexpr float STATUS_Y = 54.0f;
constexpr float TABLE_HEADER_Y = 78.0f;
constexpr float TABLE_FIRST_ROW_Y = 90.0f;
constexpr float LINE_PITCH = 12.0f;
constexpr float HELD_X = 96.0f;
constexpr float HELD_BOX_X = 100.0f;
constexpr float HELD_BOX_SIZE = 8.0f;
constexpr float STEP_X = 144.0f;
constexpr float TICK_X = 200.0f;
constexpr float BINDINGS_X = 256.0f;
constexpr float FOOTER_FROM_BOTTOM = 24.0f;

// Eight table rows from y 90 at a pitch of 12 put the last row at 174 to 182, which leaves 20
// units free above the arena. A tenth action would reach 206 and overlap it.
constexpr float ARENA_TOP = 202.0f;
constexpr float ARENA_BELOW = 40.0f;  // room under the arena for the footer
// Equal to the marker's size, so the arena can hold the marker even in a tiny view and the clamp's
// upper limit never falls below zero.
constexpr float ARENA_MIN_SIZE = 16.0f;
constexpr float PAUSED_INSET = 8.0f;

constexpr float MARKER_SPEED = 160.0f;  // units per second, doubled by "run"
// At 60 fixed steps a second this lasts about 15 steps.
constexpr double JUMP_FLASH_SECONDS = 0.25;

input_demo_record* input_demo = nullptr;

void set_color(SDL_Renderer* renderer, SDL_Color color) {
    SDL_SetRenderDrawColor(renderer, color.r, color.g, color.b, color.a);
}

SDL_FRect input_demo_arena() {
    float w = 0.0f;
    float h = 0.0f;
    engine_view_size(&w, &h);
    return _input_demo_arena_for(w, h);
}

// Expects a limit of zero or more; the result then lies between 0 and limit, both included.
float input_demo_clamp(float value, float limit) {
    if (value < 0.0f) return 0.0f;
    return value > limit ? limit : value;
}

void input_demo_draw_table(SDL_Renderer* renderer) {
    set_color(renderer, COLOR_TEXT_DIM);
    SDL_RenderDebugText(renderer, MARGIN, TABLE_HEADER_Y, "ACTION");
    SDL_RenderDebugText(renderer, HELD_X, TABLE_HEADER_Y, "HELD");
    SDL_RenderDebugText(renderer, STEP_X, TABLE_HEADER_Y, "STEP");
    SDL_RenderDebugText(renderer, TICK_X, TABLE_HEADER_Y, "TICK");
    SDL_RenderDebugText(renderer, BINDINGS_X, TABLE_HEADER_Y, "BINDINGS");
    for (int32_t action = 0; action < INPUT_ACTION_COUNT; action++) {
        const float y = TABLE_FIRST_ROW_Y + LINE_PITCH * static_cast<float>(action);
        // Read once per row, so the name and the box agree on the colour.
        const bool held = input_held(action);
        set_color(renderer, held ? COLOR_ACTIVE : COLOR_TEXT);
        SDL_RenderDebugText(renderer, MARGIN, y, input_action_name(action));
        const SDL_FRect box = {HELD_BOX_X, y, HELD_BOX_SIZE, HELD_BOX_SIZE};
        set_color(renderer, held ? COLOR_ACTIVE : COLOR_IDLE);
        SDL_RenderFillRect(renderer, &box);
        set_color(renderer, COLOR_TEXT);
        SDL_RenderDebugTextFormat(renderer, STEP_X, y, "%d", input_demo->step_counts[action]);
        SDL_RenderDebugTextFormat(renderer, TICK_X, y, "%d", input_demo->tick_counts[action]);
        // The binding text comes from the settings file: drawn as plain text.
        set_color(renderer, COLOR_TEXT_DIM);
        SDL_RenderDebugText(renderer, BINDINGS_X, y, input_bindings_text(action));
    }
}

void input_demo_draw_arena(SDL_Renderer* renderer) {
    const SDL_FRect arena = input_demo_arena();
    set_color(renderer, COLOR_OUTLINE);
    SDL_RenderRect(renderer, &arena);
    const double alpha = engine_fixed_alpha();
    const SDL_FPoint& from = input_demo->previous_position;
    const SDL_FPoint& to = input_demo->position;
    // Positions are stored relative to the arena, so its origin is added here. With x going from
    // 100 to 104 and an alpha of 0.25, the marker is drawn 101 units right of the arena's left
    // edge.
    const SDL_FRect marker = {arena.x + static_cast<float>(timestep_lerp(from.x, to.x, alpha)),
                              arena.y + static_cast<float>(timestep_lerp(from.y, to.y, alpha)),
                              INPUT_DEMO_MARKER_SIZE, INPUT_DEMO_MARKER_SIZE};
    set_color(renderer, input_demo->flash_timer > 0.0 ? COLOR_FLASH : COLOR_ACTIVE);
    SDL_RenderFillRect(renderer, &marker);
    if (input_demo->paused) {
        set_color(renderer, COLOR_FLASH);
        SDL_RenderDebugText(renderer, arena.x + PAUSED_INSET, arena.y + PAUSED_INSET, "PAUSED");
    }
}

}  // namespace

const input_demo_record* _input_demo_state() { return input_demo; }

SDL_FRect _input_demo_arena_for(float w, float h) {
    // A 640 x 360 view gives an arena of 608 x 118. A view 200 high would give -42, which is
    // raised to the minimum of 16.
    return {MARGIN, ARENA_TOP, SDL_max(w - 2.0f * MARGIN, ARENA_MIN_SIZE),
            SDL_max(h - ARENA_TOP - ARENA_BELOW, ARENA_MIN_SIZE)};
}

// A diagonal moves at full speed on both axes; opposite actions cancel.
SDL_FPoint _input_demo_move(SDL_FPoint position, double dt, const bool (&held)[INPUT_ACTION_COUNT],
                            const SDL_FRect& arena) {
    // Each axis becomes -1, 0 or 1. Right and run held for a step of 1/60 s move the marker 320 /
    // 60, about 5.3 units.
    const int dx = (held[INPUT_ACTION_RIGHT] ? 1 : 0) - (held[INPUT_ACTION_LEFT] ? 1 : 0);
    const int dy = (held[INPUT_ACTION_DOWN] ? 1 : 0) - (held[INPUT_ACTION_UP] ? 1 : 0);
    const float speed = held[INPUT_ACTION_RUN] ? MARKER_SPEED * 2.0f : MARKER_SPEED;
    const float step = static_cast<float>(dt);
    const float x = position.x + step * static_cast<float>(dx) * speed;
    const float y = position.y + step * static_cast<float>(dy) * speed;
    // The position is the marker's top-left corner, so its far limit is short of the edge by the
    // marker's size: x stops at 592 in an arena 608 wide. A shrunken arena pulls the marker back
    // in on the next move.
    return {input_demo_clamp(x, arena.w - INPUT_DEMO_MARKER_SIZE),
            input_demo_clamp(y, arena.h - INPUT_DEMO_MARKER_SIZE)};
}

bool input_demo_setup() {
    if (input_demo) return true;
    // Zeroed memory gives counts of zero, no flash and an unpaused marker without further
    // assignments.
    input_demo = static_cast<input_demo_record*>(SDL_calloc(1, sizeof(input_demo_record)));
    if (!input_demo) return engine_error("[INPUT_DEMO] Memory allocation failed, error: %s", SDL_GetError());
    input_demo->title =
        engine_prepare_text(engine_get_font_by_index(SHARED_FONT_UI), TITLE, SDL_strlen(TITLE), COLOR_TEXT);
    if (!input_demo->title) return false;
    const SDL_FRect arena = input_demo_arena();
    input_demo->position = {(arena.w - INPUT_DEMO_MARKER_SIZE) / 2.0f, (arena.h - INPUT_DEMO_MARKER_SIZE) / 2.0f};
    // Both positions start equal, otherwise the first frames would blend the marker in from the
    // arena's corner.
    input_demo->previous_position = input_demo->position;
    return true;
}

void input_demo_fixed_update(double dt) {
    // Copied before the pause check: while paused both positions are then equal, and the drawn
    // marker stands still instead of swinging between two points with the changing alpha.
    input_demo->previous_position = input_demo->position;
    for (int32_t action = 0; action < INPUT_ACTION_COUNT; action++) {
        if (input_pressed(action)) input_demo->step_counts[action]++;
    }
    if (input_pressed(INPUT_ACTION_PAUSE)) input_demo->paused = !input_demo->paused;
    if (input_pressed(INPUT_ACTION_JUMP)) input_demo->flash_timer = JUMP_FLASH_SECONDS;
    // Runs in the same step that starts the flash and ahead of the pause check, so a jump still
    // flashes and fades while the marker is paused.
    if (input_demo->flash_timer > 0.0) input_demo->flash_timer -= dt;
    if (input_demo->paused) return;
    // The held states are gathered into an array so that the movement itself depends on nothing
    // but its arguments.
    bool held[INPUT_ACTION_COUNT];
    for (int32_t action = 0; action < INPUT_ACTION_COUNT; action++) held[action] = input_held(action);
    input_demo->position = _input_demo_move(input_demo->position, dt, held, input_demo_arena());
}

void input_demo_tick() {
    for (int32_t action = 0; action < INPUT_ACTION_COUNT; action++) {
        // The same query as in the fixed update, counted apart, so the two columns show whether a
        // press was seen once by each.
        if (input_pressed(action)) input_demo->tick_counts[action]++;
    }
    SDL_Renderer* renderer = engine_renderer();
    set_color(renderer, COLOR_BACKGROUND);
    SDL_RenderClear(renderer);
    float view_h = 0.0f;
    engine_view_size(nullptr, &view_h);
    engine_render_text(input_demo->title, MARGIN, MARGIN);

    const bool connected = gamepad_connected();
    set_color(renderer, connected ? COLOR_ACTIVE : COLOR_TEXT_DIM);
    SDL_RenderDebugTextFormat(renderer, MARGIN, STATUS_Y, "%s   %s", connected ? "CONTROLLER" : "NO CONTROLLER",
                              gamepad_name());
    input_demo_draw_table(renderer);
    input_demo_draw_arena(renderer);
    set_color(renderer, COLOR_TEXT_DIM);
    SDL_RenderDebugText(renderer, MARGIN, view_h - FOOTER_FROM_BOTTOM,
                        "Bindings: [input] in config/halvorn-engine.ini        ESC  back to menu");
}

void input_demo_cleanup() {
    if (!input_demo) return;
    // The text goes first, because its pointer lives in the record freed next.
    engine_cleanup_text(&input_demo->title);
    SDL_free(input_demo);
    input_demo = nullptr;
}
