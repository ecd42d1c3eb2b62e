// Box2D's 3.2 interface over 2.4.1: rotations read back by field name, forces
// acting over all sub-steps, boxes touching and weighing as sharp boxes, thin
// and tiny boxes, shapes far from their body's origin, sharp corners, shapes
// refused with a message, inputs at the edges of what 2.4.1 can simulate,
// light joints, inputs that are not finite, collision groups, and ids that die
// with their objects.
#include <gtest/gtest.h>

#include <box2d/box2d.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <initializer_list>
#include <limits>
#include <ostream>
#include <string>
#include <utility>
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

// A static body at `at` with the polygon.
void static_body_with(b2WorldId world, b2Vec2 at, const b2Polygon& polygon) {
    b2BodyDef body_def = b2DefaultBodyDef();
    body_def.position = at;
    const b2ShapeDef shape_def = b2DefaultShapeDef();
    b2CreatePolygonShape(b2CreateBody(world, &body_def), &shape_def, &polygon);
}

// b2MakeBox's box moved to `at` in its body's frame.
b2Polygon box_at(b2Vec2 at, float half_width, float half_height) {
    b2Polygon box = b2MakeBox(half_width, half_height);
    for (int i = 0; i < box.count; i++) box.vertices[i] = {box.vertices[i].x + at.x, box.vertices[i].y + at.y};
    return box;
}

bool finite(b2BodyId body) {
    const b2Vec2 p = b2Body_GetPosition(body);
    const b2Rot q = b2Body_GetRotation(body);
    return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(q.c) && std::isfinite(q.s);
}

// The errors logged, one a line.
std::string error_lines(const log_capture& log) {
    std::string lines;
    for (const std::string& line : log.errors()) lines += line + "\n";
    return lines;
}

// Whether a child process's standard error holds the text.
class holds_text : public ::testing::MatcherInterface<const std::string&> {
public:
    explicit holds_text(std::string text) : text_(std::move(text)) {}
    bool MatchAndExplain(const std::string& output, ::testing::MatchResultListener*) const override {
        return output.find(text_) != std::string::npos;
    }
    void DescribeTo(std::ostream* os) const override { *os << "holds \"" << text_ << "\""; }

private:
    std::string text_;
};

// Runs a case in a child process, so that an abort in 2.4.1 fails that case
// alone. The child writes the case's report to its standard error, which must
// hold the expected one, and ends with 0.
void expect_in_child(const std::string& name, const std::function<std::string()>& run, const std::string& expected) {
    EXPECT_EXIT(
        {
            std::fputs(("<<" + run() + ">>").c_str(), stderr);
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), ::testing::MakeMatcher(new holds_text("<<" + expected + ">>")))
        << name;
}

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

// A body weighs as 3.2 weighs its shapes: a box as the sharp box, a circle as
// its disc, several shapes as one rigid body about their common centre.
TEST(Box2dAdapter, BodiesWeighAsTheirSharpShapes) {
    // A box of half extents a x b centred on the body, or a circle of radius a at `at`.
    struct shape {
        bool circle;
        float a, b;
        b2Vec2 at;
        float density;
    };
    struct row {
        const char* name;
        b2BodyType type;
        std::vector<shape> shapes;
        float mass;
        b2Vec2 center;
        float inertia;  // about the centre
    };
    const row rows[] = {
        // m = d 4 a b, I = m (4 a² + 4 b²) / 12
        {"box", b2_dynamicBody, {{false, 0.5f, 0.25f, {}, 2.0f}}, 1.0f, {}, 0.1041667f},
        {"thin box", b2_dynamicBody, {{false, 1.0f, 0.0024f, {}, 1.0f}}, 0.0096f, {}, 0.003200018f},
        {"tiny box", b2_dynamicBody, {{false, 1e-4f, 1e-4f, {}, 1.0f}}, 4e-8f, {}, 2.666667e-16f},
        {"long plank", b2_dynamicBody, {{false, 1000.0f, 0.001f, {}, 0.5f}}, 2.0f, {}, 666666.7f},
        // m = d pi r², I = m r² / 2
        {"circle", b2_dynamicBody, {{true, 0.5f, 0.0f, {}, 1.0f}}, 0.7853982f, {}, 0.09817477f},
        // The box above and a circle of 0.785 kg at (1, 0.5): each about the
        // common centre by the parallel axes.
        {"box and circle", b2_dynamicBody, {{false, 0.5f, 0.25f, {}, 2.0f}, {true, 0.25f, 0.0f, {1.0f, 0.5f}, 4.0f}},
         1.785398f, {0.4399008f, 0.2199504f}, 0.6785864f},
        // 2.4.1's weight for a dynamic body that has none.
        {"weightless box", b2_dynamicBody, {{false, 0.5f, 0.25f, {}, 0.0f}}, 1.0f, {}, 0.0f},
        {"weightless box and circle", b2_dynamicBody,
         {{false, 0.5f, 0.25f, {}, 0.0f}, {true, 0.5f, 0.0f, {}, 1.0f}}, 0.7853982f, {}, 0.09817477f},
        // Too small to turn: 2.7e-40 kg m² has no float inverse.
        {"speck", b2_dynamicBody, {{false, 1e-10f, 1e-10f, {}, 1.0f}}, 4e-20f, {}, 0.0f},
        {"static box", b2_staticBody, {{false, 0.5f, 0.25f, {}, 2.0f}}, 0.0f, {}, 0.0f},
    };
    for (const row& r : rows) {
        test_world world({0.0f, 0.0f});
        b2BodyDef body_def = b2DefaultBodyDef();
        body_def.type = r.type;
        const b2BodyId body = b2CreateBody(world.id, &body_def);
        for (const shape& s : r.shapes) {
            b2ShapeDef def = b2DefaultShapeDef();
            def.density = s.density;
            const b2Polygon box = b2MakeBox(s.a, s.b);
            const b2Circle circle = {s.at, s.a};
            const b2ShapeId id =
                s.circle ? b2CreateCircleShape(body, &def, &circle) : b2CreatePolygonShape(body, &def, &box);
            ASSERT_TRUE(B2_IS_NON_NULL(id)) << r.name;
        }
        const b2MassData m = b2Body_GetMassData(body);
        EXPECT_NEAR(m.mass, r.mass, 1e-5f * r.mass) << r.name;
        EXPECT_NEAR(m.center.x, r.center.x, 1e-6f) << r.name;
        EXPECT_NEAR(m.center.y, r.center.y, 1e-6f) << r.name;
        EXPECT_NEAR(m.rotationalInertia, r.inertia, 1e-5f * r.inertia) << r.name;
    }
}

// Boxes far thinner or smaller than 2.4.1's skin of 0.01 m rest on the ground
// as sharp boxes do, dropped on it or as the ground itself.
TEST(Box2dAdapter, ThinAndTinyBoxesRestOnTheGround) {
    struct row {
        float half_width;
        float half_height;
        bool ground;  // also tried as the ground
    };
    // The speck is too small to turn: its rotational inertia, 2.7e-40 kg m²,
    // has no float inverse. Nor can it be the ground: 2.4.1 normalises no
    // edge shorter than FLT_EPSILON, so its faces catch nothing.
    const row rows[] = {{1.0f, 0.0024f, true}, {0.0024f, 0.0024f, true}, {0.3f, 1e-4f, true},
                        {1e-4f, 1e-4f, true},  {1000.0f, 0.001f, true},  {1e-10f, 1e-10f, false}};
    for (const row& r : rows) {
        const std::string name = std::to_string(r.half_width) + " x " + std::to_string(r.half_height);
        // Dropped from 5 cm onto a ground whose top is at 0.
        {
            test_world world({0.0f, -9.8f});
            world.box(b2_staticBody, {0.0f, -0.5f}, 2000.0f, 0.5f);
            const b2BodyId box = world.box(b2_dynamicBody, {0.0f, r.half_height + 0.05f}, r.half_width, r.half_height);
            ASSERT_TRUE(b2Body_IsValid(box)) << name;
            world.run(2.0f);
            // Resting contacts may sink by the solver's slop, 0.005 m.
            EXPECT_NEAR(b2Body_GetPosition(box).y, r.half_height, 0.006f) << name;
            EXPECT_NEAR(b2Body_GetPosition(box).x, 0.0f, 1e-3f) << name;
            EXPECT_NEAR(b2Body_GetRotation(box).c, 1.0f, 1e-3f) << name;
        }
        // As the ground: a 10 cm box dropped on it. (Two boxes both much
        // thinner than 2.4.1's slop can pass through each other; see b2CreatePolygonShape.)
        if (r.ground) {
            test_world world({0.0f, -9.8f});
            world.box(b2_staticBody, {0.0f, 0.0f}, r.half_width, r.half_height);
            const b2BodyId box = world.box(b2_dynamicBody, {0.0f, r.half_height + 0.1f}, 0.05f, 0.05f);
            world.run(2.0f);
            EXPECT_NEAR(b2Body_GetPosition(box).y, r.half_height + 0.05f, 0.006f) << name << " as the ground";
            EXPECT_NEAR(b2Body_GetPosition(box).x, 0.0f, 1e-3f) << name << " as the ground";
        }
    }
}

// A shape far from its body's origin weighs and turns as it does at the
// origin: its rotational inertia about the centre is that of the shape, not
// what is left of it after a float's round trip through the inertia about the
// origin, and a box dropped tilted settles flat on the ground within 2 s. The
// shape starts centred at (0, 1).
TEST(Box2dAdapter, ShapesFarFromTheBodysOriginTurnAsAtIt) {
    struct row {
        bool circle;
        float a, b;  // a circle's radius, or a box's half extents
        float offset;  // of the shape from its body's origin, along the body's x
    };
    const row rows[] = {
        {true, 0.5f, 0.0f, 0.0f},
        {true, 0.5f, 0.0f, 1000.0f},
        {true, 0.5f, 0.0f, 5000.0f},
        {true, 0.5f, 0.0f, 10000.0f},
        {true, 0.5f, 0.0f, 99000.0f},
        {true, 0.001f, 0.0f, 10.0f},
        {false, 0.5f, 0.25f, 0.0f},
        {false, 0.5f, 0.25f, 1000.0f},
        {false, 0.5f, 0.25f, 5000.0f},
        {false, 0.5f, 0.25f, 10000.0f},
        {false, 0.5f, 0.25f, 99000.0f},
    };
    const float tilt = 0.3f;
    for (const row& r : rows) {
        const std::string name = std::string(r.circle ? "circle " : "box ") + std::to_string(r.a) + " at " +
                                 std::to_string(r.offset) + " m";
        test_world world({0.0f, -9.8f});
        world.box(b2_staticBody, {0.0f, -0.5f}, 20.0f, 0.5f);
        // The body's origin where the shape's centre lies at (0, 1), tilted.
        const b2Rot q = b2MakeRot(r.circle ? 0.0f : tilt);
        b2BodyDef body_def = b2DefaultBodyDef();
        body_def.type = b2_dynamicBody;
        body_def.position = {-q.c * r.offset, 1.0f - q.s * r.offset};
        body_def.rotation = q;
        const b2BodyId body = b2CreateBody(world.id, &body_def);
        const b2ShapeDef def = b2DefaultShapeDef();
        const b2Circle circle = {{r.offset, 0.0f}, r.a};
        const b2Polygon box = box_at({r.offset, 0.0f}, r.a, r.b);
        ASSERT_TRUE(B2_IS_NON_NULL(r.circle ? b2CreateCircleShape(body, &def, &circle)
                                            : b2CreatePolygonShape(body, &def, &box)))
            << name;
        // m = pi r², I = m r² / 2; m = 4 a b, I = m (4 a² + 4 b²) / 12.
        const double mass = r.circle ? 3.14159265358979 * r.a * r.a : 4.0 * r.a * r.b;
        const double inertia = r.circle ? mass * r.a * r.a / 2.0 : mass * (r.a * r.a + r.b * r.b) / 3.0;
        const b2MassData m = b2Body_GetMassData(body);
        EXPECT_NEAR(m.mass, mass, 1e-6 * mass) << name;
        EXPECT_EQ(m.center.x, r.offset) << name;
        EXPECT_EQ(m.center.y, 0.0f) << name;
        EXPECT_NEAR(m.rotationalInertia, inertia, 1e-5 * inertia) << name;
        // Its origin is where it was made, to a float's precision there.
        const float precision = 1e-7f * r.offset + 1e-6f;
        EXPECT_NEAR(b2Body_GetPosition(body).x, body_def.position.x, precision) << name;
        EXPECT_NEAR(b2Body_GetPosition(body).y, body_def.position.y, precision) << name;
        world.run(2.0f);
        const b2Transform pose = {b2Body_GetPosition(body), b2Body_GetRotation(body)};
        const b2Vec2 center = b2TransformWorldPoint(pose, {r.offset, 0.0f});
        // Resting contacts may sink by the solver's slop, 0.005 m.
        EXPECT_NEAR(center.y, r.circle ? r.a : r.b, 0.006f) << name;
        if (!r.circle) {
            EXPECT_NEAR(std::atan2(pose.q.s, pose.q.c), 0.0f, 0.005f) << name << ": not flat";
        }
    }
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
        {false, 1.0f, 1.0f, 0, 1e38f, 0.6f, 0.0f,
         "[BOX2D] Shape refused: the body's mass inf kg is above 5.8e+17 kg, the most whose contacts 2.4.1 can "
         "solve in floats"},
        {false, 1e-20f, 1e-20f, 0, 1.0f, 0.6f, 0.0f,
         "[BOX2D] Polygon refused: it is too small for a float to hold its area"},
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

// A polygon built by hand: its vertices counter-clockwise and the outward
// normal of each edge.
b2Polygon polygon_of(std::initializer_list<b2Vec2> points) {
    b2Polygon polygon = {};
    for (const b2Vec2 p : points) polygon.vertices[polygon.count++] = p;
    for (int i = 0; i < polygon.count; i++) {
        const b2Vec2 a = polygon.vertices[i];
        const b2Vec2 b = polygon.vertices[(i + 1) % polygon.count];
        const float length = std::hypot(b.x - a.x, b.y - a.y);
        polygon.normals[i] = {(b.y - a.y) / length, (a.x - b.x) / length};
    }
    return polygon;
}

// Inputs at the edges of what 2.4.1 can simulate: each is refused with one
// message naming the bound it passes, or simulates soundly: no step leaves a
// position or rotation that is not finite, and the body rests where it should.
TEST(Box2dAdapter, InputsAtTheWorldsLimitsSimulateOrAreRefused) {
    const b2Polygon unit = b2MakeBox(0.5f, 0.5f);
    struct row {
        const char* name;
        bool ground;  // the shape is the ground under a falling 1 m box, else on a body dropped on the ground
        bool circle;
        b2Circle round;
        b2Polygon polygon;
        float density;
        std::string refusal;  // the one error, or none
        b2Vec2 rest;          // of the body that falls, whose origin starts at (0, 2)
    };
    const auto too_far = [](const char* reach) {
        return std::string("[BOX2D] Polygon refused: vertex 0 is ") + reach +
               " m from the body's origin along an axis, over 100000 m, 3.2's bound on world coordinates";
    };
    const row rows[] = {
        // Too small to turn (rotational inertia without a float inverse), far
        // from the body's origin or not.
        {"circle of 1e-10 m at (1, 0)", false, true, {{1.0f, 0.0f}, 1e-10f}, {}, 1.0f, "", {0.0f, 0.0f}},
        {"circle of 2e-10 m at (1, 0)", false, true, {{1.0f, 0.0f}, 2e-10f}, {}, 1.0f, "", {0.0f, 0.0f}},
        {"circle of 1e-10 m at (0.001, 0)", false, true, {{0.001f, 0.0f}, 1e-10f}, {}, 1.0f, "", {0.0f, 0.0f}},
        {"circle of density 1e-38", false, true, {{1.0f, 0.0f}, 0.5f}, {}, 1e-38f, "", {0.0f, 0.5f}},
        {"circle beyond the reach", false, true, {{99999.0f, 0.0f}, 2.0f}, {}, 1.0f,
         "[BOX2D] Circle refused: it reaches 100001 m from the body's origin along an axis, over 100000 m, 3.2's "
         "bound on world coordinates",
         {}},
        {"ground at the reach", true, false, {}, b2MakeBox(100000.0f, 0.5f), 1.0f, "", {0.0f, 0.5f}},
        {"ground beyond the reach", true, false, {}, b2MakeBox(100010.0f, 0.5f), 1.0f, too_far("100010"), {}},
        {"ground 1e11 m wide", true, false, {}, b2MakeBox(1e11f, 0.5f), 1.0f, too_far("1e+11"), {}},
        {"ground 1e20 m wide", true, false, {}, b2MakeBox(1e20f, 0.5f), 1.0f, too_far("1e+20"), {}},
        {"ground 1e30 m wide", true, false, {}, b2MakeBox(1e30f, 0.5f), 1.0f, too_far("1e+30"), {}},
        {"ground 3.4e38 m wide", true, false, {}, b2MakeBox(3.4e38f, 0.5f), 1.0f, too_far("3.4e+38"), {}},
        {"heaviest box", false, false, {}, unit, 5.8e17f, "", {0.0f, 0.5f}},
        {"box of density 1e20", false, false, {}, unit, 1e20f,
         "[BOX2D] Shape refused: the body's mass 1e+20 kg is above 5.8e+17 kg, the most whose contacts 2.4.1 can "
         "solve in floats",
         {}},
        {"lightest box", false, false, {}, unit, 2.94e-39f, "", {0.0f, 0.5f}},
        {"box of density 2.9e-39", false, false, {}, unit, 2.9e-39f,
         "[BOX2D] Shape refused: the body's mass 2.9e-39 kg is below 2.93874e-39 kg, the least 2.4.1 can divide by",
         {}},
        {"sliver", false, false, {}, polygon_of({{0.0f, 0.0f}, {1.0f, 0.0f}, {2.0f, 1e-7f}}), 1.0f,
         "[BOX2D] Polygon refused: a float cannot hold its core, the polygon shrunk by 2.4.1's skin (a corner too "
         "sharp or an edge too short)",
         {}},
        {"points on one line", false, false, {}, polygon_of({{0.0f, 0.0f}, {1.0f, 0.0f}, {2.0f, 0.0f}}), 1.0f,
         "[BOX2D] Polygon refused: edge 0 does not face away from its centre (a box's half extents must be above 0)",
         {}},
        // Dropped flat, it lands on its bottom edge, not on half of it.
        {"box with a point on its bottom edge", false, false, {},
         polygon_of({{-0.5f, -0.5f}, {0.0f, -0.5f}, {0.5f, -0.5f}, {0.5f, 0.5f}, {-0.5f, 0.5f}}), 1.0f, "",
         {0.0f, 0.5f}},
    };
    for (const row& r : rows) {
        test_world world({0.0f, -9.8f});
        b2ShapeDef def = b2DefaultShapeDef();
        def.density = r.density;
        b2BodyDef body_def = b2DefaultBodyDef();
        body_def.type = r.ground ? b2_staticBody : b2_dynamicBody;
        body_def.position = r.ground ? b2Vec2{0.0f, -0.5f} : b2Vec2{0.0f, 2.0f};
        const b2BodyId body = b2CreateBody(world.id, &body_def);
        log_capture log;
        const b2ShapeId shape =
            r.circle ? b2CreateCircleShape(body, &def, &r.round) : b2CreatePolygonShape(body, &def, &r.polygon);
        if (!r.refusal.empty()) {
            EXPECT_TRUE(B2_IS_NULL(shape)) << r.name;
            EXPECT_EQ(log.errors(), std::vector<std::string>{"ERROR: " + r.refusal}) << r.name;
            continue;
        }
        ASSERT_TRUE(B2_IS_NON_NULL(shape)) << r.name;
        EXPECT_TRUE(log.errors().empty()) << r.name;
        const b2BodyId falling = r.ground ? world.box(b2_dynamicBody, {0.0f, 2.0f}, 0.5f, 0.5f) : body;
        if (!r.ground) world.box(b2_staticBody, {0.0f, -0.5f}, 50.0f, 0.5f);
        int steps = 0;
        for (; steps < 180; steps++) {
            b2World_Step(world.id, DT, 4);
            const b2Vec2 p = b2Body_GetPosition(falling);
            const b2Rot q = b2Body_GetRotation(falling);
            if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(q.c) || !std::isfinite(q.s)) break;
        }
        EXPECT_EQ(steps, 180) << r.name << ": not finite after this many steps";
        // Resting contacts may sink by the solver's slop, 0.005 m.
        EXPECT_NEAR(b2Body_GetPosition(falling).x, r.rest.x, 1e-3f) << r.name;
        EXPECT_NEAR(b2Body_GetPosition(falling).y, r.rest.y, 0.006f) << r.name;
        EXPECT_NEAR(b2Body_GetRotation(falling).s, 0.0f, 1e-3f) << r.name;
    }
}

// Two boxes of one thickness, one the ground, the other dropped flat on it
// from 0.25 m to 15 m above: 2.4.1's continuous collision holds them apart
// once their skins add up to more than its linear slop.
TEST(Box2dAdapter, ThinBoxesDroppedOnThinBoxesStayOnTop) {
    for (const float thickness : {0.008f, 0.01f, 0.012f}) {
        int through = 0;
        for (int drop = 1; drop <= 60; drop++) {
            test_world world({0.0f, -9.8f});
            world.box(b2_staticBody, {0.0f, 0.0f}, 2.0f, 0.5f * thickness);
            const b2BodyId box =
                world.box(b2_dynamicBody, {0.0f, thickness + 0.25f * static_cast<float>(drop)}, 0.5f, 0.5f * thickness);
            world.run(5.0f);
            if (!(b2Body_GetPosition(box).y > 0.0f)) through++;
        }
        EXPECT_EQ(through, 0) << "of 60 drops of boxes " << thickness * 1000.0f << " mm thick";
    }
}

// A ground of boxes 2 km wide on one static body at the origin holds boxes
// dropped anywhere on it, out to where its shapes reach 100 km, as grounds of
// one body per box do.
TEST(Box2dAdapter, GroundsOfFarShapesHoldWhatFallsOnThem) {
    struct row {
        const char* name;
        bool one_body;
        std::vector<float> boxes;  // centres of the ground's boxes of half width 1000, top at 0.5
        std::vector<float> drops;  // x of 1 m boxes dropped on it
    };
    std::vector<float> thirty_km;
    for (int i = 0; i < 15; i++) thirty_km.push_back(-14000.0f + 2000.0f * static_cast<float>(i));
    const std::vector<float> drops = {0.0f, 10500.0f, 12000.0f, -14500.0f, 14900.0f};
    const row rows[] = {
        {"30 km of boxes on one body", true, thirty_km, drops},
        {"30 km of boxes, a body each", false, thirty_km, drops},
        {"a box at 50 km", true, {50000.0f}, {49100.0f, 50000.0f, 50900.0f}},
        {"a box reaching 100 km", true, {99000.0f}, {98100.0f, 99900.0f}},
    };
    for (const row& r : rows) {
        test_world world({0.0f, -9.8f});
        log_capture log;
        const b2BodyDef ground_def = b2DefaultBodyDef();
        const b2BodyId ground = b2CreateBody(world.id, &ground_def);
        for (const float x : r.boxes) {
            b2BodyDef own_def = b2DefaultBodyDef();
            own_def.position = {x, 0.0f};
            const b2BodyId on = r.one_body ? ground : b2CreateBody(world.id, &own_def);
            const b2Polygon box = box_at({r.one_body ? x : 0.0f, 0.0f}, 1000.0f, 0.5f);
            const b2ShapeDef def = b2DefaultShapeDef();
            EXPECT_TRUE(B2_IS_NON_NULL(b2CreatePolygonShape(on, &def, &box))) << r.name << ": box at " << x;
        }
        EXPECT_TRUE(log.errors().empty()) << r.name;
        std::vector<b2BodyId> dropped;
        for (const float x : r.drops) dropped.push_back(world.box(b2_dynamicBody, {x, 2.0f}, 0.5f, 0.5f));
        world.run(3.0f);
        for (size_t i = 0; i < dropped.size(); i++) {
            // Resting contacts may sink by the solver's slop, 0.005 m.
            EXPECT_NEAR(b2Body_GetPosition(dropped[i]).y, 1.0f, 0.006f) << r.name << ": dropped at " << r.drops[i];
            EXPECT_NEAR(b2Body_GetPosition(dropped[i]).x, r.drops[i], 0.01f) << r.name << ": dropped at " << r.drops[i];
        }
    }
}

// 2.4.1's skin rounds a polygon's corners: at a sharp one it is thin enough
// that no corner loses more than 1 cm. A plank rests on static spikes 1 m
// tall within that (and the solver's slop of 5 mm) of their tips, as on
// boxes; a shelf 2 m long and 2 mm thick catches a 2 cm box all along it,
// a triangle (its end corners 0.11 degrees) as a box.
TEST(Box2dAdapter, SharpCornersLoseAtMostACentimetre) {
    struct row {
        const char* name;
        b2Polygon post;  // two of them 2 m apart, from y = 0 to 1
        float sink;      // at most, of the plank below their tops
    };
    const row posts[] = {
        {"spikes 0.2 wide", polygon_of({{-0.1f, 0.0f}, {0.1f, 0.0f}, {0.0f, 1.0f}}), 0.015f},
        {"spikes 0.02 wide", polygon_of({{-0.01f, 0.0f}, {0.01f, 0.0f}, {0.0f, 1.0f}}), 0.015f},
        {"posts 0.2 wide", box_at({0.0f, 0.5f}, 0.1f, 0.5f), 0.006f},
    };
    for (const row& r : posts) {
        test_world world({0.0f, -9.8f});
        for (const float x : {-1.0f, 1.0f}) static_body_with(world.id, {x, 0.0f}, r.post);
        const b2BodyId plank = world.box(b2_dynamicBody, {0.0f, 1.2f}, 2.0f, 0.1f);
        world.run(3.0f);
        const float below = 1.0f - (b2Body_GetPosition(plank).y - 0.1f);
        EXPECT_LT(below, r.sink) << r.name;
        EXPECT_GT(below, -0.001f) << r.name;
    }
    const struct {
        const char* name;
        b2Polygon polygon;
    } shelves[] = {
        {"triangle shelf", polygon_of({{-1.0f, -0.002f}, {1.0f, -0.002f}, {0.0f, 0.0f}})},
        {"box shelf", box_at({0.0f, -0.001f}, 1.0f, 0.001f)},
    };
    for (const auto& shelf : shelves) {
        int caught = 0;
        for (int i = 0; i < 11; i++) {
            test_world world({0.0f, -9.8f});
            static_body_with(world.id, {0.0f, 0.0f}, shelf.polygon);
            const float x = -0.95f + 0.19f * static_cast<float>(i);
            const b2BodyId box = world.box(b2_dynamicBody, {x, 0.5f}, 0.01f, 0.01f);
            world.run(2.0f);
            if (b2Body_GetPosition(box).y > -0.002f) caught++;
        }
        EXPECT_EQ(caught, 11) << shelf.name << " caught the box at this many of 11 drop points";
    }
}

// A box pinned to a fixed point 1.5 half sizes from its centre swings there as
// long as 2.4.1's joint solver can hold it; for lighter boxes the joint is
// refused, where 2.4.1 let go of the box or put NaN into the world.
TEST(Box2dAdapter, JointsOnBodiesTooLightAreRefused) {
    struct row {
        float half_size;
        float density;
        const char* give;  // of the refused joint, per kg, or null
    };
    // A turning box's inverse mass at the anchor is 4.375 / m; a speck, too
    // small to turn, has 1 / m.
    const row rows[] = {{0.5f, 5.8e17f, nullptr}, {0.5f, 1.0f, nullptr},      {0.5f, 1e-18f, nullptr},
                        {0.5f, 2e-19f, "2.1875e+19"}, {0.5f, 1e-38f, "1e+38"}, {1e-10f, 1.0f, "2.5e+19"}};
    for (const row& r : rows) {
        test_world world({0.0f, -9.8f});
        const b2BodyDef fixed = b2DefaultBodyDef();
        const b2BodyId pivot = b2CreateBody(world.id, &fixed);
        const float arm = 1.5f * r.half_size;
        const b2BodyId box = world.box(b2_dynamicBody, {arm, 0.0f}, r.half_size, r.half_size, r.density);
        b2RevoluteJointDef def = b2DefaultRevoluteJointDef();
        def.base.bodyIdA = pivot;
        def.base.bodyIdB = box;
        def.base.localFrameB.p = {-arm, 0.0f};
        log_capture log;
        const b2JointId joint = b2CreateRevoluteJoint(world.id, &def);
        const std::string name = std::to_string(r.half_size) + " m, density " + std::to_string(r.density);
        if (r.give) {
            EXPECT_TRUE(B2_IS_NULL(joint)) << name;
            EXPECT_EQ(log.errors(), std::vector<std::string>{std::string("ERROR: [BOX2D] Joint refused: the bodies' "
                                                                         "inverse mass at its anchors, ") +
                                                             r.give +
                                                             " per kg, is over 9.2e+18 per kg, beyond which 2.4.1's "
                                                             "joint solver leaves a float's range (a body too light, "
                                                             "or too easily turned about its anchor)"})
                << name;
            continue;
        }
        ASSERT_TRUE(B2_IS_NON_NULL(joint)) << name;
        float lowest = 0.0f;
        for (int step = 0; step < 120; step++) {
            b2World_Step(world.id, DT, 4);
            const b2Transform pose = {b2Body_GetPosition(box), b2Body_GetRotation(box)};
            const b2Vec2 pin = b2TransformWorldPoint(pose, {-arm, 0.0f});
            ASSERT_LT(std::hypot(pin.x, pin.y), 0.01f * arm) << name << " at step " << step;
            lowest = std::fmin(lowest, pose.p.y);
        }
        // It swung through the bottom.
        EXPECT_LT(lowest, -0.99f * arm) << name;
    }
}

// A chain of ten 1 m links from a fixed pivot, each link's origin at its
// upper end and its box beside it, built joints first or shapes first: links
// too light for 2.4.1's joint solver are refused either way, the joints in
// one order, the shapes in the other, and nothing goes NaN. Links without
// shapes have no mass: 2.4.1 holds them where they are.
TEST(Box2dAdapter, LightChainsAreRefusedInEitherOrder) {
    struct row {
        float density;
        bool shapes_first;
        std::string report;
    };
    const auto refused = [](bool joints, const char* give) {
        return std::string("10 of ") + (joints ? "joints" : "shapes") + " refused, the first with \"ERROR: [BOX2D] " +
               (joints ? "Joint refused: the bodies' inverse mass at its anchors, "
                       : "Shape refused: with it the bodies' inverse mass at the anchors of a joint of the body "
                         "would be ") +
               give + (joints ? " per kg, is over" : " per kg, over") +
               " 9.2e+18 per kg, beyond which 2.4.1's joint solver leaves a float's range (a body too light, or "
               "too easily turned about its anchor)\"; ";
    };
    const row rows[] = {
        {1.0f, false, "joints 10, shapes 10; finite; pins held; swung down"},
        {1.0f, true, "joints 10, shapes 10; finite; pins held; swung down"},
        {1e-18f, false,
         "joints 10, shapes 0; " + refused(false, "1.94231e+19") + "finite; pins held"},
        {1e-18f, true, "joints 0, shapes 10; " + refused(true, "1.94231e+19") + "finite"},
        {1e-25f, false,
         "joints 10, shapes 0; " + refused(false, "1.94231e+26") + "finite; pins held"},
        {1e-30f, false,
         "joints 10, shapes 0; " + refused(false, "1.94231e+31") + "finite; pins held"},
        {1e-36f, false,
         "joints 10, shapes 0; " + refused(false, "1.94231e+37") + "finite; pins held"},
        {1e-36f, true, "joints 0, shapes 10; " + refused(true, "1.94231e+37") + "finite"},
    };
    for (const row& r : rows) {
        char name[64];
        std::snprintf(name, sizeof name, "density %g, %s first", static_cast<double>(r.density),
                      r.shapes_first ? "shapes" : "joints");
        expect_in_child(
            name,
            [&r] {
                test_world world({0.0f, -9.8f});
                const b2BodyDef fixed = b2DefaultBodyDef();
                const b2BodyId pivot = b2CreateBody(world.id, &fixed);
                b2BodyId links[10];
                b2ShapeDef shape_def = b2DefaultShapeDef();
                shape_def.density = r.density;
                const b2Polygon link_box = box_at({0.5f, 0.0f}, 0.5f, 0.1f);
                int shapes = 0;
                int joints = 0;
                log_capture log;
                const auto add_shapes = [&] {
                    for (const b2BodyId link : links) {
                        shapes += B2_IS_NON_NULL(b2CreatePolygonShape(link, &shape_def, &link_box)) ? 1 : 0;
                    }
                };
                for (int i = 0; i < 10; i++) {
                    b2BodyDef def = b2DefaultBodyDef();
                    def.type = b2_dynamicBody;
                    def.position = {static_cast<float>(i), 0.0f};
                    links[i] = b2CreateBody(world.id, &def);
                }
                if (r.shapes_first) add_shapes();
                bool made[10] = {};
                for (int i = 0; i < 10; i++) {
                    b2RevoluteJointDef def = b2DefaultRevoluteJointDef();
                    def.base.bodyIdA = i == 0 ? pivot : links[i - 1];
                    def.base.bodyIdB = links[i];
                    def.base.localFrameA.p = {i == 0 ? 0.0f : 1.0f, 0.0f};
                    made[i] = B2_IS_NON_NULL(b2CreateRevoluteJoint(world.id, &def));
                    joints += made[i] ? 1 : 0;
                }
                if (!r.shapes_first) add_shapes();
                std::string report = "joints " + std::to_string(joints) + ", shapes " + std::to_string(shapes) + "; ";
                const std::vector<std::string> errors = log.errors();
                if (!errors.empty()) {
                    report += std::to_string(errors.size()) + " of " + (r.shapes_first ? "joints" : "shapes") +
                              " refused, the first with \"" + errors[0] + "\"; ";
                }
                bool is_finite = true;
                float worst = 0.0f;  // of a made joint's gap
                for (int step = 0; step < 600 && is_finite; step++) {
                    b2World_Step(world.id, DT, 4);
                    for (int i = 0; i < 10; i++) {
                        is_finite = is_finite && finite(links[i]);
                        if (!made[i]) continue;
                        const b2Vec2 upper = i == 0 ? b2Vec2{0.0f, 0.0f}
                                                    : b2TransformWorldPoint({b2Body_GetPosition(links[i - 1]),
                                                                             b2Body_GetRotation(links[i - 1])},
                                                                            {1.0f, 0.0f});
                        const b2Vec2 lower = b2Body_GetPosition(links[i]);
                        worst = std::fmax(worst, std::hypot(upper.x - lower.x, upper.y - lower.y));
                    }
                }
                report += is_finite ? "finite" : "NaN";
                if (joints > 0) report += worst < 0.01f ? "; pins held" : "; a pin opened to " + std::to_string(worst);
                if (shapes > 0 && joints > 0 && b2Body_GetPosition(links[9]).y < -5.0f) report += "; swung down";
                return report;
            },
            r.report);
    }
}

// Inputs that are not finite, on every call that takes them, and body
// positions beyond 3.2's bound on world coordinates: each is refused with one
// error and a null id, or the call does nothing, and the world stays finite.
// Each runs in a child process: 2.4.1 aborted on some of them.
TEST(Box2dAdapter, CallsRefuseWhatIsNotFinite) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // Made in a world with a ground and a box on it: the call's outcome. Bodies
    // it makes go into *made.
    using call = std::function<std::string(b2WorldId world, b2BodyId box, std::vector<b2BodyId>* made)>;
    const auto body_at = [](b2Vec2 position, b2Rot rotation, b2Vec2 velocity) {
        return [=](b2WorldId world, b2BodyId, std::vector<b2BodyId>* made) {
            b2BodyDef def = b2DefaultBodyDef();
            def.type = b2_dynamicBody;
            def.position = position;
            def.rotation = rotation;
            def.linearVelocity = velocity;
            const b2BodyId body = b2CreateBody(world, &def);
            if (B2_IS_NULL(body)) return std::string("null id");
            made->push_back(body);
            const b2Polygon box = b2MakeBox(0.5f, 0.5f);
            const b2ShapeDef shape_def = b2DefaultShapeDef();
            b2CreatePolygonShape(body, &shape_def, &box);
            return std::string("id");
        };
    };
    const auto joint_with = [](bool same, b2Transform frame_a, b2Transform frame_b) {
        return [=](b2WorldId world, b2BodyId box, std::vector<b2BodyId>*) {
            const b2BodyDef fixed = b2DefaultBodyDef();
            b2RevoluteJointDef def = b2DefaultRevoluteJointDef();
            def.base.bodyIdA = same ? box : b2CreateBody(world, &fixed);
            def.base.bodyIdB = box;
            def.base.localFrameA = frame_a;
            def.base.localFrameB = frame_b;
            return std::string(B2_IS_NULL(b2CreateRevoluteJoint(world, &def)) ? "null id" : "id");
        };
    };
    const auto force = [](b2Vec2 f) {
        return [=](b2WorldId, b2BodyId box, std::vector<b2BodyId>*) {
            b2Body_ApplyForceToCenter(box, f, true);
            return std::string("done");
        };
    };
    const auto step = [](float time_step) {
        return [=](b2WorldId world, b2BodyId, std::vector<b2BodyId>*) {
            b2World_Step(world, time_step, 4);
            return std::string("done");
        };
    };
    const b2Transform identity = b2Transform_identity;
    const struct {
        const char* name;
        call run;
        std::string report;
    } rows[] = {
        {"body at a NaN position", body_at({nan, 0.0f}, b2Rot_identity, {}),
         "ERROR: [BOX2D] Body refused: position (nan, 0) is not finite\nnull id"},
        {"body at an infinite position", body_at({0.0f, -inf}, b2Rot_identity, {}),
         "ERROR: [BOX2D] Body refused: position (0, -inf) is not finite\nnull id"},
        {"body of a NaN rotation", body_at({0.0f, 3.0f}, {nan, nan}, {}),
         "ERROR: [BOX2D] Body refused: rotation (nan, nan) is not finite\nnull id"},
        {"body of an infinite velocity", body_at({0.0f, 3.0f}, b2Rot_identity, {inf, 0.0f}),
         "ERROR: [BOX2D] Body refused: linear velocity (inf, 0) is not finite\nnull id"},
        {"body beyond 100 km", body_at({100010.0f, 3.0f}, b2Rot_identity, {}),
         "ERROR: [BOX2D] Body refused: position (100010, 3) is over 100000 m from the world's origin along an axis, "
         "3.2's bound on world coordinates\nnull id"},
        {"body at 100 km", body_at({-100000.0f, 100000.0f}, b2Rot_identity, {}), "id"},
        {"joint of a body with itself", joint_with(true, identity, {{1.0f, 0.0f}, b2Rot_identity}),
         "ERROR: [BOX2D] Joint refused: body A and body B are the same body\nnull id"},
        {"joint at a NaN anchor", joint_with(false, identity, {{nan, 0.0f}, b2Rot_identity}),
         "ERROR: [BOX2D] Joint refused: its frame on body B, at (nan, 0) turned by (1, 0), is not finite\nnull id"},
        {"joint of an infinite frame rotation", joint_with(false, {{0.0f, 0.0f}, {inf, 0.0f}}, identity),
         "ERROR: [BOX2D] Joint refused: its frame on body A, at (0, 0) turned by (inf, 0), is not finite\nnull id"},
        {"NaN force", force({nan, 0.0f}), "ERROR: [BOX2D] Force ignored: (nan, 0) N is not finite\ndone"},
        {"infinite force", force({0.0f, -inf}), "ERROR: [BOX2D] Force ignored: (0, -inf) N is not finite\ndone"},
        {"NaN time step", step(nan), "ERROR: [BOX2D] Step ignored: the time step nan s is not finite\ndone"},
        {"infinite time step", step(inf), "ERROR: [BOX2D] Step ignored: the time step inf s is not finite\ndone"},
        {"polygon of a NaN normal",
         [nan](b2WorldId, b2BodyId box, std::vector<b2BodyId>*) {
             b2Polygon polygon = b2MakeBox(0.5f, 0.5f);
             polygon.normals[2] = {nan, nan};
             const b2ShapeDef def = b2DefaultShapeDef();
             return std::string(B2_IS_NULL(b2CreatePolygonShape(box, &def, &polygon)) ? "null id" : "id");
         },
         "ERROR: [BOX2D] Polygon refused: normal 2 is not finite\nnull id"},
        {"world of NaN gravity",
         [nan](b2WorldId, b2BodyId, std::vector<b2BodyId>*) {
             b2WorldDef def = b2DefaultWorldDef();
             def.gravity = {nan, -9.8f};
             const b2WorldId world = b2CreateWorld(&def);
             b2DestroyWorld(world);
             return std::string(B2_IS_NULL(world) ? "null id" : "id");
         },
         "ERROR: [BOX2D] World refused: gravity (nan, -9.8) is not finite\nnull id"},
    };
    for (const auto& r : rows) {
        expect_in_child(
            r.name,
            [&r] {
                test_world world({0.0f, -9.8f});
                world.box(b2_staticBody, {0.0f, -0.5f}, 50.0f, 0.5f);
                const b2BodyId box = world.box(b2_dynamicBody, {2.0f, 0.5f}, 0.5f, 0.5f);
                log_capture log;
                std::vector<b2BodyId> bodies = {box};
                const std::string report = error_lines(log) + r.run(world.id, box, &bodies);
                world.run(1.0f);
                bool is_finite = true;
                for (const b2BodyId body : bodies) is_finite = is_finite && finite(body);
                return report + (is_finite ? "; finite" : "; NaN");
            },
            r.report + "; finite");
    }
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
