// The physics demonstration's tick: every body as a filled, outlined polygon
// between its last two poses, sleeping bodies dimmed, and the overlay.
#include "engine/engine.h"
#include "screens/physics_demo.h"
#include "screens/physics_demo_internal.h"

namespace {

constexpr SDL_FColor COLOR_BACKGROUND = {0.05f, 0.06f, 0.08f, 1.0f};
constexpr SDL_Color COLOR_HUD_TEXT = {208, 220, 230, 255};

// The outline is lightened from the already dimmed fill, so a sleeping body's edge ends at 0.4 *
// 1.5 = 0.6 of its colour.
constexpr float SLEEP_DIM = 0.4f;
constexpr float OUTLINE_LIGHTEN = 1.5f;
// A fan over n points has n - 2 triangles, so 22 points need 3 * 20 = 60 indices.
constexpr int32_t MAX_FAN_INDICES = 3 * (PHYSICS_DEMO_MAX_POINTS - 2);

// Overlay layout, in UI units from the view's right edge and top.
constexpr float HUD_WIDTH = 360.0f;
constexpr float HUD_TITLE_Y = 16.0f;
constexpr float HUD_BODIES_Y = 58.0f;

// One row of help text; y is counted from the top of the view, not from the row before.
struct hud_line {
    float y;
    const char* text;
};

// Rows carry their own y, so a new one needs a free height of its own; the draw loop picks it up
// without further change.
constexpr hud_line HUD_HELP[] = {
    {72.0f, "SLEEPING bodies are drawn dimmed"},
    {100.0f, "LEFT/RIGHT  pump the swing"},
    {114.0f, "SPACE       fire a cannonball"},
    {128.0f, "CLICK       drop debris"},
    {142.0f, "R           rebuild the wall"},
    {156.0f, "ESC         back to the menu"},
};

// Fills a convex polygon as a triangle fan. The index count is tested before the vertices are
// written, which keeps a count above PHYSICS_DEMO_MAX_POINTS from running past the array.
void physics_demo_fill_shape(SDL_Renderer* renderer, const SDL_FPoint* points, int32_t count,
                             const SDL_FColor* color) {
    int indices[MAX_FAN_INDICES];
    const int32_t index_count = physics_demo_fan_indices(count, indices);
    if (index_count == 0) return;
    SDL_Vertex vertices[PHYSICS_DEMO_MAX_POINTS];
    // Texture coordinates stay zero because the geometry is drawn without a texture.
    for (int32_t i = 0; i < count; i++) vertices[i] = {points[i], *color, {0.0f, 0.0f}};
    SDL_RenderGeometry(renderer, nullptr, vertices, count, indices, index_count);
}

// Draws the closed edge of the shape. SDL_RenderLines joins consecutive points only, so the first
// point is repeated at the end, which is why the array has one slot more than the limit.
void physics_demo_outline_shape(SDL_Renderer* renderer, const SDL_FPoint* points, int32_t count,
                                const SDL_FColor* color) {
    if (count < 1 || count > PHYSICS_DEMO_MAX_POINTS) return;
    SDL_FPoint loop[PHYSICS_DEMO_MAX_POINTS + 1];
    for (int32_t i = 0; i < count; i++) loop[i] = points[i];
    loop[count] = points[0];
    SDL_SetRenderDrawColorFloat(renderer, color->r, color->g, color->b, color->a);
    SDL_RenderLines(renderer, loop, count + 1);
}

// Places the overlay by the current view width on each call, so it follows a resize: a view 1280
// units wide puts the text at x = 920.
void physics_demo_draw_hud(SDL_Renderer* renderer) {
    float view_w = 0.0f;
    engine_view_size(&view_w, nullptr);
    const float x = view_w - HUD_WIDTH;
    engine_render_text(physics_demo->title, x, HUD_TITLE_Y);
    // SDL_RenderDebugText takes the renderer's draw colour, so it must be set before the body line
    // and the help rows.
    SDL_SetRenderDrawColor(renderer, COLOR_HUD_TEXT.r, COLOR_HUD_TEXT.g, COLOR_HUD_TEXT.b, COLOR_HUD_TEXT.a);
    char bodies[96];
    physics_demo_format_bodies(bodies, sizeof(bodies));
    SDL_RenderDebugText(renderer, x, HUD_BODIES_Y, bodies);
    for (const hud_line& line : HUD_HELP) SDL_RenderDebugText(renderer, x, line.y, line.text);
}

}  // namespace

SDL_FColor physics_demo_scale_color(const SDL_FColor* color, float factor) {
    // Only the upper end is limited: 0.8 * 1.5 = 1.2 becomes 1, while 0.8 * 0.4 = 0.32 passes
    // through. NaN fails the comparison and becomes 1.
    const auto scale = [factor](float channel) {
        const float scaled = channel * factor;
        return scaled < 1.0f ? scaled : 1.0f;
    };
    return {scale(color->r), scale(color->g), scale(color->b), color->a};
}

// The caller's array must hold PHYSICS_DEMO_MAX_POINTS entries. Points run around the edge in
// order, as the fan and the outline both rely on neighbours being adjacent, and point 0 is where a
// spoke ends.
int32_t physics_demo_shape_points(const physics_prop* prop, b2Vec2* points) {
    if (prop->kind == PHYSICS_PROP_BOX) {
        const float hw = prop->half_width;
        const float hh = prop->half_height;
        points[0] = {-hw, -hh};
        points[1] = {hw, -hh};
        points[2] = {hw, hh};
        points[3] = {-hw, hh};
        return 4;
    }
    if (prop->kind == PHYSICS_PROP_CIRCLE) {
        for (int32_t i = 0; i < PHYSICS_DEMO_MAX_POINTS; i++) {
            // Steps of a 22nd of a turn: i = 0 lies at angle 0, i = 11 at pi. The last is i = 21,
            // as i = 22 would repeat the first point.
            const float theta = SDL_PI_F * static_cast<float>(2 * i) / static_cast<float>(PHYSICS_DEMO_MAX_POINTS);
            points[i] = {prop->radius * SDL_cosf(theta), prop->radius * SDL_sinf(theta)};
        }
        return PHYSICS_DEMO_MAX_POINTS;
    }
    return 0;
}

// Every triangle shares point 0, which covers the shape without overlap only if it is convex. A
// count of 4 gives 0 1 2 and 0 2 3.
int32_t physics_demo_fan_indices(int32_t count, int* indices) {
    if (count < 3 || count > PHYSICS_DEMO_MAX_POINTS) return 0;
    int32_t n = 0;
    for (int k = 1; k <= count - 2; k++) {
        indices[n++] = 0;
        indices[n++] = k;
        indices[n++] = k + 1;
    }
    return n;
}

// For (1, 0) and (-1, 0) at alpha 0.5 both components cancel to zero. Such a rotation would
// collapse every corner onto the body's position.
b2Rot physics_demo_draw_rotation(b2Rot previous, b2Rot current, float alpha) {
    const b2Rot blended = b2NLerp(previous, current, alpha);
    // Half way between two opposite rotations the blend has no direction.
    return blended.c == 0.0f && blended.s == 0.0f ? current : blended;
}

namespace {

// The pose a prop is drawn at, between the last two steps by alpha. A pose
// that did not change is drawn as it is: its blend with itself, exact as a
// formula, rounds to either side of it by alpha, which moved the edges of
// bodies at rest by a pixel from one frame to the next.
b2Transform physics_demo_draw_pose(const physics_prop* prop, float alpha) {
    const b2Vec2 position = b2Body_GetPosition(prop->body);
    const b2Rot rotation = b2Body_GetRotation(prop->body);
    const b2Vec2 previous_position = prop->previous_position;
    const b2Rot previous_rotation = prop->previous_rotation;
    // Exact comparison is intended, since a tolerance would freeze slow movement. Position and
    // rotation are tested apart, so a body spinning in place keeps its exact position.
    const bool still_position = previous_position.x == position.x && previous_position.y == position.y;
    const bool still_rotation = previous_rotation.c == rotation.c && previous_rotation.s == rotation.s;
    return {still_position ? position : b2LerpPosition(previous_position, position, alpha),
            still_rotation ? rotation : physics_demo_draw_rotation(previous_rotation, rotation, alpha)};
}

}  // namespace

// Takes the outline from body to world to screen coordinates, then draws fill, edge and spoke over
// each other. The prop's body must still exist. An unknown kind yields no points and draws
// nothing.
void physics_demo_draw_prop(SDL_Renderer* renderer, const physics_view* view, const physics_prop* prop,
                            float alpha) {
    const b2Transform pose = physics_demo_draw_pose(prop, alpha);
    b2Vec2 local[PHYSICS_DEMO_MAX_POINTS];
    const int32_t count = physics_demo_shape_points(prop, local);
    SDL_FPoint points[PHYSICS_DEMO_MAX_POINTS];
    for (int32_t i = 0; i < count; i++) {
        const b2Vec2 world = b2TransformWorldPoint(pose, local[i]);
        points[i] = physics_view_to_screen(view, world.x, world.y);
    }
    // The type is tested too, so that bodies that are not dynamic keep their full colour whatever
    // their awake state.
    const bool asleep = b2Body_GetType(prop->body) == b2_dynamicBody && !b2Body_IsAwake(prop->body);
    const SDL_FColor fill = asleep ? physics_demo_scale_color(&prop->color, SLEEP_DIM) : prop->color;
    physics_demo_fill_shape(renderer, points, count, &fill);
    const SDL_FColor outline = physics_demo_scale_color(&fill, OUTLINE_LIGHTEN);
    physics_demo_outline_shape(renderer, points, count, &outline);
    if (prop->spoke && count > 0) {
        const b2Vec2 centre = b2TransformWorldPoint(pose, {0.0f, 0.0f});
        const SDL_FPoint from = physics_view_to_screen(view, centre.x, centre.y);
        // points[0] is already in screen coordinates, so only the centre has to be converted.
        SDL_RenderLine(renderer, from.x, from.y, points[0].x, points[0].y);
    }
}

void physics_demo_format_bodies(char* buffer, size_t size) {
    int32_t dynamic = 0;
    int32_t awake = 0;
    const physics_props* props = physics_demo->props;
    for (int32_t i = 0; i < props->count; i++) {
        const b2BodyId body = props->items[i].body;
        // Only dynamic bodies count towards either number, so awake cannot exceed the total.
        if (b2Body_GetType(body) != b2_dynamicBody) continue;
        dynamic++;
        if (b2Body_IsAwake(body)) awake++;
    }
    SDL_snprintf(buffer, size, "BODIES %" SDL_PRIs32 " awake of %" SDL_PRIs32 "    SPAWNED %" SDL_PRIs32 "/%" SDL_PRIs32,
                 awake, dynamic, physics_demo->spawned, PHYSICS_DEMO_SPAWN_LIMIT);
}

// Draws back to front: background, props in creation order, overlay. The view is fitted anew each
// tick, so a resize takes effect at once.
void physics_demo_tick() {
    SDL_Renderer* renderer = engine_renderer();
    SDL_SetRenderDrawColorFloat(renderer, COLOR_BACKGROUND.r, COLOR_BACKGROUND.g, COLOR_BACKGROUND.b,
                                COLOR_BACKGROUND.a);
    SDL_RenderClear(renderer);
    // The bodies of a world that could not be rebuilt are gone with it.
    if (b2World_IsValid(physics_demo->world)) {
        const physics_view view = physics_demo_view();
        const float alpha = static_cast<float>(engine_fixed_alpha());
        const physics_props* props = physics_demo->props;
        for (int32_t i = 0; i < props->count; i++) physics_demo_draw_prop(renderer, &view, &props->items[i], alpha);
    }
    physics_demo_draw_hud(renderer);
}
