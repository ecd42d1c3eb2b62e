// The platformer character's state machine at steps of 1/60 s: the state
// table, jumping with its buffer and coyote time, attack cancels, clip
// lengths, hits and death, and the history ring.
#include <gtest/gtest.h>

#include <climits>
#include <initializer_list>
#include <string>

#include "kit/fireknight_animations.h"
#include "kit/player.h"

namespace {

constexpr double DT = 1.0 / 60.0;
constexpr SDL_FRect FLOOR = {0, 100, 2000, 100};  // top at y 100
constexpr SDL_FPoint ON_FLOOR = {100, 100};

// A player in a level of solid rectangles.
struct sim {
    colliders_rects* solids = colliders_new_rects();
    colliders_tris* slopes = colliders_new_tris();
    player p{};

    explicit sim(std::initializer_list<SDL_FRect> rects = {FLOOR}, SDL_FPoint spawn = ON_FLOOR) {
        for (const SDL_FRect& r : rects) colliders_rects_add(solids, &r);
        player_init(&p, spawn, solids, slopes);
    }
    ~sim() {
        colliders_rects_cleanup(solids);
        colliders_tris_cleanup(slopes);
        SDL_free(solids);
        SDL_free(slopes);
    }
    sim(const sim&) = delete;
    sim& operator=(const sim&) = delete;

    void step(const player_intent& intent = {}) { player_fixed_update(&p, &intent, solids, slopes, DT); }
    // Steps with the intent while the state stays; the steps taken, at most limit.
    int steps_in(int32_t state, const player_intent& intent, int limit = 600) {
        int n = 0;
        while (p.state == state && n < limit) {
            step(intent);
            n++;
        }
        return n;
    }
};

player_intent move(float x) { return {x, false, false, 0, false, false, false}; }
player_intent jump(float x = 0) { return {x, true, false, 0, false, false, false}; }
player_intent roll(float x = 0) { return {x, false, true, 0, false, false, false}; }
player_intent attack(int32_t number, float x = 0) { return {x, false, false, number, false, false, false}; }
player_intent special() { return {0, false, false, 0, true, false, false}; }
player_intent defend() { return {0, false, false, 0, false, true, false}; }
player_intent hurt() { return {0, false, false, 0, false, false, true}; }

TEST(Player, InitStandsIdleWithFullHealth) {
    sim s;
    EXPECT_EQ(s.p.state, PLAYER_IDLE);
    EXPECT_EQ(s.p.prev_state, 0);
    EXPECT_STREQ(player_state_name(s.p.prev_state), "NONE");
    EXPECT_EQ(s.p.state_time, 0.0);
    EXPECT_EQ(s.p.health, 3);
    EXPECT_EQ(s.p.body.facing, 1);
    EXPECT_EQ(s.p.body.w, 20);
    EXPECT_EQ(s.p.body.h, 40);
    EXPECT_EQ(s.p.history_count, 1);
    EXPECT_EQ(s.p.history[0], PLAYER_IDLE);
    EXPECT_TRUE(s.p.body.on_ground);
    EXPECT_EQ(s.p.anim.set, &fireknight_animations);
    EXPECT_EQ(s.p.anim.clip, 0);
    EXPECT_TRUE(s.p.anim.playing);

    sim air({FLOOR}, {100, 50});
    EXPECT_FALSE(air.p.body.on_ground);
    air.step();
    EXPECT_EQ(air.p.state, PLAYER_FALL);
}

TEST(Player, EveryStateHasItsNameAndClip) {
    struct row {
        int32_t state;
        const char* name;
        const char* clip;
    };
    const row rows[] = {
        {PLAYER_IDLE, "IDLE", "idle"},      {PLAYER_RUN, "RUN", "run"},          {PLAYER_JUMP, "JUMP", "j_up"},
        {PLAYER_FALL, "FALL", "j_down"},    {PLAYER_ROLL, "ROLL", "roll"},       {PLAYER_ATK1, "ATK1", "1_atk"},
        {PLAYER_ATK2, "ATK2", "2_atk"},     {PLAYER_ATK3, "ATK3", "3_atk"},      {PLAYER_SPATK, "SPATK", "sp_atk"},
        {PLAYER_AIRAT, "AIRAT", "air_atk"}, {PLAYER_DEFND, "DEFND", "defend"}, {PLAYER_HURT, "HURT", "take_hit"},
        {PLAYER_DEATH, "DEATH", "death"},
    };
    for (const row& r : rows) {
        EXPECT_STREQ(player_state_name(r.state), r.name);
        const int32_t clip = player_states[r.state].clip;
        ASSERT_GE(clip, 0) << r.name;
        ASSERT_LT(clip, FIREKNIGHT_CLIP_COUNT) << r.name;
        EXPECT_STREQ(fireknight_clips[clip].name, r.clip) << r.name;
    }
    for (int32_t outside : {0, -1, 14, INT_MIN, INT_MAX}) EXPECT_STREQ(player_state_name(outside), "NONE");
}

// A player whose state is outside the table (or row 0, which has no update)
// keeps it, and its body still falls.
TEST(Player, AStateWithoutAnUpdateStays) {
    for (int32_t state : {0, -1, 14, INT_MAX}) {
        sim s({FLOOR}, {100, 50});
        s.p.state = state;
        for (int i = 0; i < 30; i++) s.step(move(1));
        EXPECT_EQ(s.p.state, state);
        EXPECT_GT(s.p.body.y, 50) << state;
    }
}

TEST(Player, AJumpPressIsKeptForSevenStepsAndNeverJumpsInTheAir) {
    // The step in which a jump from the floor lands.
    int landing = 0;
    {
        sim s;
        s.step(jump());
        ASSERT_EQ(s.p.state, PLAYER_JUMP);
        while (!s.p.body.on_ground && landing < 300) {
            // Presses while rising neither jump again nor slow the rise down.
            const float vel_y = s.p.body.vel_y;
            s.step(jump());
            if (s.p.state == PLAYER_JUMP) {
                EXPECT_GT(s.p.body.vel_y, vel_y);
            }
            landing++;
        }
        ASSERT_GT(landing, 60);
        EXPECT_EQ(s.p.body.y, 100);
    }
    struct row {
        int before;  // steps before the landing step
        int32_t after_landing;
    };
    for (const row& r : {row{6, PLAYER_JUMP}, row{7, PLAYER_IDLE}, row{1, PLAYER_JUMP}}) {
        sim s;
        s.step(jump());
        for (int i = 1; i <= landing; i++) s.step(i == landing - r.before ? jump() : player_intent{});
        ASSERT_TRUE(s.p.body.on_ground);
        EXPECT_EQ(s.p.state, PLAYER_FALL) << r.before << " steps before: the landing step itself";
        s.step();
        EXPECT_EQ(s.p.state, r.after_landing) << r.before << " steps before";
    }
}

TEST(Player, CoyoteTimeJumpsJustAfterALedge) {
    constexpr SDL_FRect LEDGE = {0, 100, 200, 300};
    // The first step that ends off the ledge, running right from x 150.
    int off = 0;
    {
        sim s({LEDGE}, {150, 100});
        while (s.p.body.on_ground && off < 100) {
            s.step(move(1));
            off++;
        }
        ASSERT_FALSE(s.p.body.on_ground);
    }
    struct row {
        int later;  // steps after leaving the ground
        int32_t state;
    };
    for (const row& r : {row{1, PLAYER_JUMP}, row{3, PLAYER_JUMP}, row{5, PLAYER_JUMP}, row{8, PLAYER_FALL}}) {
        sim s({LEDGE}, {150, 100});
        for (int i = 0; i < off + r.later - 1; i++) s.step(move(1));
        s.step(jump(1));
        EXPECT_EQ(s.p.state, r.state) << r.later << " steps later";
        // In the air the ground is not remembered again: pressing on gives
        // FALL after JUMP and nothing more.
        const int32_t entered = s.p.history_count;
        for (int i = 0; i < 100 && !s.p.body.on_ground; i++) {
            s.step(jump(1));
            EXPECT_EQ(s.p.coyote, 0.0) << r.later;
        }
        EXPECT_EQ(s.p.history_count, entered + (r.state == PLAYER_JUMP ? 1 : 0)) << r.later;
        EXPECT_EQ(s.p.state, PLAYER_FALL) << r.later;
    }
}

TEST(Player, AHeadBumpEndsTheJump) {
    sim s({FLOOR, {0, 0, 2000, 50}});  // 10 px above the head
    s.step(jump());
    ASSERT_EQ(s.p.state, PLAYER_JUMP);
    int steps = 0;
    while (s.p.state == PLAYER_JUMP && steps < 20) {
        s.step();
        steps++;
    }
    EXPECT_EQ(s.p.state, PLAYER_FALL);
    EXPECT_LT(steps, 10);
    EXPECT_EQ(s.p.body.y, 90) << "stopped with the head on the ceiling";
}

// What the ground and the air make of the combat presses.
TEST(Player, CombatPressesOnTheGroundAndInTheAir) {
    struct row {
        const char* label;
        player_intent intent;
        bool in_air;
        int32_t state;
    };
    const row rows[] = {
        {"attack 1", attack(1), false, PLAYER_ATK1},
        {"attack 2", attack(2), false, PLAYER_ATK2},
        {"attack 3", attack(3), false, PLAYER_ATK3},
        {"special and attack 2", {0, false, false, 2, true, false, false}, false, PLAYER_SPATK},
        {"attack while defending", {0, false, false, 1, false, true, false}, false, PLAYER_ATK1},
        {"defend", defend(), false, PLAYER_DEFND},
        {"roll", roll(), false, PLAYER_ROLL},
        {"attack 4", attack(4), false, PLAYER_IDLE},
        {"attack -1", attack(-1), false, PLAYER_IDLE},
        {"attack 2^31 - 1", attack(INT_MAX), false, PLAYER_IDLE},
        {"attack 4 while defending", {0, false, false, 4, false, true, false}, false, PLAYER_DEFND},
        {"attack 2 in the air", attack(2), true, PLAYER_AIRAT},
        {"special in the air", special(), true, PLAYER_AIRAT},
        {"special and attack 2 in the air", {0, false, false, 2, true, false, false}, true, PLAYER_AIRAT},
        {"attack 4 in the air", attack(4), true, PLAYER_AIRAT},
        {"defend in the air", defend(), true, PLAYER_FALL},
        {"roll in the air", roll(), true, PLAYER_FALL},
    };
    for (const row& r : rows) {
        sim s({FLOOR}, r.in_air ? SDL_FPoint{100, 0} : ON_FLOOR);
        if (r.in_air) s.step();
        s.step(r.intent);
        EXPECT_EQ(s.p.state, r.state) << r.label << ": " << player_state_name(s.p.state);
    }
}

TEST(Player, DefendHoldsStillUntilReleased) {
    sim s;
    s.step(defend());
    ASSERT_EQ(s.p.state, PLAYER_DEFND);
    for (const player_intent& other : {jump(1), roll(1), attack(1, 1), special()}) {
        player_intent held = other;
        held.defend = true;
        s.step(held);
        EXPECT_EQ(s.p.state, PLAYER_DEFND);
        EXPECT_EQ(s.p.body.vel_x, 0);
    }
    s.step(move(-1));
    EXPECT_EQ(s.p.state, PLAYER_RUN);
}

TEST(Player, RollMovesInTheFacingDirectionForPointEightSeconds) {
    sim s({FLOOR}, {1000, 100});
    s.step(move(-1));
    s.step(roll());
    ASSERT_EQ(s.p.state, PLAYER_ROLL);
    EXPECT_EQ(s.p.body.vel_x, -300);
    const float start = s.p.body.x;
    const int steps = s.steps_in(PLAYER_ROLL, move(1));  // the roll takes no input
    EXPECT_NEAR(steps, 48, 1);
    EXPECT_EQ(s.p.state, PLAYER_RUN);
    EXPECT_NEAR(s.p.body.x, start - 300 * steps * DT, 2);
}

// Holding right, attack then the step's intent at a time into the attack.
TEST(Player, AttackCancels) {
    struct row {
        const char* label;
        player_intent start;  // enters the attack
        int at;               // steps after the attack began
        player_intent then;   // at that step; its direction stays held after it
        int32_t state;        // after that step
        float vel_x;
        int32_t facing;
        bool runs_on;  // the attack is still on 60 steps in
    };
    const row rows[] = {
        {"new direction at 0.3 s", attack(1, 1), 18, move(-1), PLAYER_RUN, -250, -1, false},
        {"new direction at 0.2 s", attack(1, 1), 12, move(-1), PLAYER_ATK1, 0, 1, true},
        {"direction kept", attack(1, 1), 18, move(1), PLAYER_ATK1, 0, 1, true},
        {"jump at 0.3 s", attack(1, 1), 18, jump(1), PLAYER_JUMP, 250, 1, false},
        {"roll at 0.3 s", attack(1, 1), 18, roll(1), PLAYER_ROLL, 300, 1, false},
        {"jump at 0.05 s, gone by 0.25 s", attack(1, 1), 3, jump(1), PLAYER_ATK1, 0, 1, true},
        {"another attack at 0.3 s", attack(2, 1), 18, attack(3, 1), PLAYER_ATK2, 0, 1, true},
        {"ATK3, new direction at 0.3 s", attack(3, 1), 18, move(-1), PLAYER_ATK3, 0, 1, true},
        {"ATK3, new direction at 0.4 s", attack(3, 1), 24, move(-1), PLAYER_RUN, -250, -1, false},
        {"special, new direction at 0.3 s", {1, false, false, 0, true, false, false}, 18, move(-1), PLAYER_RUN,
         -250, -1, false},
    };
    for (const row& r : rows) {
        sim s;
        for (int i = 0; i < 5; i++) s.step(move(1));
        ASSERT_EQ(s.p.state, PLAYER_RUN);
        s.step(r.start);
        ASSERT_EQ(s.p.state, r.start.special ? PLAYER_SPATK : PLAYER_ATK1 + r.start.attack - 1) << r.label;
        EXPECT_EQ(s.p.body.vel_x, 0) << r.label;
        for (int i = 1; i < r.at; i++) s.step(move(1));
        s.step(r.then);
        EXPECT_EQ(s.p.state, r.state) << r.label << ": " << player_state_name(s.p.state);
        EXPECT_EQ(s.p.body.vel_x, r.vel_x) << r.label;
        EXPECT_EQ(s.p.body.facing, r.facing) << r.label;
        for (int i = r.at + 1; i < 60; i++) s.step(move(r.then.move_x));
        EXPECT_EQ(s.p.state >= PLAYER_ATK1 && s.p.state <= PLAYER_SPATK, r.runs_on) << r.label;
    }
}

// An attack that is not cancelled lasts as long as its clip (every frame
// 100 ms, so 6 steps a frame), then gives the grounded state or FALL.
TEST(Player, AnUncancelledStateLastsItsClip) {
    struct row {
        const char* label;
        player_intent start;
        bool in_air;
        int32_t state;
        int frames;
        int32_t after;
    };
    const row rows[] = {
        {"ATK1", attack(1), false, PLAYER_ATK1, 11, PLAYER_IDLE},
        {"ATK2", attack(2), false, PLAYER_ATK2, 19, PLAYER_IDLE},
        {"ATK3", attack(3), false, PLAYER_ATK3, 28, PLAYER_IDLE},
        {"SPATK", special(), false, PLAYER_SPATK, 18, PLAYER_IDLE},
        {"HURT", hurt(), false, PLAYER_HURT, 6, PLAYER_IDLE},
        {"AIRAT", attack(1), true, PLAYER_AIRAT, 8, PLAYER_FALL},
        {"HURT in the air", hurt(), true, PLAYER_HURT, 6, PLAYER_FALL},
    };
    for (const row& r : rows) {
        // In the air: high above a floor far below.
        sim s({{0, 2000, 2000, 100}}, r.in_air ? SDL_FPoint{100, 100} : SDL_FPoint{100, 2000});
        if (r.in_air) s.step();
        s.step(r.start);
        ASSERT_EQ(s.p.state, r.state) << r.label;
        const int steps = 1 + s.steps_in(r.state, {});
        EXPECT_NEAR(steps, 6 * r.frames, 1) << r.label;
        EXPECT_EQ(s.p.state, r.after) << r.label << ": " << player_state_name(s.p.state);
    }
}

TEST(Player, HitsCostHealthUntilDeath) {
    sim s;
    s.step(hurt());
    EXPECT_EQ(s.p.state, PLAYER_HURT);
    EXPECT_EQ(s.p.health, 2);
    s.step(hurt());  // ignored while hurt
    EXPECT_EQ(s.p.health, 2);
    s.steps_in(PLAYER_HURT, {});
    ASSERT_EQ(s.p.state, PLAYER_IDLE);
    s.step(hurt());
    EXPECT_EQ(s.p.state, PLAYER_HURT);
    EXPECT_EQ(s.p.health, 1);
    s.steps_in(PLAYER_HURT, {});
    s.step(move(1));
    ASSERT_EQ(s.p.state, PLAYER_RUN);
    s.step(hurt());  // the last point: the interrupt takes the step, not the run
    EXPECT_EQ(s.p.state, PLAYER_DEATH);
    EXPECT_EQ(s.p.health, 0);
    EXPECT_EQ(s.p.prev_state, PLAYER_RUN);
    EXPECT_EQ(s.p.body.vel_x, 0);

    // Death never ends by itself; its clip stops after 13 frames.
    int finished_at = 0;
    for (int i = 1; i <= 600; i++) {
        s.step(i % 2 ? jump(1) : hurt());
        if (s.p.anim.finished && !finished_at) finished_at = i;
        ASSERT_EQ(s.p.state, PLAYER_DEATH) << i;
    }
    EXPECT_NEAR(finished_at + 1, 13 * 6, 1);
    EXPECT_EQ(s.p.health, 0);
}

// The ring keeps the last eight states entered; its count can run past the
// largest i32 without its slot leaving the ring.
TEST(Player, HistoryRingKeepsTheLastEightStates) {
    sim s;
    s.step(move(1));   // RUN (2nd)
    s.step(move(0));   // IDLE
    s.step(defend());  // DEFND
    s.step(move(0));   // IDLE (5th)
    s.step(roll());    // ROLL
    s.steps_in(PLAYER_ROLL, {});  // IDLE
    s.step(jump());               // JUMP (8th)
    s.steps_in(PLAYER_JUMP, {});  // FALL
    s.steps_in(PLAYER_FALL, {});  // IDLE (10th)
    EXPECT_EQ(s.p.history_count, 10);
    const int32_t want[8] = {PLAYER_FALL, PLAYER_IDLE, PLAYER_IDLE, PLAYER_DEFND,
                             PLAYER_IDLE, PLAYER_ROLL, PLAYER_IDLE, PLAYER_JUMP};
    for (int i = 0; i < 8; i++) EXPECT_EQ(s.p.history[i], want[i]) << "slot " << i;

    s.p.history_count = INT_MAX;  // the next slot is 2^31 - 1 mod 8 = 7
    s.step(move(1));
    EXPECT_EQ(s.p.history[7], PLAYER_RUN);
    EXPECT_EQ(s.p.history_count, INT_MIN);
    s.step(move(0));
    EXPECT_EQ(s.p.history[0], PLAYER_IDLE);
    EXPECT_EQ(s.p.history_count, INT_MIN + 1);
    s.step(move(1));
    EXPECT_EQ(s.p.history[1], PLAYER_RUN);
    EXPECT_EQ(s.p.history[7], PLAYER_RUN);
    EXPECT_EQ(s.p.health, 3) << "nothing written outside the ring";
}

}  // namespace
