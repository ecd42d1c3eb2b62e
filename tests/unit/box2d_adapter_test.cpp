// Box2D's 3.2 interface over 2.4.1: rotations read back by field name, forces
// acting over all sub-steps, boxes touching and weighing as sharp boxes,
// shapes refused with a message, collision groups, and ids that die with
// their objects.
#include <gtest/gtest.h>

#include <box2d/box2d.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "tests/support/log_capture.h"

namespace {

constexpr float DT = 1.0f / 60.0f;

// A world that is destroyed with the test.
struct test_world {
    b2WorldId id;
    explicit test_world(b2Vec2 gravity) {
        b2WorldDef def = b2DefaultWorldDef();
        def.gravity = gravity;
        id = b2CreateWorld(&def);
    }
    ~test_world() { b2DestroyWorld(id); }
    test_world(const test_world&) = delete;
    test_world& operator=(const test_world&) = delete;

    b2BodyId box(b2BodyType type, b2Vec2 at, float hw, float hh, float density = 1.0f, int group = 0) const {
        b2BodyDef body_def = b2DefaultBodyDef();
        body_def.type = type;
        body_def.position = at;
        const b2BodyId body = b2CreateBody(id, &body_def);
        b2ShapeDef shape_def = b2DefaultShapeDef();
        shape_def.density = density;
        shape_def.filter.groupIndex = group;
        const b2Polygon polygon = b2MakeBox(hw, hh);
        b2CreatePolygonShape(body, &shape_def, &polygon);
        return body;
    }

    void run(float seconds) const {
        for (int i = 0; i < static_cast<int>(seconds / DT + 0.5f); i++) b2World_Step(id, DT, 4);
    }
};

TEST(Box2dAdapter, RotationsAreCosineThenSineEverywhere) {
    const float angle = 0.3f;  // cosine and sine far apart
    const b2Rot r = b2MakeRot(angle);
    EXPECT_FLOAT_EQ(r.c, std::cos(angle));
    EXPECT_FLOAT_EQ(r.s, std::sin(angle));

    test_world world({0.0f, 0.0f});
    b2BodyDef def = b2DefaultBodyDef();
    EXPECT_EQ(def.rotation.c, 1.0f);
    EXPECT_EQ(def.rotation.s, 0.0f);
    def.rotation = r;
    const b2BodyId body = b2CreateBody(world.id, &def);
    const b2Rot back = b2Body_GetRotation(body);
    EXPECT_NEAR(back.c, std::cos(angle), 1e-6f);
    EXPECT_NEAR(back.s, std::sin(angle), 1e-6f);

    // The header math on the same layout.
    const b2Transform pose = {{1.0f, 2.0f}, b2MakeRot(1.5707963f)};
    const b2Vec2 p = b2TransformWorldPoint(pose, {1.0f, 0.0f});
    EXPECT_NEAR(p.x, 1.0f, 1e-6f);
    EXPECT_NEAR(p.y, 3.0f, 1e-6f);
    const b2Vec2 mid = b2LerpPosition({0.0f, 4.0f}, {2.0f, 0.0f}, 0.25f);
    EXPECT_FLOAT_EQ(mid.x, 0.5f);
    EXPECT_FLOAT_EQ(mid.y, 3.0f);
    const b2Rot half = b2NLerp({1.0f, 0.0f}, {0.0f, 1.0f}, 0.5f);
    EXPECT_NEAR(half.c, std::sqrt(0.5f), 1e-6f);
    EXPECT_NEAR(half.s, std::sqrt(0.5f), 1e-6f);
    const b2Rot none = b2NLerp({1.0f, 0.0f}, {-1.0f, 0.0f}, 0.5f);
    EXPECT_EQ(none.c, 0.0f);
    EXPECT_EQ(none.s, 0.0f);
}

// A force applied before a step of four sub-steps acts in every sub-step and
// is gone by the next step; the box weighs density x its full area.
TEST(Box2dAdapter, ForceActsOverTheWholeStepThenClears) {
    test_world world({0.0f, 0.0f});
    const float hw = 0.5f;
    const float hh = 0.25f;
    const float density = 2.0f;
    const b2BodyId body = world.box(b2_dynamicBody, {0.0f, 0.0f}, hw, hh, density);
    const float mass = density * 4.0f * hw * hh;
    const float force = 30.0f;
    const float a = force / mass;
    const float h = DT / 4.0f;

    b2Body_ApplyForceToCenter(body, {force, 0.0f}, true);
    b2World_Step(world.id, DT, 4);
    // Sub-step k moves k h a h: 1 + 2 + 3 + 4 = 10.
    const float first = b2Body_GetPosition(body).x;
    EXPECT_NEAR(first, 10.0f * a * h * h, 1e-3f * first);

    b2World_Step(world.id, DT, 4);
    // Coasting at the speed the whole step gave: a DT.
    const float second = b2Body_GetPosition(body).x - first;
    EXPECT_NEAR(second, a * DT * DT, 1e-3f * second);
}

// 2.4.1 rounds polygons with a skin; boxes come out that much smaller, so a
// box rests on another at the sum of their half heights, as sharp boxes do.
TEST(Box2dAdapter, StackedBoxesTouchWithoutTheSkin) {
    test_world world({0.0f, -9.8f});
    world.box(b2_staticBody, {0.0f, -0.5f}, 5.0f, 0.5f);
    const b2BodyId low = world.box(b2_dynamicBody, {0.0f, 0.225f}, 0.45f, 0.225f);
    const b2BodyId high = world.box(b2_dynamicBody, {0.0f, 0.675f}, 0.45f, 0.225f);
    world.run(1.0f);
    // Resting contacts may sink by the solver's slop, 0.005 m, but no skin (0.01 each).
    EXPECT_NEAR(b2Body_GetPosition(low).y, 0.225f, 0.006f);
    EXPECT_NEAR(b2Body_GetPosition(high).y - b2Body_GetPosition(low).y, 0.45f, 0.006f);
    EXPECT_NEAR(b2Body_GetPosition(high).x, 0.0f, 1e-4f);
}

// What 3.2 refuses gives a null id and one error naming the cause; the body
// keeps nothing of it.
TEST(Box2dAdapter, RefusedShapesGiveANullIdAndSayWhy) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct row {
        bool circle;
        float a, b;  // box half extents, or the circle's radius and centre x
        int count;   // of the box's vertices; 0 leaves the four
        float density, friction, restitution;
        const char* message;
    };
    const row rows[] = {
        {false, 0.0f, 1.0f, 0, 1.0f, 0.6f, 0.0f,
         "[BOX2D] Polygon refused: edge 1 does not face away from its centre (a box's half extents must be above 0)"},
        {false, -1.0f, 1.0f, 0, 1.0f, 0.6f, 0.0f,
         "[BOX2D] Polygon refused: edge 1 does not face away from its centre (a box's half extents must be above 0)"},
        {false, -1.0f, -1.0f, 0, 1.0f, 0.6f, 0.0f,
         "[BOX2D] Polygon refused: edge 0 does not face away from its centre (a box's half extents must be above 0)"},
        {false, 1.0f, 0.0f, 0, 1.0f, 0.6f, 0.0f,
         "[BOX2D] Polygon refused: edge 0 does not face away from its centre (a box's half extents must be above 0)"},
        {false, nan, 1.0f, 0, 1.0f, 0.6f, 0.0f, "[BOX2D] Polygon refused: vertex 0 is not finite"},
        {false, 1.0f, -inf, 0, 1.0f, 0.6f, 0.0f, "[BOX2D] Polygon refused: vertex 0 is not finite"},
        {false, 1.0f, 1.0f, 2, 1.0f, 0.6f, 0.0f, "[BOX2D] Polygon refused: 2 vertices, not 3 to 8"},
        {false, 1.0f, 1.0f, 9, 1.0f, 0.6f, 0.0f, "[BOX2D] Polygon refused: 9 vertices, not 3 to 8"},
        {false, 1.0f, 1.0f, 0, -1.0f, 0.6f, 0.0f, "[BOX2D] Shape refused: density -1 is not finite and at least 0"},
        {false, 1.0f, 1.0f, 0, nan, 0.6f, 0.0f, "[BOX2D] Shape refused: density nan is not finite and at least 0"},
        {true, 1.0f, 0.0f, 0, inf, 0.6f, 0.0f, "[BOX2D] Shape refused: density inf is not finite and at least 0"},
        {false, 1.0f, 1.0f, 0, 1.0f, -0.5f, 0.0f, "[BOX2D] Shape refused: friction -0.5 is not finite and at least 0"},
        {true, 1.0f, 0.0f, 0, 1.0f, nan, 0.0f, "[BOX2D] Shape refused: friction nan is not finite and at least 0"},
        {false, 1.0f, 1.0f, 0, 1.0f, 0.6f, -0.1f,
         "[BOX2D] Shape refused: restitution -0.1 is not finite and at least 0"},
        {true, 1.0f, 0.0f, 0, 1.0f, 0.6f, inf, "[BOX2D] Shape refused: restitution inf is not finite and at least 0"},
        {true, -1.0f, 0.0f, 0, 1.0f, 0.6f, 0.0f,
         "[BOX2D] Circle refused: radius -1 is not finite and at least 0"},
        {true, nan, 0.0f, 0, 1.0f, 0.6f, 0.0f, "[BOX2D] Circle refused: radius nan is not finite and at least 0"},
        {true, 1.0f, inf, 0, 1.0f, 0.6f, 0.0f, "[BOX2D] Circle refused: centre (inf, 0) is not finite"},
    };
    test_world world({0.0f, -9.8f});
    for (const row& r : rows) {
        b2BodyDef body_def = b2DefaultBodyDef();
        body_def.type = b2_dynamicBody;
        const b2BodyId body = b2CreateBody(world.id, &body_def);
        b2ShapeDef def = b2DefaultShapeDef();
        def.density = r.density;
        def.material.friction = r.friction;
        def.material.restitution = r.restitution;
        b2Polygon box = b2MakeBox(r.a, r.b);
        if (r.count) box.count = r.count;
        const b2Circle circle = {{r.b, 0.0f}, r.a};
        log_capture log;
        const b2ShapeId id = r.circle ? b2CreateCircleShape(body, &def, &circle) : b2CreatePolygonShape(body, &def, &box);
        EXPECT_TRUE(B2_IS_NULL(id)) << r.message;
        EXPECT_EQ(log.errors(), std::vector<std::string>{std::string("ERROR: ") + r.message});
        // Nothing of it stays on the body: a good box alone weighs it.
        const b2ShapeDef good = b2DefaultShapeDef();
        const b2Polygon unit = b2MakeBox(0.5f, 0.5f);
        EXPECT_TRUE(B2_IS_NON_NULL(b2CreatePolygonShape(body, &good, &unit))) << r.message;
        EXPECT_FLOAT_EQ(b2Body_GetMassData(body).mass, 1.0f) << r.message;
    }
    world.run(0.1f);
}

TEST(Box2dAdapter, ShapesOfOneNegativeGroupNeverCollide) {
    struct row {
        int group_a;
        int group_b;
        bool collide;
    };
    const row rows[] = {{-1, -1, false}, {0, 0, true}, {-1, 0, true}, {-1, -2, true}, {1, 1, true}};
    for (const row& r : rows) {
        test_world world({0.0f, -9.8f});
        world.box(b2_staticBody, {0.0f, 0.0f}, 2.0f, 0.5f, 1.0f, r.group_a);
        const b2BodyId falling = world.box(b2_dynamicBody, {0.0f, 1.0f}, 0.2f, 0.2f, 1.0f, r.group_b);
        world.run(1.0f);
        const float y = b2Body_GetPosition(falling).y;
        if (r.collide) {
            EXPECT_NEAR(y, 0.7f, 0.01f) << r.group_a << " " << r.group_b;
        } else {
            EXPECT_LT(y, -2.0f) << r.group_a << " " << r.group_b;
        }
    }
}

TEST(Box2dAdapter, IdsDieWithTheirObjects) {
    const b2WorldId never = {};
    EXPECT_FALSE(b2World_IsValid(never));
    EXPECT_FALSE(b2Body_IsValid(b2_nullBodyId));
    b2BodyDef def = b2DefaultBodyDef();
    EXPECT_TRUE(B2_IS_NULL(b2CreateBody(never, &def)));

    b2WorldDef world_def = b2DefaultWorldDef();
    EXPECT_EQ(world_def.gravity.y, -10.0f);
    b2WorldId world = b2CreateWorld(&world_def);
    ASSERT_TRUE(b2World_IsValid(world));
    def.type = b2_dynamicBody;
    def.position = {1.0f, 2.0f};
    const b2BodyId first = b2CreateBody(world, &def);
    const b2BodyId second = b2CreateBody(world, &def);
    ASSERT_TRUE(b2Body_IsValid(first));
    ASSERT_TRUE(b2Body_IsValid(second));

    b2DestroyBody(first);
    EXPECT_FALSE(b2Body_IsValid(first));
    EXPECT_TRUE(b2Body_IsValid(second));
    // The freed slot is used again under a new id.
    const b2BodyId third = b2CreateBody(world, &def);
    EXPECT_EQ(third.index1, first.index1);
    EXPECT_FALSE(b2Body_IsValid(first));
    EXPECT_TRUE(b2Body_IsValid(third));
    // A joint needs two living bodies.
    b2RevoluteJointDef joint = b2DefaultRevoluteJointDef();
    joint.base.bodyIdA = first;
    joint.base.bodyIdB = second;
    EXPECT_TRUE(B2_IS_NULL(b2CreateRevoluteJoint(world, &joint)));
    joint.base.bodyIdA = third;
    EXPECT_TRUE(B2_IS_NON_NULL(b2CreateRevoluteJoint(world, &joint)));
    b2DestroyBody(third);  // takes the joint along

    b2DestroyWorld(world);
    EXPECT_FALSE(b2World_IsValid(world));
    EXPECT_FALSE(b2Body_IsValid(second));
    // A new world in the same slot does not bring the old ids back.
    const b2WorldId again = b2CreateWorld(&world_def);
    EXPECT_EQ(again.index1, world.index1);
    EXPECT_FALSE(b2World_IsValid(world));
    const b2BodyId fresh = b2CreateBody(again, &def);
    EXPECT_EQ(fresh.index1, first.index1);
    EXPECT_FALSE(b2Body_IsValid(first));
    EXPECT_FALSE(b2Body_IsValid(second));
    // Queries of dead ids answer neutral values.
    EXPECT_EQ(b2Body_GetType(second), b2_staticBody);
    EXPECT_FALSE(b2Body_IsAwake(second));
    EXPECT_EQ(b2Body_GetPosition(second).x, 0.0f);
    EXPECT_EQ(b2Body_GetRotation(second).c, 1.0f);
    b2Body_ApplyForceToCenter(second, {1.0f, 0.0f}, true);
    b2DestroyBody(second);
    b2World_Step(world, DT, 4);
    b2DestroyWorld(again);
}

TEST(Box2dAdapter, WorldsRunOutAtTheTableSize) {
    const b2WorldDef def = b2DefaultWorldDef();
    std::vector<b2WorldId> made;
    for (int i = 0; i < 1000; i++) {
        const b2WorldId id = b2CreateWorld(&def);
        if (B2_IS_NULL(id)) break;
        made.push_back(id);
    }
    EXPECT_EQ(made.size(), 128u);
    b2DestroyWorld(made.back());
    made.back() = b2CreateWorld(&def);
    EXPECT_TRUE(B2_IS_NON_NULL(made.back()));
    for (const b2WorldId id : made) b2DestroyWorld(id);
}

}  // namespace
