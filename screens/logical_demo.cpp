/*
 * Pans a castle level back and forth under a frame and a size label, then switches to UI space for
 * a boxed label in the corner. Fixed updates advance a clock unless the demo is paused, and each
 * tick derives the pan from a blend of the clock's last two values, so no pan position is stored.
 * The key and gamepad handlers only flip the pause flag, which the update and the label read. The
 * handlers, the update and the tick rely on the record that setup allocates and cleanup frees.
 */
#include "screens/logical_demo.h"

#include <SDL3/SDL.h>

#include "engine/engine.h"
#include "screens/castle_level.h"

namespace {

constexpr float SCALE = 1.0f;
// Radians per second: a full sweep there and back takes about 18 s across and 7 s down, so the two
// axes drift against each other.
constexpr double PAN_RATE_X = 0.35;
constexpr double PAN_RATE_Y = 0.9;
constexpr float LABEL_MARGIN = 10.0f;
constexpr float LABEL_PADDING = 6.0f;
constexpr SDL_Color white = {255, 255, 255, 255};

struct logical_demo_record {
    ::tilemap* tilemap;
    render_grid* grid;
    double time;
    // The clock before the last fixed update, the starting point of the blend in drawing.
    double previous_time;
    TTF_Text* size_text;
    TTF_Text* ui_text;
    TTF_Text* ui_paused_text;
    bool paused;
};

logical_demo_record* logical_demo = nullptr;

// A cosine eased between 0 and 1: it is 0 at t = 0, 1 when t * k reaches pi (about 9 s for the
// horizontal rate) and 0 again at two pi.
double logical_demo_pan(double t, double k) { return 0.5 - 0.5 * SDL_cos(t * k); }

bool logical_demo_key_down(SDL_Event* event) {
    // Repeats are ignored, or holding the key would flicker the pause on and off. The scancode
    // names a physical key, so the keyboard layout does not matter.
    if (!event->key.repeat && event->key.scancode == SDL_SCANCODE_P) logical_demo->paused = !logical_demo->paused;
    return true;
}

bool logical_demo_gamepad_button_down(SDL_Event* event) {
    // Flips the same flag as the key, so either device can end a pause the other began.
    if (event->gbutton.button == SDL_GAMEPAD_BUTTON_START) logical_demo->paused = !logical_demo->paused;
    return true;
}

// Logical space: the level, the frame along the view's edge and its size.
void logical_demo_draw_screen_space(SDL_Renderer* renderer) {
    float view_w = 0.0f;
    float view_h = 0.0f;
    engine_view_size(&view_w, &view_h);
    const double t = timestep_lerp(logical_demo->previous_time, logical_demo->time, engine_fixed_alpha());
    castle_level_draw_panned(renderer, logical_demo->tilemap, logical_demo->grid, SCALE,
                             logical_demo_pan(t, PAN_RATE_X), logical_demo_pan(t, PAN_RATE_Y));
    SDL_SetRenderDrawColor(renderer, 255, 193, 7, 255);
    const SDL_FRect frame = {0.0f, 0.0f, view_w, view_h};
    SDL_RenderRect(renderer, &frame);
    engine_render_text(logical_demo->size_text, 4.0f, 4.0f);
}

// UI space: the boxed label in the window's bottom-right corner.
void logical_demo_draw_ui_space(SDL_Renderer* renderer) {
    // Comes before the size query, so that the view's size and the box are in the units used for
    // drawing here.
    engine_use_ui_space();
    float view_w = 0.0f;
    float view_h = 0.0f;
    engine_view_size(&view_w, &view_h);
    TTF_Text* label = logical_demo->paused ? logical_demo->ui_paused_text : logical_demo->ui_text;
    float tw = 0.0f;
    float th = 0.0f;
    engine_text_size(label, &tw, &th);
    const float pad = 2.0f * LABEL_PADDING;
    // The margin lies outside the box and the padding inside. In a 1280 x 720 view a 100 x 20 text
    // gives a box at (1158, 678) of 112 x 32, which ends 10 units from both edges.
    const SDL_FRect box = {view_w - LABEL_MARGIN - tw - pad, view_h - LABEL_MARGIN - th - pad, tw + pad, th + pad};
    SDL_SetRenderDrawColor(renderer, 32, 32, 32, 255);
    SDL_RenderFillRect(renderer, &box);
    SDL_SetRenderDrawColor(renderer, 255, 255, 255, 255);
    SDL_RenderRect(renderer, &box);
    engine_render_text(label, box.x + LABEL_PADDING, box.y + LABEL_PADDING);
}

}  // namespace

bool logical_demo_setup() {
    if (logical_demo) return true;
    logical_demo = static_cast<logical_demo_record*>(SDL_calloc(1, sizeof(logical_demo_record)));
    if (!logical_demo) return engine_error("[LOGICAL_DEMO] Memory allocation failed, error: %s", SDL_GetError());
    if (!castle_level_build(engine_renderer(), SCALE, &logical_demo->tilemap, &logical_demo->grid)) return false;
    float view_w = 0.0f;
    float view_h = 0.0f;
    engine_view_size(&view_w, &view_h);
    char size_label[32];
    // The size is written once, at setup; a later change of the view moves the frame but not this
    // label.
    SDL_snprintf(size_label, sizeof(size_label), "%.0fx%.0f", static_cast<double>(view_w),
                 static_cast<double>(view_h));
    TTF_Font* font = engine_get_font_by_index(SHARED_FONT_UI);
    logical_demo->size_text = engine_prepare_text(font, size_label, 0, white);
    if (!logical_demo->size_text) return false;
    logical_demo->ui_text = engine_prepare_text(font, "UI space", 0, white);
    if (!logical_demo->ui_text) return false;
    // Both wordings are prepared now, so pausing just picks another text.
    logical_demo->ui_paused_text = engine_prepare_text(font, "UI space, paused", 0, white);
    if (!logical_demo->ui_paused_text) return false;
    return engine_add_callback(SDL_EVENT_KEY_DOWN, logical_demo_key_down) &&
           engine_add_callback(SDL_EVENT_GAMEPAD_BUTTON_DOWN, logical_demo_gamepad_button_down);
}

void logical_demo_fixed_update(double dt) {
    // Copied even while paused, which makes both times equal and holds the picture still.
    logical_demo->previous_time = logical_demo->time;
    if (!logical_demo->paused) logical_demo->time += dt;
}

void logical_demo_tick() {
    SDL_Renderer* renderer = engine_renderer();
    SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
    SDL_RenderClear(renderer);
    // Must precede the UI pass, which changes the drawing space and does not change it back.
    logical_demo_draw_screen_space(renderer);
    logical_demo_draw_ui_space(renderer);
}

void logical_demo_cleanup() {
    if (!logical_demo) return;
    // The handlers read the record unchecked, so they are removed before it is freed.
    engine_remove_callback(SDL_EVENT_KEY_DOWN, logical_demo_key_down);
    engine_remove_callback(SDL_EVENT_GAMEPAD_BUTTON_DOWN, logical_demo_gamepad_button_down);
    engine_cleanup_text(&logical_demo->ui_paused_text);
    engine_cleanup_text(&logical_demo->ui_text);
    engine_cleanup_text(&logical_demo->size_text);
    render_grid_cleanup(&logical_demo->grid);
    tilemap_cleanup(&logical_demo->tilemap);
    SDL_free(logical_demo);
    logical_demo = nullptr;
}
