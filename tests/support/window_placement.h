// The window geometry stored in the settings and where the window is at
// exit, for the whole-program tests of the native and the Windows program.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "support/program.h"

struct placement_case {
    const char* name;
    int x, y;              // stored
    int saved_x, saved_y;  // what the exit saves: where the window was
    bool centred;          // whether the start logged that it centred the window
    int width = 800, height = 450;              // stored
    int saved_width = 800, saved_height = 450;  // what the exit saves: the window's size
};

inline constexpr const char* PLACEMENT_SETTINGS_PATH = "config/halvorn-engine.ini";

// Runs the program of the options for three frames with the case's window
// stored, then checks the log and the saved settings: one centring line
// naming the stored position, or none.
inline void check_placement(const placement_case& c, program_options options) {
    SCOPED_TRACE(c.name);
    program_dir dir;
    dir.write_file(PLACEMENT_SETTINGS_PATH, "[window]\nx = " + std::to_string(c.x) + "\ny = " + std::to_string(c.y) +
                                                "\nwidth = " + std::to_string(c.width) +
                                                "\nheight = " + std::to_string(c.height) + "\n");
    options.args = {"--quit-at", "3"};
    const program_result run = run_program(dir, options);
    ASSERT_FALSE(run.timed_out) << run.log;
    ASSERT_EQ(run.exit_code, 0) << run.log;
    const std::string prefix = "[ENGINE] Window at ";
    const std::string centring = prefix + std::to_string(c.x) + "," + std::to_string(c.y) +
                                 " would have too little of its top edge on a display, centring it on the primary "
                                 "display";
    int logged = 0;
    int as_expected = 0;
    for (const std::string& line : split_lines(run.log)) {
        logged += line.rfind(prefix, 0) == 0;
        as_expected += line == centring;
    }
    EXPECT_EQ(logged, c.centred ? 1 : 0) << run.log;
    EXPECT_EQ(as_expected, logged) << run.log;
    const std::string file = dir.read_file(PLACEMENT_SETTINGS_PATH);
    for (const std::string& line : {"x = " + std::to_string(c.saved_x), "y = " + std::to_string(c.saved_y),
                                    "width = " + std::to_string(c.saved_width),
                                    "height = " + std::to_string(c.saved_height)}) {
        EXPECT_TRUE(contains_line(file, line)) << line << "\n" << file;
    }
}
