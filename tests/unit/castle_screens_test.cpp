// The screens that pan over the castle level: the pan's origin, the tilemap
// screen at the far edges of its sweep, and the logical-resolution screen's
// pause on P and Start.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>

#include "engine/engine.h"
#include "engine/main.h"
#include "screens/castle_level.h"
#include "screens/logical_demo.h"
#include "screens/tilemap_demo.h"
#include "tests/support/started_engine.h"

namespace {

constexpr double PI = std::numbers::pi;

TEST(CastlePan, TheOriginSweepsTheOverhangAndNeverCentres) {
    tilemap* map = tilemap_new();
    ASSERT_NE(map, nullptr);
    map->tile_width = 16;
    map->tile_height = 16;
    map->layer = tile_grid_new(34, 120);  // 1920 x 544
    tilemap_set_scale(map, 3.0f);        // 5760 x 1632
    struct row {
        float view_w, view_h;
        double pan_x, pan_y;
        SDL_FPoint want;
    };
    const row rows[] = {
        {800, 450, 0.0, 0.0, {0, 0}},
        {800, 450, 1.0, 1.0, {-4960, -1182}},
        {800, 450, 0.5, 0.25, {-2480, -296}},  // 295.5 rounds away from zero
        {801, 450, 0.5, 1.0, {-2480, -1182}},  // 2479.5 likewise
        {6000, 2000, 1.0, 1.0, {0, 0}},        // smaller than the view: left at the corner
        {6000, 450, 0.7, 1.0, {0, -1182}},
    };
    for (const row& r : rows) {
        const SDL_FPoint got = castle_level_pan_origin(map, r.view_w, r.view_h, r.pan_x, r.pan_y);
        EXPECT_EQ(got.x, r.want.x) << r.view_w << "x" << r.view_h << " " << r.pan_x << "," << r.pan_y;
        EXPECT_EQ(got.y, r.want.y) << r.view_w << "x" << r.view_h << " " << r.pan_x << "," << r.pan_y;
    }
    tilemap_cleanup(&map);
}

// A screen of the table set up inside a started engine, as the main loop
// does it, and the window's pixels after its tick.
class CastleScreen : public started_engine {
protected:
    void TearDown() override {
        if (started) screen_cleanup();
        started_engine::TearDown();
    }

    // Each frame starts in the screen's own drawing space, as the engine's
    // tick leaves it.
    SDL_Surface* frame() {
        engine_apply_space(false);
        screen_tick(state);
        SDL_Surface* read = SDL_RenderReadPixels(engine_renderer(), nullptr);
        SDL_Surface* rgba = read ? SDL_ConvertSurface(read, SDL_PIXELFORMAT_RGBA32) : nullptr;
        SDL_DestroySurface(read);
        return rgba;
    }

    int32_t state = 0;
};

bool same_pixels(SDL_Surface* a, SDL_Surface* b, int x0, int y0, int x1, int y1, std::string* where) {
    for (int y = y0; y < y1; y++) {
        for (int x = x0; x < x1; x++) {
            const Uint32 pa = *reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(a->pixels) + y * a->pitch + x * 4);
            const Uint32 pb = *reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(b->pixels) + y * b->pitch + x * 4);
            if (pa != pb) {
                *where = std::to_string(x) + "," + std::to_string(y);
                return false;
            }
        }
    }
    return true;
}

// Half a horizontal sweep in: the level's right edge on the view's right
// edge, and the vertical pan where its own curve puts it. The reference is
// the same level drawn tile by tile at the origin worked out by hand.
TEST_F(CastleScreen, TheTilemapScreenReachesTheLevelsRightEdge) {
    if (!ready()) return;
    state = ENGINE_STATE_TILEMAP_DEMO;
    ASSERT_TRUE(screen_setup(state));
    const double half_sweep = PI / 0.35;
    tilemap_demo_fixed_update(half_sweep);
    tilemap_demo_fixed_update(0.0);  // both times equal: drawn at half_sweep whatever the alpha
    SDL_Surface* shown = frame();
    ASSERT_NE(shown, nullptr);

    float view_w = 0.0f;
    float view_h = 0.0f;
    engine_view_size(&view_w, &view_h);
    const float pan_y = static_cast<float>(0.5 - 0.5 * std::cos(half_sweep * 0.9));
    const SDL_FPoint origin = {view_w - 5760.0f, std::round(-(1632.0f - view_h) * pan_y)};
    tilemap* reference = tilemap_new();
    ASSERT_TRUE(tilemap_load_tileset(reference, engine_renderer(), CASTLE_TILESET_PATH, 16, 16, 1));
    ASSERT_TRUE(tilemap_load_csv(reference, CASTLE_LAYER_PATH));
    tilemap_set_scale(reference, 3.0f);
    SDL_Renderer* renderer = engine_renderer();
    SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
    SDL_RenderClear(renderer);
    ASSERT_TRUE(tilemap_draw(renderer, reference, origin));
    SDL_Surface* read = SDL_RenderReadPixels(renderer, nullptr);
    SDL_Surface* expected = SDL_ConvertSurface(read, SDL_PIXELFORMAT_RGBA32);
    SDL_DestroySurface(read);
    tilemap_cleanup(&reference);

    std::string where;
    EXPECT_TRUE(same_pixels(shown, expected, 0, 0, shown->w, shown->h, &where)) << "first difference at " << where;
    SDL_DestroySurface(expected);
    SDL_DestroySurface(shown);
}

class LogicalScreen : public CastleScreen {
protected:
    void SetUp() override {
        CastleScreen::SetUp();
        if (!ready()) return;
        ASSERT_TRUE(shared_fonts_setup());
    }

    // Where the label's box starts: the leftmost white pixel of its bottom
    // outline, one row above the 10-unit margin.
    int box_left() {
        SDL_Surface* shown = frame();
        if (!shown) return -1;
        const int y = shown->h - 11;
        int left = -1;
        for (int x = shown->w - 1; x >= 0; x--) {
            const Uint8* p = static_cast<const Uint8*>(shown->pixels) + y * shown->pitch + x * 4;
            if (p[0] != 255 || p[1] != 255 || p[2] != 255) {
                if (left >= 0) break;
                continue;
            }
            left = x;
        }
        SDL_DestroySurface(shown);
        return left;
    }

    // Where a box around the text ends up: 10 units in from the corner, with
    // 6 units of padding.
    static int expected_left(const char* label, int window_width) {
        int w = 0;
        int h = 0;
        TTF_GetStringSize(engine_get_font_by_index(SHARED_FONT_UI), label, 0, &w, &h);
        return window_width - 10 - w - 12;
    }

    static void key(SDL_Scancode code, bool repeat) {
        SDL_Event event = {};
        event.type = SDL_EVENT_KEY_DOWN;
        event.key.scancode = code;
        event.key.down = true;
        event.key.repeat = repeat;
        SDL_PushEvent(&event);
        engine_event_poll();
    }

    static void button(SDL_GamepadButton which) {
        SDL_Event event = {};
        event.type = SDL_EVENT_GAMEPAD_BUTTON_DOWN;
        event.gbutton.button = static_cast<Uint8>(which);
        event.gbutton.down = true;
        SDL_PushEvent(&event);
        engine_event_poll();
    }

    // The logical view's pixels after a tick, to see whether the level moved.
    SDL_Surface* level_pixels() { return frame(); }
};

TEST_F(LogicalScreen, PAndStartPauseThePanAndSwitchTheLabel) {
    if (!ready()) return;
    state = ENGINE_STATE_LOGICAL_DEMO;
    ASSERT_TRUE(screen_setup(state));
    int window_w = 0;
    SDL_GetRenderOutputSize(engine_renderer(), &window_w, nullptr);
    const int running = expected_left("UI space", window_w);
    const int paused = expected_left("UI space, paused", window_w);
    ASSERT_LT(paused, running);
    EXPECT_EQ(box_left(), running);

    struct step {
        const char* what;
        bool is_key;
        SDL_Scancode code;
        bool repeat;
        SDL_GamepadButton gamepad_button;
        int want;
    };
    const step steps[] = {
        {"P held (a repeat)", true, SDL_SCANCODE_P, true, SDL_GAMEPAD_BUTTON_INVALID, running},
        {"P", true, SDL_SCANCODE_P, false, SDL_GAMEPAD_BUTTON_INVALID, paused},
        {"P repeating", true, SDL_SCANCODE_P, true, SDL_GAMEPAD_BUTTON_INVALID, paused},
        {"O", true, SDL_SCANCODE_O, false, SDL_GAMEPAD_BUTTON_INVALID, paused},
        {"P again", true, SDL_SCANCODE_P, false, SDL_GAMEPAD_BUTTON_INVALID, running},
        {"Start", false, SDL_SCANCODE_UNKNOWN, false, SDL_GAMEPAD_BUTTON_START, paused},
        {"A", false, SDL_SCANCODE_UNKNOWN, false, SDL_GAMEPAD_BUTTON_SOUTH, paused},
    };
    for (const step& s : steps) {
        if (s.is_key) {
            key(s.code, s.repeat);
        } else {
            button(s.gamepad_button);
        }
        EXPECT_EQ(box_left(), s.want) << s.what;
    }

    // Paused, fixed steps leave the level where it is; running, they move it.
    SDL_Surface* before = level_pixels();
    for (int i = 0; i < 3; i++) logical_demo_fixed_update(1.0);
    SDL_Surface* still = level_pixels();
    button(SDL_GAMEPAD_BUTTON_START);
    logical_demo_fixed_update(1.0);
    logical_demo_fixed_update(0.0);
    SDL_Surface* moved = level_pixels();
    ASSERT_TRUE(before && still && moved);
    std::string where;
    const int w = before->w;
    const int h = before->h / 2;  // above the label
    EXPECT_TRUE(same_pixels(before, still, 0, 0, w, h, &where)) << "moved while paused at " << where;
    EXPECT_FALSE(same_pixels(before, moved, 0, 0, w, h, &where)) << "did not move once resumed";
    SDL_DestroySurface(before);
    SDL_DestroySurface(still);
    SDL_DestroySurface(moved);
}

}  // namespace
