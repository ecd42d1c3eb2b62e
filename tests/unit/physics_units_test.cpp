// Fitting the physics world into the view, with the floors on degenerate
// heights, and the round trip between world and screen.
#include <gtest/gtest.h>

#include <cmath>

#include "screens/physics_units.h"

namespace {

TEST(PhysicsUnits, FitScalesByHeightAndCentresAcross) {
    struct row {
        float view_w, view_h, world_w, world_h;
        float ppm, origin_x, origin_y;
    };
    const row rows[] = {
        {800, 450, 26, 14, 32.142857f, -17.857143f, 450},  // wider world: both sides cut equally
        {1400, 700, 26, 14, 50, 50, 700},
        {1280, 720, 26, 14, 51.428571f, -28.571428f, 720},
        {300, 450, 26, 14, 32.142857f, -267.857143f, 450},
        // View heights of 1 or below, and NaN, count as 1.
        {800, 0, 26, 14, 1 / 14.0f, 400 - 13 / 14.0f, 1},
        {800, -5, 26, 14, 1 / 14.0f, 400 - 13 / 14.0f, 1},
        {800, 0.5f, 26, 14, 1 / 14.0f, 400 - 13 / 14.0f, 1},
        {800, NAN, 26, 14, 1 / 14.0f, 400 - 13 / 14.0f, 1},
        // World heights of 0.01 m or below, and NaN, count as 0.01 m.
        {800, 450, 26, 0, 45000, 400 - 45000 * 13, 450},
        {800, 450, 26, -1, 45000, 400 - 45000 * 13, 450},
        {800, 450, 26, NAN, 45000, 400 - 45000 * 13, 450},
    };
    for (const row& r : rows) {
        const physics_view v = physics_view_fit(r.view_w, r.view_h, r.world_w, r.world_h);
        const float tolerance = 1e-5f * std::fmax(1.0f, std::fabs(r.origin_x));
        EXPECT_NEAR(v.pixels_per_metre, r.ppm, 1e-4f) << r.view_h << " " << r.world_h;
        EXPECT_NEAR(v.origin_x, r.origin_x, tolerance) << r.view_h << " " << r.world_h;
        EXPECT_EQ(v.origin_y, r.origin_y) << r.view_h << " " << r.world_h;
    }
}

TEST(PhysicsUnits, WorldAndScreenRoundTrip) {
    const physics_view v = physics_view_fit(800, 450, 26, 14);
    const SDL_FPoint origin = physics_view_to_screen(&v, 0, 0);
    EXPECT_EQ(origin.x, v.origin_x);
    EXPECT_EQ(origin.y, 450.0f);
    // y grows upward in the world, downward on screen.
    const SDL_FPoint top_right = physics_view_to_screen(&v, 26, 14);
    EXPECT_NEAR(top_right.x, 800 + 17.857143f, 1e-3f);
    EXPECT_NEAR(top_right.y, 0.0f, 1e-3f);
    EXPECT_NEAR(physics_view_to_pixels(&v, 0.55f), 17.678571f, 1e-4f);

    const SDL_FPoint points[] = {{0, 0}, {13, 7}, {3.105f, 6.481f}, {25.9f, 0.01f}, {-2, 20}, {1e-3f, 13.999f}};
    for (const SDL_FPoint& p : points) {
        const SDL_FPoint screen = physics_view_to_screen(&v, p.x, p.y);
        const SDL_FPoint back = physics_view_to_world(&v, screen.x, screen.y);
        EXPECT_NEAR(back.x, p.x, 1e-4f) << p.x << "," << p.y;
        EXPECT_NEAR(back.y, p.y, 1e-4f) << p.x << "," << p.y;
    }
    // A click in the middle of the 800 x 450 view is the middle of the world.
    const SDL_FPoint middle = physics_view_to_world(&v, 400, 225);
    EXPECT_NEAR(middle.x, 13.0f, 1e-4f);
    EXPECT_NEAR(middle.y, 7.0f, 1e-4f);
}

}  // namespace
