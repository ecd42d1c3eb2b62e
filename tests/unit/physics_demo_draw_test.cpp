// Drawing the wrecking-ball scene: colour scaling, outline points and fan
// indices, the drawn rotation, the overlay's count line, and bodies drawn
// onto a software renderer, dimmed while asleep.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "screens/physics_demo.h"
#include "screens/physics_demo_internal.h"

namespace {

TEST(PhysicsDemoDraw, ScaleColorCapsEachChannelAndKeepsAlpha) {
    struct row {
        SDL_FColor color;
        float factor;
        SDL_FColor expected;
    };
    const row rows[] = {
        {{0.85f, 0.74f, 0.34f, 1.0f}, 1.5f, {1.0f, 1.0f, 0.51f, 1.0f}},    // cannonball outline
        {{0.71f, 0.41f, 0.27f, 1.0f}, 0.4f, {0.284f, 0.164f, 0.108f, 1.0f}},  // sleeping brick
        {{0.284f, 0.164f, 0.108f, 1.0f}, 1.5f, {0.426f, 0.246f, 0.162f, 1.0f}},  // its outline: 0.6 of the colour
        {{0.5f, 0.2f, 0.9f, 0.25f}, 2.0f, {1.0f, 0.4f, 1.0f, 0.25f}},       // exactly 1 is capped at 1
        {{0.3f, 0.6f, 0.9f, 0.5f}, 0.0f, {0.0f, 0.0f, 0.0f, 0.5f}},
    };
    for (const row& r : rows) {
        const SDL_FColor c = physics_demo_scale_color(&r.color, r.factor);
        EXPECT_NEAR(c.r, r.expected.r, 1e-6f) << r.color.r << " x " << r.factor;
        EXPECT_NEAR(c.g, r.expected.g, 1e-6f) << r.color.g << " x " << r.factor;
        EXPECT_NEAR(c.b, r.expected.b, 1e-6f) << r.color.b << " x " << r.factor;
        EXPECT_EQ(c.a, r.expected.a);
    }
}

TEST(PhysicsDemoDraw, OutlinesAndFans) {
    physics_prop circle = {};
    circle.kind = PHYSICS_PROP_CIRCLE;
    circle.radius = 0.55f;
    b2Vec2 points[PHYSICS_DEMO_MAX_POINTS];
    ASSERT_EQ(physics_demo_shape_points(&circle, points), 22);
    EXPECT_EQ(points[0].x, 0.55f);
    EXPECT_EQ(points[0].y, 0.0f);
    for (int i = 0; i < 22; i++) {
        const double angle = 2.0 * 3.14159265358979 * i / 22.0;
        EXPECT_NEAR(points[i].x, 0.55 * std::cos(angle), 1e-6) << i;
        EXPECT_NEAR(points[i].y, 0.55 * std::sin(angle), 1e-6) << i;
    }

    physics_prop box = {};
    box.half_width = 0.45f;
    box.half_height = 0.225f;
    ASSERT_EQ(physics_demo_shape_points(&box, points), 4);
    const b2Vec2 corners[] = {{-0.45f, -0.225f}, {0.45f, -0.225f}, {0.45f, 0.225f}, {-0.45f, 0.225f}};
    for (int i = 0; i < 4; i++) {
        EXPECT_EQ(points[i].x, corners[i].x) << i;
        EXPECT_EQ(points[i].y, corners[i].y) << i;
    }
    physics_prop unknown = {};
    unknown.kind = 7;
    EXPECT_EQ(physics_demo_shape_points(&unknown, points), 0);

    int indices[64];
    ASSERT_EQ(physics_demo_fan_indices(22, indices), 60);
    for (int k = 1; k <= 20; k++) {
        EXPECT_EQ(indices[3 * (k - 1)], 0);
        EXPECT_EQ(indices[3 * (k - 1) + 1], k);
        EXPECT_EQ(indices[3 * (k - 1) + 2], k + 1);
    }
    ASSERT_EQ(physics_demo_fan_indices(4, indices), 6);
    const int quad[] = {0, 1, 2, 0, 2, 3};
    for (int i = 0; i < 6; i++) EXPECT_EQ(indices[i], quad[i]);
    EXPECT_EQ(physics_demo_fan_indices(3, indices), 3);
    EXPECT_EQ(physics_demo_fan_indices(2, indices), 0);
    EXPECT_EQ(physics_demo_fan_indices(23, indices), 0);
}

TEST(PhysicsDemoDraw, RotationBetweenStepsNeverCollapses) {
    const float half = std::sqrt(0.5f);
    struct row {
        b2Rot previous;
        b2Rot current;
        float alpha;
        b2Rot expected;
    };
    const row rows[] = {
        {{1, 0}, {0, 1}, 0.0f, {1, 0}},
        {{1, 0}, {0, 1}, 1.0f, {0, 1}},
        {{1, 0}, {0, 1}, 0.5f, {half, half}},
        {{half, half}, {half, half}, 0.3f, {half, half}},
        {{1, 0}, {-1, 0}, 0.5f, {-1, 0}},  // opposite: the blend cancels out
        {{0, 1}, {0, -1}, 0.5f, {0, -1}},
        {{1, 0}, {-1, 0}, 0.25f, {1, 0}},  // not half way: still a direction
    };
    for (const row& r : rows) {
        const b2Rot q = physics_demo_draw_rotation(r.previous, r.current, r.alpha);
        EXPECT_NEAR(q.c, r.expected.c, 1e-6f) << r.previous.c << "," << r.previous.s << " " << r.alpha;
        EXPECT_NEAR(q.s, r.expected.s, 1e-6f) << r.previous.c << "," << r.previous.s << " " << r.alpha;
    }
}

class PhysicsSceneDrawing : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(physics_demo_scene_setup()); }
    void TearDown() override {
        physics_demo_scene_cleanup();
        if (renderer) SDL_DestroyRenderer(renderer);
        if (target) SDL_DestroySurface(target);
    }

    static std::string bodies_line() {
        char line[96];
        physics_demo_format_bodies(line, sizeof(line));
        return line;
    }

    static void steps(int n) {
        for (int i = 0; i < n; i++) physics_demo_fixed_update(1.0 / 60.0);
    }

    // Draws the props onto an 800 x 450 software target cleared to black.
    void draw(const physics_prop* props, int count, float alpha) {
        if (!target) {
            target = SDL_CreateSurface(800, 450, SDL_PIXELFORMAT_RGBA32);
            ASSERT_NE(target, nullptr) << SDL_GetError();
            renderer = SDL_CreateSoftwareRenderer(target);
            ASSERT_NE(renderer, nullptr) << SDL_GetError();
        }
        SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
        SDL_RenderClear(renderer);
        const physics_view view = physics_view_fit(800.0f, 450.0f, 26.0f, 14.0f);
        for (int i = 0; i < count; i++) physics_demo_draw_prop(renderer, &view, &props[i], alpha);
        SDL_FlushRenderer(renderer);
    }

    // The drawn pixel at a world point, and whether it is colour x factor in 8 bits.
    SDL_Color pixel_at(b2Vec2 at) const {
        const physics_view view = physics_view_fit(800.0f, 450.0f, 26.0f, 14.0f);
        const SDL_FPoint p = physics_view_to_screen(&view, at.x, at.y);
        SDL_Color c = {};
        SDL_ReadSurfacePixel(target, static_cast<int>(p.x), static_cast<int>(p.y), &c.r, &c.g, &c.b, &c.a);
        return c;
    }
    static void expect_colour(SDL_Color seen, SDL_FColor colour, float factor, const char* what) {
        EXPECT_NEAR(seen.r, colour.r * factor * 255.0f, 1.0f) << what;
        EXPECT_NEAR(seen.g, colour.g * factor * 255.0f, 1.0f) << what;
        EXPECT_NEAR(seen.b, colour.b * factor * 255.0f, 1.0f) << what;
    }

    SDL_Surface* target = nullptr;
    SDL_Renderer* renderer = nullptr;
};

TEST_F(PhysicsSceneDrawing, CountLineFollowsDynamicAndAwakeBodies) {
    EXPECT_EQ(bodies_line(), "BODIES 53 awake of 53    SPAWNED 0/40");
    physics_demo_fire_cannonball();
    EXPECT_EQ(bodies_line(), "BODIES 54 awake of 54    SPAWNED 1/40");
    physics_demo_rebuild();
    // The wall falls asleep while the ball swings toward it.
    steps(75);
    int awake = -1;
    int dynamic = -1;
    int spawned = -1;
    ASSERT_EQ(std::sscanf(bodies_line().c_str(), "BODIES %d awake of %d    SPAWNED %d/40", &awake, &dynamic, &spawned),
              3);
    EXPECT_LE(awake, 13);
    EXPECT_EQ(dynamic, 53);
    EXPECT_EQ(spawned, 0);
}

TEST_F(PhysicsSceneDrawing, SleepingBodiesAreDimmedStaticOnesNever) {
    physics_demo_drop_debris(22.0f, 2.0f);
    const int32_t debris = physics_demo->props->count - 1;
    for (int i = 0; i < 180 && b2Body_IsAwake(physics_demo->props->items[debris].body); i++) steps(1);
    const physics_prop asleep = physics_props_get(physics_demo->props, debris);
    ASSERT_FALSE(b2Body_IsAwake(asleep.body));
    const physics_prop ground = physics_props_get(physics_demo->props, 0);
    const physics_prop drawn[] = {ground, asleep};
    draw(drawn, 2, 1.0f);
    const b2Vec2 centre = b2Body_GetPosition(asleep.body);
    expect_colour(pixel_at(centre), asleep.color, 0.4f, "sleeping debris");
    expect_colour(pixel_at({13.0f, 0.1f}), ground.color, 1.0f, "static ground");

    // Turned half a turn in the last step and drawn half way: drawn at its
    // current rotation, not collapsed to a point.
    physics_prop flipped = asleep;
    const b2Rot q = b2Body_GetRotation(asleep.body);
    flipped.previous_rotation = {-q.c, -q.s};
    draw(&flipped, 1, 0.5f);
    expect_colour(pixel_at(centre), asleep.color, 0.4f, "half way between opposite rotations");
}

TEST_F(PhysicsSceneDrawing, PoseIsBlendedBetweenTheLastTwoSteps) {
    physics_prop moved = physics_props_get(physics_demo->props, 16);  // the first brick, at (10.85, 1.025)
    moved.previous_position = {moved.previous_position.x - 4.0f, moved.previous_position.y};
    for (const float alpha : {0.0f, 0.5f, 1.0f}) {
        draw(&moved, 1, alpha);
        const float x = 10.85f - 4.0f * (1.0f - alpha);
        expect_colour(pixel_at({x, 1.025f}), moved.color, 1.0f, "centre");
        // Half a brick and a bit either side is background.
        EXPECT_EQ(pixel_at({x - 0.55f, 1.025f}).r, 0) << alpha;
        EXPECT_EQ(pixel_at({x + 0.55f, 1.025f}).r, 0) << alpha;
    }
}

// A body that kept its pose through the last step is drawn where it is,
// whatever the interpolation factor: the blend of a pose with itself, exact
// as a formula, rounds to either side of it by the factor, and edges lying
// on a pixel's border then moved by a pixel from one frame to the next.
TEST_F(PhysicsSceneDrawing, StillBodiesAreDrawnTheSameAtEveryFactor) {
    const physics_props* props = physics_demo->props;
    draw(props->items, props->count, 1.0f);
    const std::vector<Uint8> at_rest(static_cast<const Uint8*>(target->pixels),
                                     static_cast<const Uint8*>(target->pixels) + target->pitch * target->h);
    for (const float alpha : {0.0f, 0.002f, 0.005f, 0.016f, 0.25f, 0.5f, 0.75f}) {
        draw(props->items, props->count, alpha);
        const Uint8* pixels = static_cast<const Uint8*>(target->pixels);
        int differ = 0;
        for (size_t i = 0; i < at_rest.size(); i += 4) differ += std::memcmp(&at_rest[i], pixels + i, 4) != 0;
        EXPECT_EQ(differ, 0) << "alpha " << alpha;
    }
}

}  // namespace
