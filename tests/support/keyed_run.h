// A run of the program on a private display that the test sends keys to:
// started with the given arguments, ready once its first screen is set up.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "support/input_driver.h"
#include "support/program.h"

struct keyed_run {
    private_display display;
    program_dir dir;
    std::unique_ptr<running_program> program;
    size_t captures = 0;  // taken with capture()
    // What every start runs, before its arguments and display are set: the
    // Windows program, for one.
    program_options base;

    // Starts the program and waits for "GAME STATE HANDLED: <state>".
    void start(std::vector<std::string> args, int ready_state, int timeout_seconds = 60) {
        ASSERT_TRUE(display.ok()) << "Xvfb did not start";
        program_options options = base;
        options.args = std::move(args);
        options.env.push_back({"DISPLAY", display.name()});
        options.timeout_seconds = timeout_seconds;
        program = std::make_unique<running_program>(dir, options);
        ASSERT_TRUE(display.focus_window()) << "no window appeared";
        ASSERT_TRUE(wait_for_log_line(dir, "[ENGINE] DEBUG: GAME STATE HANDLED: " + std::to_string(ready_state), 40));
    }

    // Presses F12 and waits for the capture it saves; empty on time-out.
    std::filesystem::path capture() {
        EXPECT_TRUE(display.keys({"F12"}));
        const std::filesystem::path file = wait_for_new_file(dir, "captures", captures);
        if (!file.empty()) captures++;
        return file;
    }

    // Waits for the end; fails the test when the run timed out or did not exit with 0.
    const program_result& finish() {
        const program_result& run = program->finish();
        EXPECT_FALSE(run.timed_out) << run.log;
        EXPECT_EQ(run.exit_code, 0) << run.log;
        return run;
    }
};
