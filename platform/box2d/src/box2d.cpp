// The 3.2 calls mapped onto Box2D 2.4.1. Worlds live in a fixed table of
// slots and their bodies, shapes and joints in growable tables of slots; an id
// is a slot number plus the generation the slot had when the object was made.
//
// Where the two versions behave differently the 3.2 behaviour is kept:
// - a step runs its sub-steps as 2.4.1 steps with forces cleared once at the end;
// - 2.4.1 polygons carry a skin of up to b2_polygonRadius around their
//   vertices, so polygons are built that much smaller, to touch as 3.2's sharp
//   polygons do, and without vertices that lie on an edge, as a hull has none;
// - 2.4.1 weighs no shape: its fixtures have no density, and each dynamic body
//   is given the mass, centre and rotational inertia 3.2 computes from its
//   shapes. 2.4.1 holds the body with its own origin at that centre: it takes
//   the inertia about its origin and moves it to the centre in floats, which
//   leaves little of it for shapes far from the origin;
// - friction, restitution, density and filter always come from the definition.
#define HALVORN_BOX2D_ADAPTER_SOURCE
#include "../include/box2d/box2d.h"

// 2.4.1's own header, by its full path: the one above takes its include name.
#include HALVORN_BOX2D_V2_HEADER

#include <SDL3/SDL.h>

#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <new>

namespace v3 = box2d_v3;

namespace {

constexpr int WORLD_SLOTS = 128;
// 2.4.1 solver iterations of each sub-step.
constexpr int VELOCITY_ITERATIONS = 8;
constexpr int POSITION_ITERATIONS = 3;
// The heaviest body whose contacts 2.4.1 solves: it inverts 2 x 2 matrices of
// inverse masses, whose determinant (at least (1/m)² / 1000 by its own
// conditioning test) must have a float inverse: m <= sqrt(FLT_MAX / 1000).
constexpr float MAX_BODY_MASS = 5.8e17f;
// The lightest body 2.4.1 can divide by: the least float whose inverse is
// finite, just above 1 / FLT_MAX.
constexpr float MIN_BODY_MASS = 0x1.000008p-128f;
// The farthest along an axis a body may be made from the world's origin, and
// a shape may reach from its body's origin: 3.2's bound on world coordinates.
constexpr float MAX_COORDINATE = 100000.0f;
// The most inverse mass two bodies may have at a joint's anchors together:
// 2.4.1 solves the joint through a 2 x 2 matrix whose entries are at most this
// sum, and whose determinant, a product of two of them, must stay a float:
// sqrt(FLT_MAX) / 2.
constexpr float MAX_JOINT_GIVE = 9.2e18f;
// The skin of a polygon thinner than two of 2.4.1's: this share of the depth
// at which its core would lose an edge, which for a box is its half thickness.
constexpr float THIN_SKIN_SHARE = 0.95f;
// The most that the skin may take off a polygon: at a corner of angle a the
// rounded surface lies skin x (1 / sin(a / 2) - 1) inside the sharp corner.
constexpr float MAX_CORNER_LOSS = 0.01f;

// A shape's weight as 3.2 computes it: mass, centre in the body's frame and
// rotational inertia about that centre.
struct shape_mass {
    float mass;
    b2Vec2 center;
    float inertia;
};

// One table of objects named by ids. Free slots are chained through next_free.
struct slot {
    void* object;
    int32_t next_free;
    uint16_t generation;
    shape_mass weight;  // of a shape
    // Of a body: where 2.4.1's origin of it lies in its frame, at its centre
    // of mass once it weighs anything.
    b2Vec2 origin;
};

struct slot_table {
    slot* slots;
    int32_t capacity;
    int32_t used;  // slots ever handed out
    int32_t free_head;
};

struct world_slot {
    b2World* world;
    uint16_t generation;
    // Counts on across the slot's worlds, so that ids of a destroyed world's
    // objects never name objects of a later world in the same slot.
    uint16_t object_generation;
    slot_table bodies;
    slot_table shapes;
    slot_table joints;
};

world_slot worlds[WORLD_SLOTS];

uint16_t next_generation(uint16_t* counter) {
    if (++*counter == 0) ++*counter;
    return *counter;
}

void table_init(slot_table* table) { *table = {nullptr, 0, 0, -1}; }

void table_free(slot_table* table) {
    std::free(table->slots);
    table_init(table);
}

// The index of a fresh slot holding object, or -1 out of memory.
int32_t table_take(slot_table* table, void* object, uint16_t generation) {
    int32_t index = table->free_head;
    if (index >= 0) {
        table->free_head = table->slots[index].next_free;
    } else {
        if (table->used == table->capacity) {
            const int32_t capacity = table->capacity < 16 ? 16 : table->capacity * 2;
            void* grown = std::realloc(table->slots, static_cast<size_t>(capacity) * sizeof(slot));
            if (!grown) return -1;
            table->slots = static_cast<slot*>(grown);
            table->capacity = capacity;
        }
        index = table->used++;
    }
    table->slots[index] = {object, -1, generation, {0.0f, b2Vec2(0.0f, 0.0f), 0.0f}, b2Vec2(0.0f, 0.0f)};
    return index;
}

void table_release(slot_table* table, int32_t index) {
    table->slots[index].object = nullptr;
    table->slots[index].next_free = table->free_head;
    table->free_head = index;
}

slot* table_find(const slot_table* table, int32_t index1, uint16_t generation) {
    const int32_t index = index1 - 1;
    if (index < 0 || index >= table->used) return nullptr;
    slot* s = &table->slots[index];
    return s->object && s->generation == generation ? s : nullptr;
}

world_slot* find_world(v3::b2WorldId id) {
    const int index = id.index1 - 1;
    if (index < 0 || index >= WORLD_SLOTS) return nullptr;
    world_slot* w = &worlds[index];
    return w->world && w->generation == id.generation ? w : nullptr;
}

slot* find_body_slot(v3::b2BodyId id) {
    if (id.world0 >= WORLD_SLOTS) return nullptr;
    world_slot* w = &worlds[id.world0];
    if (!w->world) return nullptr;
    return table_find(&w->bodies, id.index1, id.generation);
}

b2Body* find_body(v3::b2BodyId id) {
    const slot* s = find_body_slot(id);
    return s ? static_cast<b2Body*>(s->object) : nullptr;
}

// The slot of a body of the world.
slot& slot_of(const world_slot* w, b2Body* body) { return w->bodies.slots[body->GetUserData().pointer - 1]; }

b2Vec2 to_v2(v3::b2Vec2 v) { return b2Vec2(v.x, v.y); }
v3::b2Vec2 to_v3(const b2Vec2& v) { return {v.x, v.y}; }

bool is_finite(v3::b2Vec2 v) { return std::isfinite(v.x) && std::isfinite(v.y); }
bool is_finite(v3::b2Rot q) { return std::isfinite(q.c) && std::isfinite(q.s); }

float angle_of(v3::b2Rot q) { return std::atan2(q.s, q.c); }

// Shape definition fields common to every shape. 2.4.1 is given no density,
// so that it never weighs a body itself (from the cores, on CreateFixture or
// SetType): attach does, as 3.2 would.
b2FixtureDef fixture_def(const v3::b2ShapeDef* def, const b2Shape* shape) {
    b2FixtureDef fixture;
    fixture.shape = shape;
    fixture.friction = def->material.friction;
    fixture.restitution = def->material.restitution;
    fixture.density = 0.0f;
    fixture.filter.categoryBits = static_cast<uint16>(def->filter.categoryBits);
    fixture.filter.maskBits = static_cast<uint16>(def->filter.maskBits);
    int group = def->filter.groupIndex;
    group = group < INT16_MIN ? INT16_MIN : (group > INT16_MAX ? INT16_MAX : group);
    fixture.filter.groupIndex = static_cast<int16>(group);
    return fixture;
}

// A finite value of 0 or more, as 3.2 asks of densities, friction,
// restitution and radii.
bool is_amount(float value) { return std::isfinite(value) && value >= 0.0f; }

// False, with the reason logged, for what 3.2 refuses in a shape definition.
bool check_shape_def(const v3::b2ShapeDef* def) {
    const struct {
        const char* name;
        float value;
    } amounts[] = {{"density", def->density},
                   {"friction", def->material.friction},
                   {"restitution", def->material.restitution}};
    for (const auto& amount : amounts) {
        if (is_amount(amount.value)) continue;
        SDL_LogError(SDL_LOG_CATEGORY_ERROR, "[BOX2D] Shape refused: %s %g is not finite and at least 0", amount.name,
                     static_cast<double>(amount.value));
        return false;
    }
    return true;
}

// 3.2's weight of a sharp polygon: triangles fanned from the first vertex,
// in doubles, so that the inertia about the centre keeps its digits however
// far the polygon lies from its body's origin. A polygon whose area is too
// small for a float to hold has no centre (NaN).
shape_mass polygon_mass(const b2Vec2* v, int count, float density) {
    double area = 0.0;
    double cx = 0.0;  // the centre from the first vertex, times the area
    double cy = 0.0;
    double inertia = 0.0;  // about the first vertex, per unit density
    for (int i = 1; i < count - 1; i++) {
        const double e1x = static_cast<double>(v[i].x) - v[0].x;
        const double e1y = static_cast<double>(v[i].y) - v[0].y;
        const double e2x = static_cast<double>(v[i + 1].x) - v[0].x;
        const double e2y = static_cast<double>(v[i + 1].y) - v[0].y;
        const double d = e1x * e2y - e1y * e2x;
        area += 0.5 * d;
        cx += d / 6.0 * (e1x + e2x);
        cy += d / 6.0 * (e1y + e2y);
        inertia += d / 12.0 * (e1x * e1x + e2x * e1x + e2x * e2x + e1y * e1y + e2y * e1y + e2y * e2y);
    }
    if (!(std::fabs(static_cast<float>(area)) >= FLT_MIN)) return {0.0f, b2Vec2(NAN, NAN), 0.0f};
    cx /= area;
    cy /= area;
    const double mass = density * area;
    return {static_cast<float>(mass), b2Vec2(static_cast<float>(v[0].x + cx), static_cast<float>(v[0].y + cy)),
            static_cast<float>(density * inertia - mass * (cx * cx + cy * cy))};
}

// A point's largest coordinate: a float holds the point to FLT_EPSILON of it.
float reach_of(b2Vec2 p) { return std::fmax(std::fabs(p.x), std::fabs(p.y)); }

// Drops each vertex that lies on the segment between its neighbours, to within
// their coordinates' rounding, as a convex hull holds none: 2.4.1 takes every
// vertex as a corner, and a side split in two touches with one half only. The
// joined edge keeps the normal of its longer part. Returns the count left.
int drop_edge_points(b2Vec2* v, b2Vec2* normals, int count) {
    for (int i = 0; count >= 3 && i < count;) {
        const int before = (i + count - 1) % count;
        const b2Vec2 p = v[before];
        const b2Vec2 q = v[i];
        const b2Vec2 r = v[(i + 1) % count];
        const b2Vec2 chord = r - p;
        const float length = std::hypot(chord.x, chord.y);
        bool on_edge = q == p;
        if (length > 0.0f) {
            const b2Vec2 across(-chord.y / length, chord.x / length);
            const b2Vec2 points[] = {p, q, r};
            float rounding = 0.0f;
            for (const b2Vec2& point : points) {
                rounding = std::fmax(rounding, std::fabs(across.x * point.x) + std::fabs(across.y * point.y));
            }
            on_edge = std::fabs(b2Dot(across, q - p)) <= 4.0f * FLT_EPSILON * rounding &&
                      b2Dot(q - p, chord) >= 0.0f && b2Dot(r - q, chord) >= 0.0f;
        }
        if (!on_edge) {
            i++;
            continue;
        }
        if (b2DistanceSquared(r, q) > b2DistanceSquared(q, p)) normals[before] = normals[i];
        count--;
        for (int j = i; j < count; j++) {
            v[j] = v[j + 1];
            normals[j] = normals[j + 1];
        }
        i = 0;
    }
    return count;
}

// The polygon's core, each edge moved inward by the skin and each vertex along
// the bisector of its two edges, and the skin: 2.4.1's b2_polygonRadius, or
// less for a thin polygon, so that every edge of the core stays, and for a
// sharp corner, so that its rounding takes at most MAX_CORNER_LOSS off it.
// False when a float cannot hold that core: a corner too sharp or an edge too
// short.
bool polygon_core(const b2Vec2* v, const b2Vec2* normals, int count, b2Vec2* core, float* skin) {
    b2Vec2 bisector[b2_maxPolygonVertices];  // the core's vertex moves by skin x this
    *skin = b2_polygonRadius;
    for (int i = 0; i < count; i++) {
        const b2Vec2 n0 = normals[(i + count - 1) % count];
        const b2Vec2 n1 = normals[i];
        bisector[i] = (1.0f / (1.0f + b2Dot(n0, n1))) * (n0 + n1);
        // The bisector is 1 / sin(a / 2) long at a corner of angle a; the
        // rounded corner lies the skin from the core's vertex.
        const float loss = bisector[i].Length() - 1.0f;
        if (loss > 0.0f) *skin = std::fmin(*skin, MAX_CORNER_LOSS / loss);
    }
    // Edge i of the core shrinks by skin x (bisector i + 1 - bisector i) along it.
    for (int i = 0; i < count; i++) {
        const b2Vec2 edge = v[(i + 1) % count] - v[i];
        const float shrink = b2Dot(bisector[(i + 1) % count] - bisector[i], edge);
        if (shrink > 0.0f) *skin = std::fmin(*skin, THIN_SKIN_SHARE * b2Dot(edge, edge) / shrink);
    }
    for (int i = 0; i < count; i++) core[i] = v[i] - *skin * bisector[i];
    for (int i = 0; i < count; i++) {
        const b2Vec2 edge = v[(i + 1) % count] - v[i];
        if (!core[i].IsValid() || !(b2Dot(core[(i + 1) % count] - core[i], edge) > 0.0f)) return false;
    }
    return true;
}

// The weight kept with a shape's fixture.
const shape_mass& weight_of(const world_slot* w, b2Fixture* fixture) {
    return w->shapes.slots[fixture->GetUserData().pointer - 1].weight;
}

// The weight of the body's shapes and one more together, as 3.2 computes it:
// their masses summed and the inertia of each moved from its own centre to
// theirs, in doubles, so that shapes far from the body's origin keep it. A
// rotational inertia too small to divide by turns the body as none does: not
// at all, which 2.4.1 takes as an inertia of 0.
shape_mass body_weight(const world_slot* w, b2Body* body, const shape_mass& more) {
    double mass = more.mass;
    double mx = static_cast<double>(more.mass) * more.center.x;
    double my = static_cast<double>(more.mass) * more.center.y;
    for (b2Fixture* f = body->GetFixtureList(); f; f = f->GetNext()) {
        const shape_mass& s = weight_of(w, f);
        mass += s.mass;
        mx += static_cast<double>(s.mass) * s.center.x;
        my += static_cast<double>(s.mass) * s.center.y;
    }
    const double cx = mass > 0.0 ? mx / mass : 0.0;
    const double cy = mass > 0.0 ? my / mass : 0.0;
    const auto about_center = [cx, cy](const shape_mass& s) {
        const double dx = s.center.x - cx;
        const double dy = s.center.y - cy;
        return s.inertia + s.mass * (dx * dx + dy * dy);
    };
    double inertia = about_center(more);
    for (b2Fixture* f = body->GetFixtureList(); f; f = f->GetNext()) inertia += about_center(weight_of(w, f));
    float turning = static_cast<float>(inertia);
    if (!(turning > 0.0f) || !std::isfinite(1.0f / turning)) turning = 0.0f;
    return {static_cast<float>(mass), b2Vec2(static_cast<float>(cx), static_cast<float>(cy)), turning};
}

// False, with the reason logged, for a body's mass beyond what 2.4.1 can take.
bool check_body_mass(float mass) {
    if (!(mass <= MAX_BODY_MASS)) {
        SDL_LogError(SDL_LOG_CATEGORY_ERROR,
                     "[BOX2D] Shape refused: the body's mass %g kg is above %g kg, the most whose contacts 2.4.1 "
                     "can solve in floats",
                     static_cast<double>(mass), static_cast<double>(MAX_BODY_MASS));
        return false;
    }
    if (mass > 0.0f && mass < MIN_BODY_MASS) {
        SDL_LogError(SDL_LOG_CATEGORY_ERROR,
                     "[BOX2D] Shape refused: the body's mass %g kg is below %g kg, the least 2.4.1 can divide by",
                     static_cast<double>(mass), static_cast<double>(MIN_BODY_MASS));
        return false;
    }
    return true;
}

// The inverse mass of a body of this mass, centre and rotational inertia at a
// point of its frame, as a joint there moves it: 1 / mass plus, for a body
// that turns, the squared distance to its centre over its inertia. Zero for a
// body without mass, which joints do not move.
float give_at(float mass, b2Vec2 center, float inertia, b2Vec2 point) {
    if (!(mass > 0.0f)) return 0.0f;
    return 1.0f / mass + (inertia > 0.0f ? b2DistanceSquared(point, center) / inertia : 0.0f);
}

// The same of a body as 2.4.1 holds it, at a point of its 3.2 frame: zero for
// a static or kinematic body, and for a dynamic one without shapes, which
// 2.4.1 gives no mass. Its inertia is about its 2.4.1 origin, its centre.
float give_of(const world_slot* w, b2Body* body, b2Vec2 point) {
    if (body->GetType() != b2_dynamicBody) return 0.0f;
    return give_at(body->GetMass(), slot_of(w, body).origin, body->GetInertia(), point);
}

// The anchor of the joint on one of its bodies, in that body's 3.2 frame.
b2Vec2 anchor_on(const world_slot* w, b2RevoluteJoint* joint, b2Body* body) {
    const b2Vec2& local = joint->GetBodyA() == body ? joint->GetLocalAnchorA() : joint->GetLocalAnchorB();
    return local + slot_of(w, body).origin;
}

// False, with the reason logged, when the body, weighing `weight` from now
// on, would leave one of its joints too light for 2.4.1's solver.
bool check_joints_of(const world_slot* w, b2Body* body, const shape_mass& weight) {
    // 2.4.1 weighs a dynamic body with shapes of no density at 1 kg.
    const float mass = weight.mass > 0.0f ? weight.mass : 1.0f;
    for (b2JointEdge* e = body->GetJointList(); e; e = e->next) {
        b2RevoluteJoint* joint = static_cast<b2RevoluteJoint*>(e->joint);
        const float give = give_at(mass, weight.center, weight.inertia, anchor_on(w, joint, body)) +
                           give_of(w, e->other, anchor_on(w, joint, e->other));
        if (give <= MAX_JOINT_GIVE) continue;
        SDL_LogError(SDL_LOG_CATEGORY_ERROR,
                     "[BOX2D] Shape refused: with it the bodies' inverse mass at the anchors of a joint of the "
                     "body would be %g per kg, over %g per kg, beyond which 2.4.1's joint solver leaves a float's "
                     "range (a body too light, or too easily turned about its anchor)",
                     static_cast<double>(give), static_cast<double>(MAX_JOINT_GIVE));
        return false;
    }
    return true;
}

// Moves a shape by `by` in its body's 2.4.1 frame.
void move_shape(b2Shape* shape, b2Vec2 by) {
    if (shape->GetType() == b2Shape::e_circle) {
        static_cast<b2CircleShape*>(shape)->m_p += by;
        return;
    }
    b2PolygonShape* polygon = static_cast<b2PolygonShape*>(shape);
    for (int i = 0; i < polygon->m_count; i++) polygon->m_vertices[i] += by;
    polygon->m_centroid += by;
}

// Puts 2.4.1's origin of the body at `origin` of its 3.2 frame: its shapes
// and joint anchors move the other way, and the body to where that origin is
// in the world, turned as before.
void move_origin(world_slot* w, b2Body* body, b2Vec2 origin) {
    slot& held = slot_of(w, body);
    const b2Vec2 by = origin - held.origin;
    if (by.x == 0.0f && by.y == 0.0f) return;
    held.origin = origin;
    for (b2Fixture* f = body->GetFixtureList(); f; f = f->GetNext()) move_shape(f->GetShape(), -by);
    // 2.4.1 cannot move a joint's anchors: each joint is made again, under its id.
    for (b2JointEdge* e = body->GetJointList(); e;) {
        b2RevoluteJoint* joint = static_cast<b2RevoluteJoint*>(e->joint);
        e = e->next;
        ::b2RevoluteJointDef def;
        def.bodyA = joint->GetBodyA();
        def.bodyB = joint->GetBodyB();
        def.localAnchorA = joint->GetLocalAnchorA();
        def.localAnchorB = joint->GetLocalAnchorB();
        if (def.bodyA == body) def.localAnchorA -= by;
        if (def.bodyB == body) def.localAnchorB -= by;
        def.referenceAngle = joint->GetReferenceAngle();
        def.collideConnected = joint->GetCollideConnected();
        const uintptr_t index1 = joint->GetUserData().pointer;
        w->world->DestroyJoint(joint);
        b2Joint* made = w->world->CreateJoint(&def);
        made->GetUserData().pointer = index1;
        w->joints.slots[index1 - 1].object = made;
    }
    const b2Vec2 moved = b2Mul(body->GetTransform().q, by);
    body->SetTransform(body->GetPosition() + moved, body->GetAngle());
    // The centre of mass moves with it: a turning body's velocity differs there.
    const float spin = body->GetAngularVelocity();
    if (spin != 0.0f) body->SetLinearVelocity(body->GetLinearVelocity() + b2Cross(spin, moved));
}

// Adds the shape, given in the body's 3.2 frame, to the body with its weight,
// and weighs a dynamic body again, with 2.4.1's origin of it at its new
// centre. A null id when the body's weight is beyond what 2.4.1 can take.
v3::b2ShapeId attach(v3::b2BodyId body_id, b2Body* body, const v3::b2ShapeDef* def, b2Shape* shape,
                     const shape_mass& weight) {
    world_slot* w = &worlds[body_id.world0];
    const bool dynamic = body->GetType() == b2_dynamicBody;
    shape_mass whole = {0.0f, b2Vec2(0.0f, 0.0f), 0.0f};
    if (dynamic) {
        whole = body_weight(w, body, weight);
        if (!check_body_mass(whole.mass) || !check_joints_of(w, body, whole)) return {};
    }
    const uint16_t generation = next_generation(&w->object_generation);
    const int32_t index = table_take(&w->shapes, nullptr, generation);
    if (index < 0) return {};
    if (dynamic && whole.mass > 0.0f) move_origin(w, body, whole.center);
    move_shape(shape, -slot_of(w, body).origin);
    const b2FixtureDef fixture_definition = fixture_def(def, shape);
    b2Fixture* fixture = body->CreateFixture(&fixture_definition);
    w->shapes.slots[index].object = fixture;
    w->shapes.slots[index].weight = weight;
    fixture->GetUserData().pointer = static_cast<uintptr_t>(index) + 1;
    if (dynamic) {
        // About 2.4.1's origin, at the centre: it moves the inertia by nothing.
        b2MassData mass;
        mass.mass = whole.mass;
        mass.center.SetZero();
        mass.I = whole.inertia;
        body->SetMassData(&mass);
    }
    return {index + 1, body_id.world0, generation};
}

}  // namespace

namespace box2d_v3 {

b2WorldDef b2DefaultWorldDef() { return {{0.0f, -10.0f}}; }

b2WorldId b2CreateWorld(const b2WorldDef* def) {
    if (!is_finite(def->gravity)) {
        SDL_LogError(SDL_LOG_CATEGORY_ERROR, "[BOX2D] World refused: gravity (%g, %g) is not finite",
                     static_cast<double>(def->gravity.x), static_cast<double>(def->gravity.y));
        return {};
    }
    for (int i = 0; i < WORLD_SLOTS; i++) {
        world_slot* w = &worlds[i];
        if (w->world) continue;
        w->world = new (std::nothrow) ::b2World(to_v2(def->gravity));
        if (!w->world) return {};
        w->world->SetAutoClearForces(false);
        table_init(&w->bodies);
        table_init(&w->shapes);
        table_init(&w->joints);
        return {static_cast<uint16_t>(i + 1), next_generation(&w->generation)};
    }
    return {};
}

void b2DestroyWorld(b2WorldId world_id) {
    world_slot* w = find_world(world_id);
    if (!w) return;
    delete w->world;
    w->world = nullptr;
    table_free(&w->bodies);
    table_free(&w->shapes);
    table_free(&w->joints);
}

bool b2World_IsValid(b2WorldId id) { return find_world(id) != nullptr; }

// Each sub-step is one 2.4.1 step. 2.4.1 bounces a contact off the relative
// velocity after that step's gravity, where 3.2 takes the one before it: a
// contact that begins within a step, not at a time of impact, leaves it faster
// by the step's gravity, so that a ball of restitution 1 gains 2 g h v of
// energy per kg at such a bounce, h the step and v its speed. Fewer and longer
// 2.4.1 steps meet more bounces at a time of impact but gain more at the
// others, and hold joints and stacks less well.
void b2World_Step(b2WorldId world_id, float time_step, int sub_step_count) {
    world_slot* w = find_world(world_id);
    if (!w || time_step == 0.0f) return;
    if (!std::isfinite(time_step)) {
        SDL_LogError(SDL_LOG_CATEGORY_ERROR, "[BOX2D] Step ignored: the time step %g s is not finite",
                     static_cast<double>(time_step));
        return;
    }
    const int steps = sub_step_count < 1 ? 1 : sub_step_count;
    const float h = time_step / static_cast<float>(steps);
    for (int i = 0; i < steps; i++) w->world->Step(h, VELOCITY_ITERATIONS, POSITION_ITERATIONS);
    w->world->ClearForces();
}

b2BodyDef b2DefaultBodyDef() { return {b2_staticBody, {0.0f, 0.0f}, b2Rot_identity, {0.0f, 0.0f}}; }

b2BodyId b2CreateBody(b2WorldId world_id, const b2BodyDef* def) {
    world_slot* w = find_world(world_id);
    if (!w) return {};
    const struct {
        const char* name;
        float x, y;
    } inputs[] = {{"position", def->position.x, def->position.y},
                  {"rotation", def->rotation.c, def->rotation.s},
                  {"linear velocity", def->linearVelocity.x, def->linearVelocity.y}};
    for (const auto& input : inputs) {
        if (std::isfinite(input.x) && std::isfinite(input.y)) continue;
        SDL_LogError(SDL_LOG_CATEGORY_ERROR, "[BOX2D] Body refused: %s (%g, %g) is not finite", input.name,
                     static_cast<double>(input.x), static_cast<double>(input.y));
        return {};
    }
    if (!(reach_of(to_v2(def->position)) <= MAX_COORDINATE)) {
        SDL_LogError(SDL_LOG_CATEGORY_ERROR,
                     "[BOX2D] Body refused: position (%g, %g) is over %g m from the world's origin along an axis, "
                     "3.2's bound on world coordinates",
                     static_cast<double>(def->position.x), static_cast<double>(def->position.y),
                     static_cast<double>(MAX_COORDINATE));
        return {};
    }
    const uint16_t generation = next_generation(&w->object_generation);
    const int32_t index = table_take(&w->bodies, nullptr, generation);
    if (index < 0) return {};
    ::b2BodyDef body_def;
    body_def.type = static_cast<::b2BodyType>(def->type);
    body_def.position = to_v2(def->position);
    body_def.angle = angle_of(def->rotation);
    body_def.linearVelocity = to_v2(def->linearVelocity);
    b2Body* body = w->world->CreateBody(&body_def);
    w->bodies.slots[index].object = body;
    body->GetUserData().pointer = static_cast<uintptr_t>(index) + 1;
    return {index + 1, static_cast<uint16_t>(world_id.index1 - 1), generation};
}

void b2DestroyBody(b2BodyId body_id) {
    b2Body* body = find_body(body_id);
    if (!body) return;
    world_slot* w = &worlds[body_id.world0];
    // 2.4.1 takes the body's shapes and joints with it: their ids go too.
    for (b2Fixture* f = body->GetFixtureList(); f; f = f->GetNext()) {
        table_release(&w->shapes, static_cast<int32_t>(f->GetUserData().pointer) - 1);
    }
    for (b2JointEdge* e = body->GetJointList(); e; e = e->next) {
        table_release(&w->joints, static_cast<int32_t>(e->joint->GetUserData().pointer) - 1);
    }
    table_release(&w->bodies, body_id.index1 - 1);
    w->world->DestroyBody(body);
}

bool b2Body_IsValid(b2BodyId id) { return find_body(id) != nullptr; }

b2BodyType b2Body_GetType(b2BodyId body_id) {
    const b2Body* body = find_body(body_id);
    return body ? static_cast<b2BodyType>(body->GetType()) : b2_staticBody;
}

b2Vec2 b2Body_GetPosition(b2BodyId body_id) {
    const slot* s = find_body_slot(body_id);
    if (!s) return {0.0f, 0.0f};
    // 2.4.1's origin of the body lies at s->origin in its frame.
    const ::b2Transform& xf = static_cast<const b2Body*>(s->object)->GetTransform();
    return to_v3(xf.p - b2Mul(xf.q, s->origin));
}

b2Rot b2Body_GetRotation(b2BodyId body_id) {
    const b2Body* body = find_body(body_id);
    if (!body) return b2Rot_identity;
    // 2.4.1 keeps the sine first; copied by name.
    const ::b2Rot& q = body->GetTransform().q;
    return {q.c, q.s};
}

bool b2Body_IsAwake(b2BodyId body_id) {
    const b2Body* body = find_body(body_id);
    return body && body->IsAwake();
}

b2MassData b2Body_GetMassData(b2BodyId body_id) {
    const slot* s = find_body_slot(body_id);
    if (!s) return {};
    const b2Body* body = static_cast<const b2Body*>(s->object);
    // 2.4.1 gives the rotational inertia about its origin of the body, which
    // lies at the centre of mass.
    return {body->GetMass(), to_v3(s->origin + body->GetLocalCenter()), body->GetInertia()};
}

void b2Body_ApplyForceToCenter(b2BodyId body_id, b2Vec2 force, bool wake) {
    b2Body* body = find_body(body_id);
    if (!body) return;
    if (!is_finite(force)) {
        SDL_LogError(SDL_LOG_CATEGORY_ERROR, "[BOX2D] Force ignored: (%g, %g) N is not finite",
                     static_cast<double>(force.x), static_cast<double>(force.y));
        return;
    }
    body->ApplyForceToCenter(to_v2(force), wake);
}

b2ShapeDef b2DefaultShapeDef() { return {{0.6f, 0.0f}, 1.0f, {0x0001, UINT64_MAX, 0}}; }

b2Polygon b2MakeBox(float half_width, float half_height) {
    b2Polygon box = {};
    box.count = 4;
    box.vertices[0] = {-half_width, -half_height};
    box.vertices[1] = {half_width, -half_height};
    box.vertices[2] = {half_width, half_height};
    box.vertices[3] = {-half_width, half_height};
    box.normals[0] = {0.0f, -1.0f};
    box.normals[1] = {1.0f, 0.0f};
    box.normals[2] = {0.0f, 1.0f};
    box.normals[3] = {-1.0f, 0.0f};
    return box;
}

b2ShapeId b2CreatePolygonShape(b2BodyId body_id, const b2ShapeDef* def, const b2Polygon* polygon) {
    b2Body* body = find_body(body_id);
    if (!body || !check_shape_def(def)) return {};
    int count = polygon->count;
    if (count < 3 || count > B2_MAX_POLYGON_VERTICES) {
        SDL_LogError(SDL_LOG_CATEGORY_ERROR, "[BOX2D] Polygon refused: %d vertices, not 3 to 8", count);
        return {};
    }
    ::b2Vec2 outer[B2_MAX_POLYGON_VERTICES];
    ::b2Vec2 normals[B2_MAX_POLYGON_VERTICES];
    for (int i = 0; i < count; i++) {
        outer[i] = to_v2(polygon->vertices[i]);
        normals[i] = to_v2(polygon->normals[i]);
        if (!outer[i].IsValid()) {
            SDL_LogError(SDL_LOG_CATEGORY_ERROR, "[BOX2D] Polygon refused: vertex %d is not finite", i);
            return {};
        }
        if (!normals[i].IsValid()) {
            SDL_LogError(SDL_LOG_CATEGORY_ERROR, "[BOX2D] Polygon refused: normal %d is not finite", i);
            return {};
        }
        if (!(reach_of(outer[i]) <= MAX_COORDINATE)) {
            SDL_LogError(SDL_LOG_CATEGORY_ERROR,
                         "[BOX2D] Polygon refused: vertex %d is %g m from the body's origin along an axis, over "
                         "%g m, 3.2's bound on world coordinates",
                         i, static_cast<double>(reach_of(outer[i])), static_cast<double>(MAX_COORDINATE));
            return {};
        }
    }
    // The vertices' mean, summed in parts so that vertices near the float
    // range's end have one too.
    ::b2Vec2 centre(0.0f, 0.0f);
    for (int i = 0; i < count; i++) centre += (1.0f / static_cast<float>(count)) * outer[i];
    for (int i = 0; i < count; i++) {
        if (!(b2Dot(normals[i], outer[i] - centre) > 0.0f)) {
            SDL_LogError(SDL_LOG_CATEGORY_ERROR,
                         "[BOX2D] Polygon refused: edge %d does not face away from its centre (a box's half "
                         "extents must be above 0)",
                         i);
            return {};
        }
    }
    count = drop_edge_points(outer, normals, count);
    if (count < 3) {
        SDL_LogError(SDL_LOG_CATEGORY_ERROR,
                     "[BOX2D] Polygon refused: %d of its vertices are corners, not 3 or more; the others lie on "
                     "the edges between them",
                     count);
        return {};
    }
    // The core goes to 2.4.1 vertex by vertex, not through its set-up, which
    // welds vertices closer than half its linear slop (2.5 mm) and asserts
    // when fewer than three are left or the area is under FLT_EPSILON: no box
    // under 2.5 mm across, sharp or not, passes it. 2.4.1's continuous
    // collision stops a body its linear slop (5 mm) short of another's core,
    // and the two touch there only when their skins add up to more: two boxes
    // both under about 6 mm thick, whose skins are 0.95 of their half
    // thickness, can pass through each other at speed, and so can two
    // polygons both with a corner sharper than about 23 degrees, whose skins
    // are under 2.5 mm.
    b2PolygonShape shape;
    float skin = 0.0f;
    if (!polygon_core(outer, normals, count, shape.m_vertices, &skin)) {
        SDL_LogError(SDL_LOG_CATEGORY_ERROR,
                     "[BOX2D] Polygon refused: a float cannot hold its core, the polygon shrunk by 2.4.1's skin (a "
                     "corner too sharp or an edge too short)");
        return {};
    }
    const shape_mass weight = polygon_mass(outer, count, def->density);
    if (!weight.center.IsValid()) {
        SDL_LogError(SDL_LOG_CATEGORY_ERROR, "[BOX2D] Polygon refused: it is too small for a float to hold its area");
        return {};
    }
    shape.m_count = count;
    for (int i = 0; i < count; i++) shape.m_normals[i] = normals[i];
    shape.m_radius = skin;
    shape.m_centroid = weight.center;
    return attach(body_id, body, def, &shape, weight);
}

b2ShapeId b2CreateCircleShape(b2BodyId body_id, const b2ShapeDef* def, const b2Circle* circle) {
    b2Body* body = find_body(body_id);
    if (!body || !check_shape_def(def)) return {};
    if (!is_amount(circle->radius)) {
        SDL_LogError(SDL_LOG_CATEGORY_ERROR, "[BOX2D] Circle refused: radius %g is not finite and at least 0",
                     static_cast<double>(circle->radius));
        return {};
    }
    b2CircleShape shape;
    shape.m_p = to_v2(circle->center);
    if (!shape.m_p.IsValid()) {
        SDL_LogError(SDL_LOG_CATEGORY_ERROR, "[BOX2D] Circle refused: centre (%g, %g) is not finite",
                     static_cast<double>(shape.m_p.x), static_cast<double>(shape.m_p.y));
        return {};
    }
    const float reach = reach_of(shape.m_p) + circle->radius;
    if (!(reach <= MAX_COORDINATE)) {
        SDL_LogError(SDL_LOG_CATEGORY_ERROR,
                     "[BOX2D] Circle refused: it reaches %g m from the body's origin along an axis, over %g m, "
                     "3.2's bound on world coordinates",
                     static_cast<double>(reach), static_cast<double>(MAX_COORDINATE));
        return {};
    }
    shape.m_radius = circle->radius;
    const float mass = def->density * b2_pi * circle->radius * circle->radius;
    const shape_mass weight = {mass, shape.m_p, 0.5f * mass * circle->radius * circle->radius};
    return attach(body_id, body, def, &shape, weight);
}

b2RevoluteJointDef b2DefaultRevoluteJointDef() {
    return {{b2_nullBodyId, b2_nullBodyId, b2Transform_identity, b2Transform_identity, false}};
}

b2JointId b2CreateRevoluteJoint(b2WorldId world_id, const b2RevoluteJointDef* def) {
    world_slot* w = find_world(world_id);
    const b2JointDef& base = def->base;
    b2Body* a = find_body(base.bodyIdA);
    b2Body* b = find_body(base.bodyIdB);
    if (!w || !a || !b || a->GetWorld() != w->world || b->GetWorld() != w->world) return {};
    if (a == b) {
        SDL_LogError(SDL_LOG_CATEGORY_ERROR, "[BOX2D] Joint refused: body A and body B are the same body");
        return {};
    }
    const struct {
        const char* body;
        v3::b2Transform frame;
    } frames[] = {{"A", base.localFrameA}, {"B", base.localFrameB}};
    for (const auto& f : frames) {
        if (is_finite(f.frame.p) && is_finite(f.frame.q)) continue;
        SDL_LogError(SDL_LOG_CATEGORY_ERROR,
                     "[BOX2D] Joint refused: its frame on body %s, at (%g, %g) turned by (%g, %g), is not finite",
                     f.body, static_cast<double>(f.frame.p.x), static_cast<double>(f.frame.p.y),
                     static_cast<double>(f.frame.q.c), static_cast<double>(f.frame.q.s));
        return {};
    }
    const float give = give_of(w, a, to_v2(base.localFrameA.p)) + give_of(w, b, to_v2(base.localFrameB.p));
    if (!(give <= MAX_JOINT_GIVE)) {
        SDL_LogError(SDL_LOG_CATEGORY_ERROR,
                     "[BOX2D] Joint refused: the bodies' inverse mass at its anchors, %g per kg, is over %g per kg, "
                     "beyond which 2.4.1's joint solver leaves a float's range (a body too light, or too easily "
                     "turned about its anchor)",
                     static_cast<double>(give), static_cast<double>(MAX_JOINT_GIVE));
        return {};
    }
    const uint16_t generation = next_generation(&w->object_generation);
    const int32_t index = table_take(&w->joints, nullptr, generation);
    if (index < 0) return {};
    ::b2RevoluteJointDef joint_def;
    joint_def.bodyA = a;
    joint_def.bodyB = b;
    // Anchors in 2.4.1's frames of the bodies.
    joint_def.localAnchorA = to_v2(base.localFrameA.p) - slot_of(w, a).origin;
    joint_def.localAnchorB = to_v2(base.localFrameB.p) - slot_of(w, b).origin;
    // 2.4.1 measures the joint angle from the bodies; 3.2 from their frames.
    joint_def.referenceAngle = angle_of(base.localFrameA.q) - angle_of(base.localFrameB.q);
    joint_def.collideConnected = base.collideConnected;
    b2Joint* joint = w->world->CreateJoint(&joint_def);
    w->joints.slots[index].object = joint;
    joint->GetUserData().pointer = static_cast<uintptr_t>(index) + 1;
    return {index + 1, static_cast<uint16_t>(world_id.index1 - 1), generation};
}

}  // namespace box2d_v3
