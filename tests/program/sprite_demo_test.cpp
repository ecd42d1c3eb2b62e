// The sprite animation screen in the real program at 1280 x 720: the knight
// at twice its size inside the frame outline, the three text lines, the
// sheet along the bottom with the current cell outlined; opened from the
// menu, Left selects "death" and keeps it past the auto-cycle's 3 seconds.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "support/captured_text.h"
#include "support/keyed_run.h"
#include "support/program.h"

namespace {

constexpr SDL_Color BACKGROUND = {20, 22, 28, 255};
constexpr SDL_Color OUTLINE = {120, 216, 254, 255};
constexpr SDL_Color SHEET_OUTLINE = {248, 154, 60, 255};
constexpr SDL_Color TEXT = {167, 202, 230, 255};
// The knight's colours, as the asset tool draws them.
constexpr SDL_Color TABARD = {176, 52, 36, 255};
constexpr SDL_Color STEEL = {128, 140, 160, 255};
constexpr SDL_Color BOOT = {74, 52, 40, 255};

bool same(SDL_Color a, SDL_Color b) { return a.r == b.r && a.g == b.g && a.b == b.b; }

// Rows of column x in [y0, y1) holding the colour.
int rows_of(const image& shot, int x, int y0, int y1, SDL_Color colour) {
    int n = 0;
    for (int y = y0; y < y1; y++) n += same(shot.at(x, y), colour) ? 1 : 0;
    return n;
}

// The most rows of one column in [x0, x1) holding the colour: a vertical
// line whose fractional x may land on either neighbouring column.
int line_rows(const image& shot, int x0, int x1, int y0, int y1, SDL_Color colour) {
    int most = 0;
    for (int x = x0; x < x1; x++) most = std::max(most, rows_of(shot, x, y0, y1, colour));
    return most;
}

TEST(SpriteDemoProgram, KnightInItsOutlineTextAndSheet) {
    program_dir dir;
    const program_result run =
        run_program(dir, with_args({"--screen", "sprite-demo", "--window-size", "1280x720", "--ui-scale", "1",
                                    "--capture-at", "1", "--quit-at", "1", "--no-config-save"}));
    ASSERT_FALSE(run.timed_out);
    ASSERT_EQ(run.exit_code, 0) << run.log;
    const auto files = dir.list("captures");
    ASSERT_EQ(files.size(), 1u) << run.log;
    const image shot(files[0]);
    ASSERT_TRUE(shot.ok());
    ASSERT_EQ(shot.width(), 1280);
    ASSERT_EQ(shot.height(), 720);

    EXPECT_TRUE(colour_at(shot, 100, 100, BACKGROUND));
    // The 576 x 256 frame at (352, 20), outlined just outside.
    for (int y : {19, 100, 276}) EXPECT_TRUE(colour_at(shot, 351, y, OUTLINE));
    for (int y : {19, 100, 276}) EXPECT_TRUE(colour_at(shot, 928, y, OUTLINE));
    for (int x : {351, 640, 928}) {
        EXPECT_TRUE(colour_at(shot, x, 19, OUTLINE));
        EXPECT_TRUE(colour_at(shot, x, 276, OUTLINE));
    }
    EXPECT_TRUE(colour_at(shot, 350, 100, BACKGROUND));
    EXPECT_TRUE(colour_at(shot, 352, 100, BACKGROUND));

    // The knight: its tabard in the middle of the frame, its boots on the
    // frame's bottom row on either side of the anchor at x 146, so at
    // 352 + 2 x 146 = 644 on screen.
    EXPECT_TRUE(colour_at(shot, 644, 234, TABARD));
    EXPECT_TRUE(colour_at(shot, 636, 275, BOOT));
    EXPECT_TRUE(colour_at(shot, 651, 275, BOOT));
    EXPECT_TRUE(colour_at(shot, 643, 275, BACKGROUND));
    EXPECT_TRUE(colour_at(shot, 644, 275, BACKGROUND));
    const int knight = count_colour(shot, 352, 20, 928, 276, STEEL);
    EXPECT_GT(knight, 400);
    EXPECT_EQ(count_colour(shot, 0, 0, 1280, 411, STEEL), knight) << "knight pixels outside the frame";

    // Three lines of 8 x 8 text from y 356, 12 apart, and nothing around them.
    for (int top : {356, 368, 380}) EXPECT_GT(count_colour(shot, 20, top, 1280, top + 8, TEXT), 100) << top;
    EXPECT_EQ(count_colour(shot, 0, 277, 1280, 356, TEXT), 0);
    EXPECT_EQ(count_colour(shot, 0, 388, 1280, 411, TEXT), 0);

    // The sheet view {-8, 412, 1296, 288}, outlined, with the knight's
    // frames in it and the first cell (idle, about 46 x 21) outlined. Frame 1
    // follows the set-up at once, before any fixed step has moved the clip
    // on; a later frame may come a tenth of a second on and show the next cell.
    EXPECT_TRUE(colour_at(shot, 640, 411, SHEET_OUTLINE));
    EXPECT_TRUE(colour_at(shot, 640, 700, SHEET_OUTLINE));
    EXPECT_TRUE(colour_at(shot, 20, 411, OUTLINE));
    EXPECT_GT(line_rows(shot, 35, 42, 411, 436, OUTLINE), 15) << "the cell's right edge";
    EXPECT_GT(count_colour(shot, 0, 412, 1280, 700, STEEL), 100);
}

// One of the text lines under the knight, trailing blanks dropped.
std::string text_line(const captured_text& text, const image& shot, int y) {
    const std::string line = text.read(shot, 20, y, 80, TEXT);
    return line.substr(0, line.find_last_not_of(' ') + 1);
}

// Death lasts 13 frames of 0.1 s. Once it has played to its end, Space plays
// it again from the start, twice, so that more than the auto-cycle's 3 s of
// fixed steps pass after Left; a cycle still running would by then have
// moved on to another clip. Each replay is seen under way before its end is
// waited for: the end shown before Space would match at once.
TEST(SpriteDemoProgram, FromTheMenuLeftSelectsDeathAndStopsTheCycle) {
    keyed_run session;
    session.start({"--window-size", "1280x720", "--ui-scale", "1", "--no-config-save"}, 3);
    // "Sprite Animations Demo" is the menu's fourth item.
    ASSERT_TRUE(session.display.keys({"Down", "Down", "Down", "Return"}));
    ASSERT_TRUE(session.wait_for_screen(7));
    const captured_text text;
    const auto finished = [&](const image& shot) {
        return text_line(text, shot, 368) == "paused   finished   facing right   auto-cycle off";
    };
    // Death playing again, back before its last frame.
    const auto replaying = [&](const image& shot) {
        const std::string clip = text_line(text, shot, 356);
        return text_line(text, shot, 368) == "playing   one-shot   facing right   auto-cycle off" &&
               clip.rfind("clip 14/14  death      frame ", 0) == 0 && clip.find(" 13/13 ") == std::string::npos;
    };
    ASSERT_TRUE(session.display.keys({"Left"}));
    std::filesystem::path file = session.capture_until(finished, "death played to its end");
    for (int replay = 1; replay <= 2 && !file.empty(); replay++) {
        ASSERT_TRUE(session.display.keys({"space"}));
        const std::string nth = std::to_string(replay);
        ASSERT_FALSE(session.capture_until(replaying, "death playing again, " + nth).empty());
        file = session.capture_until(finished, "death played to its end again, " + nth);
    }
    ASSERT_FALSE(file.empty());
    ASSERT_TRUE(session.display.keys({"ctrl+q"}));
    session.finish();

    // Death is clip 13, on the sheet's last row, and has played to its last
    // frame, cell 376 (column 12): that cell's outline runs along
    // y 412 + 13 x 128 x 288 / 1792 - 1 = 678.4 from x -8 + 12 x 46.3 - 1 =
    // 546.4; the first row's cell is no longer outlined.
    const image shot(file);
    ASSERT_TRUE(shot.ok());
    EXPECT_EQ(text_line(text, shot, 356), "clip 14/14  death      frame 13/13   100 ms   sheet frame 376");
    EXPECT_GT(rows_of(shot, 570, 676, 682, OUTLINE), 0);
    EXPECT_EQ(rows_of(shot, 520, 676, 682, OUTLINE), 0);
    EXPECT_TRUE(colour_at(shot, 20, 411, SHEET_OUTLINE));
    EXPECT_EQ(line_rows(shot, 35, 42, 412, 436, OUTLINE), 0);
}

}  // namespace
