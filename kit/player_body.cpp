#include "kit/player_body.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr int32_t STEP_UP_MAX = 10;    // highest ledge climbed, in pixels
constexpr float SNAP_REACH = 8.0f;     // how far a grounded body follows a falling slope
constexpr float SLOPE_TOLERANCE = 0.5f;
constexpr float GROUND_PROBE = 1.0f;
// Beyond 2^24 a float coordinate no longer moves by whole pixels.
constexpr float MAX_PIXEL_STEPS = 16777216.0f;

bool _player_body_blocked(const player_body* body, const colliders_rects* solids) {
    const SDL_FRect rect = player_body_rect(body);
    return colliders_rect_inside_rect(&rect, solids) != -1;
}

// Called with the body backed out to its last free x: lifts it 1 to 10 pixels
// and tries the horizontal pixel at each height, keeping the lowest that works.
bool _player_body_step_up(player_body* body, float direction, const colliders_rects* solids) {
    const float y0 = body->y;
    for (int32_t lift = 1; lift <= STEP_UP_MAX; lift++) {
        body->y = y0 - static_cast<float>(lift);
        if (_player_body_blocked(body, solids)) continue;
        body->x += direction;
        if (!_player_body_blocked(body, solids)) return true;
        body->x -= direction;
    }
    body->y = y0;
    return false;
}

// Adds amount to the remainder and moves the coordinate by its rounded whole
// pixels, one at a time; true when a solid stopped it, which clears the
// remainder. A move that is not finite (a NaN step or position), or too long
// to count in pixels, moves nothing and clears the remainder too.
bool _player_body_move_axis(player_body* body, float* coordinate, float* remainder, float amount,
                            bool allow_step_up, const colliders_rects* solids) {
    *remainder += amount;
    const float move = std::round(*remainder);
    if (!(std::fabs(move) <= MAX_PIXEL_STEPS)) {
        *remainder = 0.0f;
        return false;
    }
    if (move == 0.0f) return false;
    *remainder -= move;
    const float direction = move > 0.0f ? 1.0f : -1.0f;
    const int32_t steps = static_cast<int32_t>(std::fabs(move));
    for (int32_t i = 0; i < steps; i++) {
        *coordinate += direction;
        if (!_player_body_blocked(body, solids)) continue;
        *coordinate -= direction;
        if (allow_step_up && body->on_ground && _player_body_step_up(body, direction, solids)) continue;
        *remainder = 0.0f;
        return true;
    }
    return false;
}

}  // namespace

void player_body_init(player_body* body, SDL_FPoint feet, float w, float h) {
    *body = player_body{};
    body->x = body->prev_x = feet.x;
    body->y = body->prev_y = feet.y;
    body->w = w;
    body->h = h;
    body->facing = 1;
}

SDL_FRect player_body_rect(const player_body* body) {
    return {body->x - body->w / 2.0f, body->y - body->h, body->w, body->h};
}

bool player_body_move_x(player_body* body, float dx, const colliders_rects* solids) {
    return _player_body_move_axis(body, &body->x, &body->rem_x, dx, true, solids);
}

bool player_body_move_y(player_body* body, float dy, const colliders_rects* solids) {
    if (!_player_body_move_axis(body, &body->y, &body->rem_y, dy, false, solids)) return false;
    body->vel_y = 0.0f;
    return true;
}

// Every edge of every triangle, a to b, b to c, c to a, counts when the column
// crosses it, ends included; a vertical edge gives its upper end.
bool player_body_slope_surface_y(const colliders_tris* slopes, float x, float* surface_y) {
    bool found = false;
    float top = 0.0f;
    for (int32_t i = 0; i < slopes->count; i++) {
        const tri& t = slopes->items[i];
        const SDL_FPoint corners[3] = {t.a, t.b, t.c};
        for (int32_t e = 0; e < 3; e++) {
            const SDL_FPoint& p = corners[e];
            const SDL_FPoint& q = corners[(e + 1) % 3];
            if (!(std::min(p.x, q.x) <= x && x <= std::max(p.x, q.x))) continue;
            const float height = p.x == q.x ? std::min(p.y, q.y) : p.y + (x - p.x) * (q.y - p.y) / (q.x - p.x);
            if (!found || height < top) {
                top = height;
                found = true;
            }
        }
    }
    if (found) *surface_y = top;
    return found;
}

void player_body_snap_to_slope(player_body* body, const colliders_rects* solids, const colliders_tris* slopes) {
    float surface = 0.0f;
    if (!player_body_slope_surface_y(slopes, body->x, &surface)) return;
    const float snapped = std::round(surface);
    const bool below = body->y > snapped;
    const bool near = body->on_ground && body->vel_y >= 0.0f && snapped - body->y <= SNAP_REACH;
    if (!below && !near) return;
    const float old = body->y;
    body->y = snapped;
    body->vel_y = 0.0f;
    // Back out of solids pixel by pixel, never past where the feet were: the
    // test is by direction and the last pixel stops at the old position, so a
    // fractional (or NaN) start cannot make the loop run on.
    const float back = body->y > old ? -1.0f : 1.0f;
    while ((back > 0.0f ? body->y < old : body->y > old) && _player_body_blocked(body, solids)) {
        body->y += back;
        if (back > 0.0f ? body->y > old : body->y < old) body->y = old;
    }
}

void player_body_update_ground(player_body* body, const colliders_rects* solids, const colliders_tris* slopes) {
    SDL_FRect probe = player_body_rect(body);
    probe.y += GROUND_PROBE;
    if (colliders_rect_inside_rect(&probe, solids) != -1) {
        body->on_ground = true;
        return;
    }
    float surface = 0.0f;
    body->on_ground = player_body_slope_surface_y(slopes, body->x, &surface) && body->y >= surface - SLOPE_TOLERANCE;
}
