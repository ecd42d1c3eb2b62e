// The platformer body: pixel moves with remainders, step-up, slopes, ground.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <initializer_list>
#include <vector>

#include "kit/player_body.h"

namespace {

// Checks the body's movement functions one at a time on tiny hand-built worlds, then together in a
// walk over slopes. Most cases are rows of a table: each row builds a fresh world and body, makes
// one call and compares the position, velocity and flags with worked-out numbers. The body's x is
// the middle of its width and its y is the feet, so edges lie 8 px to either side and the head 32
// px up. The calls share state through the body: the ground test writes on_ground, which the
// step-up and the slope snap read.
constexpr float WIDTH = 16.0f;
constexpr float HEIGHT = 32.0f;
constexpr double DT = 1.0 / 60.0;

// Solid rectangles and slope triangles for one case.
struct level {
    // The level owns both collider sets. Member initializers run before the constructor body, so
    // the sets exist by the time the rectangles and triangles are added.
    colliders_rects* solids = colliders_new_rects();
    colliders_tris* slopes = colliders_new_tris();
    level(std::initializer_list<SDL_FRect> rects, std::initializer_list<tri> tris = {}) {
        for (const SDL_FRect& r : rects) colliders_rects_add(solids, &r);
        for (const tri& t : tris) colliders_tris_add(slopes, &t);
    }
    // Cleanup comes first because it needs the set itself, which SDL_free then releases.
    ~level() {
        colliders_rects_cleanup(solids);
        colliders_tris_cleanup(slopes);
        SDL_free(solids);
        SDL_free(slopes);
    }
    // A copy would hold the same two pointers, and the second destructor would free them again.
    level(const level&) = delete;
    level& operator=(const level&) = delete;
};

// The flag is set after the init call, which clears it.
player_body body_at(float x, float y, bool on_ground = false) {
    player_body body;
    player_body_init(&body, {x, y}, WIDTH, HEIGHT);
    body.on_ground = on_ground;
    return body;
}

// A triangle whose flat top edge spans x 100 to 200 at height top.
tri flat_top(float top) { return {{100, top}, {200, top}, {150, top + 50}}; }

TEST(PlayerBody, InitStartsAStillBodyOnItsFeet) {
    player_body body;
    // Filling every byte with a non-zero pattern makes a field that init leaves unset show up in
    // the checks below, where zeroed memory would hide it.
    std::memset(&body, 0x7f, sizeof body);  // a reused record
    player_body_init(&body, {40, 100}, WIDTH, HEIGHT);
    EXPECT_EQ(body.x, 40);
    EXPECT_EQ(body.prev_x, 40);
    EXPECT_EQ(body.y, 100);
    EXPECT_EQ(body.prev_y, 100);
    EXPECT_EQ(body.vel_x + body.vel_y + body.rem_x + body.rem_y, 0);
    EXPECT_FALSE(body.on_ground);
    EXPECT_EQ(body.facing, 1);
    const SDL_FRect rect = player_body_rect(&body);
    // 40 - 16 / 2 = 32 for the left edge and 100 - 32 = 68 for the top.
    EXPECT_EQ(rect.x, 32);
    EXPECT_EQ(rect.y, 68);
    EXPECT_EQ(rect.w, WIDTH);
    EXPECT_EQ(rect.h, HEIGHT);
}

TEST(PlayerBody, GroundTestTable) {
    // A floor with its top at y 100 over x 0 to 200; slopes with flat tops at
    // x 100 to 200 where a row needs one.
    struct row {
        const char* label;
        SDL_FPoint feet;
        float slope_top;  // NAN: no slope
        bool grounded;
    };
    // With a half width of 8, feet at x -7 span -15 to 1 and stand on 1 px of the floor, while
    // feet at -8 end exactly at x 0 and only touch it. The slope rows at 99.4 and 99.6 place the
    // limit for a surface under the feet between 0.4 and 0.6 px. A surface above the feet still
    // counts as ground.
    const row rows[] = {
        {"feet on the top of a solid", {100, 100}, NAN, true},
        {"feet 1 px above it", {100, 99}, NAN, false},
        {"overlapping its corner by 1 px", {-7, 100}, NAN, true},
        {"side touching its side", {-8, 110}, NAN, false},
        {"1 px above, a slope 0.4 px higher", {150, 99}, 99.4f, true},
        {"1 px above, a slope 0.6 px lower", {150, 99}, 99.6f, false},
        {"1 px above a slope", {150, 49}, 50, false},
        {"on a slope", {150, 50}, 50, true},
        {"below a slope", {150, 60}, 50, true},
    };
    for (const row& r : rows) {
        level world({{0, 100, 200, 20}});
        // NAN compares unequal even to itself, so the "no slope" mark has to be tested with isnan.
        if (!std::isnan(r.slope_top)) {
            const tri t = flat_top(r.slope_top);
            colliders_tris_add(world.slopes, &t);
        }
        // The flag starts as the opposite of the expected result, so a call that leaves it alone
        // fails in every row.
        player_body body = body_at(r.feet.x, r.feet.y, !r.grounded);
        player_body_update_ground(&body, world.solids, world.slopes);
        EXPECT_EQ(body.on_ground, r.grounded) << r.label;
    }
    // Touching a solid's side does not block either.
    level wall({{0, 0, 50, 200}});
    // The left edge is 58 - 8 = 50, exactly the wall's right edge. Shared edges must not count as
    // overlap, or a body beside a wall would be stuck in it.
    const player_body beside = body_at(58, 100);
    const SDL_FRect rect = player_body_rect(&beside);
    EXPECT_EQ(colliders_rect_inside_rect(&rect, wall.solids), -1);
}

TEST(PlayerBody, FractionsOfAPixelAreCarriedOver) {
    level open({});
    player_body body = body_at(100, 100);
    // 20 px/s is a third of a pixel per step. The sums run 0.33 (stay), 0.67 (move 1, carry
    // -0.33), 0 (stay), and then repeat, which gives the 0, 1, 0 pattern expected below.
    body.vel_x = 20.0f;
    std::vector<float> moved;
    for (int step = 0; step < 60; step++) {
        const float before = body.x;
        EXPECT_FALSE(player_body_move_x(&body, body.vel_x * DT, open.solids));
        moved.push_back(body.x - before);
        // Rounding to the nearest pixel leaves at most half a pixel over, in either direction.
        EXPECT_LE(std::fabs(body.rem_x), 0.5f);
    }
    EXPECT_EQ(std::vector<float>(moved.begin(), moved.begin() + 6), (std::vector<float>{0, 1, 0, 0, 1, 0}));
    EXPECT_EQ(body.x, 120);  // 20 px in one second
}

TEST(PlayerBody, AMoveThatIsNotFiniteMovesNothingAndClearsTheRemainder) {
    level open({});
    // 1e30 is finite, but it must be refused in the same way as NAN and the infinities.
    for (float amount : {NAN, INFINITY, -INFINITY, 1e30f}) {
        player_body body = body_at(100, 100);
        body.rem_x = 0.4f;
        body.rem_y = -0.4f;
        // A refused move is not a hit, so unlike a landing it must keep the fall speed.
        body.vel_y = 50;
        EXPECT_FALSE(player_body_move_x(&body, amount, open.solids)) << amount;
        EXPECT_FALSE(player_body_move_y(&body, amount, open.solids)) << amount;
        EXPECT_EQ(body.x, 100) << amount;
        EXPECT_EQ(body.y, 100) << amount;
        EXPECT_EQ(body.rem_x, 0) << amount;
        EXPECT_EQ(body.rem_y, 0) << amount;
        EXPECT_EQ(body.vel_y, 50) << amount;
        // The next finite move goes on from whole pixels.
        EXPECT_FALSE(player_body_move_x(&body, 0.6f, open.solids));
        // 0.6 rounds to one pixel. Had NAN got into the remainder, this sum and each later one
        // would be NAN too.
        EXPECT_EQ(body.x, 101) << amount;
    }
}

TEST(PlayerBody, HorizontalMovesAgainstLedgesAndWalls) {
    // The body stands on a floor at y 100 with its right edge at x 58 (left
    // edge 42); a row's block of the given height stands 2 px away.
    struct row {
        const char* label;
        bool on_ground;
        SDL_FRect block;
        float dx;
        float x, y;
        bool hit;
    };
    // A free move of 5 ends at x 55 or 45. A blocked one covers just the 2 px gap and ends at 52
    // or 48. Ledges up to 10 px lift the feet to their top (100 - 10 = 90), but only when
    // on_ground is set; at 11 px, or in the air, even a low block acts as a wall.
    const row rows[] = {
        {"a 10 px ledge on the ground", true, {60, 90, 100, 10}, 5, 55, 90, false},
        {"a 1 px ledge on the ground", true, {60, 99, 100, 1}, 5, 55, 99, false},
        {"an 11 px ledge on the ground", true, {60, 89, 100, 11}, 5, 52, 100, true},
        {"a wall on the ground", true, {60, 0, 10, 100}, 5, 52, 100, true},
        {"a 1 px ledge in the air", false, {60, 99, 100, 1}, 5, 52, 100, true},
        {"a 10 px ledge to the left", true, {-60, 90, 100, 10}, -5, 45, 90, false},
        {"an 11 px ledge to the left", true, {-60, 89, 100, 11}, -5, 48, 100, true},
        {"moving away from the ledge", true, {60, 90, 100, 10}, -5, 45, 100, false},
    };
    for (const row& r : rows) {
        level world({{-100, 100, 400, 20}, r.block});
        player_body body = body_at(50, 100, r.on_ground);
        body.vel_x = 123.0f;
        // 5 + 0.4 moves 5 whole pixels and leaves 0.4, and -5 + 0.4 = -4.6 rounds to -5 and leaves
        // 0.4 as well. A hit drops the remainder, so the same expectation serves both directions.
        body.rem_x = 0.4f;
        EXPECT_EQ(player_body_move_x(&body, r.dx, world.solids), r.hit) << r.label;
        EXPECT_EQ(body.x, r.x) << r.label;
        EXPECT_EQ(body.y, r.y) << r.label;
        EXPECT_FLOAT_EQ(body.rem_x, r.hit ? 0.0f : 0.4f) << r.label;
        // A horizontal hit is only reported through the return value; vel_x stays, whereas a
        // vertical hit zeroes vel_y.
        EXPECT_EQ(body.vel_x, 123.0f) << r.label;
        EXPECT_EQ(body.vel_y, 0.0f) << r.label;
    }
}

TEST(PlayerBody, VerticalMovesLandAndBumpTheHead) {
    // A floor with its top at y 100 and a ceiling with its bottom at y 40.
    struct row {
        const char* label;
        float y, vel_y, dy;
        float expected_y, expected_vel_y;
        bool hit;
    };
    // A hit means that a pixel of the move was refused. Falling 10 px from y 90 ends on the floor
    // with nothing refused, so the speed stays 300; falling 25 px is cut short at 100 and zeroes
    // it. Rising from 80, the head at 48 has 8 px up to the ceiling at 40, so the feet stop at 72.
    const row rows[] = {
        {"falling onto the floor", 90, 300, 25, 100, 0, true},
        {"falling to exactly the floor", 90, 300, 10, 100, 300, false},
        {"falling short of it", 90, 300, 5, 95, 300, false},
        {"rising into the ceiling", 80, -300, -20, 72, 0, true},
        {"rising short of it", 80, -300, -5, 75, -300, false},
    };
    for (const row& r : rows) {
        level world({{0, 100, 200, 20}, {0, 0, 200, 40}});
        player_body body = body_at(100, r.y);
        body.vel_y = r.vel_y;
        EXPECT_EQ(player_body_move_y(&body, r.dy, world.solids), r.hit) << r.label;
        EXPECT_EQ(body.y, r.expected_y) << r.label;
        EXPECT_EQ(body.vel_y, r.expected_vel_y) << r.label;
        EXPECT_EQ(body.x, 100) << r.label;
    }
}

TEST(PlayerBody, SlopeSurfaceIsTheTopmostCrossingInTheColumn) {
    const tri ramp = {{100, 100}, {200, 100}, {200, 0}};       // rises to the right
    const tri spike = {{140, 10}, {160, 10}, {150, -10}};      // above the ramp at x 150
    const tri corner = {{300, 50}, {320, 70}, {320, 90}};      // reaches x 300 at one vertex
    struct row {
        const char* label;
        float x;
        bool found;
        float surface;
    };
    const row rows[] = {
        {"on the sloped edge", 125, true, 75},
        {"a vertical edge gives its upper end", 200, true, 0},
        {"a vertex at the column's x", 100, true, 100},
        {"the higher of two triangles", 150, true, -10},
        {"a column that only touches one vertex", 300, true, 50},
        {"left of every triangle", 99, false, -7},
        {"between triangles", 250, false, -7},
    };
    level world({}, {ramp, spike, corner});
    for (const row& r : rows) {
        // No row that finds a surface expects -7, so reading it back shows that a failed lookup
        // left the output untouched.
        float surface = -7;
        EXPECT_EQ(player_body_slope_surface_y(world.slopes, r.x, &surface), r.found) << r.label;
        EXPECT_EQ(surface, r.surface) << r.label;
    }
}

TEST(PlayerBody, SnapToSlopeTable) {
    // The body stands at x 150 over a triangle with its flat top at slope_top;
    // a row may add one solid.
    const SDL_FRect none = {-1000, -1000, 0, 0};
    // Covers every position the snap could try, so backing out finds no free spot and has to stop
    // at the starting y.
    const SDL_FRect everywhere = {0, -1000, 300, 2000};
    struct row {
        const char* label;
        float y;
        bool on_ground;
        float vel_y;
        float slope_top;
        SDL_FRect solid;
        float expected_y, expected_vel_y;
    };
    // Deep feet are lifted whatever the distance, but following a surface downward needs
    // on_ground, no upward speed and a gap of at most 8 px. A solid in the way pushes the result
    // back towards the start: lifted to 50, the head at 18 is inside a ceiling that ends at 48, so
    // the feet return to 48 + 32 = 80. Each snap zeroes vel_y, even one backed out all the way; a
    // refused follow keeps it.
    const row rows[] = {
        {"feet deep below the surface are lifted at once", 100, false, 200, 50, none, 50, 0},
        {"a triangle wholly above the head", 100, false, 200, 10, none, 10, 0},
        {"a half pixel rounds away from zero", 100, false, 200, 50.5f, none, 51, 0},
        {"grounded, following a surface 8 px below", 100, true, 0, 108, none, 108, 0},
        {"grounded on the surface", 100, true, 30, 100, none, 100, 0},
        {"grounded, a surface 9 px below is too far", 100, true, 30, 109, none, 100, 30},
        {"grounded but rising", 100, true, -100, 104, none, 100, -100},
        {"in the air above the surface", 100, false, 30, 104, none, 100, 30},
        {"a lift backed out under a ceiling", 100, false, 200, 50, {0, 0, 300, 48}, 80, 0},
        {"a follow backed out over a solid", 100, true, 0, 106, {0, 103, 300, 20}, 103, 0},
        {"backed out at most to a whole start", 100, false, 200, 50, everywhere, 100, 0},
        {"backed up at most to a fractional start", 100.5f, false, 200, 50, everywhere, 100.5f, 0},
        {"backed down at most to a fractional start", 100.5f, true, 0, 106, everywhere, 100.5f, 0},
    };
    for (const row& r : rows) {
        level world({r.solid}, {flat_top(r.slope_top)});
        player_body body = body_at(150, r.y, r.on_ground);
        body.vel_y = r.vel_y;
        player_body_snap_to_slope(&body, world.solids, world.slopes);
        EXPECT_EQ(body.y, r.expected_y) << r.label;
        EXPECT_EQ(body.vel_y, r.expected_vel_y) << r.label;
        EXPECT_EQ(body.x, 150) << r.label;
    }
    // Without a slope in the column nothing happens, even deep in a solid.
    level solid_only({everywhere});
    player_body body = body_at(150, 100, true);
    player_body_snap_to_slope(&body, solid_only.solids, solid_only.slopes);
    EXPECT_EQ(body.y, 100);
}

// Walks along a slope with the body's steps in their fixed-step order.
TEST(PlayerBody, WalkingAlongSlopesKeepsTheFeetOnTheSurface) {
    // Downhill: the surface falls 1 px per px from (100, 100) to (200, 200).
    // Uphill: from a floor at y 200 it rises 1 px per px from x 300 to 400.
    const tri downhill = {{100, 100}, {200, 200}, {100, 200}};
    const tri uphill = {{300, 200}, {400, 100}, {400, 200}};
    struct row {
        const char* label;
        SDL_FPoint start;
        float pixels_per_step;
        int steps;
        bool keeps_contact;
    };
    // The 9 px row takes a single step: at x 129 the surface is at y 129, 9 px under the feet at
    // 120 and past the 8 px reach. The uphill row starts at 296 so that its first step lands on x
    // 300, where the ramp begins and the lookup first finds a surface.
    const row rows[] = {
        {"downhill, 4 px a step", {140, 140}, 4, 10, true},
        {"downhill, 8 px a step", {120, 120}, 8, 8, true},
        {"downhill, 9 px a step", {120, 120}, 9, 1, false},
        {"uphill from the floor, 4 px a step", {296, 200}, 4, 20, true},
    };
    for (const row& r : rows) {
        level world({{250, 200, 60, 20}}, {downhill, uphill});
        player_body body = body_at(r.start.x, r.start.y);
        // The body starts with on_ground false, and without this first test the snap would not
        // follow the slope down in step one.
        player_body_update_ground(&body, world.solids, world.slopes);
        ASSERT_TRUE(body.on_ground) << r.label;
        body.vel_x = r.pixels_per_step / static_cast<float>(DT);
        for (int step = 0; step < r.steps; step++) {
            player_body_move_x(&body, body.vel_x * DT, world.solids);
            // Nothing here adds gravity, so vel_y stays 0 and this moves nothing; any change in
            // height comes from the snap.
            player_body_move_y(&body, body.vel_y * DT, world.solids);
            // The snap runs after both moves, to correct the height for the new x, and before the
            // ground test, because it needs on_ground as the previous step left it. Testing first
            // would find the feet above the falling surface and clear the flag, and the follow
            // would be lost.
            player_body_snap_to_slope(&body, world.solids, world.slopes);
            player_body_update_ground(&body, world.solids, world.slopes);
            const float x = r.start.x + r.pixels_per_step * static_cast<float>(step + 1);
            ASSERT_EQ(body.x, x) << r.label << ", step " << step;
            float surface = 0;
            ASSERT_TRUE(player_body_slope_surface_y(world.slopes, x, &surface)) << r.label;
            if (r.keeps_contact) {
                EXPECT_EQ(body.y, std::round(surface)) << r.label << ", step " << step;
                EXPECT_TRUE(body.on_ground) << r.label << ", step " << step;
                EXPECT_EQ(body.vel_y, 0) << r.label << ", step " << step;
            } else {
                EXPECT_EQ(body.y, r.start.y) << r.label;
                EXPECT_FALSE(body.on_ground) << r.label;
            }
        }
    }
}

}  // namespace
