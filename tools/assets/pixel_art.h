// Pixel art for the asset tool: pictures written as rows of characters, one
// character per pixel, looked up in a palette; checked at compile time.
#pragma once

#include <array>
#include <string_view>

#include "asset_tool.h"

namespace asset_tool {

struct palette_entry {
    char key;
    SDL_Color color;
};

template <size_t W, size_t H, size_t P>
struct pixel_art {
    std::array<std::string_view, H> rows;
    std::array<palette_entry, P> palette;

    // Every row has the width and every character is in the palette.
    constexpr bool valid() const {
        for (std::string_view row : rows) {
            if (row.size() != W) return false;
            for (char c : row) {
                bool known = false;
                for (const palette_entry& entry : palette) known = known || entry.key == c;
                if (!known) return false;
            }
        }
        return true;
    }

    constexpr SDL_Color color_at(size_t x, size_t y) const {
        for (const palette_entry& entry : palette) {
            if (entry.key == rows[y][x]) return entry.color;
        }
        return {0, 0, 0, 0};
    }
};

template <size_t W, size_t H, size_t P>
bool write_png(const fs::path& path, const pixel_art<W, H, P>& art) {
    SDL_Surface* surface = SDL_CreateSurface(static_cast<int>(W), static_cast<int>(H), SDL_PIXELFORMAT_RGBA32);
    if (!surface) return fail("SDL_CreateSurface failed: %s", SDL_GetError());
    for (size_t y = 0; y < H; y++) {
        Uint8* row = static_cast<Uint8*>(surface->pixels) + y * static_cast<size_t>(surface->pitch);
        for (size_t x = 0; x < W; x++) {
            const SDL_Color c = art.color_at(x, y);
            row[x * 4 + 0] = c.r;
            row[x * 4 + 1] = c.g;
            row[x * 4 + 2] = c.b;
            row[x * 4 + 3] = c.a;
        }
    }
    const bool saved = save_png(surface, path);
    SDL_DestroySurface(surface);
    return saved;
}

}  // namespace asset_tool
