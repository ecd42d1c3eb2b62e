// The platformer screen in the real program: the knight standing on the
// floor at the spawn inside its body outline, the collider outlines and the
// panel; opened from the menu, the right arrow held through real key events
// moves it and Z makes it jump.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <string>

#include "support/captured_text.h"
#include "support/keyed_run.h"
#include "support/program.h"

namespace {

constexpr SDL_Color WHITE = {255, 255, 255, 255};
constexpr SDL_Color BODY = {80, 255, 112, 255};
constexpr SDL_Color SOLID = {64, 200, 255, 255};
// The knight's colours, as the asset tool draws them.
constexpr SDL_Color TABARD = {176, 52, 36, 255};
constexpr SDL_Color BOOT = {74, 52, 40, 255};

// The panel's line 1 to 10, count characters long: white 8 x 8 debug text
// from (10, 10), 12 apart.
std::string panel_line(const captured_text& text, const image& shot, int number, int count) {
    return text.read(shot, 10, 10 + 12 * (number - 1), count, WHITE);
}

TEST(PlatformerDemoProgram, TheKnightStandsAtTheSpawnInsideItsOutline) {
    program_dir dir;
    const program_result run =
        run_program(dir, with_args({"--screen", "platformer-demo", "--window-size", "1280x720", "--ui-scale", "1",
                                    "--capture-at", "3", "--quit-at", "3", "--no-config-save"}));
    ASSERT_FALSE(run.timed_out);
    ASSERT_EQ(run.exit_code, 0) << run.log;
    EXPECT_EQ(run.log.find("ERROR"), std::string::npos) << run.log;

    // The collision layer's shapes, counted by their values.
    std::ifstream layer(HALVORN_ASSETS_PATH "/fireknight/tilemaps/castle-tilemap-collisions.csv");
    int rects = 0;
    int slopes = 0;
    for (std::string line; std::getline(layer, line);) {
        const auto commas = std::count(line.begin(), line.end(), ',');
        rects += commas == 3;
        slopes += commas == 5;
    }
    EXPECT_TRUE(contains_line(run.log, "[PLATFORMER_DEMO] Loaded " + std::to_string(rects) + " rect colliders and " +
                                           std::to_string(slopes) +
                                           " slopes from assets/fireknight/tilemaps/castle-tilemap-collisions.csv"))
        << run.log;

    const auto files = dir.list("captures");
    ASSERT_EQ(files.size(), 1u) << run.log;
    const image shot(files[0]);
    ASSERT_TRUE(shot.ok());
    ASSERT_EQ(shot.width(), 1280);
    ASSERT_EQ(shot.height(), 720);

    // A 1280 x 720 view shows 426.7 x 240 world units: centred on the feet
    // (100, 416) the camera is at (-113.3, 296), clamped to (0, 296), so a
    // world point (x, y) is at (3x, 3y - 888). The body {90, 376, 20, 40}
    // is then {270, 240, 60, 120}, with its bottom line along y 360.
    for (int x : {270, 300, 329}) {
        EXPECT_TRUE(colour_at(shot, x, 240, BODY));
        EXPECT_TRUE(colour_at(shot, x, 359, BODY));
        EXPECT_TRUE(colour_at(shot, x, 360, BODY));
    }
    for (int y : {241, 300, 358}) {
        EXPECT_TRUE(colour_at(shot, 270, y, BODY));
        EXPECT_TRUE(colour_at(shot, 329, y, BODY));
        EXPECT_FALSE(colour_at(shot, 300, y, BODY));
    }
    EXPECT_FALSE(colour_at(shot, 269, 300, BODY));
    EXPECT_FALSE(colour_at(shot, 330, 300, BODY));
    // The floor under the spawn, {0, 416, 288, 48}, outlined from y 360,
    // and its right edge at x 863.
    for (int x : {100, 500, 860}) EXPECT_TRUE(colour_at(shot, x, 360, SOLID));
    EXPECT_TRUE(colour_at(shot, 863, 400, SOLID));

    // The knight, anchored at x 146 of its 288 x 128 frame, so the frame's
    // top-left is at (300 - 438, 360 - 384): its tabard at frame (146, 107)
    // and its boots on the frame's last row at frame x 142 and 149.
    EXPECT_TRUE(colour_at(shot, 300, 298, TABARD));
    EXPECT_TRUE(colour_at(shot, 289, 357, BOOT));
    EXPECT_TRUE(colour_at(shot, 310, 357, BOOT));

    const captured_text panel;
    const std::string state = panel_line(panel, shot, 1, 31);
    EXPECT_EQ(state.substr(0, 14), "STATE  IDLE   ") << state;
    EXPECT_EQ(state.substr(18), "s   from NONE") << state;
    EXPECT_EQ(panel_line(panel, shot, 2, 37), "POS      100.0   416.0   VEL     0.0 ");
    EXPECT_EQ(panel_line(panel, shot, 3, 26), "GROUND yes    FACING right");
    EXPECT_EQ(panel_line(panel, shot, 6, 9), "HEALTH 3 ");
    EXPECT_EQ(panel_line(panel, shot, 10, 43), "DRAWN  blue solid   green body   red slopes");
}

// The body's x from the panel's POS line, or a value below any real one
// (also while a fade dims the panel).
float pos_x(const captured_text& panel, const image& shot) {
    const std::string text = panel_line(panel, shot, 2, 14);
    if (text.rfind("POS    ", 0) != 0) return -1e9f;
    return std::stof(text.substr(7));
}

// The panel's history of the states entered, the newest last.
std::string history(const captured_text& panel, const image& shot) {
    const std::string line = panel_line(panel, shot, 7, 7 + 8 * 5 + 7 * 3);
    return line.substr(0, line.find_last_not_of(' ') + 1);
}

// Each input waits for the program to show the one before it: the panel
// readable once the fade-in is over, the knight moving while the arrow is
// held (held keys are read in the fixed steps, so a press and release in
// one frame would move nothing), then standing again. The jump is read from
// the state history, which keeps it however late the capture comes.
TEST(PlatformerDemoProgram, FromTheMenuTheArrowMovesAndZJumps) {
    keyed_run session;
    session.start({"--window-size", "800x450", "--ui-scale", "1", "--no-config-save"}, 3);
    // "Platformer Demo" is the menu's fifth item.
    ASSERT_TRUE(session.display.keys({"Down", "Down", "Down", "Down", "Return"}));
    ASSERT_TRUE(session.wait_for_screen(8));

    const captured_text panel;
    const auto readable = [&](const image& shot) { return pos_x(panel, shot) > -1e9f; };
    const auto standing = session.capture_until(readable, "the panel after the fade-in");
    ASSERT_FALSE(standing.empty());
    ASSERT_TRUE(session.display.xdotool({"keydown", "Right"}));
    const auto walking = session.capture_until([&](const image& shot) { return pos_x(panel, shot) > 100.0f; },
                                               "the knight moving right");
    ASSERT_TRUE(session.display.xdotool({"keyup", "Right"}));
    ASSERT_FALSE(walking.empty());
    const auto moved = session.capture_until(
        [&](const image& shot) { return panel_line(panel, shot, 1, 12) == "STATE  IDLE "; }, "the knight standing again");
    ASSERT_FALSE(moved.empty());
    const std::string before_jump = history(panel, image(moved));

    ASSERT_TRUE(session.display.keys({"z"}));
    const auto jumped = session.capture_until(
        [&](const image& shot) { return history(panel, shot).find("JUMP") != std::string::npos; },
        "JUMP in the state history");
    ASSERT_TRUE(session.display.keys({"Escape"}));
    ASSERT_TRUE(session.wait_for_screen(3));
    ASSERT_TRUE(session.display.keys({"ctrl+q"}));
    const program_result& run = session.finish();
    EXPECT_EQ(run.log.find("ERROR"), std::string::npos) << run.log;

    EXPECT_EQ(pos_x(panel, image(standing)), 100.0f);
    const float x = pos_x(panel, image(moved));
    EXPECT_GT(x, 100.0f);
    EXPECT_LT(x, 1920.0f);
    // Walking and stopping enter states of their own, but no jump; Z then
    // makes the knight jump from where it stands.
    EXPECT_EQ(before_jump.find("JUMP"), std::string::npos) << before_jump;
    ASSERT_FALSE(jumped.empty());
    const std::string after_jump = history(panel, image(jumped));
    EXPECT_EQ(after_jump.rfind(before_jump + " > JUMP", 0), 0u) << after_jump;
    EXPECT_EQ(after_jump.find('?'), std::string::npos) << after_jump;
}

}  // namespace
