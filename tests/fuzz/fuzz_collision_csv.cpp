// The collision layer CSV: every set is filled, and every value that lands in
// a shape is finite, whatever the text.
#include <cmath>

#include "fuzz_support.h"
#include "kit/colliders_internal.h"

namespace {

// Created once and reused for all inputs, which spares an allocation of four sets on each run.
colliders_rects* rects = nullptr;
colliders_tris* tris = nullptr;
colliders_circles* circles = nullptr;
colliders_points* points = nullptr;

bool finite(float v) { return std::isfinite(v); }

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::silence_logging();
    rects = colliders_new_rects();
    tris = colliders_new_tris();
    circles = colliders_new_circles();
    points = colliders_new_points();
    // Without all four sets no input could be tested, so a failed allocation stops the run at
    // once.
    if (!rects || !tris || !circles || !points) __builtin_trap();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Not const, because the parser takes a writable buffer.
    std::string text = fuzz::text(data, size);
    // The lowest bit of the first byte picks the scale while the byte also stays in the text: "a"
    // is 97 and gives 3, "b" is 98 and gives 1. Empty input uses 1.
    const float scale = size > 0 && (data[0] & 1) ? 3.0f : 1.0f;
    // Shapes left from an earlier input would be checked again and make a failure depend on the
    // order of the inputs.
    colliders_rects_reset(rects);
    colliders_tris_reset(tris);
    colliders_circles_reset(circles);
    colliders_points_reset(points);
    // Rejected text is a valid outcome, and whatever the sets then hold is not checked.
    if (!_colliders_parse_csv(text.data(), rects, tris, circles, points, scale)) return 0;
    for (int32_t i = 0; i < rects->count; i++) {
        const SDL_FRect r = colliders_rects_get(rects, i);
        if (!finite(r.x) || !finite(r.y) || !finite(r.w) || !finite(r.h)) __builtin_trap();
    }
    for (int32_t i = 0; i < tris->count; i++) {
        const tri t = colliders_tris_get(tris, i);
        // A single bad coordinate in one of the three corners is enough to trap.
        if (!finite(t.a.x) || !finite(t.a.y) || !finite(t.b.x) || !finite(t.b.y) || !finite(t.c.x) ||
            !finite(t.c.y)) {
            __builtin_trap();
        }
    }
    for (int32_t i = 0; i < circles->count; i++) {
        const circle c = colliders_circles_get(circles, i);
        if (!finite(c.x) || !finite(c.y) || !finite(c.radius)) __builtin_trap();
    }
    for (int32_t i = 0; i < points->count; i++) {
        const SDL_FPoint p = colliders_points_get(points, i);
        if (!finite(p.x) || !finite(p.y)) __builtin_trap();
    }
    return 0;
}
