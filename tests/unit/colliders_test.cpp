// Geometry tests through the collider queries, and the collider sets.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "kit/colliders.h"
#include "tests/support/failing_realloc.h"
#include "tests/support/log_capture.h"

namespace {

// Whether a set holding only the shape is hit by the singular query.
template <typename Set, typename Shape, typename Query>
bool hits_single(Set* (*make)(), bool (*add)(Set*, const Shape*), void (*cleanup)(Set*), const Shape& shape,
                 Query query) {
    // The singular queries answer the index of the first hit, or -1 for none. With one shape in
    // the set a hit is therefore index 0. The result is taken before the cleanup, and the cleanup
    // comes before SDL_free because it works on the record.
    Set* set = make();
    add(set, &shape);
    const bool hit = query(set) == 0;
    cleanup(set);
    SDL_free(set);
    return hit;
}

bool point_in_rect(SDL_FPoint p, SDL_FRect r) {
    // The shape goes into the set and the probe into the lambda. Capturing the probe by reference
    // holds because the query runs before hits_single returns. The four helpers below follow the
    // same pattern.
    return hits_single(colliders_new_rects, colliders_rects_add, colliders_rects_cleanup, r,
                       [&](const colliders_rects* s) { return colliders_point_inside_rect(&p, s); });
}

bool rect_overlaps(SDL_FRect probe, SDL_FRect r) {
    return hits_single(colliders_new_rects, colliders_rects_add, colliders_rects_cleanup, r,
                       [&](const colliders_rects* s) { return colliders_rect_inside_rect(&probe, s); });
}

bool point_in_tri(SDL_FPoint p, tri t) {
    return hits_single(colliders_new_tris, colliders_tris_add, colliders_tris_cleanup, t,
                       [&](const colliders_tris* s) { return colliders_point_inside_tri(&p, s); });
}

bool point_in_circle(SDL_FPoint p, circle c) {
    return hits_single(colliders_new_circles, colliders_circles_add, colliders_circles_cleanup, c,
                       [&](const colliders_circles* s) { return colliders_point_inside_circle(&p, s); });
}

bool point_near(SDL_FPoint p, SDL_FPoint q, float distance) {
    // The set holds q and the probe is p; the distance travels with the query and is not stored in
    // the set.
    return hits_single(colliders_new_points, colliders_points_add, colliders_points_cleanup, q,
                       [&](const colliders_points* s) { return colliders_point_near_point(&p, s, distance); });
}

// The rectangle spans x from 10 to 40 and y from 20 to 60, with both ends inside. A coordinate
// that is not a number counts as outside, as does a rectangle with such a width.
TEST(Geometry, PointInRectCountsEdgesAndCorners) {
    const SDL_FRect r = {10, 20, 30, 40};
    struct row {
        SDL_FPoint p;
        bool inside;
    };
    const row rows[] = {
        {{10, 20}, true},       {{40, 60}, true},    {{40, 20}, true},     {{10, 60}, true},
        {{25, 40}, true},       {{40, 40}, true},    {{25, 60}, true},     {{9.99f, 40}, false},
        {{40.01f, 40}, false},  {{25, 60.01f}, false}, {{25, 19.99f}, false}, {{NAN, 40}, false},
        {{25, NAN}, false},
    };
    for (const row& r2 : rows) {
        EXPECT_EQ(point_in_rect(r2.p, r), r2.inside) << r2.p.x << "," << r2.p.y;
    }
    EXPECT_FALSE(point_in_rect({25, 40}, {10, 20, NAN, 40}));
}

// Unlike the point test, this one compares strictly: a shared edge or corner is no overlap. Size
// does not matter, only position: a 0 x 0 probe at (5,5) overlaps since 5 lies strictly between 0
// and 10, while the same probe on a border does not.
TEST(Geometry, RectOverlapExcludesTouching) {
    const SDL_FRect r = {0, 0, 10, 10};
    struct row {
        SDL_FRect probe;
        bool overlaps;
    };
    const row rows[] = {
        {{0, 0, 10, 10}, true},     // identical
        {{10, 0, 5, 5}, false},     // left edge on the right edge
        {{-5, 0, 5, 5}, false},     // right edge on the left edge
        {{0, 10, 5, 5}, false},     // top on the bottom
        {{0, -5, 5, 5}, false},     // bottom on the top
        {{10, 10, 5, 5}, false},    // corner to corner
        {{9.5f, 9.5f, 5, 5}, true}, // corners overlap a little
        {{5, 5, 0, 0}, true},       // 0 x 0 strictly inside
        {{10, 5, 0, 0}, false},     // 0 x 0 on the right border
        {{0, 5, 0, 0}, false},      // 0 x 0 on the left border
        {{2, -5, 1, 20}, true},     // crossing through
        {{-5, -5, 20, 20}, true},   // containing
    };
    for (const row& x : rows) {
        EXPECT_EQ(rect_overlaps(x.probe, r), x.overlaps)
            << x.probe.x << "," << x.probe.y << " " << x.probe.w << "x" << x.probe.h;
    }
}

// The same points go through the triangle in both vertex orders, so the result must not depend on
// the winding. The edges belong to it: (5,5) lies on the slanted side x + y = 10 and is inside,
// while (6,6) sums to 12 and is outside.
TEST(Geometry, PointInTriangleBothWindings) {
    const tri clockwise = {{0, 0}, {10, 0}, {0, 10}};
    const tri anticlockwise = {{0, 0}, {0, 10}, {10, 0}};
    struct row {
        SDL_FPoint p;
        bool inside;
    };
    const row rows[] = {
        {{2, 2}, true},  {{0, 0}, true},    {{10, 0}, true},   {{0, 10}, true},  {{5, 5}, true},
        {{5, 0}, true},  {{0, 5}, true},    {{6, 6}, false},   {{-1, 2}, false}, {{2, -0.01f}, false},
        {{11, 0}, false},
    };
    for (const row& r : rows) {
        EXPECT_EQ(point_in_tri(r.p, clockwise), r.inside) << r.p.x << "," << r.p.y;
        EXPECT_EQ(point_in_tri(r.p, anticlockwise), r.inside) << r.p.x << "," << r.p.y;
    }
    // Three vertices on one line: exactly the points of that line.
    const tri line = {{0, 0}, {5, 5}, {10, 10}};
    EXPECT_TRUE(point_in_tri({3, 3}, line));
    // (20,20) lies past the last vertex at (10,10) and still counts: a flat triangle acts as the
    // endless line, not as the segment between its vertices.
    EXPECT_TRUE(point_in_tri({20, 20}, line));
    EXPECT_FALSE(point_in_tri({3, 4}, line));
    // Three equal vertices: every point.
    const tri dot = {{1, 1}, {1, 1}, {1, 1}};
    // With the vertices in one place there is no side left to be on the wrong side of, so even a
    // far point is a hit.
    EXPECT_TRUE(point_in_tri({50, -7}, dot));
}

// The boundary is part of the circle. (13,14) is 3 and 4 away from the centre, a distance of
// exactly 5, while (14,14) is 4 and 4 away, about 5.66, and misses.
TEST(Geometry, CircleAndNearPointIncludeTheBoundary) {
    const circle c = {10, 10, 5};
    EXPECT_TRUE(point_in_circle({15, 10}, c));
    EXPECT_TRUE(point_in_circle({10, 5}, c));
    EXPECT_TRUE(point_in_circle({13, 14}, c));  // 3-4-5
    EXPECT_FALSE(point_in_circle({15.01f, 10}, c));
    EXPECT_FALSE(point_in_circle({14, 14}, c));

    EXPECT_TRUE(point_near({0, 0}, {3, 4}, 5));
    EXPECT_FALSE(point_near({0, 0}, {3, 4}, 4.99f));
    EXPECT_TRUE(point_near({0, 0}, {3, 4}, -5));  // a negative distance acts like its size
    // A distance of 0 still finds a point with the same coordinates.
    EXPECT_TRUE(point_near({2, 2}, {2, 2}, 0));
    EXPECT_FALSE(point_near({2, 2}, {2, 2.001f}, 0));
}

// The top is the smallest y, as on a screen. The x values differ within each triangle and so tell
// which vertex was returned: in flat_top the second and third share y 0 and the second wins; in
// flat_bottom the first and third share y 10 and the first wins.
TEST(Geometry, TriangleTopAndBottomTieToEarlierVertex) {
    const tri flat_top = {{0, 10}, {5, 0}, {10, 0}};
    EXPECT_EQ(colliders_tri_top_point(&flat_top).x, 5);
    const tri flat_bottom = {{0, 10}, {5, 0}, {10, 10}};
    EXPECT_EQ(colliders_tri_bottom_point(&flat_bottom).x, 0);
    const tri plain = {{0, 3}, {5, 9}, {10, -2}};
    EXPECT_EQ(colliders_tri_top_point(&plain).x, 10);
    EXPECT_EQ(colliders_tri_bottom_point(&plain).x, 5);
}

TEST(Colliders, QueriesFindFirstOrAllInIndexOrder) {
    colliders_rects* set = colliders_new_rects();
    colliders_rects* out = colliders_new_rects();
    // The x values differ, so they identify a box in the output. The point (8,8) is in box 0 (0 to
    // 10), in box 2 (5 to 15) and on the corner of box 3, but not in box 1.
    const SDL_FRect boxes[] = {{0, 0, 10, 10}, {100, 100, 5, 5}, {5, 5, 10, 10}, {8, 8, 1, 1}};
    for (const SDL_FRect& b : boxes) colliders_rects_add(set, &b);

    const SDL_FPoint p = {8, 8};
    // The singular query stops at the lowest index; the plural one copies its hits to the output
    // in index order and answers how many it stored.
    EXPECT_EQ(colliders_point_inside_rect(&p, set), 0);
    EXPECT_EQ(colliders_point_inside_rects(&p, set, out), 3);
    EXPECT_EQ(colliders_rects_get(out, 0).x, 0);
    EXPECT_EQ(colliders_rects_get(out, 1).x, 5);
    EXPECT_EQ(colliders_rects_get(out, 2).x, 8);

    const SDL_FRect probe = {101, 101, 1, 1};
    EXPECT_EQ(colliders_rect_inside_rect(&probe, set), 1);
    EXPECT_EQ(colliders_rect_inside_rects(&probe, set, out), 1);  // the output was emptied first
    EXPECT_EQ(colliders_rects_get(out, 0).x, 100);

    // A miss is -1 from the singular query but 0 from the plural one, which leaves the output
    // empty rather than holding the previous result.
    const SDL_FPoint miss = {500, 500};
    EXPECT_EQ(colliders_point_inside_rect(&miss, set), -1);
    EXPECT_EQ(colliders_point_inside_rects(&miss, set, out), 0);
    EXPECT_EQ(out->count, 0);

    colliders_rects* empty = colliders_new_rects();
    EXPECT_EQ(colliders_point_inside_rect(&p, empty), -1);
    EXPECT_EQ(colliders_point_inside_rects(&p, empty, out), 0);
    for (colliders_rects* s : {set, out, empty}) {
        colliders_rects_cleanup(s);
        SDL_free(s);
    }
}

// The output sets start with a shape already in them, yet the counts are those of the hits of the
// current query alone.
TEST(Colliders, PluralQueriesOfEveryKindEmptyTheirOutput) {
    const SDL_FPoint far = {1000, 1000};

    colliders_tris* tris = colliders_new_tris();
    colliders_tris* tris_out = colliders_new_tris();
    const tri t = {{0, 0}, {10, 0}, {0, 10}};
    colliders_tris_add(tris_out, &t);
    colliders_tris_add(tris, &t);
    const SDL_FPoint in_tri = {1, 1};
    EXPECT_EQ(colliders_point_inside_tris(&in_tri, tris, tris_out), 1);
    EXPECT_EQ(colliders_point_inside_tris(&far, tris, tris_out), 0);
    EXPECT_EQ(colliders_point_inside_tri(&far, tris), -1);

    colliders_circles* circles = colliders_new_circles();
    colliders_circles* circles_out = colliders_new_circles();
    const circle c = {0, 0, 2};
    colliders_circles_add(circles_out, &c);
    colliders_circles_add(circles, &c);
    // The same circle is added twice: a set keeps duplicates, and the query below counts both.
    colliders_circles_add(circles, &c);
    const SDL_FPoint origin = {0, 0};
    EXPECT_EQ(colliders_point_inside_circles(&origin, circles, circles_out), 2);
    EXPECT_EQ(colliders_point_inside_circles(&far, circles, circles_out), 0);

    colliders_points* points = colliders_new_points();
    colliders_points* points_out = colliders_new_points();
    const SDL_FPoint q = {1, 0};
    colliders_points_add(points_out, &q);
    colliders_points_add(points, &origin);
    colliders_points_add(points, &q);
    // The origin is 1 away from q, more than 0.5, so the first hit is q itself at index 1. From
    // the origin with distance 1.0 both points count, at 0 and exactly 1.
    EXPECT_EQ(colliders_point_near_point(&q, points, 0.5f), 1);
    EXPECT_EQ(colliders_point_near_points(&origin, points, points_out, 1.0f), 2);
    EXPECT_EQ(colliders_point_near_points(&far, points, points_out, 1.0f), 0);

    colliders_tris_cleanup(tris);
    colliders_tris_cleanup(tris_out);
    colliders_circles_cleanup(circles);
    colliders_circles_cleanup(circles_out);
    colliders_points_cleanup(points);
    colliders_points_cleanup(points_out);
    for (void* p : {static_cast<void*>(tris), static_cast<void*>(tris_out), static_cast<void*>(circles),
                    static_cast<void*>(circles_out), static_cast<void*>(points), static_cast<void*>(points_out)}) {
        SDL_free(p);
    }
}

// The x of a rectangle is its insertion number, which lets the checks below follow where an
// element ends up.
TEST(Colliders, SetGrowsByStepAndFillsHolesWithTheLast) {
    colliders_rects* set = colliders_new_rects();
    ASSERT_NE(set, nullptr);
    EXPECT_EQ(set->capacity, 10);
    EXPECT_EQ(set->grow_by, 10);
    for (int i = 0; i < 11; i++) {
        const SDL_FRect r = {static_cast<float>(i), 0, 1, 1};
        ASSERT_TRUE(colliders_rects_add(set, &r));
    }
    // The eleventh add found the ten slots full and grew the buffer by one step: 10 + 10 = 20.
    EXPECT_EQ(set->capacity, 20);
    EXPECT_EQ(set->count, 11);

    // An index outside the set, here one equal to count and then -1, answers a zeroed rectangle
    // instead of reading the buffer.
    const SDL_FRect zero = colliders_rects_get(set, 11);
    EXPECT_EQ(zero.x, 0);
    EXPECT_EQ(zero.w, 0);
    EXPECT_EQ(colliders_rects_get(set, -1).w, 0);

    colliders_rects_remove(set, 0);  // the last (10) fills slot 0, slot 1 stays
    EXPECT_EQ(colliders_rects_get(set, 0).x, 10);
    EXPECT_EQ(colliders_rects_get(set, 1).x, 1);
    EXPECT_EQ(set->count, 10);
    colliders_rects_remove(set, 10);  // outside: nothing
    EXPECT_EQ(set->count, 10);

    colliders_rects* other = colliders_rects_new(0, 0);
    EXPECT_EQ(other->items, nullptr);
    // The set holds ten elements, so index 10 is one past the end. The move fails and neither set
    // changes.
    EXPECT_FALSE(colliders_rects_move(set, 10, other));
    EXPECT_EQ(set->count, 10);
    EXPECT_EQ(other->count, 0);
    ASSERT_TRUE(colliders_rects_move(set, 1, other));  // grow step 0 grows by one
    EXPECT_EQ(other->capacity, 1);
    EXPECT_EQ(colliders_rects_get(other, 0).x, 1);
    // A move removes from its source in the same way as a remove: the last element, x 9, fills
    // slot 1.
    EXPECT_EQ(colliders_rects_get(set, 1).x, 9);
    EXPECT_EQ(set->count, 9);

    // A reset forgets the elements but keeps the buffer for reuse, while the cleanup below gives
    // the buffer up and sets the capacity to 0.
    colliders_rects_reset(set);
    EXPECT_EQ(set->count, 0);
    EXPECT_EQ(set->capacity, 20);
    colliders_rects_cleanup(set);
    colliders_rects_cleanup(set);  // twice is harmless; a second free would show under the sanitizer
    EXPECT_EQ(set->items, nullptr);
    EXPECT_EQ(set->capacity, 0);
    const SDL_FRect again = {1, 2, 3, 4};
    ASSERT_TRUE(colliders_rects_add(set, &again));  // reused from capacity 0
    // The cleanup keeps the grow step, so the next add grows from 0 by 10.
    EXPECT_EQ(set->capacity, 10);

    for (colliders_rects* s : {set, other}) {
        colliders_rects_cleanup(s);
        SDL_free(s);
    }
}

TEST(Colliders, FailedGrowthLeavesBothSetsAsTheyWere) {
    colliders_rects* set = colliders_new_rects();
    colliders_rects* other = colliders_new_rects();
    // Ten elements fill the default capacity exactly, so the next add has to grow the buffer.
    for (int i = 0; i < 10; i++) {
        const SDL_FRect r = {static_cast<float>(i), 0, 1, 1};
        colliders_rects_add(set, &r);
    }
    colliders_rects_add(other, &set->items[0]);
    // Kept to show later that the failed growth left the set with the very same block.
    SDL_FRect* buffer = set->items;
    log_capture log;
    {
        failing_realloc allocator;
        const SDL_FRect eleventh = {10, 0, 1, 1};
        failing_realloc::fail = true;
        EXPECT_FALSE(colliders_rects_add(set, &eleventh));
        // One failure uses the flag up, so it is set again for the second call. In the next test,
        // where it is set once, the growth after the failed one succeeds.
        failing_realloc::fail = true;
        // The element must stay in its source when the target cannot take it: other still counts 1
        // below.
        EXPECT_FALSE(colliders_rects_move(other, 0, set));
    }
    EXPECT_EQ(set->items, buffer);
    EXPECT_EQ(set->capacity, 10);
    EXPECT_EQ(set->count, 10);
    EXPECT_EQ(other->count, 1);
    const auto errors = log.errors();
    ASSERT_EQ(errors.size(), 2u);
    for (const std::string& e : errors) {
        // rfind with position 0 matches at the start alone. What follows the prefix is the
        // allocator's own error text and is not compared. The 20 is the size asked for, 10 + 10,
        // not the capacity the set still has.
        EXPECT_EQ(e.rfind("ERROR: [COLLIDERS] Memory allocation failed while growing the array to 20 elements, error: ", 0),
                  0u)
            << e;
    }
    for (colliders_rects* s : {set, other}) {
        colliders_rects_cleanup(s);
        SDL_free(s);
    }
}

TEST(Colliders, PluralQueryLeavesOutAHitThatCannotBeStoredAndGoesOn) {
    colliders_rects* set = colliders_new_rects();
    // Room for one element and a grow step of one: the first hit fits, and the second and third
    // each need a growth.
    colliders_rects* out = colliders_rects_new(1, 1);
    for (int i = 0; i < 3; i++) {
        const SDL_FRect r = {static_cast<float>(i), 0, 10, 10};
        colliders_rects_add(set, &r);
    }
    const SDL_FPoint p = {5, 5};
    log_capture log;
    {
        failing_realloc allocator;
        failing_realloc::fail = true;  // the second hit's growth
        // The three boxes contain the point, but the answer is 2: it counts the hits stored, not
        // the hits found. The second is lost with its failed growth and the third is stored in its
        // place.
        EXPECT_EQ(colliders_point_inside_rects(&p, set, out), 2);
    }
    EXPECT_EQ(colliders_rects_get(out, 0).x, 0);
    EXPECT_EQ(colliders_rects_get(out, 1).x, 2);
    EXPECT_EQ(log.errors().size(), 1u);
    for (colliders_rects* s : {set, out}) {
        colliders_rects_cleanup(s);
        SDL_free(s);
    }
}

TEST(Colliders, DebugDrawingOutlinesTheStoredShapes) {
    // A software renderer draws into an ordinary surface, so the test needs no window and can read
    // the pixels back.
    SDL_Surface* surface = SDL_CreateSurface(64, 64, SDL_PIXELFORMAT_RGBA32);
    ASSERT_NE(surface, nullptr);
    SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(surface);
    ASSERT_NE(renderer, nullptr) << SDL_GetError();
    // Clearing to black makes an untouched pixel read as 0 in the checks below.
    SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
    SDL_RenderClear(renderer);

    colliders_rects* rects = colliders_new_rects();
    const SDL_FRect box = {10, 10, 20, 20};
    colliders_rects_add(rects, &box);
    colliders_tris* tris = colliders_new_tris();
    const tri t = {{40, 5}, {60, 5}, {40, 25}};
    colliders_tris_add(tris, &t);
    colliders_circles* circles = colliders_new_circles();
    const circle c = {20, 50, 8};
    colliders_circles_add(circles, &c);
    colliders_points* points = colliders_new_points();
    const SDL_FPoint p = {60, 60};
    colliders_points_add(points, &p);

    SDL_SetRenderDrawColor(renderer, 0, 255, 0, 255);
    // The triangles are drawn directly after green is set, so this does not depend on what the
    // other calls do to the current colour. Those draw in red although green was set.
    colliders_tris_debug_draw(renderer, tris);  // in the current colour
    colliders_rects_debug_draw(renderer, rects);
    colliders_circles_debug_draw(renderer, circles);
    colliders_points_debug_draw(renderer, points);
    // SDL queues drawing commands; without the flush the pixels could be read before they are
    // drawn.
    SDL_FlushRenderer(renderer);

    // Packs a pixel as 0xRRGGBB so that it compares with one constant; alpha is left out.
    auto at = [&](int x, int y) {
        Uint8 r = 0, g = 0, b = 0, a = 0;
        SDL_ReadSurfacePixel(surface, x, y, &r, &g, &b, &a);
        return (r << 16) | (g << 8) | b;
    };
    constexpr int RED = 0xff0000;
    constexpr int GREEN = 0x00ff00;
    // The box is checked on its left and top edges and at its centre, which must stay black
    // because shapes are outlined, not filled. The triangle is sampled on its two straight sides.
    // The circle at (20,50) with radius 8 is sampled at its rightmost point (28,50), its topmost
    // (20,42) and its black centre.
    EXPECT_EQ(at(10, 15), RED);
    EXPECT_EQ(at(15, 10), RED);
    EXPECT_EQ(at(20, 20), 0);
    EXPECT_EQ(at(50, 5), GREEN);
    EXPECT_EQ(at(40, 15), GREEN);
    EXPECT_EQ(at(28, 50), RED);
    EXPECT_EQ(at(20, 42), RED);
    EXPECT_EQ(at(20, 50), 0);
    EXPECT_EQ(at(60, 60), RED);

    colliders_rects_cleanup(rects);
    colliders_tris_cleanup(tris);
    colliders_circles_cleanup(circles);
    colliders_points_cleanup(points);
    for (void* set : {static_cast<void*>(rects), static_cast<void*>(tris), static_cast<void*>(circles),
                      static_cast<void*>(points)}) {
        SDL_free(set);
    }
    // The renderer draws into the surface, so it goes first.
    SDL_DestroyRenderer(renderer);
    SDL_DestroySurface(surface);
}

// SDL's allocator with calls to SDL_calloc counted, failing the one numbered
// `fail_at` (1 is the next), while an instance lives.
struct failing_calloc {
    // The state is static because SDL takes plain function pointers, which carry no instance. Two
    // instances alive together would share the counter and the number to fail.
    static inline int calls = 0;
    static inline int fail_at = 0;
    static inline SDL_malloc_func malloc_fn;
    static inline SDL_calloc_func calloc_fn;
    static inline SDL_realloc_func realloc_fn;
    static inline SDL_free_func free_fn;
    // Starts the count afresh and replaces SDL_calloc alone; the other three functions are
    // installed as SDL's own. The originals have to be fetched before the switch, since counted
    // passes its calls on to them.
    explicit failing_calloc(int nth) {
        calls = 0;
        fail_at = nth;
        SDL_GetOriginalMemoryFunctions(&malloc_fn, &calloc_fn, &realloc_fn, &free_fn);
        SDL_SetMemoryFunctions(malloc_fn, counted, realloc_fn, free_fn);
    }
    ~failing_calloc() { SDL_SetMemoryFunctions(malloc_fn, calloc_fn, realloc_fn, free_fn); }
    // A copy would put the original functions back when it was destroyed, while the first instance
    // still expected to be counting.
    failing_calloc(const failing_calloc&) = delete;
    failing_calloc& operator=(const failing_calloc&) = delete;
    // The count goes up before the comparison, so 1 fails the very next call. Calls after the
    // chosen one go through again.
    static void* counted(size_t count, size_t size) {
        return ++calls == fail_at ? nullptr : calloc_fn(count, size);
    }
};

// The record, then the element buffer: each failure is reported under the
// kind's own constructor name, and nothing stays allocated (the sanitizer
// build would see the record).
TEST(Colliders, FailedCreationIsReportedByKind) {
    struct row {
        const char* function;
        // Returning void* lets one table hold the constructors of the four kinds; a lambda without
        // captures converts to this plain pointer.
        void* (*make)();
    };
    const row rows[] = {
        {"colliders_rects_new", [] { return static_cast<void*>(colliders_new_rects()); }},
        {"colliders_tris_new", [] { return static_cast<void*>(colliders_new_tris()); }},
        {"colliders_circles_new", [] { return static_cast<void*>(colliders_new_circles()); }},
        {"colliders_points_new", [] { return static_cast<void*>(colliders_new_points()); }},
    };
    for (const row& r : rows) {
        for (int nth : {1, 2}) {
            log_capture log;
            void* set = nullptr;
            {
                // The inner block restores SDL's allocator before the results are checked.
                failing_calloc allocator(nth);
                set = r.make();
            }
            EXPECT_EQ(set, nullptr) << r.function;
            // The two failures differ in their wording, "Memory" for the record and "Element
            // memory" for the buffer, so the text shows which allocation was refused.
            const std::string expected = std::string(nth == 1 ? "ERROR: [COLLIDERS] Memory"
                                                              : "ERROR: [COLLIDERS] Element memory") +
                                         " allocation failed in " + r.function + "(), error: ";
            const auto errors = log.errors();
            ASSERT_EQ(errors.size(), 1u) << r.function;
            EXPECT_EQ(errors[0].rfind(expected, 0), 0u) << errors[0];
        }
    }
}

TEST(Colliders, DefaultConstructorsOfEveryKind) {
    colliders_tris* tris = colliders_new_tris();
    colliders_circles* circles = colliders_new_circles();
    colliders_points* points = colliders_new_points();
    EXPECT_EQ(tris->capacity, 10);
    EXPECT_EQ(circles->capacity, 10);
    EXPECT_EQ(points->capacity, 10);
    // One check for the three grow steps, 10 + 10 + 10.
    EXPECT_EQ(tris->grow_by + circles->grow_by + points->grow_by, 30);
    colliders_tris_cleanup(tris);
    colliders_circles_cleanup(circles);
    colliders_points_cleanup(points);
    SDL_free(tris);
    SDL_free(circles);
    SDL_free(points);
}

}  // namespace
