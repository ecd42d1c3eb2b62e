// The gamepad and input actions screens in the real program: their layouts
// in a view of 1024 x 600 without a controller, and the way to each from the
// menu and back.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "support/demo_palette.h"
#include "support/keyed_run.h"
#include "support/program.h"

namespace {

using namespace demo_palette;

// The screen's second frame, captured in a 1024 x 600 window; null when the
// run or its capture failed (the failure is reported).
std::unique_ptr<image> capture_second_frame(const char* screen, int state) {
    program_dir dir;
    const program_result run =
        run_program(dir, with_args({"--screen", screen, "--window-size", "1024x600", "--capture-at", "2",
                                    "--quit-at", "2", "--no-config-save"}));
    EXPECT_FALSE(run.timed_out);
    EXPECT_EQ(run.exit_code, 0) << run.log;
    EXPECT_TRUE(contains_line(run.log, "[ENGINE] DEBUG: GAME STATE HANDLED: " + std::to_string(state))) << run.log;
    const auto files = dir.list("captures");
    EXPECT_EQ(files.size(), 1u) << run.log;
    if (files.size() != 1) return nullptr;
    auto shot = std::make_unique<image>(files[0]);
    EXPECT_TRUE(shot->ok());
    EXPECT_EQ(shot->width(), 1024);
    EXPECT_EQ(shot->height(), 600);
    if (!shot->ok() || shot->width() != 1024 || shot->height() != 600) return nullptr;
    return shot;
}

TEST(GamepadDemoProgram, DrawsTheAbsentControllerAndTheReadouts) {
    const auto captured = capture_second_frame("gamepad-demo", 9);
    ASSERT_TRUE(captured);
    const image& shot = *captured;
    EXPECT_TRUE(same_colour(shot.at(1000, 300), BACKGROUND));
    // The diagram from (16, 84): LB's outline {36, 84, 74, 18} round an
    // absent fill, and the left stick's absent disc about (166, 280).
    EXPECT_EQ(count_colour(shot, 0, 84, 480, 85, OUTLINE), 74 + 74) << "the tops of LB and RB";
    EXPECT_EQ(count_colour(shot, 36, 84, 37, 102, OUTLINE), 18);
    EXPECT_TRUE(same_colour(shot.at(39, 87), ABSENT));
    EXPECT_TRUE(same_colour(shot.at(186, 280), ABSENT));
    EXPECT_TRUE(same_colour(shot.at(166, 280), ABSENT)) << "the dot at the centre";
    // Dim text: the status line, the readout column and the footer 24 above
    // the bottom; nothing shows as active without a controller.
    EXPECT_GT(count_colour(shot, 16, 54, 16 + 38 * 8, 62, TEXT_DIM), 0);
    EXPECT_GT(count_colour(shot, 480, 84, 480 + 29 * 8, 92, TEXT_DIM), 0);
    EXPECT_GT(count_colour(shot, 16, 576, 16 + 39 * 8, 584, TEXT_DIM), 0);
    EXPECT_EQ(count_colour(shot, 0, 400, 1024, 576, TEXT_DIM), 0);
    EXPECT_EQ(count_colour(shot, 0, 0, 1024, 600, ACTIVE), 0);
}

TEST(InputDemoProgram, DrawsTheTableAndTheArenaWithItsMarker) {
    const auto captured = capture_second_frame("input-demo", 11);
    ASSERT_TRUE(captured);
    const image& shot = *captured;
    // The arena {16, 202, 992, 358}: its outline all round.
    EXPECT_EQ(count_colour(shot, 0, 202, 1024, 203, OUTLINE), 992);
    EXPECT_EQ(count_colour(shot, 0, 559, 1024, 560, OUTLINE), 992);
    EXPECT_EQ(count_colour(shot, 16, 0, 17, 600, OUTLINE), 358);
    EXPECT_EQ(count_colour(shot, 1007, 0, 1008, 600, OUTLINE), 358);
    EXPECT_TRUE(same_colour(shot.at(100, 300), BACKGROUND));
    // The marker centred in it, at (16 + 488, 202 + 171), the only active
    // pixels while nothing is held.
    EXPECT_EQ(count_colour(shot, 504, 373, 520, 389, ACTIVE), 256);
    EXPECT_EQ(count_colour(shot, 0, 0, 1024, 600, ACTIVE), 256);
    // Eight idle held boxes of 8 x 8 at x 100, one per table row.
    EXPECT_EQ(count_colour(shot, 100, 90, 108, 90 + 8 * 12, IDLE), 8 * 64);
    // The footer, 24 above the bottom.
    EXPECT_GT(count_colour(shot, 16, 576, 16 + 70 * 8, 584, TEXT_DIM), 0);
}

// Menu items 5 and 7 of the first column, then Escape back to the menu.
TEST(GamepadInputDemoProgram, OpenFromTheMenuAndEscapeReturns) {
    struct row {
        int downs;
        int state;
    };
    for (const row r : {row{5, 9}, row{7, 11}}) {
        keyed_run session;
        session.start({"--no-config-save"}, 3);
        std::vector<std::string> keys(r.downs, "Down");
        keys.push_back("Return");
        ASSERT_TRUE(session.display.keys(keys));
        ASSERT_TRUE(session.wait_for_screen(r.state)) << session.dir.read_file("halvorn-engine.log");
        ASSERT_TRUE(session.display.keys({"Escape"}));
        ASSERT_TRUE(wait_for_log_line(session.dir, "[ENGINE] DEBUG: GAME STATE: " + std::to_string(r.state) + " -> 3"))
            << session.dir.read_file("halvorn-engine.log");
        ASSERT_TRUE(session.wait_for_screen(3)) << session.dir.read_file("halvorn-engine.log");
        ASSERT_TRUE(session.display.keys({"ctrl+q"}));
        const program_result& run = session.finish();
        EXPECT_EQ(run.log.find("ERROR: "), std::string::npos) << run.log;
    }
}

}  // namespace
