// Captures of the whole program at the frames the command line names, and
// what they show.
#include <gtest/gtest.h>

#include <regex>

#include "support/program.h"

namespace {

// Runs the real program on its text screen, each time in a program_dir of its own, and then
// compares the image files left on disk with the "saved" or error lines of the log and with
// expected pixels. Any settings or blocking file has to be written before run_program, since the
// run has ended by the time it returns. A timeout ends the test at once, while a wrong exit code
// is reported and the remaining checks still run.
const SDL_Color BLACK = {0, 0, 0, 255};
const SDL_Color TEXT_BLUE = {0, 128, 255, 255};  // the text screen's "Hello World!"

// Group 1 is the frame number, zero-padded to at least six digits, and group 2 the extension;
// regex_match needs the whole path to fit.
const std::regex CAPTURE_NAME(R"(captures/capture-\d{8}-\d{6}-(\d{6,})\.(png|jpg))");

TEST(Capture, AtFrameThreeShowsWhatTheScreenDrew) {
    program_dir dir;
    const program_result run =
        run_program(dir, with_args({"--screen", "text-demo", "--capture-at", "3", "--quit-at", "5", "--no-config-save"}));
    ASSERT_FALSE(run.timed_out) << run.output;
    EXPECT_EQ(run.exit_code, 0) << run.log;
    const auto files = dir.list("captures");
    // An ASSERT, because files[0] is read below and must exist.
    ASSERT_EQ(files.size(), 1u) << run.log;
    const auto saved = saved_captures(split_lines(run.log));
    ASSERT_EQ(saved.size(), 1u) << run.log;
    std::smatch match;
    ASSERT_TRUE(std::regex_match(saved[0].second, match, CAPTURE_NAME)) << saved[0].second;
    EXPECT_EQ(match[1].str(), "000003");
    EXPECT_EQ(match[2].str(), "png");
    // sizeof counts the terminating null, so 10 - 1 = 9 characters are dropped, leaving the bare
    // file name to compare with the one on disk.
    EXPECT_EQ(files[0].filename().string(), saved[0].second.substr(sizeof("captures/") - 1));

    const image shot(files[0]);
    ASSERT_TRUE(shot.ok());
    ASSERT_EQ(shot.width(), 800);
    ASSERT_EQ(shot.height(), 450);
    // Cleared to black, with the blue text around the middle and nowhere else.
    for (const auto& [x, y] : {std::pair{0, 0}, {799, 0}, {0, 449}, {799, 449}, {400, 100}, {400, 350}}) {
        EXPECT_TRUE(same_colour(shot.at(x, y), BLACK)) << x << "," << y;
    }
    // The box is 400 x 100 around the image's centre (400, 225). Right and bottom ends are
    // exclusive, which is why 800 and 450 can be passed below.
    EXPECT_GT(count_colour(shot, 200, 175, 600, 275, TEXT_BLUE), 100);
    EXPECT_EQ(count_colour(shot, 0, 0, 800, 150, TEXT_BLUE), 0);
    EXPECT_EQ(count_colour(shot, 0, 300, 800, 450, TEXT_BLUE), 0);
}

// The FPS line is in a capture only when include_fps says so.
TEST(Capture, IncludeFpsDecidesWhetherTheFpsLineIsCaptured) {
    const SDL_Color FPS_COLOURS[] = {{76, 175, 80, 255}, {255, 152, 0, 255}, {244, 67, 54, 255}};
    for (const bool include : {true, false}) {
        // A new directory for each pass, so the list of captures holds this pass's file alone.
        program_dir dir;
        // Paced to 30 frames a second, so by frame 45 the FPS line has text.
        dir.write_file("config/halvorn-engine.ini",
                       std::string("[graphics]\nvsync_enable = false\nfps_limit = 30\nshow_fps = true\n"
                                   "[capture]\ninclude_fps = ") + (include ? "true" : "false") + "\n");
        const program_result run =
            run_program(dir, with_args({"--screen", "text-demo", "--capture-at", "45", "--quit-at", "46", "--no-config-save"}));
        ASSERT_FALSE(run.timed_out) << run.output;
        EXPECT_EQ(run.exit_code, 0) << run.log;
        const auto files = dir.list("captures");
        ASSERT_EQ(files.size(), 1u) << run.log;
        const image shot(files[0]);
        ASSERT_TRUE(shot.ok());
        // The line starts at (width - 230, 10) in 8 x 8 characters.
        int fps_pixels = 0;
        // 800 - 230 = 570 is the left edge, and rows 10 to 17 are one character high. Summing over
        // the colours accepts the line in whichever of them it was drawn.
        for (const SDL_Color c : FPS_COLOURS) fps_pixels += count_colour(shot, 570, 10, 800, 18, c);
        if (include) {
            EXPECT_GT(fps_pixels, 20) << "include_fps = true";
        } else {
            EXPECT_EQ(fps_pixels, 0) << "include_fps = false";
        }
        // Ten pixels left of the line's start, so it stays black in both passes.
        EXPECT_TRUE(same_colour(shot.at(560, 14), BLACK));
    }
}

TEST(Capture, EveryNthFrameAsJpegIntoANewFolder) {
    program_dir dir;
    dir.write_file("config/halvorn-engine.ini", "[capture]\nformat = JPEG\njpeg_quality = 80\ndirectory = shots/deep\n");
    const program_result run =
        run_program(dir, with_args({"--screen", "text-demo", "--capture-every", "2", "--quit-at", "7", "--no-config-save"}));
    ASSERT_FALSE(run.timed_out) << run.output;
    EXPECT_EQ(run.exit_code, 0) << run.log;
    const auto files = dir.list("shots/deep");
    ASSERT_EQ(files.size(), 3u) << run.log;
    // Multiples of 2 up to the quit frame 7. The comparison by index relies on dir.list returning
    // the names in ascending order.
    const char* frames[] = {"-000002.jpg", "-000004.jpg", "-000006.jpg"};
    for (size_t i = 0; i < files.size(); i++) {
        const std::string name = files[i].filename().string();
        // A dash, six digits and ".jpg" make 11 characters; the date and time before them vary
        // from run to run.
        EXPECT_EQ(name.substr(name.size() - 11), frames[i]) << name;
        const image shot(files[i]);
        ASSERT_TRUE(shot.ok()) << name;
        EXPECT_EQ(shot.width(), 800);
        EXPECT_LT(shot.at(10, 10).b, 16) << "black, up to JPEG noise";
    }
    EXPECT_EQ(saved_captures(split_lines(run.log)).size(), 3u) << run.log;
}

// A capture that fails is reported and skipped; the run goes on and the
// next capture is tried again.
TEST(Capture, FailedCaptureIsReportedAndTheRunGoesOn) {
    program_dir dir;
    // A regular file cannot have a folder made beneath it, so creating blocker/shots fails on
    // every attempt.
    dir.write_file("blocker", "a file where the capture folder's parent should be");
    dir.write_file("config/halvorn-engine.ini", "[capture]\ndirectory = blocker/shots\n");
    const program_result run =
        run_program(dir, with_args({"--screen", "text-demo", "--capture-every", "2", "--quit-at", "4", "--no-config-save"}));
    ASSERT_FALSE(run.timed_out) << run.output;
    EXPECT_EQ(run.exit_code, 0) << run.log;
    int failures = 0;
    for (const std::string& line : split_lines(run.log)) {
        // rfind from position 0 tests for a prefix, and its result adds 0 or 1. The system's own
        // error text after it is left unchecked.
        failures += line.rfind("ERROR: [CAPTURE] Unable to create directory: blocker/shots, error: ", 0) == 0;
    }
    // Frames 2 and 4 are both due, the quit frame included, so a second error shows that the first
    // did not stop later attempts.
    EXPECT_EQ(failures, 2) << run.log;
    EXPECT_TRUE(saved_captures(split_lines(run.log)).empty());
}

}  // namespace
