/*
 * Reads SDL's debug text back out of a captured image by comparing pixels. The constructor draws
 * the printable ASCII characters once, white on black, into a strip that the object owns. Reading
 * then steps through the image one character cell at a time and looks for the strip's glyph with
 * the same shape.
 */
#include "support/captured_text.h"

namespace {

constexpr char FIRST = ' ';
// From ' ' (32) to '~' (126) makes 95 glyphs.
constexpr int COUNT = '~' - ' ' + 1;
constexpr int SIZE = SDL_DEBUG_TEXT_FONT_CHARACTER_SIZE;

}  // namespace

captured_text::captured_text() {
    glyphs_ = SDL_CreateSurface(COUNT * SIZE, SIZE, SDL_PIXELFORMAT_RGBA32);
    SDL_Renderer* renderer = glyphs_ ? SDL_CreateSoftwareRenderer(glyphs_) : nullptr;
    if (!renderer) return;
    SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
    SDL_RenderClear(renderer);
    SDL_SetRenderDrawColor(renderer, 255, 255, 255, 255);
    std::string all;
    for (int i = 0; i < COUNT; i++) all += static_cast<char>(FIRST + i);
    SDL_RenderDebugText(renderer, 0, 0, all.c_str());
    // SDL queues draw calls, so they must reach the surface before the renderer goes.
    SDL_FlushRenderer(renderer);
    SDL_DestroyRenderer(renderer);
}

captured_text::~captured_text() { SDL_DestroySurface(glyphs_); }

std::string captured_text::read(const image& shot, int x, int y, int count, SDL_Color colour) const {
    std::string text;
    for (int i = 0; i < count; i++) text += read_char(shot, x + SIZE * i, y, colour);
    return text;
}

char captured_text::read_char(const image& shot, int x, int y, SDL_Color colour) const {
    if (!glyphs_) return '?';
    // Index 0 is the space, so a cell without the text colour reads as a blank.
    for (int index = 0; index < COUNT; index++) {
        bool same = true;
        for (int row = 0; same && row < SIZE; row++) {
            for (int col = 0; same && col < SIZE; col++) {
                Uint8 r = 0, g = 0, b = 0, a = 0;
                SDL_ReadSurfacePixel(glyphs_, index * SIZE + col, row, &r, &g, &b, &a);
                // Both ways count: glyph pixels must have the colour and the others must not.
                same = (r > 127) == same_colour(shot.at(x + col, y + row), colour);
            }
        }
        if (same) return static_cast<char>(FIRST + index);
    }
    return '?';
}

::testing::AssertionResult shows_debug_text(const image& shot, int x, int y, const std::string& text,
                                            SDL_Color colour) {
    const std::string read = captured_text().read(shot, x, y, static_cast<int>(text.size()), colour);
    if (read == text) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << x << ", " << y << ") reads \"" << read << "\", not \"" << text
                                         << "\"";
}
