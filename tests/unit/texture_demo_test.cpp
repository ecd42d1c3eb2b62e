// The sliding image's x: the sine formula and the rounding to whole units;
// the screen's steps and drawing inside a started engine; the plain loader.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>

#include "engine/engine.h"
#include "engine/engine_internal.h"
#include "screens/texture_demo.h"
#include "tests/support/log_capture.h"
#include "tests/support/started_engine.h"

namespace {

constexpr double PI = std::numbers::pi;

TEST(TextureDemo, SlideFormulaAndRounding) {
    struct row {
        double phase;
        double raw;
        float drawn;
    };
    const row rows[] = {
        {0.0, 75.0, 75.0f},
        {PI / 2.0, 100.0, 100.0f},
        {3.0 * PI / 2.0, 50.0, 50.0f},
        {PI, 75.0, 75.0f},
        {0.1, 77.49583541617, 77.0f},
        {0.11, 77.74445752093, 78.0f},
        {-0.1, 72.50416458383, 73.0f},
        {-PI / 6.0, 62.5, 63.0f},                     // exactly a half: away from zero, not to even
        {PI / 6.0, 87.5, 88.0f},
    };
    for (const row& r : rows) {
        EXPECT_NEAR(texture_demo_oscillate_x(r.phase), r.raw, 1e-9) << r.phase;
        EXPECT_EQ(texture_demo_slide_x(r.phase), r.drawn) << r.phase;
    }
}

TEST(TextureDemo, SlideStaysOnWholeUnitsBetween50And100) {
    for (int i = 0; i <= 2000; i++) {
        const double phase = i * 0.01;
        const float x = texture_demo_slide_x(phase);
        EXPECT_EQ(x, std::round(x)) << phase;
        EXPECT_GE(x, 50.0f);
        EXPECT_LE(x, 100.0f);
        EXPECT_LE(std::fabs(x - (75.0 + 25.0 * std::sin(phase))), 0.5) << phase;
    }
}

class TextureDemoScreen : public started_engine {
protected:
    void SetUp() override {
        started_engine::SetUp();
        if (!ready()) return;
        ASSERT_TRUE(texture_demo_setup());
    }

    void TearDown() override {
        if (started) texture_demo_cleanup();
        started_engine::TearDown();
    }

    // Where the tick drew the two images: A's left ink edge, and the angle
    // (degrees, y down) of B's red top-left marker seen from B's centre
    // (252, 82), which is -135 before any turn.
    struct drawn {
        int a_left = -1;
        double b_marker_angle = 0.0;
    };
    static drawn draw() {
        texture_demo_tick();
        SDL_Surface* frame = SDL_RenderReadPixels(engine_renderer(), nullptr);
        drawn seen;
        if (!frame) return seen;
        double sum_x = 0.0;
        double sum_y = 0.0;
        int markers = 0;
        for (int y = 0; y < frame->h; y++) {
            for (int x = 0; x < frame->w; x++) {
                Uint8 r = 0, g = 0, b = 0, a = 0;
                SDL_ReadSurfacePixel(frame, x, y, &r, &g, &b, &a);
                if (x < 200 && (r | g | b) != 0 && (seen.a_left < 0 || x < seen.a_left)) seen.a_left = x;
                if (r == 232 && g == 48 && b == 48) {
                    sum_x += x + 0.5;
                    sum_y += y + 0.5;
                    markers++;
                }
            }
        }
        SDL_DestroySurface(frame);
        if (markers > 0) {
            seen.b_marker_angle = std::atan2(sum_y / markers - 82.0, sum_x / markers - 252.0) * 180.0 / PI;
        }
        return seen;
    }
};

// A slides at 3 radians and B turns at 30 degrees per second of fixed steps;
// the tick draws between the last two steps by the fixed step's alpha.
TEST_F(TextureDemoScreen, StepsAdvanceBothMotionsAndTheTickDrawsBetweenThem) {
    texture_demo_fixed_update(1.0);  // phase 0 -> 3, B 0 -> 30 degrees
    texture_demo_fixed_update(2.0);  // phase 3 -> 9, B 30 -> 90 degrees

    // Right after the start no time is owed to the fixed step: alpha 0 draws
    // the state before the last step.
    ASSERT_EQ(engine_fixed_alpha(), 0.0);
    drawn seen = draw();
    EXPECT_EQ(seen.a_left, 79 + 4);  // round(78.53); A's ink starts one source pixel in
    EXPECT_NEAR(seen.b_marker_angle, -135.0 + 30.0, 2.0);

    // Some of a step owed: drawn that far between the two steps, at phase
    // 3 + 6 alpha (A at round(50 + 25 (sin(phase) + 1))) and B at 30 + 60 alpha.
    struct row {
        double alpha;
        int a_left;
        double b_marker_angle;
    };
    const row rows[] = {
        {0.25, 51 + 4, -135.0 + 45.0},  // phase 4.5: 50.56
        {0.5, 68 + 4, -135.0 + 60.0},   // phase 6: 68.01
        {0.75, 98 + 4, -135.0 + 75.0},  // phase 7.5: 98.45
    };
    for (const row& r : rows) {
        timestep* fixed_step = _engine_timestep();
        fixed_step->accumulator = r.alpha * fixed_step->step;
        ASSERT_DOUBLE_EQ(engine_fixed_alpha(), r.alpha);
        seen = draw();
        EXPECT_EQ(seen.a_left, r.a_left) << r.alpha;
        EXPECT_NEAR(seen.b_marker_angle, r.b_marker_angle, 2.0) << r.alpha;
    }
}

TEST(TextureDemoLoader, ReturnsZeroOnSuccessAndOneAfterLoggingAFailure) {
    SDL_Surface* target = SDL_CreateSurface(8, 8, SDL_PIXELFORMAT_RGBA32);
    ASSERT_NE(target, nullptr);
    SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(target);
    ASSERT_NE(renderer, nullptr) << SDL_GetError();
    const std::string image = (started_engine::program_folder() / "assets/texture_demo/texture_b.png").string();
    const std::string missing = (started_engine::program_folder() / "assets/texture_demo/missing.png").string();

    log_capture log;
    SDL_Texture* texture = nullptr;
    ASSERT_EQ(load_texture(image.c_str(), &texture, renderer), 0) << SDL_GetError();
    ASSERT_NE(texture, nullptr);
    float w = 0.0f;
    float h = 0.0f;
    SDL_GetTextureSize(texture, &w, &h);
    EXPECT_EQ(w, 16.0f);
    EXPECT_EQ(h, 16.0f);
    SDL_DestroyTexture(texture);
    EXPECT_TRUE(log.errors().empty());

    EXPECT_EQ(load_texture(missing.c_str(), &texture, renderer), 1);
    // The loaded surface is freed when no texture can be made of it: the
    // sanitizer build's leak checker is the check.
    EXPECT_EQ(load_texture(image.c_str(), &texture, nullptr), 1);
    const auto errors = log.errors();
    ASSERT_EQ(errors.size(), 2u);
    EXPECT_EQ(errors[0].rfind("ERROR: TEXTURE_DEMO: Couldn't load " + missing + ": ", 0), 0u) << errors[0];
    EXPECT_EQ(errors[1].rfind("ERROR: Couldn't create static texture: ", 0), 0u) << errors[1];

    SDL_DestroyRenderer(renderer);
    SDL_DestroySurface(target);
}

}  // namespace
