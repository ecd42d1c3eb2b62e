// The wrecking-ball scene without a display: what a build makes and where,
// how it moves over its first seconds, spawning and rebuilding, the swing
// keys, a rebuild that fails, and the drawing helpers.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "screens/physics_demo.h"
#include "screens/physics_demo_internal.h"
#include "tests/support/failing_realloc.h"
#include "tests/support/log_capture.h"

namespace {

// Drives the wrecking-ball scene through the screen's own functions and reads the outcome from the
// shared record physics_demo. The fixture builds a scene before each of its tests and frees it
// afterwards; tests without the fixture do their own set-up. Props are addressed by creation
// index, so the first test pins that order and the others lean on it. Time moves only when a test
// calls steps(), at 60 steps to the second, and poses are then read straight from Box2D.
constexpr double STEP = 1.0 / 60.0;

// Props of a fresh scene, in creation order.
constexpr int32_t GROUND = 0;
constexpr int32_t MAST = 1;
constexpr int32_t JIB = 2;
constexpr int32_t FIRST_LINK = 3;
constexpr int32_t LINKS = 12;
constexpr int32_t BALL = FIRST_LINK + LINKS;
constexpr int32_t FIRST_BRICK = BALL + 1;
constexpr int32_t BRICKS = 40;
// With 3 yard props and 12 links the ball is prop 15, the bricks are 16 to 55 and the total is 56,
// which is also the index the first spawned prop gets.
constexpr int32_t SCENE_PROPS = FIRST_BRICK + BRICKS;

// Returns a copy: fetch the prop again after a step to see its new previous_position. The body id
// in the copy still names the live body.
physics_prop prop(int32_t index) { return physics_props_get(physics_demo->props, index); }
int32_t prop_count() { return physics_demo->props->count; }

// Rotates a body-local point by the body's angle, then adds its position. An unrotated body at (2,
// 5) maps (0, 0.28) to (2, 5.28).
b2Vec2 world_point(b2BodyId body, b2Vec2 local) {
    return b2TransformWorldPoint({b2Body_GetPosition(body), b2Body_GetRotation(body)}, local);
}

float distance(b2Vec2 a, b2Vec2 b) { return std::hypot(a.x - b.x, a.y - b.y); }

void steps(int n) {
    for (int i = 0; i < n; i++) physics_demo_fixed_update(STEP);
}

// Fields not set here stay zero, so a handler under test may rely on the type, key and repeat flag
// alone.
SDL_Event key_down(SDL_Keycode key, bool repeat = false) {
    SDL_Event event = {};
    event.type = SDL_EVENT_KEY_DOWN;
    event.key.key = key;
    event.key.repeat = repeat;
    return event;
}

class PhysicsScene : public ::testing::Test {
protected:
    // A fatal failure here makes GoogleTest skip the test body, so tests may use physics_demo
    // without a null check.
    void SetUp() override { ASSERT_TRUE(physics_demo_scene_setup()); }
    void TearDown() override { physics_demo_scene_cleanup(); }

    // How far apart the two ends of each joint are: jib-link 0, link-link,
    // link 11-ball, in that order.
    static std::vector<float> joint_gaps() {
        std::vector<float> gaps;
        // The jib's centre is (5.15, 11.4), so this local point is the chain's anchor at (8.8,
        // 11.0). From there the loop walks down, comparing the previous body's lower end with the
        // next body's upper end, which gives 13 gaps with the ball's pin at index LINKS.
        b2Vec2 upper = world_point(prop(JIB).body, {3.65f, -0.4f});
        for (int32_t i = 0; i < LINKS; i++) {
            const b2BodyId link = prop(FIRST_LINK + i).body;
            gaps.push_back(distance(upper, world_point(link, {0.0f, 0.28f})));
            upper = world_point(link, {0.0f, -0.28f});
        }
        gaps.push_back(distance(upper, world_point(prop(BALL).body, {0.0f, 0.55f})));
        return gaps;
    }

    static void press(SDL_Keycode key, bool repeat = false) {
        SDL_Event event = key_down(key, repeat);
        // The handler has to return true for every key pressed through here, including one the
        // screen does not use.
        EXPECT_TRUE(physics_demo_key_down(&event));
    }
};

TEST_F(PhysicsScene, BuildMakesTheYardChainBallAndWallInOrder) {
    ASSERT_EQ(prop_count(), SCENE_PROPS);
    EXPECT_EQ(physics_demo->spawned, 0);
    int32_t statics = 0;
    int32_t dynamics = 0;
    for (int32_t i = 0; i < prop_count(); i++) {
        const b2BodyType type = b2Body_GetType(prop(i).body);
        statics += type == b2_staticBody ? 1 : 0;
        dynamics += type == b2_dynamicBody ? 1 : 0;
        EXPECT_EQ(prop(i).kind, i == BALL ? PHYSICS_PROP_CIRCLE : PHYSICS_PROP_BOX) << i;
        EXPECT_EQ(prop(i).spoke, i == BALL) << i;
    }
    // The three static bodies are ground, mast and jib; with the 53 dynamic ones they make up all
    // 56 props, so no body is kinematic.
    EXPECT_EQ(statics, 3);
    EXPECT_EQ(dynamics, LINKS + 1 + BRICKS);
    EXPECT_EQ(physics_demo->ball.index1, prop(BALL).body.index1);
    EXPECT_EQ(prop(BALL).radius, 0.55f);

    struct row {
        int32_t index;
        float x, y, half_width, half_height;
        SDL_FColor color;
    };
    // Positions follow from the layout. Link 11 lies 11 x 0.56 = 6.16 m along a line tilted by 0.9
    // rad, so its x is 8.581 - 6.16 x sin 0.9 = 3.755. Bricks lie four to a row and rows rise by
    // 0.45 m, so row 9 is at 1.025 + 9 x 0.45 = 5.075.
    const row rows[] = {
        {GROUND, 13.0f, 0.3f, 13.0f, 0.5f, {0.15f, 0.16f, 0.19f, 1.0f}},
        {MAST, 1.5f, 5.7f, 0.3f, 5.7f, {0.30f, 0.43f, 0.56f, 1.0f}},
        {JIB, 5.15f, 11.4f, 3.95f, 0.2f, {0.30f, 0.43f, 0.56f, 1.0f}},
        {FIRST_LINK, 8.581f, 10.826f, 0.09f, 0.28f, {0.54f, 0.57f, 0.62f, 1.0f}},
        {FIRST_LINK + 11, 3.755f, 6.997f, 0.09f, 0.28f, {0.54f, 0.57f, 0.62f, 1.0f}},
        {BALL, 3.105f, 6.481f, 0.0f, 0.0f, {0.60f, 0.21f, 0.19f, 1.0f}},
        {FIRST_BRICK, 10.85f, 1.025f, 0.45f, 0.225f, {0.71f, 0.41f, 0.27f, 1.0f}},      // row 0, left
        {FIRST_BRICK + 7, 13.77f, 1.475f, 0.45f, 0.225f, {0.62f, 0.34f, 0.23f, 1.0f}},  // row 1, right
        {FIRST_BRICK + 39, 13.77f, 5.075f, 0.45f, 0.225f, {0.62f, 0.34f, 0.23f, 1.0f}}, // row 9, right
    };
    for (const row& r : rows) {
        const physics_prop p = prop(r.index);
        const b2Vec2 at = b2Body_GetPosition(p.body);
        // The table is rounded to millimetres, hence the 2 mm tolerance; sizes and colours below
        // must match exactly.
        EXPECT_NEAR(at.x, r.x, 0.002f) << r.index;
        EXPECT_NEAR(at.y, r.y, 0.002f) << r.index;
        EXPECT_EQ(p.half_width, r.half_width) << r.index;
        EXPECT_EQ(p.half_height, r.half_height) << r.index;
        EXPECT_EQ(p.color.r, r.color.r) << r.index;
        EXPECT_EQ(p.color.g, r.color.g) << r.index;
        EXPECT_EQ(p.color.b, r.color.b) << r.index;
        // Right after the build both poses are the creation pose.
        EXPECT_EQ(p.previous_position.x, at.x) << r.index;
        EXPECT_EQ(p.previous_position.y, at.y) << r.index;
    }
    for (int32_t i = 0; i < LINKS; i++) {
        const b2Rot q = b2Body_GetRotation(prop(FIRST_LINK + i).body);
        // A negative angle turns clockwise, so each link's lower end points down and to the left,
        // away from the wall.
        EXPECT_NEAR(std::atan2(q.s, q.c), -0.9f, 1e-5f) << i;
    }
    // Every link end meets the next; the ball's pin starts 0.478 m off.
    const std::vector<float> gaps = joint_gaps();
    for (int32_t i = 0; i < LINKS; i++) EXPECT_LT(gaps[i], 1e-4f) << i;
    // The ball's centre is on the chain's line, but the ball itself is not rotated, so its pin is
    // straight above the centre at (3.105, 7.031). The last link ends at about (3.536, 6.823),
    // which leaves 0.431 m across and 0.208 m up.
    EXPECT_NEAR(gaps[LINKS], 0.478f, 0.002f);
}

// A link, a brick and a debris box weigh and turn as sharp boxes of their
// size and density: mass d w h, rotational inertia m (w² + h²) / 12.
TEST_F(PhysicsScene, BoxesWeighAndTurnAsSharpBoxes) {
    physics_demo_drop_debris(22.0f, 2.0f);  // the first drop is a box
    struct row {
        const char* name;
        int32_t index;
        float density;
    };
    const row rows[] = {{"link", FIRST_LINK, 8.0f}, {"brick", FIRST_BRICK, 1.0f}, {"debris box", SCENE_PROPS, 1.0f}};
    for (const row& r : rows) {
        const physics_prop p = prop(r.index);
        ASSERT_EQ(p.kind, PHYSICS_PROP_BOX) << r.name;
        // Props hold half extents, so both sides are doubled before the mass formula.
        const float w = 2.0f * p.half_width;
        const float h = 2.0f * p.half_height;
        const float mass = r.density * w * h;
        const float inertia = mass * (w * w + h * h) / 12.0f;
        const b2MassData m = b2Body_GetMassData(p.body);
        // The tolerance is relative because the values are small: a link weighs 8 x 0.18 x 0.56 =
        // 0.806 and its inertia is only about 0.023.
        EXPECT_NEAR(m.mass, mass, 1e-3f * mass) << r.name;
        EXPECT_NEAR(m.rotationalInertia, inertia, 1e-3f * inertia) << r.name;
        EXPECT_NEAR(m.center.x, 0.0f, 1e-6f) << r.name;
        EXPECT_NEAR(m.center.y, 0.0f, 1e-6f) << r.name;
    }
}

TEST_F(PhysicsScene, BallPinClosesAndTheChainHoldsWhilePumped) {
    steps(10);
    // The joint solver gets ten steps to pull the ball's pin shut. Tracking the worst gap from the
    // first step would record the starting 0.478 m instead.
    EXPECT_LT(joint_gaps()[LINKS], 0.01f);
    // Pump with the ball's motion for a second, which swings it up to the
    // jib's height, and follow the swing for five more.
    float worst = 0.0f;
    float highest = 0.0f;
    for (int i = 0; i < 360; i++) {
        if (i < 60) {
            const physics_prop ball = prop(BALL);
            // The sign of the last step's displacement tells which way the ball is going. Pushing
            // the same way adds energy in both halves of the swing; a ball at rest is pushed
            // right.
            const float moving = b2Body_GetPosition(ball.body).x - ball.previous_position.x;
            b2Body_ApplyForceToCenter(physics_demo->ball, {moving < 0.0f ? -320.0f : 320.0f, 0.0f}, true);
        }
        steps(1);
        for (const float gap : joint_gaps()) worst = std::fmax(worst, gap);
        highest = std::fmax(highest, b2Body_GetPosition(physics_demo->ball).y);
    }
    // Shows that the swing was hard enough for the gap limit below to mean something.
    EXPECT_GT(highest, 10.0f);
    EXPECT_LT(worst, 0.03f);
}

TEST_F(PhysicsScene, WallStandsUntilTheBallKnocksItDown) {
    std::vector<b2Vec2> start;
    for (int32_t i = 0; i < BRICKS; i++) start.push_back(b2Body_GetPosition(prop(FIRST_BRICK + i).body));
    // Measures from the pose at the build, so the later check counts the whole displacement and
    // not just what followed the first 18 steps.
    const auto moved = [&start](int32_t brick) {
        return distance(start[brick], b2Body_GetPosition(prop(FIRST_BRICK + brick).body));
    };
    steps(18);  // 0.3 s
    // Before the ball arrives the stack may settle by less than 2 cm; more would mean the wall
    // falls by itself.
    for (int32_t i = 0; i < BRICKS; i++) EXPECT_LT(moved(i), 0.02f) << "brick " << i;
    steps(180 - 18);
    int32_t displaced = 0;
    // A brick counts as knocked away once it has moved a third of its 0.9 m width.
    for (int32_t i = 0; i < BRICKS; i++) displaced += moved(i) > 0.3f ? 1 : 0;
    EXPECT_GE(displaced, 4);
}

TEST_F(PhysicsScene, DebrisOnFreeGroundFallsAsleep) {
    physics_demo_drop_debris(22.0f, 2.0f);
    ASSERT_EQ(prop_count(), SCENE_PROPS + 1);
    const b2BodyId box = prop(SCENE_PROPS).body;
    EXPECT_TRUE(b2Body_IsAwake(box));
    int32_t step = 0;
    // Stops as soon as the box sleeps and gives up after three seconds, so a box that keeps
    // jittering fails the check below instead of hanging the test.
    while (step < 180 && b2Body_IsAwake(box)) {
        steps(1);
        step++;
    }
    EXPECT_FALSE(b2Body_IsAwake(box));
    EXPECT_NEAR(b2Body_GetPosition(box).x, 22.0f, 0.3f);
    // The ground's top is at 0.3 + 0.5 = 0.8. A flat box has its centre at 1.02 and one on its
    // corner at about 1.11, so the limit of 1.13 means it touches the ground at whatever angle it
    // rests.
    EXPECT_LT(b2Body_GetPosition(box).y, 0.8f + 0.22f * 1.5f);  // lying on the ground's top
}

TEST_F(PhysicsScene, SpaceFiresUpToFortyAndRRebuilds) {
    const b2Vec2 ball_start = b2Body_GetPosition(physics_demo->ball);
    steps(1);
    // Kept as the reference for the first step after the later rebuild; the rebuild below then
    // undoes this step.
    const b2Vec2 ball_first_step = b2Body_GetPosition(physics_demo->ball);
    physics_demo_rebuild();
    press(SDLK_SPACE, true);  // a held key's repeats fire nothing
    EXPECT_EQ(prop_count(), SCENE_PROPS);
    for (int i = 0; i < 40; i++) press(SDLK_SPACE);
    EXPECT_EQ(physics_demo->spawned, 40);
    ASSERT_EQ(prop_count(), SCENE_PROPS + 40);
    const physics_prop cannonball = prop(SCENE_PROPS);
    EXPECT_EQ(cannonball.kind, PHYSICS_PROP_CIRCLE);
    EXPECT_EQ(cannonball.radius, 0.3f);
    EXPECT_TRUE(cannonball.spoke);
    EXPECT_EQ(b2Body_GetPosition(cannonball.body).x, 25.0f);
    EXPECT_EQ(b2Body_GetPosition(cannonball.body).y, 5.0f);
    // The scene is at its limit of 40, which cannonballs and debris share, so neither call may add
    // a prop.
    press(SDLK_SPACE);
    physics_demo_drop_debris(20.0f, 5.0f);
    EXPECT_EQ(physics_demo->spawned, 40);
    EXPECT_EQ(prop_count(), SCENE_PROPS + 40);
    press(SDLK_X);  // other keys do nothing here

    steps(60);
    // Makes sure the ball has really left its start, otherwise the check after R would pass
    // without a rebuild.
    EXPECT_GT(distance(b2Body_GetPosition(physics_demo->ball), ball_start), 0.5f);
    press(SDLK_R, true);
    EXPECT_EQ(prop_count(), SCENE_PROPS + 40);
    press(SDLK_R);
    EXPECT_EQ(prop_count(), SCENE_PROPS);
    EXPECT_EQ(physics_demo->spawned, 0);
    // Exact equality: a rebuild has to reproduce the creation pose bit for bit.
    EXPECT_EQ(b2Body_GetPosition(physics_demo->ball).x, ball_start.x);
    EXPECT_EQ(b2Body_GetPosition(physics_demo->ball).y, ball_start.y);
    // At rest again: its first step is a fresh scene's first step.
    steps(1);
    // Equal positions alone would not reveal a leftover velocity; one step turns it into a
    // difference in position.
    EXPECT_LT(distance(b2Body_GetPosition(physics_demo->ball), ball_first_step), 1e-5f);
    for (int i = 0; i < 40; i++) press(SDLK_SPACE);
    EXPECT_EQ(physics_demo->spawned, 40);
}

TEST_F(PhysicsScene, DebrisAlternatesByTheSharedSpawnCount) {
    struct row {
        bool cannonball_first;  // fire a cannonball instead of the drop
        int32_t kind;           // of the dropped debris otherwise
    };
    // An even count drops a box and an odd one a circle. The cannonball takes count 2, so the
    // drops at counts 1 and 3 are both circles; its own kind value is not read.
    const row rows[] = {
        {false, PHYSICS_PROP_BOX}, {false, PHYSICS_PROP_CIRCLE}, {true, 0},
        {false, PHYSICS_PROP_CIRCLE}, {false, PHYSICS_PROP_BOX},
    };
    for (const row& r : rows) {
        const int32_t spawned = physics_demo->spawned;
        if (r.cannonball_first) {
            physics_demo_fire_cannonball();
            continue;
        }
        // The count sets x, which keeps the drops a metre or more apart and gives whole numbers
        // that compare exactly.
        physics_demo_drop_debris(5.0f + static_cast<float>(spawned), 3.0f);
        const physics_prop debris = prop(prop_count() - 1);
        EXPECT_EQ(debris.kind, r.kind) << "spawned " << spawned;
        EXPECT_EQ(debris.spoke, r.kind == PHYSICS_PROP_CIRCLE) << "spawned " << spawned;
        EXPECT_EQ(debris.color.g, 0.60f);
        if (r.kind == PHYSICS_PROP_BOX) {
            EXPECT_EQ(debris.half_width, 0.22f);
            const b2Rot q = b2Body_GetRotation(debris.body);
            const float angle = std::atan2(q.s, q.c);
            // Angles up to 3 radians stay below pi, so atan2 returns them without wrapping to
            // negative. The small allowance covers rounding in the sine and cosine.
            EXPECT_GE(angle, -1e-6f);  // SDL_randf() x 3 radians
            EXPECT_LT(angle, 3.0f);
        } else {
            EXPECT_EQ(debris.radius, 0.26f);
        }
        const b2Vec2 at = b2Body_GetPosition(debris.body);
        EXPECT_EQ(at.x, 5.0f + static_cast<float>(spawned));
        EXPECT_EQ(at.y, 3.0f);
    }
    EXPECT_EQ(physics_demo->spawned, 5);
}

TEST(PhysicsDemo, SwingDirectionFromHeldKeys) {
    struct row {
        std::vector<SDL_Scancode> held;
        int32_t direction;
    };
    const row rows[] = {
        {{}, 0},
        {{SDL_SCANCODE_LEFT}, -1},
        {{SDL_SCANCODE_A}, -1},
        {{SDL_SCANCODE_LEFT, SDL_SCANCODE_A}, -1},
        {{SDL_SCANCODE_RIGHT}, 1},
        {{SDL_SCANCODE_D}, 1},
        {{SDL_SCANCODE_LEFT, SDL_SCANCODE_RIGHT}, 0},
        {{SDL_SCANCODE_A, SDL_SCANCODE_D}, 0},
        {{SDL_SCANCODE_UP, SDL_SCANCODE_W, SDL_SCANCODE_S}, 0},
    };
    for (const row& r : rows) {
        // A fresh array for each row, so no key stays down from the row before. Two keys for one
        // side still give 1 or -1, and opposite sides cancel to 0.
        bool keys[SDL_SCANCODE_COUNT] = {};
        std::string name;
        for (const SDL_Scancode code : r.held) {
            keys[code] = true;
            name += SDL_GetScancodeName(code) + std::string(" ");
        }
        EXPECT_EQ(physics_demo_swing_direction(keys), r.direction) << name;
    }
}

TEST(PhysicsDemo, SetUpTwiceKeepsTheScene) {
    ASSERT_TRUE(physics_demo_scene_setup());
    // Leaves a mark: a second set-up that rebuilt the scene would bring the count back to 0.
    physics_demo_fire_cannonball();
    const physics_demo_record* record = physics_demo;
    EXPECT_TRUE(physics_demo_scene_setup());
    EXPECT_EQ(physics_demo, record);
    EXPECT_EQ(physics_demo->spawned, 1);
    physics_demo_scene_cleanup();
    EXPECT_EQ(physics_demo, nullptr);
    physics_demo_scene_cleanup();  // nothing left to free
}

// A rebuild that stops part way keeps what it built and drops the old ball;
// one that cannot make a world leaves nothing to step, draw or spawn into.
TEST_F(PhysicsScene, FailedRebuildKeepsWhatItBuilt) {
    log_capture log;
    // Room for ten props, so the eleventh must grow the list.
    physics_props_cleanup(physics_demo->props);
    SDL_free(physics_demo->props);
    physics_demo->props = physics_props_new(10, 16);
    ASSERT_NE(physics_demo->props, nullptr);
    {
        // Growing fails only inside this block, so the checks and steps that follow run outside
        // it.
        failing_realloc failing;
        failing_realloc::fail = true;
        physics_demo_rebuild();
    }
    EXPECT_TRUE(b2World_IsValid(physics_demo->world));
    EXPECT_EQ(prop_count(), 10);  // the yard and seven links
    // The previous ball belonged to the world that was replaced, so keeping its id would leave a
    // reference to a body that is gone.
    EXPECT_TRUE(B2_IS_NULL(physics_demo->ball));
    const auto errors = log.errors();
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].rfind("ERROR: [PHYSICS_DEMO] Memory allocation failed while growing the array", 0), 0u)
        << errors[0];
    steps(5);  // no ball to swing; the partial chain falls
    // Prop 9 is the seventh and lowest link built. previous_position is its pose before the latest
    // step, so a lower y means it is still moving down.
    EXPECT_LT(b2Body_GetPosition(prop(9).body).y, prop(9).previous_position.y);

    // No world slot left for the rebuild.
    b2DestroyWorld(physics_demo->world);
    std::vector<b2WorldId> others;
    const b2WorldDef def = b2DefaultWorldDef();
    // Box2D has a fixed number of world slots and returns a null id once they are used up. The
    // loop also takes the slot just released, so the rebuild cannot get it back.
    for (b2WorldId id = b2CreateWorld(&def); B2_IS_NON_NULL(id); id = b2CreateWorld(&def)) others.push_back(id);
    log.clear();
    // A value other than 0 shows that the count is left alone, both by the failed rebuild and by
    // the spawn calls after it.
    physics_demo->spawned = 3;
    physics_demo_rebuild();
    EXPECT_FALSE(b2World_IsValid(physics_demo->world));
    EXPECT_EQ(prop_count(), 0);
    ASSERT_EQ(log.errors().size(), 1u);
    EXPECT_EQ(log.errors()[0], "ERROR: [PHYSICS_DEMO] Creating the physics world failed");
    physics_demo_fire_cannonball();
    physics_demo_drop_debris(5.0f, 5.0f);
    steps(1);
    EXPECT_EQ(prop_count(), 0);
    EXPECT_EQ(physics_demo->spawned, 3);

    // Slots must be free again before the rebuild, which also shows that a scene recovers from the
    // failed one.
    for (const b2WorldId id : others) b2DestroyWorld(id);
    physics_demo_rebuild();
    EXPECT_EQ(prop_count(), SCENE_PROPS);
    EXPECT_EQ(physics_demo->spawned, 0);
}

// The typed array over props: an index outside the count reads all zeros,
// removal fills the hole with the last prop.
TEST(PhysicsProps, ZeroElementOutsideAndLastFillsTheHole) {
    physics_props* props = physics_props_new(2, 1);
    ASSERT_NE(props, nullptr);
    for (int32_t i = 0; i < 3; i++) {
        physics_prop p = {};
        // The radius labels each prop with 1, 2 or 3, so the checks can tell which one ended up
        // where. The third add exceeds the capacity of 2 and grows it by the step of 1.
        p.radius = static_cast<float>(i + 1);
        ASSERT_TRUE(physics_props_add(props, &p));
    }
    EXPECT_EQ(props->capacity, 3);
    const physics_prop outside = physics_props_get(props, 3);
    EXPECT_TRUE(B2_IS_NULL(outside.body));
    EXPECT_EQ(outside.radius, 0.0f);
    EXPECT_EQ(outside.color.a, 0.0f);
    EXPECT_EQ(physics_props_get(props, -1).kind, 0);
    // Removing index 0 from 1, 2, 3 leaves 3, 2: the order is not kept, so an index held across a
    // removal may name another prop.
    physics_props_remove(props, 0);
    EXPECT_EQ(physics_props_get(props, 0).radius, 3.0f);
    // The target starts without room, so the move has to grow it before it takes radius 2 from the
    // source.
    physics_props* other = physics_props_new(0, 4);
    ASSERT_TRUE(physics_props_move(props, 1, other));
    EXPECT_EQ(physics_props_get(other, 0).radius, 2.0f);
    EXPECT_EQ(props->count, 1);
    physics_props_reset(props);
    EXPECT_EQ(props->count, 0);
    // A reset empties the list but keeps its storage for the next fill.
    EXPECT_EQ(props->capacity, 3);
    for (physics_props* list : {props, other}) {
        physics_props_cleanup(list);
        SDL_free(list);
    }
}

}  // namespace
