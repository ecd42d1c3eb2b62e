// The generated castle level: the tile layer fits the tileset, and the
// collision layer makes a level the platformer's character can cross from its
// spawn point to the far right end.
#include <gtest/gtest.h>

#include <SDL3_image/SDL_image.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "kit/tile_grid.h"

namespace fs = std::filesystem;

namespace {

// The character: its spawn body, the ledges it steps up while walking, and
// the height of its jump (275 px/s against 400 px/s^2: about 94 px).
constexpr SDL_FRect SPAWN_BODY = {90, 376, 20, 40};
constexpr float SPAWN_FLOOR = 416;
constexpr float STEP_UP = 10;
constexpr float MAX_STEP = 64;
constexpr float MAX_GAP = 200;
constexpr float BODY_HEIGHT = 40;
constexpr float LEVEL_WIDTH = 1920;
constexpr float LEVEL_HEIGHT = 544;

fs::path tilemaps() { return fs::path(SDL_GetBasePath()) / ".." / "bin" / "assets" / "fireknight" / "tilemaps"; }

std::string read(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream buffer;
    buffer << in.rdbuf();
    return buffer.str();
}

struct shapes {
    std::vector<SDL_FRect> rects;
    std::vector<std::vector<SDL_FPoint>> tris;
    std::vector<std::string> bad_lines;
};

shapes read_collisions() {
    shapes out;
    std::istringstream in(read(tilemaps() / "castle-tilemap-collisions.csv"));
    std::string line;
    while (std::getline(in, line)) {
        std::vector<float> v;
        std::istringstream fields(line);
        std::string field;
        while (std::getline(fields, field, ',')) v.push_back(std::stof(field));
        if (v.size() == 4) {
            out.rects.push_back({v[0], v[1], v[2], v[3]});
        } else if (v.size() == 6) {
            out.tris.push_back({{v[0], v[1]}, {v[2], v[3]}, {v[4], v[5]}});
        } else {
            out.bad_lines.push_back(line);
        }
    }
    return out;
}

bool overlaps(const SDL_FRect& a, const SDL_FRect& b) {
    return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
}

// The span a triangle covers in the column at x: its topmost and lowest
// edge crossings; false when the column misses it.
bool tri_span(const std::vector<SDL_FPoint>& t, float x, float* top, float* bottom) {
    bool any = false;
    for (size_t i = 0; i < 3; i++) {
        const SDL_FPoint p = t[i];
        const SDL_FPoint q = t[(i + 1) % 3];
        if (x < std::min(p.x, q.x) || x > std::max(p.x, q.x)) continue;
        float lo = std::min(p.y, q.y);
        float hi = std::max(p.y, q.y);
        if (p.x != q.x) lo = hi = p.y + (x - p.x) * (q.y - p.y) / (q.x - p.x);
        *top = any ? std::min(*top, lo) : lo;
        *bottom = any ? std::max(*bottom, hi) : hi;
        any = true;
    }
    return any;
}

// One pixel column of the level.
struct column {
    bool wall = false;     // solid from the top of the level to its bottom
    float walkway = 0;     // where the feet stand: the ground's top, or a slope on it
    float ceiling = 0;     // the lowest solid above the walkway
    bool stray_tri = false;  // a triangle that is not the ground's surface
};

column column_at(const shapes& level, float x) {
    struct span {
        float top, bottom;
    };
    std::vector<span> spans;
    for (const SDL_FRect& r : level.rects) {
        if (x > r.x && x < r.x + r.w) spans.push_back({r.y, r.y + r.h});
    }
    std::sort(spans.begin(), spans.end(), [](const span& a, const span& b) { return a.bottom > b.bottom; });
    // The ground: the solid that rises from the level's bottom edge.
    column c;
    float ground = LEVEL_HEIGHT;
    for (const span& s : spans) {
        if (s.bottom >= ground && s.top < ground) ground = s.top;
    }
    c.wall = ground <= 0;
    c.walkway = ground;
    for (const auto& t : level.tris) {
        float top = 0;
        float bottom = 0;
        if (!tri_span(t, x, &top, &bottom)) continue;
        if (bottom == ground) {
            c.walkway = std::min(c.walkway, top);
        } else if (top < ground) {
            c.stray_tri = true;
        }
    }
    for (const span& s : spans) {
        if (s.bottom <= c.walkway) c.ceiling = std::max(c.ceiling, s.bottom);
    }
    return c;
}

TEST(CastleLevel, TheTileLayerFitsTheTilesetAndUsesTheFlipFlags) {
    SDL_Surface* tileset = IMG_Load((tilemaps() / "old-dark-castle-interior-tileset.png").string().c_str());
    ASSERT_NE(tileset, nullptr) << SDL_GetError();
    SDL_Surface* rgba = SDL_ConvertSurface(tileset, SDL_PIXELFORMAT_RGBA32);
    SDL_DestroySurface(tileset);
    ASSERT_NE(rgba, nullptr);
    EXPECT_EQ(rgba->w % 16, 0);
    EXPECT_EQ(rgba->h % 16, 0);
    const uint32_t capacity = static_cast<uint32_t>(rgba->w / 16 * (rgba->h / 16));
    int partial = 0;
    for (int y = 0; y < rgba->h; y++) {
        for (int x = 0; x < rgba->w; x++) {
            const Uint8 alpha = static_cast<const Uint8*>(rgba->pixels)[y * rgba->pitch + x * 4 + 3];
            partial += alpha != 0 && alpha != 255;
        }
    }
    EXPECT_EQ(partial, 0) << "pixels neither opaque nor transparent";
    SDL_DestroySurface(rgba);

    const std::string text = read(tilemaps() / "castle-tilemap.csv");
    tile_grid* layer = tile_grid_parse_csv(text.c_str());
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(layer->rows, 34);
    EXPECT_EQ(layer->cols, 120);
    EXPECT_GE(tile_grid_max_gid(layer), 1u);
    EXPECT_LE(tile_grid_max_gid(layer), capacity);
    int mirrored = 0;
    int flipped = 0;
    int turned = 0;
    for (int32_t r = 0; r < layer->rows; r++) {
        for (int32_t c = 0; c < layer->cols; c++) {
            const uint32_t gid = tile_grid_gid(layer, r, c);
            EXPECT_NE(gid & TILE_GID_ID_MASK, 0u) << r << "," << c;
            mirrored += (gid & (TILE_GID_FLIP_H | TILE_GID_FLIP_V | TILE_GID_FLIP_D)) == TILE_GID_FLIP_H;
            flipped += (gid & (TILE_GID_FLIP_H | TILE_GID_FLIP_V | TILE_GID_FLIP_D)) == TILE_GID_FLIP_V;
            turned += (gid & TILE_GID_FLIP_D) != 0;
        }
    }
    EXPECT_GT(mirrored, 0);
    EXPECT_GT(flipped, 0);
    EXPECT_GT(turned, 0);
    tile_grid_cleanup(layer);
    SDL_free(layer);

    // As map editors write it: every row but the last ends in a comma.
    std::istringstream rows(text);
    std::string line;
    int number = 0;
    while (std::getline(rows, line)) {
        number++;
        EXPECT_EQ(!line.empty() && line.back() == ',', number < 34) << "row " << number;
    }
    EXPECT_EQ(number, 34);
}

TEST(CastleLevel, TheCharacterCanCrossItFromTheSpawnToTheRightEnd) {
    const shapes level = read_collisions();
    EXPECT_TRUE(level.bad_lines.empty()) << level.bad_lines.front();
    ASSERT_FALSE(level.rects.empty());
    ASSERT_FALSE(level.tris.empty());

    // The spawn: nothing overlaps the body, and the floor under it is at 416.
    for (const SDL_FRect& r : level.rects) {
        EXPECT_FALSE(overlaps(r, SPAWN_BODY)) << r.x << "," << r.y << "," << r.w << "," << r.h;
    }
    for (const auto& t : level.tris) {
        const float left = std::min({t[0].x, t[1].x, t[2].x});
        const float top = std::min({t[0].y, t[1].y, t[2].y});
        const SDL_FRect bounds = {left, top, std::max({t[0].x, t[1].x, t[2].x}) - left,
                                  std::max({t[0].y, t[1].y, t[2].y}) - top};
        EXPECT_FALSE(overlaps(bounds, SPAWN_BODY)) << t[0].x << "," << t[0].y;
    }
    for (float x = SPAWN_BODY.x + 0.5f; x < SPAWN_BODY.x + SPAWN_BODY.w; x += 1.0f) {
        EXPECT_EQ(column_at(level, x).walkway, SPAWN_FLOOR) << x;
    }

    // From the spawn on to the right, every column has ground with room
    // above it, until the level's right wall.
    std::vector<column> route;
    float x = SPAWN_BODY.x + SPAWN_BODY.w / 2 + 0.5f;
    for (; x < LEVEL_WIDTH; x += 1.0f) {
        const column c = column_at(level, x);
        if (c.wall) break;
        EXPECT_FALSE(c.stray_tri) << "a triangle above the walkway at x " << x;
        EXPECT_GE(c.walkway - c.ceiling, BODY_HEIGHT) << "headroom at x " << x;
        route.push_back(c);
    }
    EXPECT_GE(x, LEVEL_WIDTH - 32) << "the route ends at x " << x;

    for (size_t i = 0; i + 1 < route.size(); i++) {
        const float rise = route[i].walkway - route[i + 1].walkway;
        EXPECT_LE(std::abs(rise), MAX_STEP) << "step at route column " << i;
        // A ledge too high to walk up is jumped: the body must fit above it.
        if (rise > STEP_UP) {
            EXPECT_GE(route[i].walkway - route[i].ceiling, BODY_HEIGHT + rise) << "jump room at route column " << i;
        }
        // A drop that the ground climbs back to is a gap to jump.
        if (-rise > STEP_UP) {
            size_t back = i + 1;
            while (back < route.size() && route[back].walkway > route[i].walkway + STEP_UP) back++;
            if (back < route.size()) {
                EXPECT_LE(static_cast<float>(back - i - 1), MAX_GAP) << "gap after route column " << i;
            }
        }
    }
}

}  // namespace
