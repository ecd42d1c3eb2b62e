// The platformer screen in the real program: the knight standing on the
// floor at the spawn inside its body outline, the collider outlines and the
// panel; opened from the menu, the right arrow held through real key events
// moves it and Z makes it jump.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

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

// The body's x from the panel's POS line, or a value below any real one.
float pos_x(const captured_text& panel, const std::filesystem::path& file) {
    const image shot(file);
    if (!shot.ok()) return -1e9f;
    const std::string text = panel_line(panel, shot, 2, 14);
    if (text.rfind("POS    ", 0) != 0) return -1e9f;
    return std::stof(text.substr(7));
}

TEST(PlatformerDemoProgram, FromTheMenuTheArrowMovesAndZJumps) {
    keyed_run session;
    session.start({"--window-size", "800x450", "--ui-scale", "1", "--no-config-save"}, 3);
    // "Platformer Demo" is the menu's fifth item.
    ASSERT_TRUE(session.display.keys({"Down", "Down", "Down", "Down", "Return"}));
    ASSERT_TRUE(wait_for_log_line(session.dir, "[ENGINE] DEBUG: GAME STATE HANDLED: 8", 20));
    std::this_thread::sleep_for(std::chrono::milliseconds(600));  // the fade-in is over

    const captured_text panel;
    const auto standing = session.capture();
    ASSERT_TRUE(session.display.xdotool({"keydown", "Right"}));
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    ASSERT_TRUE(session.display.xdotool({"keyup", "Right"}));
    const auto moved = session.capture();

    // Z, then captures 60, 120 and 180 ms later: well inside the 0.69 s of
    // the jump's rise.
    ASSERT_TRUE(session.display.keys({"z", "F12", "F12", "F12"}));
    const size_t taken = session.captures;
    EXPECT_FALSE(wait_for_new_file(session.dir, "captures", taken + 2).empty());
    std::vector<std::filesystem::path> jumping = session.dir.list("captures");
    jumping.erase(jumping.begin(), jumping.begin() + static_cast<std::ptrdiff_t>(std::min(taken, jumping.size())));
    ASSERT_TRUE(session.display.keys({"Escape"}));
    ASSERT_TRUE(wait_for_log_line(session.dir, "[ENGINE] DEBUG: GAME STATE HANDLED: 3", 20));
    ASSERT_TRUE(session.display.keys({"ctrl+q"}));
    const program_result& run = session.finish();
    EXPECT_EQ(run.log.find("ERROR"), std::string::npos) << run.log;

    EXPECT_EQ(pos_x(panel, standing), 100.0f);
    const float x = pos_x(panel, moved);
    EXPECT_GT(x, 100.0f);
    EXPECT_LT(x, 1920.0f);
    ASSERT_EQ(jumping.size(), 3u);
    int jumps = 0;
    for (const auto& file : jumping) {
        const image shot(file);
        jumps += shot.ok() && panel_line(panel, shot, 1, 12) == "STATE  JUMP ";
    }
    EXPECT_GT(jumps, 0);
}

}  // namespace
