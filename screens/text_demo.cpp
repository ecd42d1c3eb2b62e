/*
 * Draws one greeting in the middle of the view. Setup opens the font and prepares the text once,
 * and the tick measures text and view again on each call, so the line stays centred when the view
 * changes. The tick reads the shared record unchecked and needs a setup before it.
 */
#include "screens/text_demo.h"

#include "engine/engine.h"

namespace {

constexpr const char* FONT_PATH = "assets/fonts/Perfect DOS VGA 437 Win.ttf";
constexpr float FONT_POINTS = 48.0f;
constexpr const char* GREETING = "Hello World!";

struct text_demo_record {
    TTF_Font* font;
    TTF_Text* text;
    float x;
    float y;
};

text_demo_record* text_demo = nullptr;

}  // namespace

bool text_demo_setup() {
    if (text_demo) return true;
    text_demo = static_cast<text_demo_record*>(SDL_calloc(1, sizeof(text_demo_record)));
    if (!text_demo) return engine_error("[TEXT_DEMO] Memory allocation failed, error: %s", SDL_GetError());
    text_demo->font = font_open(FONT_PATH, FONT_POINTS);
    // A missing font fails the setup, whereas a missing text does not.
    if (!text_demo->font) return false;
    // Without the text the screen still runs and shows the cleared frame.
    text_demo->text = engine_prepare_text(text_demo->font, GREETING, SDL_strlen(GREETING), {0, 128, 255, 255});
    return true;
}

void text_demo_tick() {
    SDL_Renderer* renderer = engine_renderer();
    SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
    SDL_RenderClear(renderer);
    if (!text_demo->text) return;
    float text_w = 0.0f;
    float text_h = 0.0f;
    float view_w = 0.0f;
    float view_h = 0.0f;
    engine_text_size(text_demo->text, &text_w, &text_h);
    engine_view_size(&view_w, &view_h);
    // Half of the space left over goes on each side: a text 300 wide in a view of 800 starts at
    // 250.
    text_demo->x = (view_w - text_w) / 2.0f;
    text_demo->y = (view_h - text_h) / 2.0f;
    engine_render_text(text_demo->text, text_demo->x, text_demo->y);
}

void text_demo_cleanup() {
    if (!text_demo) return;
    // The text was made from the font, so it is released first.
    engine_cleanup_text(&text_demo->text);
    font_cleanup(text_demo->font);
    SDL_free(text_demo);
    text_demo = nullptr;
}
