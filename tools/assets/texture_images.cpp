// Asset family: the texture demonstration's two small images, drawn as
// pixel art with one character per pixel.
#include "asset_tool.h"
#include "pixel_art.h"

namespace asset_tool {

namespace {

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

bool make_texture_a(const context&, const fs::path& path) { return write_png(path, TEXTURE_A); }
bool make_texture_b(const context&, const fs::path& path) { return write_png(path, TEXTURE_B); }

constexpr asset ASSETS[] = {
    {"texture_demo/texture_a.png", make_texture_a},
    {"texture_demo/texture_b.png", make_texture_b},
};

}  // namespace

const family TEXTURE_IMAGES = {"texture_images", ASSETS};

}  // namespace asset_tool
