// Checks what a renderer drew with SDL's 8 x 8 debug text: the frame's
// pixels under a text against the same text drawn by a software renderer of
// its own in the colour expected, over the background expected.
#pragma once

#include <gtest/gtest.h>
#include <SDL3/SDL.h>

#include <string>

// The renderer's whole output, read back; owned by the record.
struct frame_pixels {
    SDL_Surface* surface = nullptr;
    explicit frame_pixels(SDL_Renderer* renderer) {
        SDL_Surface* read = SDL_RenderReadPixels(renderer, nullptr);
        if (read) surface = SDL_ConvertSurface(read, SDL_PIXELFORMAT_RGBA32);
        SDL_DestroySurface(read);
    }
    ~frame_pixels() { SDL_DestroySurface(surface); }
    frame_pixels(const frame_pixels&) = delete;
    frame_pixels& operator=(const frame_pixels&) = delete;

    SDL_Color at(int x, int y) const {
        SDL_Color c{};
        SDL_ReadSurfacePixel(surface, x, y, &c.r, &c.g, &c.b, &c.a);
        return c;
    }
    bool is(int x, int y, SDL_Color want) const {
        const SDL_Color c = at(x, y);
        return c.r == want.r && c.g == want.g && c.b == want.b;
    }
    // Pixels of the colour inside [x0, x1) x [y0, y1).
    int count(int x0, int y0, int x1, int y1, SDL_Color want) const {
        int n = 0;
        for (int y = y0; y < y1; y++) {
            for (int x = x0; x < x1; x++) n += is(x, y, want) ? 1 : 0;
        }
        return n;
    }
};

inline std::string colour_text(SDL_Color c) {
    return std::to_string(c.r) + "," + std::to_string(c.g) + "," + std::to_string(c.b);
}

// The frame holds `text` with its top-left at (x, y) in `colour` over
// `background`, exactly as SDL draws it; the first differing pixel is named.
inline void expect_debug_text(const frame_pixels& frame, int x, int y, const std::string& text, SDL_Color colour,
                              SDL_Color background) {
    ASSERT_NE(frame.surface, nullptr) << SDL_GetError();
    const int w = static_cast<int>(text.size()) * SDL_DEBUG_TEXT_FONT_CHARACTER_SIZE;
    const int h = SDL_DEBUG_TEXT_FONT_CHARACTER_SIZE;
    SDL_Surface* want = SDL_CreateSurface(w, h, SDL_PIXELFORMAT_RGBA32);
    ASSERT_NE(want, nullptr) << SDL_GetError();
    SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(want);
    ASSERT_NE(renderer, nullptr) << SDL_GetError();
    SDL_SetRenderDrawColor(renderer, background.r, background.g, background.b, 255);
    SDL_RenderClear(renderer);
    SDL_SetRenderDrawColor(renderer, colour.r, colour.g, colour.b, 255);
    SDL_RenderDebugText(renderer, 0.0f, 0.0f, text.c_str());
    SDL_RenderPresent(renderer);
    int mismatches = 0;
    std::string first;
    for (int py = 0; py < h; py++) {
        for (int px = 0; px < w; px++) {
            SDL_Color c{};
            SDL_ReadSurfacePixel(want, px, py, &c.r, &c.g, &c.b, &c.a);
            if (frame.is(x + px, y + py, c)) continue;
            if (mismatches++ == 0) {
                first = "at " + std::to_string(x + px) + "," + std::to_string(y + py) + " drawn " +
                        colour_text(frame.at(x + px, y + py)) + ", expected " + colour_text(c);
            }
        }
    }
    SDL_DestroyRenderer(renderer);
    SDL_DestroySurface(want);
    EXPECT_EQ(mismatches, 0) << "\"" << text << "\" at " << x << "," << y << ": " << first;
}
