// Generates the program's own run-time assets (images for now) into the
// assets folder named on the command line. Each asset has one generator; the
// table at the bottom lists them with their paths inside that folder.
#include <SDL3/SDL.h>
#include <SDL3_image/SDL_image.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>

namespace fs = std::filesystem;

namespace {

// ---------------------------------------------------------------------------
// Pixel art: one character per pixel, looked up in a palette.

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
    if (!surface) {
        std::fprintf(stderr, "asset_tool: SDL_CreateSurface failed: %s\n", SDL_GetError());
        return false;
    }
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
    const bool saved = IMG_SavePNG(surface, path.string().c_str());
    if (!saved) std::fprintf(stderr, "asset_tool: saving %s failed: %s\n", path.string().c_str(), SDL_GetError());
    SDL_DestroySurface(surface);
    return saved;
}

// ---------------------------------------------------------------------------
// Texture demonstration: A slides between x 50 and 100 at four times its
// size, so it must stay at most 30 pixels wide to keep clear of B at x 220.

constexpr pixel_art<16, 16, 5> TEXTURE_A = {
    {
        "................",
        "................",
        "......kkkk......",
        "....kkllggkk....",
        "...klwlgggggk...",
        "..klwlgggggggk..",
        "..kllggggggggk..",
        ".kgggwwgggwwggk.",
        ".kgggwkgggwkggk.",
        ".kggggggggggggk.",
        ".kggggggggggggk.",
        ".kgggkggggkgggk.",
        ".kggggkkkkggggk.",
        "..kggggggggggk..",
        "...kkkkkkkkkk...",
        "................",
    },
    {{
        {'.', {0, 0, 0, 0}},
        {'k', {20, 28, 24, 255}},
        {'g', {64, 184, 88, 255}},
        {'l', {136, 224, 120, 255}},
        {'w', {240, 248, 240, 255}},
    }},
};
static_assert(TEXTURE_A.valid());

// B turns about its centre: an opaque tile with a centre block and a corner
// marker, so its place and turn can be seen in a capture.
constexpr pixel_art<16, 16, 5> TEXTURE_B = {
    {
        "rroooooooooooooo",
        "rrbbbbbbbbbbbbbo",
        "obcbbbbbbbbbbcbo",
        "obbcbbbbbbbbcbbo",
        "obbbcbbbbbbcbbbo",
        "obbbbcbbbbcbbbbo",
        "obbbbbyyyybbbbbo",
        "obbbbbyyyybbbbbo",
        "obbbbbyyyybbbbbo",
        "obbbbbyyyybbbbbo",
        "obbbbcbbbbcbbbbo",
        "obbbcbbbbbbcbbbo",
        "obbcbbbbbbbbcbbo",
        "obcbbbbbbbbbbcbo",
        "obbbbbbbbbbbbbbo",
        "oooooooooooooooo",
    },
    {{
        {'o', {24, 32, 80, 255}},
        {'b', {48, 96, 200, 255}},
        {'c', {120, 216, 254, 255}},
        {'y', {255, 208, 64, 255}},
        {'r', {232, 48, 48, 255}},
    }},
};
static_assert(TEXTURE_B.valid());

bool make_texture_a(const fs::path& path) { return write_png(path, TEXTURE_A); }
bool make_texture_b(const fs::path& path) { return write_png(path, TEXTURE_B); }

// ---------------------------------------------------------------------------

struct asset {
    const char* path;  // inside the assets folder
    bool (*generate)(const fs::path& path);
};

constexpr asset ASSETS[] = {
    {"texture_demo/texture_a.png", make_texture_a},
    {"texture_demo/texture_b.png", make_texture_b},
};

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "Usage: asset_tool <assets folder>\n");
        return 2;
    }
    const fs::path root = argv[1];
    for (const asset& a : ASSETS) {
        const fs::path target = root / a.path;
        std::error_code error;
        fs::create_directories(target.parent_path(), error);
        if (error) {
            std::fprintf(stderr, "asset_tool: cannot create %s: %s\n", target.parent_path().string().c_str(),
                         error.message().c_str());
            return 1;
        }
        if (!a.generate(target)) return 1;
    }
    return 0;
}
