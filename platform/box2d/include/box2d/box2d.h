// Box2D's 3.2 C interface, the part of it the engine uses, over the Box2D 2.4.1
// that this platform ships. Worlds, bodies, shapes and joints are named by ids;
// vectors, rotations and transforms are plain values, so zeroed records hold
// null ids and zero vectors. Only box2d.cpp sees 2.4.1, whose classes share
// these names: it keeps them apart through the namespace below, which every
// other file takes in whole. With the 3.2 library installed this folder goes
// and the library links box2d::box2d in its place.
#pragma once

#include <cmath>
#include <cstdint>

namespace box2d_v3 {

// Math

struct b2Vec2 {
    float x;
    float y;
};

// A rotation as its cosine and sine.
struct b2Rot {
    float c;
    float s;
};

struct b2Transform {
    b2Vec2 p;
    b2Rot q;
};

inline constexpr b2Rot b2Rot_identity = {1.0f, 0.0f};
inline constexpr b2Transform b2Transform_identity = {{0.0f, 0.0f}, {1.0f, 0.0f}};

// The rotation by an angle in radians: (cos a, sin a).
inline b2Rot b2MakeRot(float radians) { return {std::cos(radians), std::sin(radians)}; }

// (1 - t) a + t b.
inline b2Vec2 b2LerpPosition(b2Vec2 a, b2Vec2 b, float t) {
    return {(1.0f - t) * a.x + t * b.x, (1.0f - t) * a.y + t * b.y};
}

// The normalised blend of two rotations. Two opposite rotations blended half
// way cancel out: the result is then (0, 0), not a rotation.
inline b2Rot b2NLerp(b2Rot q1, b2Rot q2, float t) {
    const float omt = 1.0f - t;
    const b2Rot q = {omt * q1.c + t * q2.c, omt * q1.s + t * q2.s};
    const float mag = std::sqrt(q.s * q.s + q.c * q.c);
    const float inv_mag = mag > 0.0f ? 1.0f / mag : 0.0f;
    return {q.c * inv_mag, q.s * inv_mag};
}

// A point in a body's frame moved to the world.
inline b2Vec2 b2TransformWorldPoint(b2Transform t, b2Vec2 p) {
    return {t.q.c * p.x - t.q.s * p.y + t.p.x, t.q.s * p.x + t.q.c * p.y + t.p.y};
}

// Ids. Zero is the null id; an id of a destroyed object stays invalid even
// after its slot is used again.

struct b2WorldId {
    uint16_t index1;
    uint16_t generation;
};

struct b2BodyId {
    int32_t index1;
    uint16_t world0;
    uint16_t generation;
};

struct b2ShapeId {
    int32_t index1;
    uint16_t world0;
    uint16_t generation;
};

struct b2JointId {
    int32_t index1;
    uint16_t world0;
    uint16_t generation;
};

inline constexpr b2WorldId b2_nullWorldId = {};
inline constexpr b2BodyId b2_nullBodyId = {};

#define B2_IS_NULL(id) ((id).index1 == 0)
#define B2_IS_NON_NULL(id) ((id).index1 != 0)

// Definitions: made by their b2Default* call, changed, handed to a create call.

enum b2BodyType { b2_staticBody = 0, b2_kinematicBody = 1, b2_dynamicBody = 2, b2_bodyTypeCount };

struct b2WorldDef {
    b2Vec2 gravity;  // m/s², (0, -10) by default
};

struct b2BodyDef {
    b2BodyType type;  // static by default
    b2Vec2 position;
    b2Rot rotation;
    b2Vec2 linearVelocity;
};

struct b2SurfaceMaterial {
    float friction;     // 0.6 by default
    float restitution;  // 0 by default
};

struct b2Filter {
    uint64_t categoryBits;  // 1 by default
    uint64_t maskBits;      // every category by default
    int groupIndex;         // shapes of one negative group never collide, of one positive group always
};

struct b2ShapeDef {
    b2SurfaceMaterial material;
    float density;  // kg/m², 1 by default
    b2Filter filter;
};

inline constexpr int B2_MAX_POLYGON_VERTICES = 8;

// A convex polygon with its outward edge normals; normal i is of the edge
// from vertex i to vertex i + 1.
struct b2Polygon {
    b2Vec2 vertices[B2_MAX_POLYGON_VERTICES];
    b2Vec2 normals[B2_MAX_POLYGON_VERTICES];
    int count;
};

struct b2Circle {
    b2Vec2 center;
    float radius;
};

// A body's mass in kg, its centre of mass in the body's frame and its
// rotational inertia about that centre in kg m².
struct b2MassData {
    float mass;
    b2Vec2 center;
    float rotationalInertia;
};

struct b2JointDef {
    b2BodyId bodyIdA;
    b2BodyId bodyIdB;
    b2Transform localFrameA;  // the joint's frame in body A, identity by default
    b2Transform localFrameB;
    bool collideConnected;
};

struct b2RevoluteJointDef {
    b2JointDef base;
};

// World

b2WorldDef b2DefaultWorldDef();
// A null id when no more worlds can be made, and, with an error logged, for a
// gravity that is not finite.
b2WorldId b2CreateWorld(const b2WorldDef* def);
// Destroys the world with all its bodies, shapes and joints.
void b2DestroyWorld(b2WorldId world_id);
bool b2World_IsValid(b2WorldId id);
// Advances the world by time_step seconds in sub_step_count equal sub-steps;
// forces applied before the call act over the whole step and are then cleared.
// A time step that is not finite is ignored, with an error logged.
void b2World_Step(b2WorldId world_id, float time_step, int sub_step_count);

// Bodies. Queries of an invalid id answer zero, false, a static type or the
// identity rotation.

b2BodyDef b2DefaultBodyDef();
// A null id when the world is invalid or out of memory, and, with an error
// logged, for a position, rotation or linear velocity that is not finite, or a
// position over 100 km from the world's origin along an axis.
b2BodyId b2CreateBody(b2WorldId world_id, const b2BodyDef* def);
// Destroys the body with its shapes and joints.
void b2DestroyBody(b2BodyId body_id);
bool b2Body_IsValid(b2BodyId id);
b2BodyType b2Body_GetType(b2BodyId body_id);
b2Vec2 b2Body_GetPosition(b2BodyId body_id);
b2Rot b2Body_GetRotation(b2BodyId body_id);
bool b2Body_IsAwake(b2BodyId body_id);
// As the body's shapes weigh it; zero for static bodies. A dynamic body whose
// shapes all have density 0 weighs 1 kg and does not turn, as 2.4.1 makes it.
b2MassData b2Body_GetMassData(b2BodyId body_id);
// A force that is not finite is ignored, with an error logged.
void b2Body_ApplyForceToCenter(b2BodyId body_id, b2Vec2 force, bool wake);

// Shapes

b2ShapeDef b2DefaultShapeDef();
// A box of the given half extents centred on the body's origin; they must be
// finite and above 0, or the polygon shape refuses the box.
b2Polygon b2MakeBox(float half_width, float half_height);
// The shape added to the body, which then weighs as the sum of its shapes
// (see b2Body_GetMassData). A polygon's vertices that lie on the edge between
// their neighbours are dropped. A null id when the body is invalid or out of
// memory, and, with an error logged, for a density, friction or restitution
// below 0 or not finite; a polygon of other than 3 to 8 finite vertices, of
// fewer than 3 corners, with an edge that does not face away from its centre,
// or too thin at a corner or an edge for 2.4.1's skin; a circle whose radius
// is below 0 or not finite or whose centre is not finite; a shape reaching
// over 100 km from the body's origin along an axis; or a dynamic body whose
// mass would be outside 2.9e-39 to 5.8e17 kg, or that would weigh too little
// at the anchors of one of its joints (see b2CreateRevoluteJoint).
b2ShapeId b2CreatePolygonShape(b2BodyId body_id, const b2ShapeDef* def, const b2Polygon* polygon);
b2ShapeId b2CreateCircleShape(b2BodyId body_id, const b2ShapeDef* def, const b2Circle* circle);

// Joints

b2RevoluteJointDef b2DefaultRevoluteJointDef();
// A null id when the world or either body is invalid, or out of memory, and,
// with an error logged, when body A is body B, when a local frame is not
// finite, or when the bodies are too light at the anchors for 2.4.1's solver:
// 1 / mass + (distance from the centre)² / rotational inertia, for both
// bodies together, over 9.2e18 per kg. Shapes added to the bodies later are
// held to the same rule.
b2JointId b2CreateRevoluteJoint(b2WorldId world_id, const b2RevoluteJointDef* def);

}  // namespace box2d_v3

#ifndef HALVORN_BOX2D_ADAPTER_SOURCE
using namespace box2d_v3;
#endif
