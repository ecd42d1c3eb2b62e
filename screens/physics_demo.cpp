/*
 * Simulates a crane with a ball on a chain next to a brick wall, in a Box2D world that can be
 * rebuilt, shot at and littered with debris. Each body gets a prop that records its shape, colour
 * and pose before the last step. The world owns the bodies and props hold just their ids, so both
 * are discarded together on a rebuild. Setup builds the yard, then the chain and ball hanging from
 * it, then the wall; after that events spawn bodies, and fixed updates save the poses, push the
 * ball and step the world.
 */
#include "screens/physics_demo.h"

#include "engine/engine.h"
#include "screens/physics_demo_internal.h"

// Has external linkage, unlike the constants and helpers below. Null while the scene is not set
// up.
physics_demo_record* physics_demo = nullptr;

namespace {

constexpr const char* TAG = "PHYSICS_DEMO";

constexpr SDL_FColor COLOR_GROUND = {0.15f, 0.16f, 0.19f, 1.0f};
constexpr SDL_FColor COLOR_CRANE = {0.30f, 0.43f, 0.56f, 1.0f};
constexpr SDL_FColor COLOR_LINK = {0.54f, 0.57f, 0.62f, 1.0f};
constexpr SDL_FColor COLOR_BALL = {0.60f, 0.21f, 0.19f, 1.0f};
constexpr SDL_FColor COLOR_BRICK_A = {0.71f, 0.41f, 0.27f, 1.0f};
constexpr SDL_FColor COLOR_BRICK_B = {0.62f, 0.34f, 0.23f, 1.0f};
constexpr SDL_FColor COLOR_CANNONBALL = {0.85f, 0.74f, 0.34f, 1.0f};
constexpr SDL_FColor COLOR_DEBRIS = {0.38f, 0.60f, 0.52f, 1.0f};
constexpr SDL_Color COLOR_TITLE = {120, 216, 254, 255};

// World units are metres with y pointing up.
constexpr b2Vec2 GRAVITY = {0.0f, -9.8f};
constexpr float FRICTION = 0.6f;
constexpr float RESTITUTION = 0.05f;
// Solver passes within one world step: at 60 steps a second the solver works in slices of 1/240 s.
constexpr int SUB_STEPS = 4;

// Crane, chain and ball.
constexpr b2Vec2 PIVOT = {8.8f, 11.0f};
// Radians, about 52 degrees from hanging straight down.
constexpr float CHAIN_ANGLE = -0.9f;
constexpr int32_t LINK_COUNT = 12;
constexpr float LINK_HALF_WIDTH = 0.09f;
// A link is 0.56 long, so twelve make a chain of 6.72.
constexpr float LINK_HALF_LENGTH = 0.28f;
constexpr float BALL_RADIUS = 0.55f;
// Newtons. The ball's mass is 20 * pi * 0.55 * 0.55, about 19 kg, so the push is about 1.7 times
// its weight.
constexpr float SWING_FORCE = 320.0f;

// Wall.
constexpr int32_t WALL_ROWS = 10;
constexpr int32_t WALL_COLUMNS = 4;
constexpr float BRICK_HALF_WIDTH = 0.45f;
constexpr float BRICK_HALF_HEIGHT = 0.225f;

// Spawned bodies.
constexpr b2Vec2 CANNON_MUZZLE = {25.0f, 5.0f};
// Points left, towards the wall: the ball covers the roughly 10.5 m to it in about 0.44 s and
// arrives near y = 4.5, among the upper rows.
constexpr b2Vec2 CANNONBALL_VELOCITY = {-24.0f, 1.0f};
constexpr float CANNONBALL_RADIUS = 0.3f;
constexpr float DEBRIS_HALF_SIZE = 0.22f;
constexpr float DEBRIS_RADIUS = 0.26f;

// Creation parameters of a body.
struct physics_prop_style {
    b2BodyType body_type;
    float density;
    int32_t group_index;  // -1 keeps the chain and the ball apart
    bool spoke;
    SDL_FColor color;
};

// Creates a body, its one shape and its prop as a unit; if a later part fails, the body is
// destroyed, so none stays in the world without a prop. Pass either a polygon or a circle and null
// for the other; the polygon is used if both are given.
bool physics_demo_add_prop(const physics_prop* prop_template, const b2BodyDef* body_def,
                           const physics_prop_style* style, const b2Polygon* polygon, const b2Circle* circle) {
    const b2BodyId body = b2CreateBody(physics_demo->world, body_def);
    if (B2_IS_NULL(body)) return engine_error("[PHYSICS_DEMO] Creating a physics body failed");
    b2ShapeDef shape_def = b2DefaultShapeDef();
    shape_def.material.friction = FRICTION;
    shape_def.material.restitution = RESTITUTION;
    shape_def.density = style->density;
    shape_def.filter.groupIndex = style->group_index;
    const b2ShapeId shape = polygon ? b2CreatePolygonShape(body, &shape_def, polygon)
                                    : b2CreateCircleShape(body, &shape_def, circle);
    if (B2_IS_NULL(shape)) {
        b2DestroyBody(body);
        return engine_error("[PHYSICS_DEMO] Creating a physics shape failed");
    }
    physics_prop prop = *prop_template;
    prop.body = body;
    prop.spoke = style->spoke;
    prop.color = style->color;
    // The previous pose starts as the current one, so a blend before the first step does not draw
    // the body arriving from elsewhere.
    prop.previous_position = b2Body_GetPosition(body);
    prop.previous_rotation = b2Body_GetRotation(body);
    if (!physics_props_add(physics_demo->props, &prop)) {
        b2DestroyBody(body);
        return false;
    }
    return true;
}

// The body of the prop added last.
b2BodyId physics_demo_last_body() {
    const physics_props* props = physics_demo->props;
    // Valid just after a successful add; with an empty list the index would be -1.
    return props->items[props->count - 1].body;
}

// Sizes are half extents, as Box2D takes them, and the angle is in radians. The body's id is
// written on success, and out_body may be null.
bool physics_demo_add_box(float x, float y, float angle, float half_width, float half_height,
                          const physics_prop_style* style, b2BodyId* out_body) {
    b2BodyDef body_def = b2DefaultBodyDef();
    body_def.type = style->body_type;
    body_def.position = {x, y};
    body_def.rotation = b2MakeRot(angle);
    const b2Polygon box = b2MakeBox(half_width, half_height);
    physics_prop prop = {};
    prop.kind = PHYSICS_PROP_BOX;
    prop.half_width = half_width;
    prop.half_height = half_height;
    if (!physics_demo_add_prop(&prop, &body_def, style, &box, nullptr)) return false;
    if (out_body) *out_body = physics_demo_last_body();
    return true;
}

bool physics_demo_add_circle(float x, float y, float radius, b2Vec2 velocity, const physics_prop_style* style,
                             b2BodyId* out_body) {
    b2BodyDef body_def = b2DefaultBodyDef();
    body_def.type = style->body_type;
    body_def.position = {x, y};
    body_def.linearVelocity = velocity;
    // Centred on the body's origin, so the body's position is the circle's centre.
    const b2Circle circle = {{0.0f, 0.0f}, radius};
    physics_prop prop = {};
    prop.kind = PHYSICS_PROP_CIRCLE;
    prop.radius = radius;
    if (!physics_demo_add_prop(&prop, &body_def, style, nullptr, &circle)) return false;
    if (out_body) *out_body = physics_demo_last_body();
    return true;
}

// Joins two bodies by a hinge. Each anchor is in its own body's local coordinates, and the joint
// pulls the two points together.
bool physics_demo_pin(b2BodyId body_a, b2BodyId body_b, b2Vec2 anchor_a, b2Vec2 anchor_b) {
    b2RevoluteJointDef joint_def = b2DefaultRevoluteJointDef();
    joint_def.base.bodyIdA = body_a;
    joint_def.base.bodyIdB = body_b;
    joint_def.base.localFrameA.p = anchor_a;
    joint_def.base.localFrameB.p = anchor_b;
    if (B2_IS_NULL(b2CreateRevoluteJoint(physics_demo->world, &joint_def))) {
        return engine_error("[PHYSICS_DEMO] Creating a physics joint failed");
    }
    return true;
}

bool physics_demo_build_yard(b2BodyId* jib) {
    const physics_prop_style ground = {b2_staticBody, 1.0f, 0, false, COLOR_GROUND};
    const physics_prop_style crane = {b2_staticBody, 1.0f, 0, false, COLOR_CRANE};
    constexpr float MAST_X = 1.5f;
    constexpr float MAST_HALF_WIDTH = 0.3f;
    constexpr float JIB_HALF_LENGTH = 3.95f;
    // The ground's top is at 0.3 + 0.5 = 0.8, where the wall's first row rests. The mast reaches
    // up to 11.4, and the jib spans x from 1.2 to 9.1, far enough to carry the pivot at 8.8.
    return physics_demo_add_box(13.0f, 0.3f, 0.0f, 13.0f, 0.5f, &ground, nullptr) &&
           physics_demo_add_box(MAST_X, 5.7f, 0.0f, MAST_HALF_WIDTH, 5.7f, &crane, nullptr) &&
           physics_demo_add_box(MAST_X + JIB_HALF_LENGTH - MAST_HALF_WIDTH, 11.4f, 0.0f, JIB_HALF_LENGTH, 0.2f,
                                &crane, jib);
}

bool physics_demo_build_wrecking_ball(b2BodyId jib) {
    // The rotation holds the sine and cosine of the angle, here about -0.78 and 0.62, so the
    // direction down the chain is about (-0.78, -0.62).
    const b2Rot r = b2MakeRot(CHAIN_ANGLE);
    // Down the chain from the pivot: the chain starts raised to the left.
    const b2Vec2 down = {r.s, -r.c};
    const physics_prop_style link = {b2_dynamicBody, 8.0f, -1, false, COLOR_LINK};
    const b2Vec2 jib_at = b2Body_GetPosition(jib);
    b2BodyId previous = jib;
    // The pivot relative to the jib's centre, (3.65, -0.4). A plain difference is enough because
    // the jib is not rotated.
    b2Vec2 anchor = {PIVOT.x - jib_at.x, PIVOT.y - jib_at.y};
    for (int32_t i = 0; i < LINK_COUNT; i++) {
        // Links are placed one length apart, so their ends meet and link 0's top is on the pivot.
        const float d = LINK_HALF_LENGTH + 2.0f * LINK_HALF_LENGTH * static_cast<float>(i);
        b2BodyId body = {};
        if (!physics_demo_add_box(PIVOT.x + d * down.x, PIVOT.y + d * down.y, CHAIN_ANGLE, LINK_HALF_WIDTH,
                                  LINK_HALF_LENGTH, &link, &body) ||
            !physics_demo_pin(previous, body, anchor, {0.0f, LINK_HALF_LENGTH})) {
            return false;
        }
        previous = body;
        // The first link hangs from the jib; from then on each one is pinned by its top to the
        // bottom end of the link before it.
        anchor = {0.0f, -LINK_HALF_LENGTH};
    }
    // The ball's anchor is straight above its centre, not along the chain:
    // about 0.48 m from the chain's end at first, drawn together by the joint.
    const physics_prop_style ball = {b2_dynamicBody, 20.0f, -1, true, COLOR_BALL};
    // The full chain plus the ball's radius, 6.72 + 0.55 = 7.27 from the pivot, which starts the
    // ball near (3.1, 6.5).
    const float d = BALL_RADIUS + 2.0f * LINK_HALF_LENGTH * static_cast<float>(LINK_COUNT);
    return physics_demo_add_circle(PIVOT.x + d * down.x, PIVOT.y + d * down.y, BALL_RADIUS, {0.0f, 0.0f}, &ball,
                                   &physics_demo->ball) &&
           physics_demo_pin(previous, physics_demo->ball, anchor, {0.0f, BALL_RADIUS});
}

bool physics_demo_build_wall() {
    const physics_prop_style even = {b2_dynamicBody, 1.0f, 0, false, COLOR_BRICK_A};
    const physics_prop_style odd = {b2_dynamicBody, 1.0f, 0, false, COLOR_BRICK_B};
    for (int32_t row = 0; row < WALL_ROWS; row++) {
        const physics_prop_style* style = row % 2 == 0 ? &even : &odd;
        for (int32_t column = 0; column < WALL_COLUMNS; column++) {
            // Bricks sit edge to edge at a pitch of 0.9, and odd rows are shifted by 0.22 so that
            // the joints do not line up. Row 1, column 2 is centred at x = 10.85 + 1.8 + 0.22 =
            // 12.87 and y = 1.475.
            const float x = 10.85f + 2.0f * BRICK_HALF_WIDTH * static_cast<float>(column) + (row % 2 ? 0.22f : 0.0f);
            const float y = 1.025f + 2.0f * BRICK_HALF_HEIGHT * static_cast<float>(row);
            if (!physics_demo_add_box(x, y, 0.0f, BRICK_HALF_WIDTH, BRICK_HALF_HEIGHT, style, nullptr)) return false;
        }
    }
    return true;
}

bool physics_demo_build_scene() {
    b2WorldDef world_def = b2DefaultWorldDef();
    world_def.gravity = GRAVITY;
    physics_demo->world = b2CreateWorld(&world_def);
    if (!b2World_IsValid(physics_demo->world)) return engine_error("[PHYSICS_DEMO] Creating the physics world failed");
    physics_demo->spawned = 0;
    b2BodyId jib = {};
    // The order matters: the chain needs the jib's body. The first failure stops the build and
    // keeps what was made so far.
    return physics_demo_build_yard(&jib) && physics_demo_build_wrecking_ball(jib) && physics_demo_build_wall();
}

// Spawning needs a world and room under the limit.
bool physics_demo_can_spawn() {
    // The count covers cannonballs and debris since the last build and is not lowered when bodies
    // come to rest or fall away.
    return b2World_IsValid(physics_demo->world) && physics_demo->spawned < PHYSICS_DEMO_SPAWN_LIMIT;
}

void physics_demo_apply_swing() {
    const int32_t direction = physics_demo_swing_direction(SDL_GetKeyboardState(nullptr));
    // A rebuild that failed before the ball leaves no ball to push.
    if (direction == 0 || !b2Body_IsValid(physics_demo->ball)) return;
    // Box2D applies a force during the next step only, so it is given anew in each fixed update
    // while a key is held. The last argument wakes the ball if it is asleep.
    b2Body_ApplyForceToCenter(physics_demo->ball, {SWING_FORCE * static_cast<float>(direction), 0.0f}, true);
}

}  // namespace

physics_props* physics_props_new(int32_t initial_capacity, int32_t grow_by) {
    return array_ops::create<physics_props>(initial_capacity, grow_by, TAG, "physics_props_new");
}

// Returns a copy; changing it does not alter the stored prop.
physics_prop physics_props_get(const physics_props* props, int32_t index) { return array_ops::get(props, index); }

bool physics_props_add(physics_props* props, const physics_prop* element) {
    return array_ops::add(props, *element, TAG);
}

// Drops the prop without destroying its body, which stays in the world.
void physics_props_remove(physics_props* props, int32_t index) {
    array_ops::remove(props, index, array_ops::release_none<physics_prop>);
}

bool physics_props_move(physics_props* source, int32_t index, physics_props* destination) {
    return array_ops::move(source, index, destination, TAG);
}

void physics_props_reset(physics_props* props) { array_ops::reset(props, array_ops::release_none<physics_prop>); }

void physics_props_cleanup(physics_props* props) {
    array_ops::cleanup(props, array_ops::release_none<physics_prop>);
}

// Expects an array indexed by scancode, as SDL_GetKeyboardState returns. Gives -1, 0 or 1: an
// arrow and its letter together count once, and left with right cancels out.
int32_t physics_demo_swing_direction(const bool* keys) {
    int32_t direction = 0;
    if (keys[SDL_SCANCODE_LEFT] || keys[SDL_SCANCODE_A]) direction -= 1;
    if (keys[SDL_SCANCODE_RIGHT] || keys[SDL_SCANCODE_D]) direction += 1;
    return direction;
}

// Computed afresh from the view size on each call, so positions stay right after a resize.
physics_view physics_demo_view() {
    float w = 0.0f;
    float h = 0.0f;
    engine_view_size(&w, &h);
    return physics_view_fit(w, h, PHYSICS_DEMO_WORLD_WIDTH, PHYSICS_DEMO_WORLD_HEIGHT);
}

void physics_demo_rebuild() {
    // Destroying the world destroys its bodies and joints too, which leaves the ids in the props
    // stale; the list is therefore emptied before new bodies are added.
    if (b2World_IsValid(physics_demo->world)) b2DestroyWorld(physics_demo->world);
    physics_demo->world = b2_nullWorldId;
    // The old ball went with its world; a build that fails before the ball
    // must not leave its id behind.
    physics_demo->ball = b2_nullBodyId;
    physics_props_reset(physics_demo->props);
    physics_demo_build_scene();
}

void physics_demo_fire_cannonball() {
    if (!physics_demo_can_spawn()) return;
    const physics_prop_style style = {b2_dynamicBody, 30.0f, 0, true, COLOR_CANNONBALL};
    if (physics_demo_add_circle(CANNON_MUZZLE.x, CANNON_MUZZLE.y, CANNONBALL_RADIUS, CANNONBALL_VELOCITY, &style,
                                nullptr)) {
        // Counted only once the body exists, so a failed shot does not use up the limit.
        physics_demo->spawned++;
    }
}

void physics_demo_drop_debris(float x, float y) {
    if (!physics_demo_can_spawn()) return;
    // Alternates by the shared count: the first piece after a build is a box, and a cannonball in
    // between changes which shape comes next.
    const bool round = physics_demo->spawned % 2 == 1;
    const physics_prop_style style = {b2_dynamicBody, 1.0f, 0, round, COLOR_DEBRIS};
    const bool added = round ? physics_demo_add_circle(x, y, DEBRIS_RADIUS, {0.0f, 0.0f}, &style, nullptr)
                             : physics_demo_add_box(x, y, SDL_randf() * 3.0f, DEBRIS_HALF_SIZE, DEBRIS_HALF_SIZE,
                                                    &style, nullptr);
    if (added) physics_demo->spawned++;
}

bool physics_demo_key_down(SDL_Event* event) {
    // Without this, holding R would rebuild the scene over and over, and holding space would soon
    // use up the spawn limit.
    if (event->key.repeat) return true;
    if (event->key.key == SDLK_R) {
        physics_demo_rebuild();
    } else if (event->key.key == SDLK_SPACE) {
        physics_demo_fire_cannonball();
    }
    return true;
}

bool physics_demo_mouse_button_down(SDL_Event* event) {
    if (event->button.button != SDL_BUTTON_LEFT) return true;
    const physics_view view = physics_demo_view();
    // Events arrive in view coordinates, while bodies are placed in metres with y up.
    const SDL_FPoint at = physics_view_to_world(&view, event->button.x, event->button.y);
    physics_demo_drop_debris(at.x, at.y);
    return true;
}

void physics_demo_fixed_update(double dt) {
    // A rebuild can fail to create a world; there is then nothing to step.
    if (!b2World_IsValid(physics_demo->world)) return;
    physics_props* props = physics_demo->props;
    for (int32_t i = 0; i < props->count; i++) {
        physics_prop& prop = props->items[i];
        // Saved before the step, so that the stored and the current pose bracket the latest
        // movement.
        prop.previous_position = b2Body_GetPosition(prop.body);
        prop.previous_rotation = b2Body_GetRotation(prop.body);
    }
    physics_demo_apply_swing();
    b2World_Step(physics_demo->world, static_cast<float>(dt), SUB_STEPS);
}

// Builds the record and the simulation without any text or event handler; physics_demo_setup adds
// those on top.
bool physics_demo_scene_setup() {
    if (physics_demo) return true;
    physics_demo = static_cast<physics_demo_record*>(SDL_calloc(1, sizeof(physics_demo_record)));
    if (!physics_demo) return engine_error("[PHYSICS_DEMO] Memory allocation failed, error: %s", SDL_GetError());
    physics_demo->props = physics_props_new(64, 16);
    if (!physics_demo->props) return false;
    return physics_demo_build_scene();
}

void physics_demo_scene_cleanup() {
    if (!physics_demo) return;
    // The check covers a record whose world was never created, since its zeroed id is not valid.
    if (b2World_IsValid(physics_demo->world)) b2DestroyWorld(physics_demo->world);
    if (physics_demo->props) {
        physics_props_cleanup(physics_demo->props);
        SDL_free(physics_demo->props);
    }
    SDL_free(physics_demo);
    physics_demo = nullptr;
}

bool physics_demo_setup() {
    if (physics_demo) return true;
    if (!physics_demo_scene_setup()) return false;
    constexpr const char* TITLE = "Wrecking Ball";
    physics_demo->title =
        engine_prepare_text(engine_get_font_by_index(SHARED_FONT_UI), TITLE, SDL_strlen(TITLE), COLOR_TITLE);
    if (!physics_demo->title) return false;
    return engine_add_callback(SDL_EVENT_KEY_DOWN, physics_demo_key_down) &&
           engine_add_callback(SDL_EVENT_MOUSE_BUTTON_DOWN, physics_demo_mouse_button_down);
}

void physics_demo_cleanup() {
    if (!physics_demo) return;
    // The handlers go first because they use the record, and the title before the scene because
    // the scene's cleanup frees the record that holds it.
    engine_remove_callback(SDL_EVENT_MOUSE_BUTTON_DOWN, physics_demo_mouse_button_down);
    engine_remove_callback(SDL_EVENT_KEY_DOWN, physics_demo_key_down);
    engine_cleanup_text(&physics_demo->title);
    physics_demo_scene_cleanup();
}
