// The sprite animation screen: its layout, and inside a started engine its
// keys (read by key code, so they follow the keyboard layout), its
// auto-cycle and the clip lines it prints.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "engine/main.h"
#include "kit/fireknight_animations.h"
#include "screens/sprite_demo.h"
#include "screens/sprite_demo_internal.h"
#include "tests/support/key_event.h"
#include "tests/support/started_engine.h"

namespace {

TEST(SpriteDemoLayout, PlacesSpriteTextAndSheet) {
    struct row {
        float w, h;
        float scale;
        float frame_x, frame_y;
        float text_y;
        float sheet_x, sheet_y;
    };
    const row rows[] = {
        {1280, 720, 2, 352, 20, 356, -8, 412},
        {1920, 1080, 4, 384, 20, 572, -12, 628},
        {640, 360, 1, 176, 20, 140, -4, 196},  // fits below 1 down: still 1
        {800, 450, 1, 256, 20, 194, -5, 250},     // fits 2.64 across, 1.36 down
        {1280, 800, 3, 208, 20, 404, -80, 460},   // fits exactly 3 down
        {2560, 1440, 6, 416, 20, 788, -16, 844},
        {100, 720, 1, -94, 20, 356, -598, 412},  // too narrow: scale 1, centred
    };
    for (const row& r : rows) {
        const sprite_demo_placement p = sprite_demo_layout(r.w, r.h);
        const std::string name = std::to_string(int(r.w)) + "x" + std::to_string(int(r.h));
        EXPECT_EQ(p.frame_scale, r.scale) << name;
        EXPECT_EQ(p.frame_position.x, r.frame_x) << name;
        EXPECT_EQ(p.frame_position.y, r.frame_y) << name;
        EXPECT_EQ(p.text_y, r.text_y) << name;
        EXPECT_EQ(p.sheet_position.x, r.sheet_x) << name;
        EXPECT_EQ(p.sheet_position.y, r.sheet_y) << name;
        EXPECT_FLOAT_EQ(p.sheet_scale, 0.4f * r.h / 1792.0f) << name;
    }
    // 1280 x 720: the sheet view is 288 high and 1296 wide.
    EXPECT_NEAR(sprite_demo_layout(1280, 720).sheet_scale * 8064.0f, 1296.0f, 0.01f);

    // Tiny, zero and negative views give finite places at scale 1.
    for (float h : {10.0f, 0.0f, -100.0f}) {
        for (float w : {1280.0f, 0.0f, -50.0f}) {
            const sprite_demo_placement p = sprite_demo_layout(w, h);
            EXPECT_EQ(p.frame_scale, 1.0f) << w << "x" << h;
            for (float v : {p.frame_position.x, p.frame_position.y, p.text_y, p.sheet_position.x, p.sheet_position.y,
                            p.sheet_scale}) {
                EXPECT_TRUE(std::isfinite(v)) << w << "x" << h;
            }
        }
    }
}

class SpriteDemo : public started_engine {
protected:
    void SetUp() override {
        started_engine::SetUp();
        if (!ready()) return;
        SDL_PumpEvents();
        SDL_FlushEvents(SDL_EVENT_FIRST, SDL_EVENT_LAST);
        ASSERT_TRUE(sprite_demo_setup());
        demo = sprite_demo_state();
        ASSERT_NE(demo, nullptr);
    }
    void TearDown() override {
        if (started) sprite_demo_cleanup();
        started_engine::TearDown();
    }

    static void key(SDL_Keycode code, SDL_Scancode scancode) { deliver_key_down(code, scancode); }
    static std::string clip_line() {
        char line[160];
        sprite_demo_clip_line(line, sizeof(line));
        return line;
    }
    static std::string state_line() {
        char line[160];
        sprite_demo_state_line(line, sizeof(line));
        return line;
    }

    const sprite_demo_record* demo = nullptr;
};

TEST_F(SpriteDemo, StartsOnIdleWithTheWholeSheetLoaded) {
    EXPECT_EQ(demo->anim.set, &fireknight_animations);
    EXPECT_EQ(demo->anim.clip, 0);
    EXPECT_TRUE(demo->anim.playing);
    EXPECT_TRUE(demo->auto_cycle);
    EXPECT_TRUE(demo->show_outline);
    EXPECT_TRUE(demo->show_sheet);
    EXPECT_FALSE(demo->flipped);
    ASSERT_NE(demo->sheet, nullptr);
    float w = 0.0f, h = 0.0f;
    ASSERT_TRUE(SDL_GetTextureSize(demo->sheet->texture, &w, &h));
    EXPECT_EQ(w, 8064.0f);
    EXPECT_EQ(h, 1792.0f);
    EXPECT_EQ(clip_line(), "clip 1/14  idle       frame 1/8   100 ms   sheet frame 0");
    EXPECT_EQ(state_line(), "playing   looping   facing right   auto-cycle on");
    EXPECT_TRUE(sprite_demo_setup()) << "a second set-up succeeds at once";
    EXPECT_EQ(sprite_demo_state(), demo);
}

TEST_F(SpriteDemo, KeysActOnTheLayoutsKeyCode) {
    struct press {
        SDL_Keycode code;
        SDL_Scancode scancode;
    };
    constexpr press LEFT = {SDLK_LEFT, SDL_SCANCODE_LEFT};
    constexpr press RIGHT = {SDLK_RIGHT, SDL_SCANCODE_RIGHT};
    constexpr press SPACE = {SDLK_SPACE, SDL_SCANCODE_SPACE};
    constexpr press PERIOD = {SDLK_PERIOD, SDL_SCANCODE_PERIOD};
    constexpr press R = {SDLK_R, SDL_SCANCODE_R};
    // An AZERTY layout: "," sits where QWERTY has "M", and the key where
    // QWERTY has "," gives ";".
    constexpr press AZERTY_COMMA = {SDLK_COMMA, SDL_SCANCODE_M};
    constexpr press AZERTY_SEMICOLON = {SDLK_SEMICOLON, SDL_SCANCODE_COMMA};
    // A Dvorak layout: "f" sits where QWERTY has "Y", "1" and "2" where they always are.
    constexpr press DVORAK_F = {SDLK_F, SDL_SCANCODE_Y};
    constexpr press DVORAK_Y = {SDLK_Y, SDL_SCANCODE_F};
    constexpr press ONE = {SDLK_1, SDL_SCANCODE_1};
    constexpr press TWO = {SDLK_2, SDL_SCANCODE_2};

    struct row {
        std::vector<press> keys;
        int32_t clip;
        int32_t frame;
        bool playing;
        bool auto_cycle;
        bool flipped;
        bool show_outline;
        bool show_sheet;
    };
    const row rows[] = {
        {{}, 0, 0, true, true, false, true, true},
        {{LEFT}, 13, 0, true, false, false, true, true},  // wraps back to "death"
        {{RIGHT}, 1, 0, true, false, false, true, true},
        {{LEFT, RIGHT, RIGHT}, 1, 0, true, false, false, true, true},
        {{SPACE}, 0, 0, false, true, false, true, true},
        {{SPACE, SPACE}, 0, 0, true, true, false, true, true},
        {{AZERTY_COMMA}, 0, 7, false, true, false, true, true},  // back from frame 0 to the last
        {{PERIOD, PERIOD}, 0, 2, false, true, false, true, true},
        {{AZERTY_SEMICOLON}, 0, 0, true, true, false, true, true},  // not a comma here
        {{DVORAK_F}, 0, 0, true, true, true, true, true},
        {{DVORAK_Y}, 0, 0, true, true, false, true, true},
        {{DVORAK_F, DVORAK_F}, 0, 0, true, true, false, true, true},
        {{ONE}, 0, 0, true, true, false, false, true},
        {{TWO}, 0, 0, true, true, false, true, false},
        {{LEFT, PERIOD, R}, 13, 0, true, true, false, true, true},  // resumes from the current clip
    };
    // Each row starts from the state a set-up leaves. The record is plain
    // data, so a copy of it restores that state without loading the
    // 8064 x 1792 sheet again for every row, which under the sanitizers on
    // a busy machine took most of the test's time limit.
    const sprite_demo_record fresh = *demo;
    sprite_demo_record* state = const_cast<sprite_demo_record*>(demo);
    for (const row& r : rows) {
        *state = fresh;
        for (const press& p : r.keys) ASSERT_NO_FATAL_FAILURE(key(p.code, p.scancode));
        const std::string name = "row with " + std::to_string(r.keys.size()) + " keys, first " +
                                 (r.keys.empty() ? std::string("none") : SDL_GetKeyName(r.keys[0].code));
        EXPECT_EQ(demo->anim.clip, r.clip) << name;
        EXPECT_EQ(demo->anim.frame, r.frame) << name;
        EXPECT_EQ(demo->anim.playing, r.playing) << name;
        EXPECT_EQ(demo->auto_cycle, r.auto_cycle) << name;
        EXPECT_EQ(demo->flipped, r.flipped) << name;
        EXPECT_EQ(demo->show_outline, r.show_outline) << name;
        EXPECT_EQ(demo->show_sheet, r.show_sheet) << name;
    }
}

TEST_F(SpriteDemo, LeftOnIdleShowsDeathAndStopsTheCycle) {
    ASSERT_NO_FATAL_FAILURE(key(SDLK_LEFT, SDL_SCANCODE_LEFT));
    EXPECT_EQ(clip_line(), "clip 14/14  death      frame 1/13   100 ms   sheet frame 364");
    EXPECT_EQ(state_line(), "playing   one-shot   facing right   auto-cycle off");
    for (int i = 0; i < 4; i++) sprite_demo_fixed_update(1.0);
    EXPECT_EQ(demo->anim.clip, 13) << "no auto-cycle";
    EXPECT_EQ(state_line(), "paused   finished   facing right   auto-cycle off");

    // Space on a finished clip plays it again from its first frame.
    ASSERT_NO_FATAL_FAILURE(key(SDLK_SPACE, SDL_SCANCODE_SPACE));
    EXPECT_EQ(demo->anim.frame, 0);
    EXPECT_TRUE(demo->anim.playing);
    EXPECT_FALSE(demo->anim.finished);

    // Comma on frame 0 shows the last frame, paused.
    ASSERT_NO_FATAL_FAILURE(key(SDLK_COMMA, SDL_SCANCODE_COMMA));
    EXPECT_EQ(clip_line(), "clip 14/14  death      frame 13/13   100 ms   sheet frame 376");
    ASSERT_NO_FATAL_FAILURE(key(SDLK_F, SDL_SCANCODE_F));
    EXPECT_EQ(state_line(), "paused   one-shot   flipped   auto-cycle off");
}

TEST_F(SpriteDemo, AutoCycleMovesOnEveryThreeSecondsAndPlays) {
    for (int i = 0; i < 5; i++) sprite_demo_fixed_update(0.5);
    EXPECT_EQ(demo->anim.clip, 0);
    EXPECT_DOUBLE_EQ(demo->cycle_timer, 2.5);
    sprite_demo_fixed_update(0.5);
    EXPECT_EQ(demo->anim.clip, 1);
    EXPECT_EQ(demo->cycle_timer, 0.0);

    // Paused and stepped, the clip still gives way after 3 s, and plays.
    ASSERT_NO_FATAL_FAILURE(key(SDLK_SPACE, SDL_SCANCODE_SPACE));
    ASSERT_NO_FATAL_FAILURE(key(SDLK_PERIOD, SDL_SCANCODE_PERIOD));
    EXPECT_FALSE(demo->anim.playing);
    for (int i = 0; i < 6; i++) sprite_demo_fixed_update(0.5);
    EXPECT_EQ(demo->anim.clip, 2);
    EXPECT_EQ(demo->anim.frame, 0);
    EXPECT_TRUE(demo->anim.playing);

    // Every selection restarts the timer; the cycle wraps after "death".
    sprite_demo_fixed_update(2.0);
    ASSERT_NO_FATAL_FAILURE(key(SDLK_R, SDL_SCANCODE_R));
    EXPECT_EQ(demo->cycle_timer, 0.0);
    for (int n = 3; n < 15; n++) {
        for (int i = 0; i < 6; i++) sprite_demo_fixed_update(0.5);
        EXPECT_EQ(demo->anim.clip, n % 14);
    }
}

// The set-up through the screen table, and a clean-up that leaves no
// callback behind: a key after it reaches no screen.
TEST_F(SpriteDemo, RowInTheScreenTable) {
    const screen* row = screen_for(ENGINE_STATE_SPRITE_DEMO);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->setup, sprite_demo_setup);
    EXPECT_EQ(row->fixed_update, sprite_demo_fixed_update);
    EXPECT_EQ(row->tick, sprite_demo_tick);
    EXPECT_EQ(row->cleanup, sprite_demo_cleanup);
    EXPECT_EQ(row->logical_width, 0);
    EXPECT_EQ(row->logical_height, 0);
    sprite_demo_tick();
    sprite_demo_cleanup();
    EXPECT_EQ(sprite_demo_state(), nullptr);
    sprite_demo_cleanup();
    ASSERT_NO_FATAL_FAILURE(key(SDLK_F, SDL_SCANCODE_F));  // would crash on a freed record
}

}  // namespace
