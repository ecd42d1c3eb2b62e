// The platformer screen: the generated castle level played through by a
// simple script; the camera; and inside a started engine its set-up, the
// intent it builds from held keys and latched presses, respawns, the panel
// and the mirrored knight.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "engine/main.h"
#include "engine/storage.h"
#include "input/input.h"
#include "kit/player.h"
#include "screens/platformer_demo.h"
#include "screens/platformer_demo_internal.h"
#include "tests/support/debug_text.h"
#include "tests/support/failing_calloc.h"
#include "tests/support/key_event.h"
#include "tests/support/log_capture.h"
#include "tests/support/started_engine.h"
#include "tests/support/temp_dir.h"

namespace fs = std::filesystem;

namespace {

// Checks the platformer at three depths: the player code alone on the real level, the camera
// arithmetic as plain functions, and the whole screen inside a started engine. In the engine
// tests, input takes two paths that meet in the next fixed update: held keys are read from an
// array the tests fill, while presses arrive as key-down events and are latched until a step uses
// them. The fixture's demo pointer refers to the screen's live record, so tests set the knight's
// state directly, step, and read the result back.
constexpr double DT = 1.0 / 60.0;
// Relative to the program's folder. A row of four values is a rectangle and one of six a triangle.
constexpr const char* COLLISIONS = "assets/fireknight/tilemaps/castle-tilemap-collisions.csv";

// Runs right, and presses jump on the ground when the last step made no
// headway or when there is no ground within 16 px below a point just ahead.
player_intent run_and_jump(const player& p, const colliders_rects* solids, const colliders_tris* slopes,
                           float last_x) {
    // All fields start at zero or false, so only running right and jumping are ever asked for.
    player_intent intent{};
    intent.move_x = 1;
    const player_body& body = p.body;
    // In the air the script just keeps running; a jump is decided on the ground only.
    if (!body.on_ground) return intent;
    // body.x is the middle of the body and body.y its feet. With the knight 20 px wide at x 100
    // the probe is at 114, 4 px beyond its right edge.
    const float ahead = body.x + body.w / 2 + 4;
    // One pixel wide and 16 px deep from the feet down, since y grows downward. A step down of
    // less than 16 px is walked, not jumped.
    const SDL_FRect below = {ahead, body.y, 1, 16};
    float surface = 0;
    // Solids and slopes are stored apart, so both are asked. A slope counts when its surface is
    // within 16 px above or below the feet, so rising ground is no ledge.
    const bool ground = colliders_rect_inside_rect(&below, solids) != -1 ||
                        (player_body_slope_surface_y(slopes, ahead, &surface) && std::fabs(surface - body.y) < 16);
    intent.jump = body.x <= last_x || !ground;
    return intent;
}

TEST(PlatformerLevel, ARunnerThatJumpsWhenBlockedOrAtALedgeCrossesIt) {
    ASSERT_TRUE(storage_setup());
    colliders_rects* solids = colliders_new_rects();
    colliders_tris* slopes = colliders_new_tris();
    ASSERT_TRUE(colliders_load_csv(solids, slopes, nullptr, nullptr, COLLISIONS, 1.0f));
    player p;
    player_init(&p, {100, 416}, solids, slopes);
    // Lies left of the spawn, so the first step does not look blocked.
    float last_x = -1;
    int steps = 0;
    // Allows one minute of game time, so a runner that gets stuck ends the loop and is reported
    // with its position and state below.
    for (; steps < 60 * 60 && p.body.x <= 1800; steps++) {
        const player_intent intent = run_and_jump(p, solids, slopes, last_x);
        // Stored before the update, so the next call compares two successive positions.
        last_x = p.body.x;
        player_fixed_update(&p, &intent, solids, slopes, DT);
        // 544 is the bottom of the world; feet below it mean the runner fell through a gap.
        ASSERT_LE(p.body.y, 544) << "fell out at x " << p.body.x << " after " << steps << " steps";
        const SDL_FRect rect = player_body_rect(&p.body);
        // Tested after each step, so even a brief overlap with a solid fails at the place where it
        // happens. The lookup returns -1 when nothing overlaps.
        ASSERT_EQ(colliders_rect_inside_rect(&rect, solids), -1) << "inside a solid at " << p.body.x << "," << p.body.y;
    }
    EXPECT_GT(p.body.x, 1800) << "stuck at " << p.body.x << "," << p.body.y << " in " << player_state_name(p.state);
    EXPECT_EQ(p.health, 3);
    RecordProperty("steps", steps);
    // The clean-ups release the lists' contents; the lists themselves are freed separately.
    colliders_rects_cleanup(solids);
    colliders_tris_cleanup(slopes);
    SDL_free(solids);
    SDL_free(slopes);
    storage_cleanup();
}

TEST(PlatformerCamera, FollowsOutsideTheDeadZoneAndStaysInTheWorld) {
    constexpr float W = 1280.0f / 3;  // visible in a 1280 x 720 view
    constexpr float H = 240.0f;
    struct row {
        const char* label;
        float camera, target, view, low, high, world;
        float want;
    };
    // low and high bound the dead zone as fractions of the view. A target at 0.7 of the view is
    // 0.05 beyond the right bound, so the camera moves by 0.05 x 426.67 = 21.3 px. Afterwards the
    // result is clamped between 0 and world minus view: near the right end the target asks for
    // 1622.7 but gets 1920 - 426.67 = 1493.3.
    const row rows[] = {
        {"centred on the spawn, clamped to the left edge", 100 - W / 2, 100, W, 0.35f, 0.65f, 1920, 0},
        {"inside the dead zone", 500, 500 + 0.5f * W, W, 0.35f, 0.65f, 1920, 500},
        {"at its right edge", 500, 500 + 0.65f * W, W, 0.35f, 0.65f, 1920, 500},
        {"at its left edge", 500, 500 + 0.35f * W, W, 0.35f, 0.65f, 1920, 500},
        {"past its right edge", 500, 500 + 0.7f * W, W, 0.35f, 0.65f, 1920, 500 + 0.05f * W},
        {"before its left edge", 500, 500 + 0.3f * W, W, 0.35f, 0.65f, 1920, 500 - 0.05f * W},
        {"at the world's right end", 1600, 1900, W, 0.35f, 0.65f, 1920, 1920 - W},
        {"a view wider than the world", 50, 1000, 2000, 0.35f, 0.65f, 1920, 0},
        {"centred on the spawn, down", 416 - H / 2, 416, H, 0.4f, 0.6f, 544, 296},
        {"at the world's bottom", 296, 540, H, 0.4f, 0.6f, 544, 304},
        {"at the world's top", 100, 50, H, 0.4f, 0.6f, 544, 0},
    };
    for (const row& r : rows) {
        EXPECT_NEAR(platformer_demo_camera_axis(r.camera, r.target, r.view, r.low, r.high, r.world), r.want, 1e-3)
            << r.label;
    }
    // The two axes with the screen's dead zone and world.
    const SDL_FPoint at_spawn = platformer_demo_camera({100 - W / 2, 296}, {100, 416}, W, H);
    // Centring asks for 100 - 213.3 = -113.3, which is clamped to 0. Down the screen 296 is within
    // the limit of 544 - 240 = 304 and stays.
    EXPECT_EQ(at_spawn.x, 0);
    EXPECT_EQ(at_spawn.y, 296);
    const SDL_FPoint far = platformer_demo_camera({0, 296}, {400, 540}, W, H);
    // Both axes move at once here: x follows to 122.7, while y would follow to 396 and stops at
    // 304.
    EXPECT_NEAR(far.x, 400 - 0.65f * W, 1e-3);
    EXPECT_EQ(far.y, 304);
    // The view is 2000 px wide and the world 1920, so there is no room to scroll and the camera
    // stays at the left edge.
    EXPECT_EQ(platformer_demo_camera({0, 0}, {100, 300}, 6000.0f / 3, 1000).x, 0);
}

// Held keys come from the input module's keyboard state, set here.
bool held_keys[SDL_SCANCODE_COUNT];
// Has the form of SDL_GetKeyboardState, whose count pointer may be null. It returns the array
// itself, so later changes to held_keys show without setting the function again.
const bool* test_keyboard(int* numkeys) {
    if (numkeys) *numkeys = SDL_SCANCODE_COUNT;
    return held_keys;
}

// A key press as the US layout reports it.
void send_key(SDL_Scancode scancode) {
    // The delivery can fail fatally, and such a failure leaves only the function it occurs in;
    // callers therefore wrap this in ASSERT_NO_FATAL_FAILURE.
    deliver_key_down(SDL_GetKeyFromScancode(scancode, SDL_KMOD_NONE, false), scancode);
}

class PlatformerDemo : public started_engine {
protected:
    void SetUp() override {
        started_engine::SetUp();
        // Without a started engine nothing of the screen is set up, and demo stays null.
        if (!ready()) return;
        SDL_PumpEvents();
        // Events from the engine's start are thrown away, so that no press the test did not send
        // reaches the screen.
        SDL_FlushEvents(SDL_EVENT_FIRST, SDL_EVENT_LAST);
        // The array is global and outlives a test, so keys left down by the previous one are
        // released first.
        SDL_memset(held_keys, 0, sizeof(held_keys));
        _input_set_keyboard_state(test_keyboard);
        ASSERT_TRUE(platformer_demo_setup());
        demo = platformer_demo_state();
        ASSERT_NE(demo, nullptr);
    }
    void TearDown() override {
        // The clean-up accepts a screen that a test has already cleaned up, so tests may do so
        // themselves.
        if (started) platformer_demo_cleanup();
        _input_set_keyboard_state(nullptr);
        // The keyboard function and the collision path are global too; both are cleared so that
        // they do not carry over into a later test.
        _platformer_demo_set_collision_path(nullptr);
        started_engine::TearDown();
    }

    static std::string line(int32_t index) {
        char text[PLATFORMER_DEMO_LINE_SIZE];
        platformer_demo_panel_line(index, text, sizeof(text));
        return text;
    }
    static std::string history(size_t size = 160) {
        // Filled with x and one byte longer than the size passed on. A missing terminator would
        // leave x characters in the result, and with size 0 the untouched x comes back.
        std::string text(size + 1, 'x');
        platformer_demo_history_text(text.data(), size);
        return text.substr(0, text.find('\0'));
    }
    void respawn() {
        // Resets the knight and the camera flag only; held keys and latched presses are left as
        // they are.
        player_init(&demo->player, {100, 416}, demo->solids, demo->slopes);
        demo->camera_ready = false;
    }
    void step() { platformer_demo_fixed_update(DT); }

    // Refers to the screen's own record, so it must not be read after a test has called
    // platformer_demo_cleanup.
    platformer_demo_record* demo = nullptr;
};

// The shapes of the collision file, counted by their values.
void count_shapes(int* rects, int* tris) {
    // Reads the file without the game's loader, so the two counts are independent of the code they
    // check.
    std::ifstream in(started_engine::program_folder() / COLLISIONS);
    std::string text;
    *rects = *tris = 0;
    while (std::getline(in, text)) {
        // Three commas separate the four values of a rectangle, five the six values of a triangle;
        // other lines count as neither.
        const long commas = std::count(text.begin(), text.end(), ',');
        *rects += commas == 3;
        *tris += commas == 5;
    }
}

bool later_callback_ran = false;
bool later_callback(SDL_Event*) {
    later_callback_ran = true;
    return true;
}

TEST_F(PlatformerDemo, StandsTheKnightAtTheSpawnOnTheLevelsColliders) {
    int rects = 0;
    int tris = 0;
    count_shapes(&rects, &tris);
    // An unreadable file would give 0 shapes, and comparing 0 with an empty level would prove
    // nothing.
    ASSERT_GT(rects, 0);
    ASSERT_GT(tris, 0);
    EXPECT_EQ(demo->solids->count, rects);
    EXPECT_EQ(demo->slopes->count, tris);
    const player& p = demo->player;
    EXPECT_EQ(p.state, PLAYER_IDLE);
    EXPECT_EQ(p.body.x, 100);
    EXPECT_EQ(p.body.y, 416);
    EXPECT_TRUE(p.body.on_ground);
    EXPECT_FALSE(demo->camera_ready);
    ASSERT_NE(demo->sheet, nullptr);
    ASSERT_NE(demo->grid, nullptr);
    EXPECT_TRUE(platformer_demo_setup()) << "a second set-up succeeds at once";
    EXPECT_EQ(platformer_demo_state(), demo);

    const std::string want[PLATFORMER_DEMO_PANEL_LINES] = {
        "STATE  IDLE   0.00s   from NONE",
        "POS      100.0   416.0   VEL     0.0     0.0",
        "GROUND yes    FACING right",
        "COYOTE 0.000  BUFFER 0.000",
        "INTENT move +0  jump -  roll -  atk 0  sp -  def -",
        "HEALTH 3",
        "HIST   IDLE",
        "KEYS   arrows/AD move  space/Z jump  shift/X roll",
        "       JKL attack  U special  I air atk  S defend  H hurt",
        "DRAWN  blue solid   green body   red slopes",
    };
    for (int32_t i = 0; i < PLATFORMER_DEMO_PANEL_LINES; i++) EXPECT_EQ(line(i), want[i]) << "line " << i + 1;
    // Index 10 is one past the last line; it and a negative index give empty text.
    EXPECT_EQ(line(10), "");
    EXPECT_EQ(line(-1), "");

    // Left held and Z pressed: a jump to the left, and the key-down event
    // goes on to the callbacks after the screen's.
    ASSERT_TRUE(engine_add_callback(SDL_EVENT_KEY_DOWN, later_callback));
    later_callback_ran = false;
    held_keys[SDL_SCANCODE_LEFT] = true;
    ASSERT_NO_FATAL_FAILURE(send_key(SDL_SCANCODE_Z));
    // Removed before the step, so the callback does not stay registered for the rest of the test.
    engine_remove_callback(SDL_EVENT_KEY_DOWN, later_callback);
    EXPECT_TRUE(later_callback_ran);
    step();
    EXPECT_EQ(line(0), "STATE  JUMP   0.00s   from IDLE");
    // 250 / 60 px left and (-275 + 400 / 60) / 60 px up, rounded.
    EXPECT_EQ(line(1), "POS       96.0   412.0   VEL  -250.0  -268.3");
    EXPECT_EQ(line(2), "GROUND no     FACING left");
    // The buffer is empty again because the press was turned into a jump in the same step.
    EXPECT_EQ(line(3), "COYOTE 0.000  BUFFER 0.000");
    EXPECT_EQ(line(4), "INTENT move -1  jump PRESS  roll -  atk 0  sp -  def -");
    EXPECT_EQ(line(6), "HIST   IDLE > JUMP");
    held_keys[SDL_SCANCODE_S] = true;
    step();
    EXPECT_EQ(line(0).substr(0, 32), "STATE  JUMP   0.02s   from IDLE");
    // The press lasted for one step, while the held keys still count: left goes on moving and S
    // shows as defend although the knight is in the air.
    EXPECT_EQ(line(4), "INTENT move -1  jump -  roll -  atk 0  sp -  def HELD");
}

TEST_F(PlatformerDemo, IntentFromHeldKeysAndLatchedPresses) {
    struct press {
        SDL_Scancode scancode;
        SDL_Keycode code;
        bool repeat;
    };
    // Builds an ordinary first press with the key code of the unmodified layout. Rows that need a
    // repeat or a mismatched code spell the press out.
    const auto key = [](SDL_Scancode scancode) {
        return press{scancode, SDL_GetKeyFromScancode(scancode, SDL_KMOD_NONE, false), false};
    };
    struct row {
        const char* label;
        std::vector<SDL_Scancode> held;
        std::vector<press> presses;
        bool in_air;
        player_intent want;
    };
    const row rows[] = {
        {"nothing", {}, {}, false, {}},
        {"left", {SDL_SCANCODE_LEFT}, {}, false, {-1, false, false, 0, false, false, false}},
        {"A", {SDL_SCANCODE_A}, {}, false, {-1, false, false, 0, false, false, false}},
        {"right", {SDL_SCANCODE_RIGHT}, {}, false, {1, false, false, 0, false, false, false}},
        {"D", {SDL_SCANCODE_D}, {}, false, {1, false, false, 0, false, false, false}},
        {"left and right", {SDL_SCANCODE_LEFT, SDL_SCANCODE_RIGHT}, {}, false, {}},
        {"A and D", {SDL_SCANCODE_A, SDL_SCANCODE_D}, {}, false, {}},
        {"left and D", {SDL_SCANCODE_LEFT, SDL_SCANCODE_D}, {}, false, {}},
        {"S", {SDL_SCANCODE_S}, {}, false, {0, false, false, 0, false, true, false}},
        {"Z", {}, {key(SDL_SCANCODE_Z)}, false, {0, true, false, 0, false, false, false}},
        {"space", {}, {key(SDL_SCANCODE_SPACE)}, false, {0, true, false, 0, false, false, false}},
        {"an auto-repeated Z", {}, {{SDL_SCANCODE_Z, SDLK_Z, true}}, false, {}},
        {"X", {}, {key(SDL_SCANCODE_X)}, false, {0, false, true, 0, false, false, false}},
        {"left shift", {}, {key(SDL_SCANCODE_LSHIFT)}, false, {0, false, true, 0, false, false, false}},
        {"J", {}, {key(SDL_SCANCODE_J)}, false, {0, false, false, 1, false, false, false}},
        {"K", {}, {key(SDL_SCANCODE_K)}, false, {0, false, false, 2, false, false, false}},
        {"L", {}, {key(SDL_SCANCODE_L)}, false, {0, false, false, 3, false, false, false}},
        {"J then K", {}, {key(SDL_SCANCODE_J), key(SDL_SCANCODE_K)}, false, {0, false, false, 2, false, false, false}},
        {"L then J", {}, {key(SDL_SCANCODE_L), key(SDL_SCANCODE_J)}, false, {0, false, false, 1, false, false, false}},
        {"U", {}, {key(SDL_SCANCODE_U)}, false, {0, false, false, 0, true, false, false}},
        {"H", {}, {key(SDL_SCANCODE_H)}, false, {0, false, false, 0, false, false, true}},
        {"I on the ground", {}, {key(SDL_SCANCODE_I)}, false, {}},
        {"I in the air", {}, {key(SDL_SCANCODE_I)}, true, {0, false, false, 1, false, false, false}},
        {"K and I in the air", {}, {key(SDL_SCANCODE_K), key(SDL_SCANCODE_I)}, true,
         {0, false, false, 1, false, false, false}},
        {"K and I on the ground", {}, {key(SDL_SCANCODE_K), key(SDL_SCANCODE_I)}, false,
         {0, false, false, 2, false, false, false}},
        // By the physical key: a layout's "z" on the key where Z is not
        // does nothing, any character on the Z key jumps.
        {"z on the W key", {}, {{SDL_SCANCODE_W, SDLK_Z, false}}, false, {}},
        {"w on the Z key", {}, {{SDL_SCANCODE_Z, SDLK_W, false}}, false, {0, true, false, 0, false, false, false}},
    };
    for (const row& r : rows) {
        // Starts each row from the idle knight, so an action begun in the row before cannot
        // influence this one.
        respawn();
        if (r.in_air) {
            demo->player.body.y = 300;
            demo->player.body.on_ground = false;
        }
        SDL_memset(held_keys, 0, sizeof(held_keys));
        for (SDL_Scancode k : r.held) held_keys[k] = true;
        // Presses are delivered in the row's order before the step, so several of them meet in one
        // fixed update.
        for (const press& p : r.presses) ASSERT_NO_FATAL_FAILURE(deliver_key_down(p.code, p.scancode, p.repeat));
        step();
        // A reference to the live record: after the second step below it shows the new intent, not
        // a saved one.
        const player_intent& got = demo->intent;
        EXPECT_EQ(got.move_x, r.want.move_x) << r.label;
        EXPECT_EQ(got.jump, r.want.jump) << r.label;
        EXPECT_EQ(got.roll, r.want.roll) << r.label;
        EXPECT_EQ(got.attack, r.want.attack) << r.label;
        EXPECT_EQ(got.special, r.want.special) << r.label;
        EXPECT_EQ(got.defend, r.want.defend) << r.label;
        EXPECT_EQ(got.hurt, r.want.hurt) << r.label;
        // The next step has only the held keys.
        step();
        EXPECT_EQ(got.move_x, r.want.move_x) << r.label;
        EXPECT_EQ(got.defend, r.want.defend) << r.label;
        EXPECT_FALSE(got.jump || got.roll || got.special || got.hurt || got.attack != 0) << r.label;
    }
}

TEST_F(PlatformerDemo, RespawnsBelowTheWorldAndAfterDeath) {
    struct row {
        float y;
        bool respawns;
    };
    // Covers the edge: feet exactly at the world's bottom, 544, do not respawn, while one pixel
    // lower does.
    for (const row& r : {row{544, false}, row{545, true}, row{2000, true}}) {
        respawn();
        demo->camera_ready = true;
        demo->player.body.x = -500;  // nothing below
        demo->player.body.y = r.y;
        demo->player.body.on_ground = false;
        step();
        EXPECT_EQ(demo->player.body.x, r.respawns ? 100 : -500) << r.y;
        EXPECT_EQ(demo->player.body.y, r.respawns ? 416 : r.y) << r.y;
        // A respawn clears the flag that was set above; without one it stays set.
        EXPECT_EQ(demo->camera_ready, !r.respawns) << r.y;
    }

    respawn();
    // With one point of health left a single hurt is deadly.
    demo->player.health = 1;
    ASSERT_NO_FATAL_FAILURE(send_key(SDL_SCANCODE_H));
    held_keys[SDL_SCANCODE_RIGHT] = true;  // the dead do not walk
    step();
    ASSERT_EQ(demo->player.state, PLAYER_DEATH);
    EXPECT_EQ(demo->player.health, 0);
    // Set by hand so that the check at the end can see the respawn clear it.
    demo->camera_ready = true;
    // Starts at 1 because the step that killed the knight is already part of the clip. 13 frames
    // of 0.1 s take 1.3 s, or 78 steps, and the limit of 200 keeps a death that does not end from
    // looping on.
    int steps = 1;
    while (demo->player.state == PLAYER_DEATH && steps < 200) {
        EXPECT_EQ(demo->player.body.x, 100);
        step();
        steps++;
    }
    // The death clip's 13 frames of 100 ms, then a fresh knight in the step
    // that finishes it.
    EXPECT_NEAR(steps, 13 * 6, 1);
    EXPECT_EQ(demo->player.state, PLAYER_IDLE);
    EXPECT_EQ(demo->player.health, 3);
    // The history starts over as well and holds just the new idle state.
    EXPECT_EQ(demo->player.history_count, 1);
    EXPECT_FALSE(demo->camera_ready);
}

TEST_F(PlatformerDemo, HistoryTextIsBoundedAndOldestFirst) {
    player& p = demo->player;
    const auto fill = [&p](std::vector<int32_t> slots, int32_t count) {
        // All eight slots are written, so nothing remains from the row before.
        for (size_t i = 0; i < 8; i++) p.history[i] = i < slots.size() ? slots[i] : 0;
        p.history_count = count;
    };
    // The ring has eight slots and the count keeps rising. After ten entries the next one goes to
    // slot 10 % 8 = 2, so the oldest kept is there and reading runs from slot 2 to 7, then 0 and
    // 1.
    const std::vector<int32_t> ring = {PLAYER_FALL, PLAYER_IDLE, PLAYER_IDLE, PLAYER_DEFND,
                                       PLAYER_IDLE, PLAYER_ROLL, PLAYER_IDLE, PLAYER_JUMP};
    const std::string ten = "IDLE > DEFND > IDLE > ROLL > IDLE > JUMP > FALL > IDLE";
    struct row {
        const char* label;
        std::vector<int32_t> slots;
        int32_t count;
        size_t size;
        std::string want;
    };
    // A count of INT_MIN + 2 is 2^31 + 2 as an unsigned number. 2^31 divides by 8, so the oldest
    // is again in slot 2, whereas a signed remainder would be negative. Short buffers cut the text
    // but keep room for the terminator: 12 bytes hold the 11 characters of "IDLE > RUN " with its
    // trailing space.
    const row rows[] = {
        {"one entry", {PLAYER_IDLE}, 1, 160, "IDLE"},
        {"three", {PLAYER_IDLE, PLAYER_RUN, PLAYER_JUMP}, 3, 160, "IDLE > RUN > JUMP"},
        {"ten, from the oldest kept", ring, 10, 160, ten},
        {"a count past 2^31, wrapped", ring, INT_MIN + 2, 160, ten},
        {"no entries", {}, 0, 160, ""},
        {"a state outside the table", {99, PLAYER_RUN}, 2, 160, "NONE > RUN"},
        {"eight of the longest names", std::vector<int32_t>(8, PLAYER_SPATK), 8, 160,
         "SPATK > SPATK > SPATK > SPATK > SPATK > SPATK > SPATK > SPATK"},
        {"a buffer of 12", {PLAYER_IDLE, PLAYER_RUN, PLAYER_JUMP}, 3, 12, "IDLE > RUN "},
        {"a buffer of 5", {PLAYER_IDLE, PLAYER_RUN}, 2, 5, "IDLE"},
        {"a buffer of 1", {PLAYER_IDLE}, 1, 1, ""},
        {"a buffer of 0", {PLAYER_IDLE}, 1, 0, std::string(1, 'x')},
    };
    for (const row& r : rows) {
        fill(r.slots, r.count);
        EXPECT_EQ(history(r.size), r.want) << r.label;
    }
}

// Facing left, the knight is mirrored about its feet: the frame's anchor
// moves from 146 to 288 - 146 = 142.
TEST_F(PlatformerDemo, TurningMirrorsTheKnightAboutItsFeet) {
    constexpr SDL_Color STEEL = {128, 140, 160, 255};
    engine_apply_space(true);
    // The first tick also settles the camera, so its position may be read only afterwards.
    platformer_demo_tick();
    const frame_pixels right(engine_renderer());
    // World pixels are drawn three times as large, and the camera's offset is rounded to a whole
    // screen pixel first. With the camera at (0, 296) the feet at (100, 416) land on (300, 360).
    const float feet_x = std::roundf(-demo->camera.x * 3) + 100 * 3;
    const float feet_y = std::roundf(-demo->camera.y * 3) + 416 * 3;
    // No step runs between the two ticks, so pose and camera stay the same and facing is all that
    // differs.
    demo->player.body.facing = -1;
    platformer_demo_tick();
    const frame_pixels left(engine_renderer());
    ASSERT_NE(right.surface, nullptr);
    ASSERT_NE(left.surface, nullptr);
    const int f = static_cast<int>(feet_x);
    int steel = 0;
    int mirrored = 0;
    // Below the panel's lines, which are drawn over the knight.
    for (int y = std::max(130, static_cast<int>(feet_y) - 384); y < static_cast<int>(feet_y); y++) {
        if (y >= right.surface->h) continue;
        // The mirror line runs between two pixel columns: with the feet at 300, column 299 pairs
        // with 300 and 298 with 301. The bounds keep both columns of a pair on the surface.
        for (int d = 0; d < 240 && f - 1 - d >= 0 && f + d < right.surface->w; d++) {
            const bool r = right.is(f - 1 - d, y, STEEL);
            steel += r;
            mirrored += r && left.is(f + d, y, STEEL);
            EXPECT_EQ(r, left.is(f + d, y, STEEL)) << "at " << d << " from the feet, row " << y;
            // One difference is enough; going on would report thousands of pixels for a single
            // shift.
            if (r != left.is(f + d, y, STEEL)) return;
        }
    }
    // Two frames without a knight would mirror perfectly, so a fair number of matching pixels must
    // be found first.
    EXPECT_GT(steel, 200);
    EXPECT_EQ(mirrored, steel);
}

TEST_F(PlatformerDemo, RowInTheScreenTable) {
    const screen* row = screen_for(ENGINE_STATE_PLATFORMER_DEMO);
    ASSERT_NE(row, nullptr);
    // The table has to hold these very functions, since the engine reaches the screen through its
    // row.
    EXPECT_EQ(row->setup, platformer_demo_setup);
    EXPECT_EQ(row->fixed_update, platformer_demo_fixed_update);
    EXPECT_EQ(row->tick, platformer_demo_tick);
    EXPECT_EQ(row->cleanup, platformer_demo_cleanup);
    EXPECT_EQ(row->logical_width, 0);
    EXPECT_EQ(row->logical_height, 0);
    platformer_demo_cleanup();
    EXPECT_EQ(platformer_demo_state(), nullptr);
    // A second clean-up finds no record and must do nothing; the fixture's own clean-up relies on
    // this too.
    platformer_demo_cleanup();
    ASSERT_NO_FATAL_FAILURE(send_key(SDL_SCANCODE_Z));  // would reach a freed record
}

// Collision layers of the test's own, in title storage (the test program's
// folder): the spawn body {90, 376, 20, 40} must overlap no solid.
TEST_F(PlatformerDemo, SetUpFailsWhenTheSpawnIsInsideASolidOrTheLayerIsMissing) {
    // The fixture's scene has to go first, because a set-up with a scene in place succeeds at once
    // and would not read the layer.
    platformer_demo_cleanup();
    const fs::path dir = make_temp_dir(fs::path(SDL_GetBasePath()), "platformer-");
    ASSERT_FALSE(dir.empty());
    const auto layer = [&dir](const std::string& name, const std::string& text) {
        // The temporary stream closes at the end of the statement, so the text is on disk before a
        // set-up reads it.
        std::ofstream(dir / name, std::ios::binary) << text;
        return (dir.filename() / name).generic_string();
    };
    struct row {
        std::string path;
        bool set_up;
        std::string message;
    };
    // The body covers x 90 to 110 and y 376 to 416. This rectangle holds its lower part, and the
    // next one overlaps its corner by a single pixel.
    const std::string inside = layer("inside.csv", "0,400,200,100\n");
    const std::string corner = layer("corner.csv", "109,415,10,10\n");
    // Touching is not overlapping: this top edge lies exactly at the feet, y 416, and the next
    // rectangle begins exactly at the body's right side, x 110.
    const std::string under = layer("under.csv", "0,416,200,16\n576,416,592,416,592,400\n");
    const std::string beside = layer("beside.csv", "110,0,10,544\n");
    const std::string missing = (dir.filename() / "missing.csv").generic_string();
    const row rows[] = {
        {inside, false, "ERROR: [PLATFORMER_DEMO] Spawn at (100, 416) is inside a collider"},
        {corner, false, "ERROR: [PLATFORMER_DEMO] Spawn at (100, 416) is inside a collider"},
        {under, true, "[PLATFORMER_DEMO] Loaded 1 rect colliders and 1 slopes from " + under},
        {beside, true, "[PLATFORMER_DEMO] Loaded 1 rect colliders and 0 slopes from " + beside},
        {missing, false, "ERROR: [STORAGE] Error reading file: " + missing + ", file not found or permission error."},
    };
    for (const row& r : rows) {
        // The path's text belongs to the row, which outlives the set-up that reads it.
        _platformer_demo_set_collision_path(r.path.c_str());
        log_capture log;
        EXPECT_EQ(platformer_demo_setup(), r.set_up) << r.path;
        EXPECT_NE(std::find(log.lines().begin(), log.lines().end(), r.message), log.lines().end())
            << r.path << ": " << (log.lines().empty() ? "" : log.lines().back());
        // A failing set-up reports exactly one error, and a good one none.
        EXPECT_EQ(log.errors().size(), r.set_up ? 0u : 1u) << r.path;
        // Runs after failures as well, so the next row starts without a record.
        platformer_demo_cleanup();
    }
    // A folder that cannot be removed does not fail the test.
    std::error_code ignored;
    fs::remove_all(dir, ignored);
}

// The record's allocation failing, then the level's first: each set-up
// reports and fails, and the clean-up frees what was made.
TEST_F(PlatformerDemo, AFailedAllocationFailsTheSetUp) {
    platformer_demo_cleanup();
    const char* reports[] = {"ERROR: [PLATFORMER_DEMO] Memory allocation failed, error: ",
                             "ERROR: [TILEMAP] Memory allocation failed, error: "};
    // The number is how many allocations succeed before one fails: 0 stops at the record and 1 at
    // the next, the level's. It also picks the expected report.
    for (int succeeding : {0, 1}) {
        log_capture log;
        // Starts as true, so only a false returned by the set-up can pass the check.
        bool set_up = true;
        {
            // Lives only in this block, so the checks below allocate normally.
            failing_calloc fails(succeeding);
            set_up = platformer_demo_setup();
        }
        EXPECT_FALSE(set_up) << succeeding;
        ASSERT_EQ(log.errors().size(), 1u) << succeeding;
        // Only the beginning is compared, because the text after it is the error's own
        // description.
        EXPECT_EQ(log.errors()[0].rfind(reports[succeeding], 0), 0u) << log.errors()[0];
        platformer_demo_cleanup();
    }
}

}  // namespace
