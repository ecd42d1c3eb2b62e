// Asset family: the knight's sprite sheet. Every clip of the knight's
// animation set gets its frames on the sheet cells the set names, one pose
// per frame, drawn from a few simple shapes: a small armoured knight facing
// right, sword in the front hand and shield on the back arm, whose feet are
// centred on x 146 of each cell's bottom row. Every other pixel is clear.
//
// The sheet is an 8-bit paletted image: mostly clear, so it stays small.
#include <SDL3/SDL.h>

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <numbers>
#include <string>
#include <string_view>
#include <vector>

#include "asset_tool.h"
#include "kit/fireknight_animations.h"

namespace asset_tool {

namespace {

constexpr float PI = std::numbers::pi_v<float>;

// ---------------------------------------------------------------------------
// Palette

enum ink : Uint8 {
    CLEAR,
    DARK,
    STEEL,
    STEEL_LIGHT,
    TABARD,
    FLAME,
    FLAME_CORE,
    BLADE,
    TRAIL,
    WOOD,
    BOOT,
    FLASH,
    SMOKE,
    INK_COUNT,
};

constexpr SDL_Color PALETTE[INK_COUNT] = {
    {0, 0, 0, 0},          // CLEAR
    {28, 24, 36, 255},     // DARK: visor, belt, grip, hands
    {128, 140, 160, 255},  // STEEL: armour
    {196, 206, 222, 255},  // STEEL_LIGHT: pauldrons, crossguard, shield rim
    {176, 52, 36, 255},    // TABARD
    {255, 140, 32, 255},   // FLAME: helmet plume and fire
    {255, 222, 96, 255},   // FLAME_CORE
    {232, 238, 248, 255},  // BLADE
    {255, 200, 120, 150},  // TRAIL: the sword's sweep
    {122, 78, 44, 255},    // WOOD: shield
    {74, 52, 40, 255},     // BOOT
    {255, 255, 255, 255},  // FLASH: armour while struck
    {120, 116, 128, 160},  // SMOKE
};

// ---------------------------------------------------------------------------
// Drawing on one frame

struct vec {
    float x;
    float y;
};
vec operator+(vec a, vec b) { return {a.x + b.x, a.y + b.y}; }
vec operator-(vec a, vec b) { return {a.x - b.x, a.y - b.y}; }
vec operator*(vec a, float s) { return {a.x * s, a.y * s}; }

// Directions are angles from straight down, growing toward the knight's
// front: 0 points down, pi / 2 forward (right), pi up.
vec dir(float angle) { return {std::sin(angle), std::cos(angle)}; }
float angle_of(vec v) { return std::atan2(v.x, v.y); }

// A frame is drawn taller than its cell, on a ground line with room above
// and below, then moved so that the knight's lowest pixel sits on the
// cell's bottom row.
constexpr int CANVAS_W = 288;
constexpr int CANVAS_H = 208;
constexpr float GROUND = 176.0f;
constexpr float FEET_X = 146.0f;

// Turns every point of the body about a pivot: rolls and falls.
struct turn {
    vec pivot{0.0f, 0.0f};
    float angle = 0.0f;  // radians, clockwise on screen
    vec operator()(vec p) const {
        const float c = std::cos(angle);
        const float s = std::sin(angle);
        const vec d = p - pivot;
        return {pivot.x + d.x * c - d.y * s, pivot.y + d.x * s + d.y * c};
    }
};

struct canvas {
    std::vector<Uint8> px = std::vector<Uint8>(static_cast<size_t>(CANVAS_W * CANVAS_H), CLEAR);
    turn t;

    void put(int x, int y, Uint8 c) {
        if (x >= 0 && x < CANVAS_W && y >= 0 && y < CANVAS_H) px[static_cast<size_t>(y * CANVAS_W + x)] = c;
    }
    Uint8 at(int x, int y) const { return px[static_cast<size_t>(y * CANVAS_W + x)]; }

    // Visits the pixels whose centres lie in a box, for a coverage test.
    template <typename Inside>
    void fill(float x0, float y0, float x1, float y1, Uint8 c, Inside inside) {
        const int ix0 = std::max(0, static_cast<int>(std::floor(x0)));
        const int iy0 = std::max(0, static_cast<int>(std::floor(y0)));
        const int ix1 = std::min(CANVAS_W - 1, static_cast<int>(std::ceil(x1)));
        const int iy1 = std::min(CANVAS_H - 1, static_cast<int>(std::ceil(y1)));
        for (int y = iy0; y <= iy1; y++) {
            for (int x = ix0; x <= ix1; x++) {
                if (inside(vec{x + 0.5f, y + 0.5f})) put(x, y, c);
            }
        }
    }

    // A convex polygon, its corners turned with the body.
    void poly(std::initializer_list<vec> corners, Uint8 c) {
        vec p[8] = {};
        int n = 0;
        for (vec corner : corners) {
            if (n < 8) p[n++] = t(corner);
        }
        if (n < 3) return;
        float x0 = p[0].x, y0 = p[0].y, x1 = p[0].x, y1 = p[0].y;
        float area = 0.0f;
        for (int i = 0; i < n; i++) {
            const vec a = p[i];
            const vec b = p[(i + 1) % n];
            x0 = std::min(x0, a.x);
            y0 = std::min(y0, a.y);
            x1 = std::max(x1, a.x);
            y1 = std::max(y1, a.y);
            area += a.x * b.y - b.x * a.y;
        }
        const float winding = area < 0.0f ? -1.0f : 1.0f;
        fill(x0, y0, x1, y1, c, [&](vec q) {
            for (int i = 0; i < n; i++) {
                const vec a = p[i];
                const vec b = p[(i + 1) % n];
                if (winding * ((b.x - a.x) * (q.y - a.y) - (b.y - a.y) * (q.x - a.x)) < 0.0f) return false;
            }
            return true;
        });
    }

    // A bar of the given width from a to b.
    void bar(vec a, vec b, float width, Uint8 c) {
        const vec d = b - a;
        const float len = std::hypot(d.x, d.y);
        if (len <= 0.0f) return;
        const vec n = vec{-d.y / len, d.x / len} * (width * 0.5f);
        poly({a + n, b + n, b - n, a - n}, c);
    }

    // A box about a centre, its half sizes along the direction `up` and across it.
    void box(vec centre, vec up, float half_across, float half_along, Uint8 c) {
        const vec u = up * half_along;
        const vec r = vec{-up.y, up.x} * half_across;
        poly({centre - u - r, centre - u + r, centre + u + r, centre + u - r}, c);
    }

    void disc(vec centre, float radius, Uint8 c) {
        const vec m = t(centre);
        fill(m.x - radius, m.y - radius, m.x + radius, m.y + radius, c, [&](vec q) {
            const vec d = q - m;
            return d.x * d.x + d.y * d.y <= radius * radius;
        });
    }

    // The band between two radii swept from angle a0 to a1 (either way round).
    void arc(vec centre, float r0, float r1, float a0, float a1, Uint8 c) {
        const vec m = t(centre);
        const float lo = std::min(a0, a1) - t.angle;  // turned with the body
        const float span = std::fabs(a1 - a0);
        fill(m.x - r1, m.y - r1, m.x + r1, m.y + r1, c, [&](vec q) {
            const vec d = q - m;
            const float r2 = d.x * d.x + d.y * d.y;
            if (r2 < r0 * r0 || r2 > r1 * r1) return false;
            const float rel = std::fmod(angle_of(d) - lo + 8.0f * PI, 2.0f * PI);
            return rel <= span;
        });
    }

    // A flame rising from its base, bent by an angle: 0 straight up, above 0
    // toward the knight's back.
    void flame(vec base, float height, float width, float bend, Uint8 outer, Uint8 inner) {
        if (height < 1.0f) return;
        const vec up = dir(PI + bend);
        const vec across = {-up.y, up.x};
        poly({base - across * width, base + up * (height * 0.35f) - across * (width * 0.8f), base + up * height,
              base + up * (height * 0.35f) + across * (width * 0.8f), base + across * width},
             outer);
        if (height >= 4.0f) {
            poly({base - across * (width * 0.45f), base + up * (height * 0.6f), base + across * (width * 0.45f)},
                 inner);
        }
    }

    // The lowest row holding ink other than the blade, or -1: the knight
    // stands on its feet, and a blade swung low meets the ground there.
    int lowest_row() const {
        for (int y = CANVAS_H - 1; y >= 0; y--) {
            for (int x = 0; x < CANVAS_W; x++) {
                if (at(x, y) != CLEAR && at(x, y) != BLADE) return y;
            }
        }
        return -1;
    }
};

// ---------------------------------------------------------------------------
// The knight

struct leg {
    float thigh = 0.0f;  // from straight down, + forward
    float shin = 0.0f;
};

enum effect : int { FX_NONE, FX_BLADE_FIRE, FX_FIRE_WAVE, FX_IMPACT, FX_SPARKS, FX_SMOKE, FX_THRUST, FX_DUST };

struct pose {
    float bob = 0.0f;   // upper body raised by this many pixels
    float lean = 0.0f;  // torso tilt, + forward
    leg front{};
    leg back{};
    float arm = 0.5f;    // sword arm from straight down
    float sword = 2.3f;  // blade direction
    float shield_arm = -0.15f;
    float shield_front = 0.0f;  // above 0.5: shield held up in front
    float spin = 0.0f;          // whole body turned about the pivot, + clockwise
    vec pivot{0.0f, 0.0f};      // from the hip
    float sweep = 0.0f;         // above 0.5: the sword leaves a trail from the last frame's angle
    float flash = 0.0f;         // above 0.5: struck
    float plume = 6.0f;         // height of the helmet flame
    float plume_bend = 0.0f;    // the flame bends back when the knight moves
    effect fx = FX_NONE;        // held from the key that starts it
    float fx_t = 0.0f;          // the effect's progress
};

constexpr float LIMB = 7.0f;  // thigh and shin length
constexpr float TORSO = 14.0f;
constexpr float UPPER_ARM = 9.0f;

// Where the parts of a pose are, before the body is turned.
struct skeleton {
    vec hip;
    vec up;
    vec fwd;
    vec shoulder_front;
    vec shoulder_back;
    vec hand;
    vec hand_back;
    vec head;
};

skeleton skeleton_of(const pose& p) {
    skeleton s{};
    s.hip = {FEET_X, GROUND - 2.0f * LIMB};
    s.up = dir(PI - p.lean);
    s.fwd = {-s.up.y, s.up.x};
    const vec chest = s.hip + vec{0.0f, -p.bob};
    s.shoulder_front = chest + s.up * 12.0f + s.fwd * 4.0f;
    s.shoulder_back = chest + s.up * 12.0f - s.fwd * 4.0f;
    s.hand = s.shoulder_front + dir(p.arm + p.lean) * UPPER_ARM;
    s.hand_back = s.shoulder_back + dir(p.shield_arm + p.lean) * 8.0f;
    s.head = chest + s.up * (TORSO + 6.0f);
    return s;
}

void draw_leg(canvas& c, vec hip, const leg& l, Uint8 armour) {
    const vec knee = hip + dir(l.thigh) * LIMB;
    const vec foot = knee + dir(l.shin) * LIMB;
    c.bar(hip, knee, 5.0f, armour);
    c.bar(knee, foot, 5.0f, armour);
    c.bar(foot - dir(l.shin) * 3.0f, foot, 5.0f, BOOT);
}

void draw_sword(canvas& c, vec hand, float angle) {
    const vec d = dir(angle);
    const vec across = {-d.y, d.x};
    c.bar(hand - d * 3.0f, hand + d * 1.0f, 2.0f, DARK);
    c.bar(hand + d * 1.0f - across * 4.0f, hand + d * 1.0f + across * 4.0f, 2.0f, STEEL_LIGHT);
    c.poly({hand + d * 2.0f - across * 1.5f, hand + d * 24.0f - across * 1.5f, hand + d * 28.0f,
            hand + d * 24.0f + across * 1.5f, hand + d * 2.0f + across * 1.5f},
           BLADE);
}

void draw_shield(canvas& c, vec centre, vec up, float half_w, float half_h) {
    c.box(centre, up, half_w + 1.0f, half_h + 1.0f, STEEL_LIGHT);
    c.box(centre, up, half_w, half_h, WOOD);
    c.disc(centre, 1.5f, FLAME);
}

void draw_knight(canvas& c, const pose& p) {
    const skeleton s = skeleton_of(p);
    c.t = {s.hip + p.pivot, p.spin};
    const Uint8 armour = p.flash > 0.5f ? FLASH : STEEL;
    const bool shield_up = p.shield_front > 0.5f;

    // Behind the body: the back arm, with the shield hanging from it.
    c.bar(s.shoulder_back, s.hand_back, 4.0f, armour);
    if (!shield_up) draw_shield(c, s.hand_back + s.up * 2.0f, s.up, 3.5f, 7.0f);
    draw_leg(c, s.hip + vec{-3.5f, 0.0f}, p.back, armour);
    draw_leg(c, s.hip + vec{3.5f, 0.0f}, p.front, armour);

    // Torso from just below the hip, so a raised chest leaves no gap.
    const vec chest = s.hip + vec{0.0f, -p.bob};
    c.box(chest + s.up * (TORSO * 0.5f - 1.0f), s.up, 7.0f, TORSO * 0.5f + 1.0f, armour);
    c.box(chest + s.up * 7.0f, s.up, 3.5f, 5.5f, TABARD);
    c.box(chest + s.up * 1.0f, s.up, 7.0f, 1.5f, DARK);
    c.disc(s.shoulder_back, 3.0f, STEEL_LIGHT);

    // Helmet with its visor and the flame on top.
    c.box(s.head, s.up, 6.0f, 6.0f, armour);
    c.box(s.head + s.fwd * 3.0f + s.up * 1.0f, s.up, 3.0f, 1.0f, DARK);
    c.flame(s.head + s.up * 5.5f - s.fwd * 1.0f, p.plume, 2.5f, p.plume_bend + p.spin, FLAME, FLAME_CORE);

    // The sword arm in front.
    c.disc(s.shoulder_front, 3.0f, STEEL_LIGHT);
    c.bar(s.shoulder_front, s.hand, 4.0f, armour);
    draw_sword(c, s.hand, p.sword + p.lean);
    c.disc(s.hand, 2.0f, DARK);

    if (shield_up) draw_shield(c, s.hip + s.up * 11.0f + s.fwd * 9.0f, s.up, 4.0f, 10.0f);
}

// Effects sit behind the knight; `ground` is the row the feet stand on.
void draw_effects(canvas& c, const pose& p, const pose* previous, float ground) {
    const skeleton s = skeleton_of(p);
    c.t = {s.hip + p.pivot, p.spin};
    if (p.sweep > 0.5f && previous) {
        const float from = previous->sword + previous->lean;
        const float to = p.sword + p.lean;
        if (std::fabs(to - from) > 0.2f) c.arc(s.shoulder_front, 12.0f, 37.0f, from, to, TRAIL);
    }
    c.t = {};
    const float t = p.fx_t;
    switch (p.fx) {
        case FX_BLADE_FIRE: {
            // Fire gathers along the raised blade.
            const vec d = dir(p.sword + p.lean);
            for (int i = 0; i < 4; i++) {
                const float along = 8.0f + 6.0f * static_cast<float>(i);
                const float size =
                    (3.0f + 2.0f * t) * (1.0f + 0.25f * static_cast<float>((i + static_cast<int>(t * 7.0f)) % 2));
                c.flame(s.hand + d * along, size * 2.0f, size * 0.8f, 0.0f, FLAME, FLAME_CORE);
            }
            break;
        }
        case FX_FIRE_WAVE: {
            // A wall of flames runs forward along the ground, growing then dying.
            const float front = FEET_X + 24.0f + 110.0f * t;
            const float height = 26.0f * std::sin(PI * std::min(1.0f, t * 1.15f + 0.1f));
            for (int i = 0; i < 5; i++) {
                const float x = front - 9.0f * static_cast<float>(i);
                const float h = height * (1.0f - 0.16f * static_cast<float>(i));
                c.flame({x, ground}, h, 5.0f, -0.15f, FLAME, FLAME_CORE);
            }
            break;
        }
        case FX_IMPACT: {
            // A burst where the sword strikes the ground.
            const vec centre = {FEET_X + 36.0f, ground - 2.0f};
            const float r = 6.0f + 22.0f * t;
            for (int i = 0; i < 7; i++) {
                const float bend = PI * (static_cast<float>(i) / 6.0f - 0.5f);
                c.flame(centre, r * (i % 2 ? 0.7f : 1.0f), 3.0f, bend, FLAME, FLAME_CORE);
            }
            break;
        }
        case FX_SPARKS: {
            // Sparks flying off the shield rim, or off the struck chest.
            const vec at =
                p.shield_front > 0.5f ? s.hip + s.up * 11.0f + s.fwd * 14.0f : s.hip + s.up * 10.0f + s.fwd * 8.0f;
            for (int i = 0; i < 3; i++) {
                const float a = PI * (0.6f + 0.35f * static_cast<float>(i)) + t * 2.0f;
                const vec from = at + dir(a) * (2.0f + 4.0f * t);
                c.bar(from, from + dir(a) * 4.0f, 1.5f, FLAME_CORE);
            }
            break;
        }
        case FX_SMOKE: {
            // Smoke rises from the fallen knight's helmet.
            const vec at = {FEET_X - 34.0f, ground - 8.0f};
            for (int i = 0; i < 3; i++) {
                const float rise = 6.0f + 10.0f * t + 7.0f * static_cast<float>(i);
                c.disc(at + vec{2.0f * std::sin(t * 6.0f + static_cast<float>(i)), -rise},
                       2.0f + 1.5f * static_cast<float>(i) + t, SMOKE);
            }
            break;
        }
        case FX_THRUST: {
            // Speed lines along the thrust.
            const vec tip = s.hand + dir(p.sword + p.lean) * 28.0f;
            for (int i = -1; i <= 1; i++) {
                const vec from = tip + vec{-30.0f + 6.0f * t, 4.0f * static_cast<float>(i)};
                c.bar(from, from + vec{14.0f + 8.0f * t - 4.0f * std::fabs(static_cast<float>(i)), 0.0f}, 1.5f, TRAIL);
            }
            break;
        }
        case FX_DUST: {
            // Dust kicked up at the feet.
            for (int i = 0; i < 3; i++) {
                c.disc({FEET_X - 12.0f - 7.0f * static_cast<float>(i) - 8.0f * t, ground - 2.0f - 2.0f * t},
                       2.5f - 0.5f * static_cast<float>(i), SMOKE);
            }
            break;
        }
        default: break;
    }
}

// ---------------------------------------------------------------------------
// Clips as key poses: frames between two keys are blended, switches (the
// trail, the shield, the flash, the effect kind) come from the earlier key.

struct key {
    float at;  // frame index
    pose p;
};

float mix(float a, float b, float t) { return a + (b - a) * t; }

pose blend(const pose& a, const pose& b, float t) {
    pose p = a;
    p.bob = mix(a.bob, b.bob, t);
    p.lean = mix(a.lean, b.lean, t);
    p.front = {mix(a.front.thigh, b.front.thigh, t), mix(a.front.shin, b.front.shin, t)};
    p.back = {mix(a.back.thigh, b.back.thigh, t), mix(a.back.shin, b.back.shin, t)};
    p.arm = mix(a.arm, b.arm, t);
    p.sword = mix(a.sword, b.sword, t);
    p.shield_arm = mix(a.shield_arm, b.shield_arm, t);
    p.spin = mix(a.spin, b.spin, t);
    p.pivot = {mix(a.pivot.x, b.pivot.x, t), mix(a.pivot.y, b.pivot.y, t)};
    p.plume = mix(a.plume, b.plume, t);
    p.plume_bend = mix(a.plume_bend, b.plume_bend, t);
    p.fx_t = mix(a.fx_t, b.fx_t, t);
    return p;
}

pose at_frame(std::initializer_list<key> keys, int frame) {
    const float f = static_cast<float>(frame);
    const key* before = keys.begin();
    for (const key& k : keys) {
        if (k.at <= f) before = &k;
    }
    const key* after = before + 1;
    if (after == keys.end() || before->at >= f) return before->p;
    return blend(before->p, after->p, (f - before->at) / (after->at - before->at));
}

constexpr leg CROUCH_FRONT = {0.9f, -0.9f};
constexpr leg CROUCH_BACK = {0.7f, -0.7f};
constexpr leg LUNGE_FRONT = {0.55f, 0.05f};
constexpr leg LUNGE_BACK = {-0.45f, -0.2f};
constexpr leg TUCK_FRONT = {1.3f, -0.3f};
constexpr leg TUCK_BACK = {1.0f, -0.7f};
constexpr leg RISE_FRONT = {0.9f, 0.0f};
constexpr leg RISE_BACK = {-0.2f, -0.6f};
constexpr leg FALL_FRONT = {0.35f, 0.15f};
constexpr leg FALL_BACK = {-0.35f, -0.15f};

// The helmet flame flickers through these heights, so no two neighbouring
// frames of a held pose look alike.
float flicker(int frame) {
    constexpr float HEIGHTS[] = {6.0f, 8.0f, 7.0f, 9.0f};
    return HEIGHTS[frame % 4];
}

pose idle(int f, int n) {
    const float phase = 2.0f * PI * static_cast<float>(f) / static_cast<float>(n);
    pose p;
    p.bob = 1.0f - std::cos(phase);  // the chest rises and falls
    p.arm = 0.5f + 0.06f * std::sin(phase);
    p.sword = 2.3f - 0.05f * std::sin(phase);
    p.plume = flicker(f);
    return p;
}

pose run(int f, int n) {
    const float phase = 2.0f * PI * static_cast<float>(f) / static_cast<float>(n);
    const float s = std::sin(phase);
    const float c = std::cos(phase);
    pose p;
    p.lean = 0.25f;
    p.bob = 1.5f * std::fabs(c);
    p.front = {0.75f * s, 0.75f * s - 0.4f - 0.6f * std::max(0.0f, c)};
    p.back = {-0.75f * s, -0.75f * s - 0.4f - 0.6f * std::max(0.0f, -c)};
    p.arm = 0.7f - 0.5f * s;
    p.sword = 2.1f - 0.3f * s;
    p.shield_arm = -0.3f + 0.5f * s;
    p.plume = 7.0f + static_cast<float>(f % 2);
    p.plume_bend = 0.9f;  // blown back
    return p;
}

pose rising(int f) {
    pose p;
    p.lean = 0.1f;
    p.front = {RISE_FRONT.thigh + 0.1f * static_cast<float>(f), RISE_FRONT.shin};
    p.back = RISE_BACK;
    p.arm = 1.3f + 0.2f * static_cast<float>(f);
    p.sword = 2.6f;
    p.shield_arm = -0.6f - 0.15f * static_cast<float>(f);
    p.plume = 9.0f + static_cast<float>(f);
    p.plume_bend = 2.6f - 0.2f * static_cast<float>(f);  // trails downwards
    return p;
}

pose falling(int f) {
    pose p;
    p.front = {FALL_FRONT.thigh + 0.1f * static_cast<float>(f), FALL_FRONT.shin};
    p.back = {FALL_BACK.thigh - 0.1f * static_cast<float>(f), FALL_BACK.shin};
    p.arm = 2.2f + 0.15f * static_cast<float>(f);
    p.sword = 2.9f - 0.1f * static_cast<float>(f);
    p.shield_arm = -2.0f - 0.15f * static_cast<float>(f);
    p.plume = 10.0f + 2.0f * static_cast<float>(f);
    return p;
}

pose jump(int f) {
    if (f >= 5 && f <= 9) {
        pose p = rising((f - 5) % 3);
        p.lean = 0.1f + 0.03f * static_cast<float>(f - 5);
        return p;
    }
    if (f >= 12 && f <= 16) {
        pose p = falling((f - 12) % 3);
        p.lean = 0.04f * static_cast<float>(f - 12);
        return p;
    }
    return at_frame(
        {
            {0, {.front = {0.3f, -0.3f}, .back = {0.25f, -0.25f}, .plume = 6.0f}},
            {2, {.lean = 0.25f, .front = CROUCH_FRONT, .back = CROUCH_BACK, .arm = 0.3f, .sword = 1.9f, .plume = 5.0f,
                 .fx = FX_DUST}},
            {3, {.lean = 0.05f, .front = {-0.1f, -0.1f}, .back = {-0.35f, -0.2f}, .arm = 2.0f, .sword = 2.7f,
                 .plume = 9.0f, .plume_bend = 2.4f}},
            {4, {.lean = 0.05f, .front = {0.3f, -0.1f}, .back = {-0.3f, -0.4f}, .arm = 2.3f, .sword = 2.7f,
                 .plume = 10.0f, .plume_bend = 2.5f}},
            {10, {.lean = 0.15f, .front = TUCK_FRONT, .back = TUCK_BACK, .arm = 1.6f, .sword = 2.4f, .plume = 7.0f}},
            {11, {.lean = 0.1f, .front = {1.1f, -0.1f}, .back = {0.7f, -0.5f}, .arm = 1.9f, .sword = 2.6f,
                  .plume = 9.0f}},
            {17, {.lean = 0.2f, .front = CROUCH_FRONT, .back = CROUCH_BACK, .arm = 1.0f, .sword = 2.0f, .plume = 5.0f,
                  .fx = FX_DUST}},
            {18, {.lean = 0.12f, .front = {0.5f, -0.5f}, .back = {0.4f, -0.4f}, .arm = 0.7f, .sword = 2.2f,
                  .plume = 7.0f, .fx = FX_DUST, .fx_t = 1.0f}},
            {19, {.plume = 8.0f}},
        },
        f);
}

pose air_attack(int f) {
    return at_frame(
        {
            {0, {.lean = 0.1f, .front = TUCK_FRONT, .back = TUCK_BACK, .arm = 1.8f, .sword = 2.6f, .plume = 8.0f}},
            {2, {.lean = -0.1f, .front = TUCK_FRONT, .back = TUCK_BACK, .arm = 2.8f, .sword = 3.7f, .plume = 10.0f}},
            {3, {.lean = 0.1f, .front = TUCK_FRONT, .back = TUCK_BACK, .arm = 2.3f, .sword = 2.4f, .sweep = 1.0f,
                 .plume = 9.0f}},
            {5, {.lean = 0.35f, .front = {0.9f, 0.1f}, .back = {0.4f, -0.6f}, .arm = 0.8f, .sword = 0.5f,
                 .sweep = 1.0f, .plume = 7.0f}},
            {6, {.lean = 0.3f, .front = {0.8f, 0.0f}, .back = {0.4f, -0.6f}, .arm = 0.8f, .sword = 0.6f,
                 .plume = 8.0f}},
            {7, {.lean = 0.15f, .front = TUCK_FRONT, .back = TUCK_BACK, .arm = 1.2f, .sword = 1.7f, .plume = 9.0f}},
        },
        f);
}

pose roll(int f) {
    if (f >= 1 && f <= 6) {
        // Curled up and turning forward about the middle of the ball.
        pose p;
        p.lean = 0.9f;
        p.front = {1.7f, -1.3f};
        p.back = {1.5f, -1.5f};
        p.arm = 0.6f;
        p.sword = 3.0f;  // along the back
        p.shield_arm = 0.8f;
        p.pivot = {2.0f, -5.0f};
        p.spin = 2.0f * PI * static_cast<float>(f) / 7.0f;
        p.plume = flicker(f) * 0.6f;
        return p;
    }
    if (f == 0)
        return {.lean = 0.5f,
                .front = CROUCH_FRONT,
                .back = CROUCH_BACK,
                .arm = 0.8f,
                .sword = 1.6f,
                .plume = 6.0f,
                .fx = FX_DUST};
    return {.lean = 0.3f,
            .front = {0.6f, -0.6f},
            .back = {0.5f, -0.5f},
            .arm = 0.7f,
            .sword = 2.0f,
            .plume = 8.0f,
            .fx = FX_DUST,
            .fx_t = 0.6f};
}

// First attack: one slash from over the shoulder down to the front.
pose attack_1(int f) {
    return at_frame(
        {
            {0, {.arm = 0.6f, .sword = 2.4f, .plume = 6.0f}},
            {2, {.lean = -0.1f, .front = {0.2f, 0.0f}, .arm = 2.5f, .sword = 3.9f, .plume = 8.0f}},
            {3, {.lean = 0.05f, .front = {0.35f, 0.05f}, .back = {-0.2f, -0.1f}, .arm = 2.1f, .sword = 2.7f,
                 .sweep = 1.0f, .plume = 7.0f}},
            {5, {.lean = 0.3f, .front = LUNGE_FRONT, .back = LUNGE_BACK, .arm = 0.9f, .sword = 0.5f, .sweep = 1.0f,
                 .plume = 6.0f, .plume_bend = 0.5f}},
            {6, {.lean = 0.32f, .front = LUNGE_FRONT, .back = LUNGE_BACK, .arm = 0.6f, .sword = 0.15f, .sweep = 1.0f,
                 .plume = 8.0f, .plume_bend = 0.4f}},
            {7, {.lean = 0.3f, .front = LUNGE_FRONT, .back = LUNGE_BACK, .arm = 0.55f, .sword = 0.1f, .plume = 7.0f}},
            {10, {.arm = 0.5f, .sword = 2.3f, .plume = 9.0f}},
        },
        f);
}

// Second attack: an upward cut, then a thrust.
pose attack_2(int f) {
    return at_frame(
        {
            {0, {.plume = 6.0f}},
            {3, {.lean = 0.2f, .front = {0.5f, -0.5f}, .back = {0.4f, -0.4f}, .arm = 0.2f, .sword = 0.2f,
                 .plume = 8.0f}},
            {4, {.lean = 0.1f, .front = {0.3f, -0.1f}, .back = {0.1f, -0.2f}, .arm = 0.9f, .sword = 1.2f,
                 .sweep = 1.0f, .plume = 7.0f}},
            {6, {.lean = -0.15f, .front = {0.1f, 0.0f}, .arm = 2.9f, .sword = 3.5f, .sweep = 1.0f, .plume = 10.0f}},
            {7, {.lean = -0.15f, .front = {0.1f, 0.0f}, .arm = 3.0f, .sword = 3.6f, .plume = 8.0f}},
            {9, {.lean = -0.1f, .front = {0.15f, 0.0f}, .back = {-0.1f, 0.0f}, .arm = 2.6f, .sword = 3.3f,
                 .plume = 9.0f}},
            {12, {.lean = -0.15f, .front = {0.3f, 0.0f}, .back = {-0.3f, -0.1f}, .arm = 0.4f, .sword = 1.57f,
                  .plume = 6.0f}},
            {13, {.lean = 0.25f, .front = LUNGE_FRONT, .back = LUNGE_BACK, .arm = 1.4f, .sword = 1.57f, .plume = 7.0f,
                  .plume_bend = 0.7f, .fx = FX_THRUST}},
            {15, {.lean = 0.35f, .front = {0.7f, 0.1f}, .back = {-0.55f, -0.25f}, .arm = 1.57f, .sword = 1.57f,
                  .plume = 8.0f, .plume_bend = 0.9f, .fx = FX_THRUST, .fx_t = 1.0f}},
            {16, {.lean = 0.3f, .front = LUNGE_FRONT, .back = LUNGE_BACK, .arm = 1.2f, .sword = 1.7f, .plume = 7.0f}},
            {18, {.arm = 0.5f, .sword = 2.3f, .plume = 9.0f}},
        },
        f);
}

// Third attack: a wind-up, a full turn of the sword round the body, then a
// leap into an overhead smash that bursts on the ground.
pose attack_3(int f) {
    return at_frame(
        {
            {0, {.plume = 6.0f}},
            {4, {.lean = -0.2f, .front = {0.6f, -0.6f}, .back = {0.5f, -0.5f}, .arm = -0.4f, .sword = -0.7f,
                 .plume = 8.0f}},
            {5, {.lean = -0.05f, .front = {0.4f, -0.2f}, .back = {0.2f, -0.3f}, .arm = 0.4f, .sword = 0.5f,
                 .sweep = 1.0f, .plume = 7.0f}},
            {12, {.lean = 0.1f, .front = {0.4f, -0.2f}, .back = {0.2f, -0.3f}, .arm = 0.6f, .sword = 0.5f + 2.0f * PI,
                  .sweep = 1.0f, .plume = 9.0f}},
            {13, {.lean = 0.2f, .front = CROUCH_FRONT, .back = CROUCH_BACK, .arm = 1.5f, .sword = 2.5f, .plume = 5.0f}},
            {15, {.lean = -0.1f, .front = TUCK_FRONT, .back = TUCK_BACK, .arm = 3.0f, .sword = 3.4f, .plume = 10.0f,
                  .plume_bend = 2.4f}},
            {17, {.lean = -0.15f, .front = {0.8f, -0.2f}, .back = {0.3f, -0.5f}, .arm = 3.1f, .sword = 3.6f,
                  .plume = 12.0f}},
            {18, {.lean = 0.2f, .front = LUNGE_FRONT, .back = LUNGE_BACK, .arm = 1.8f, .sword = 1.8f, .sweep = 1.0f,
                  .plume = 8.0f}},
            {19, {.lean = 0.45f, .front = CROUCH_FRONT, .back = LUNGE_BACK, .arm = 0.9f, .sword = 0.35f,
                  .sweep = 1.0f, .plume = 6.0f, .fx = FX_IMPACT}},
            {23, {.lean = 0.4f, .front = CROUCH_FRONT, .back = LUNGE_BACK, .arm = 0.9f, .sword = 0.35f, .plume = 9.0f,
                  .fx = FX_IMPACT, .fx_t = 1.0f}},
            {24, {.lean = 0.3f, .front = {0.6f, -0.5f}, .back = {-0.2f, -0.2f}, .arm = 0.8f, .sword = 0.8f,
                  .plume = 7.0f}},
            {27, {.arm = 0.5f, .sword = 2.3f, .plume = 8.0f}},
        },
        f);
}

// Special attack: fire gathers on the raised sword, which slams forward
// and sends a wall of fire along the ground.
pose special_attack(int f) {
    return at_frame(
        {
            {0, {.plume = 6.0f}},
            {3, {.lean = -0.1f, .front = {0.3f, -0.3f}, .back = {0.3f, -0.3f}, .arm = 2.9f, .sword = 3.14f,
                 .plume = 9.0f, .fx = FX_BLADE_FIRE}},
            {8, {.lean = -0.15f, .front = {0.5f, -0.5f}, .back = {0.45f, -0.45f}, .arm = 3.0f, .sword = 3.2f,
                 .plume = 14.0f, .fx = FX_BLADE_FIRE, .fx_t = 1.0f}},
            {9, {.lean = 0.2f, .front = LUNGE_FRONT, .back = LUNGE_BACK, .arm = 1.9f, .sword = 1.9f, .sweep = 1.0f,
                 .plume = 10.0f, .fx = FX_FIRE_WAVE}},
            {10, {.lean = 0.45f, .front = CROUCH_FRONT, .back = LUNGE_BACK, .arm = 0.9f, .sword = 0.6f, .sweep = 1.0f,
                  .plume = 8.0f, .fx = FX_FIRE_WAVE, .fx_t = 0.1f}},
            {15, {.lean = 0.4f, .front = CROUCH_FRONT, .back = LUNGE_BACK, .arm = 0.9f, .sword = 0.6f, .plume = 9.0f,
                  .fx = FX_FIRE_WAVE, .fx_t = 0.85f}},
            {16, {.lean = 0.25f, .front = {0.5f, -0.4f}, .back = {-0.2f, -0.2f}, .arm = 0.8f, .sword = 1.2f,
                  .plume = 7.0f, .fx = FX_FIRE_WAVE, .fx_t = 1.0f}},
            {17, {.arm = 0.5f, .sword = 2.3f, .plume = 8.0f}},
        },
        f);
}

pose defend(int f, int n) {
    const float phase = 2.0f * PI * static_cast<float>(f) / static_cast<float>(n);
    pose p;
    p.lean = 0.12f;
    p.bob = 0.5f + 0.5f * std::sin(phase);
    p.front = {0.4f, -0.4f};
    p.back = {0.35f, -0.35f};
    p.arm = 0.25f + 0.05f * std::sin(phase);
    p.sword = 2.8f;  // held up behind the shield
    p.shield_front = 1.0f;
    p.plume = flicker(f);
    p.fx = FX_SPARKS;
    p.fx_t = static_cast<float>(f % 5) / 4.0f;
    return p;
}

pose take_hit(int f) {
    return at_frame(
        {
            {0, {.lean = -0.35f, .front = {0.3f, 0.0f}, .back = {-0.3f, -0.2f}, .arm = 1.3f, .sword = 2.9f,
                 .shield_arm = -0.7f, .flash = 1.0f, .plume = 4.0f, .plume_bend = 0.6f, .fx = FX_SPARKS}},
            {1, {.lean = -0.45f, .front = {0.35f, 0.05f}, .back = {-0.4f, -0.3f}, .arm = 1.5f, .sword = 3.0f,
                 .shield_arm = -0.8f, .flash = 1.0f, .plume = 5.0f, .plume_bend = 0.5f, .fx = FX_SPARKS,
                 .fx_t = 0.6f}},
            {2, {.lean = -0.3f, .front = {0.3f, 0.0f}, .back = {-0.3f, -0.2f}, .arm = 1.1f, .sword = 2.7f,
                 .shield_arm = -0.5f, .plume = 6.0f, .plume_bend = 0.3f}},
            {5, {.arm = 0.5f, .sword = 2.3f, .plume = 8.0f}},
        },
        f);
}

// Struck down: the knight buckles, falls on its back, and its flame dies
// out into smoke.
pose death(int f) {
    constexpr vec FEET = {0.0f, 2.0f * LIMB};
    constexpr float DOWN = -PI * 0.5f;
    return at_frame(
        {
            {0, {.lean = -0.3f, .front = {0.3f, 0.0f}, .back = {-0.3f, -0.2f}, .arm = 1.3f, .sword = 2.9f,
                 .pivot = FEET, .flash = 1.0f, .plume = 6.0f}},
            {1, {.lean = -0.4f, .front = {0.6f, -0.5f}, .back = {0.4f, -0.6f}, .arm = 1.0f, .sword = 2.4f,
                 .pivot = FEET, .plume = 5.0f}},
            {2, {.lean = -0.3f, .front = {0.8f, -0.7f}, .back = {0.6f, -0.8f}, .arm = 0.6f, .sword = 1.6f,
                 .spin = -0.2f, .pivot = FEET, .plume = 6.0f}},
            {6, {.front = {0.2f, 0.0f}, .back = {0.1f, -0.1f}, .arm = 0.5f, .sword = 0.3f, .spin = DOWN,
                 .pivot = FEET, .plume = 5.0f}},
            {7, {.front = {0.3f, 0.0f}, .back = {0.2f, -0.1f}, .arm = 0.7f, .sword = 0.4f, .spin = DOWN + 0.1f,
                 .pivot = FEET, .plume = 4.0f}},
            {8, {.front = {0.2f, 0.0f}, .back = {0.1f, -0.1f}, .arm = 0.4f, .sword = 0.1f, .spin = DOWN,
                 .pivot = FEET, .plume = 4.0f}},
            {9, {.front = {0.2f, 0.0f}, .back = {0.1f, -0.1f}, .arm = 0.4f, .sword = 0.1f, .spin = DOWN,
                 .pivot = FEET, .plume = 3.0f, .fx = FX_SMOKE}},
            {12, {.front = {0.2f, 0.0f}, .back = {0.1f, -0.1f}, .arm = 0.4f, .sword = 0.1f, .spin = DOWN,
                  .pivot = FEET, .plume = 0.0f, .fx = FX_SMOKE, .fx_t = 1.0f}},
        },
        f);
}

using pose_fn = pose (*)(int frame, int count);

struct clip_drawing {
    std::string_view name;
    pose_fn draw;
};

constexpr clip_drawing CLIP_DRAWINGS[] = {
    {"idle", idle},
    {"run", run},
    {"j_up", [](int f, int) { return rising(f); }},
    {"j_down", [](int f, int) { return falling(f); }},
    {"jump", [](int f, int) { return jump(f); }},
    {"air_atk", [](int f, int) { return air_attack(f); }},
    {"roll", [](int f, int) { return roll(f); }},
    {"1_atk", [](int f, int) { return attack_1(f); }},
    {"2_atk", [](int f, int) { return attack_2(f); }},
    {"3_atk", [](int f, int) { return attack_3(f); }},
    {"sp_atk", [](int f, int) { return special_attack(f); }},
    {"defend", defend},
    {"take_hit", [](int f, int) { return take_hit(f); }},
    {"death", [](int f, int) { return death(f); }},
};

pose_fn drawing_of(const char* clip) {
    if (!clip) return nullptr;
    for (const clip_drawing& d : CLIP_DRAWINGS) {
        if (d.name == clip) return d.draw;
    }
    return nullptr;
}

// Draws one frame and copies it into its cell of the paletted sheet, the
// knight's lowest pixel on the cell's bottom row and its effects behind it.
bool draw_frame(SDL_Surface* sheet, const animation_set& set, int32_t cell, const pose& p, const pose* previous) {
    canvas body;
    draw_knight(body, p);
    const int lowest = body.lowest_row();
    if (lowest < 0) return fail("frame %d of the knight's sheet came out empty", static_cast<int>(cell));
    canvas effects;
    draw_effects(effects, p, previous, static_cast<float>(lowest + 1));
    const int shift = set.frame_height - 1 - lowest;
    const int left = (cell % set.columns) * set.frame_width;
    const int top = (cell / set.columns) * set.frame_height;
    const int width = std::min(set.frame_width, CANVAS_W);
    for (int y = 0; y < set.frame_height; y++) {
        const int from = y - shift;
        if (from < 0 || from >= CANVAS_H) continue;
        Uint8* row =
            static_cast<Uint8*>(sheet->pixels) + static_cast<size_t>(top + y) * static_cast<size_t>(sheet->pitch);
        for (int x = 0; x < width; x++) {
            const Uint8 front = body.at(x, from);
            row[left + x] = front != CLEAR ? front : effects.at(x, from);
        }
    }
    return true;
}

constexpr const char* SHEET_PATH = "fireknight/sprites/fireknight_288x128.png";

bool make_sheet(const context&, const fs::path& path) {
    const animation_set& set = fireknight_animations;
    if (std::string_view(set.name) != std::string("assets/") + SHEET_PATH) {
        return fail("the knight's animation set names %s, not assets/%s", set.name, SHEET_PATH);
    }
    if (set.frame_width != CANVAS_W) return fail("the knight is drawn on frames %d pixels wide", CANVAS_W);
    const int32_t cells = set.columns * set.rows;
    for (int32_t i = 0; i < set.clip_count; i++) {
        const animation_clip_def& clip = set.clips[i];
        if (!drawing_of(clip.name))
            return fail("no drawing for the knight's clip %s", clip.name ? clip.name : "(null)");
        if (clip.first_frame < 0 || clip.frame_count < 1 || clip.first_frame + clip.frame_count > cells) {
            return fail("the knight's clip %s does not fit the sheet", clip.name);
        }
    }
    SDL_Surface* sheet =
        SDL_CreateSurface(set.columns * set.frame_width, set.rows * set.frame_height, SDL_PIXELFORMAT_INDEX8);
    if (!sheet) return fail("SDL_CreateSurface failed: %s", SDL_GetError());
    SDL_Palette* palette = SDL_CreateSurfacePalette(sheet);
    bool ok = palette && SDL_SetPaletteColors(palette, PALETTE, 0, INK_COUNT);
    if (!ok) fail("the sheet's palette failed: %s", SDL_GetError());
    for (int y = 0; ok && y < sheet->h; y++) {
        SDL_memset(static_cast<Uint8*>(sheet->pixels) + static_cast<size_t>(y) * static_cast<size_t>(sheet->pitch),
                   CLEAR, static_cast<size_t>(sheet->w));
    }
    for (int32_t i = 0; ok && i < set.clip_count; i++) {
        const animation_clip_def& clip = set.clips[i];
        const pose_fn draw = drawing_of(clip.name);
        pose previous{};
        for (int32_t f = 0; ok && f < clip.frame_count; f++) {
            const pose p = draw(f, clip.frame_count);
            ok = draw_frame(sheet, set, clip.first_frame + f, p, f > 0 ? &previous : nullptr);
            previous = p;
        }
    }
    ok = ok && save_png(sheet, path);
    SDL_DestroySurface(sheet);
    return ok;
}

constexpr asset ASSETS[] = {
    {SHEET_PATH, make_sheet},
};

}  // namespace

const family KNIGHT_SHEET = {"knight_sheet", ASSETS};

}  // namespace asset_tool
