// A run of the program on a private display that the test sends keys to:
// started with the given arguments, ready once its first screen is set up.
//
// Input whose effect a test must see on its own waits for the program's own
// signal first (a capture, a log line), never for a sleep: on a busy machine
// several keys sent together may land in one frame, or in one fixed step.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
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

    keyed_run() = default;
    // A test that stopped early, at a failed assertion, ends the run with
    // Ctrl+Q rather than waiting for its time-out.
    ~keyed_run() {
        if (program && !program->done()) display.keys({"ctrl+q"});
    }
    keyed_run(const keyed_run&) = delete;
    keyed_run& operator=(const keyed_run&) = delete;

    // Starts the program and waits for "GAME STATE HANDLED: <state>".
    void start(std::vector<std::string> args, int ready_state, int timeout_seconds = 60) {
        program_options options = base;
        options.args = std::move(args);
        options.timeout_seconds = timeout_seconds;
        start(std::move(options), ready_state);
    }

    // The same with options of the test's own (DISPLAY is added), waiting
    // up to wait_seconds for the window and for the screen.
    void start(program_options options, int ready_state, int wait_seconds = 40) {
        ASSERT_TRUE(display.ok()) << "Xvfb did not start";
        options.env.push_back({"DISPLAY", display.name()});
        program = std::make_unique<running_program>(dir, options);
        ASSERT_TRUE(display.focus_window(wait_seconds)) << "no window appeared";
        ASSERT_TRUE(wait_for_screen(ready_state, wait_seconds));
    }

    // Waits until the screen of the state is the one set up (see ::wait_for_screen).
    bool wait_for_screen(int state, int timeout_seconds = 20) const {
        return ::wait_for_screen(dir, state, timeout_seconds);
    }

    // Presses F12 and waits for the capture it saves; empty on time-out.
    // Waiting makes every capture a frame of its own: F12 presses that came
    // within one frame would make one capture.
    std::filesystem::path capture() {
        EXPECT_TRUE(display.keys({"F12"}));
        const std::filesystem::path file = wait_for_new_file(dir, "captures", captures);
        if (!file.empty()) captures++;
        return file;
    }

    // Captures frame after frame until one shows what `shows` looks for and
    // returns it; empty, with a failure, when none did in time. For what the
    // program does over frames or fixed steps: a fade ending, a held key
    // moving the knight, a press taken by a fixed step.
    std::filesystem::path capture_until(const std::function<bool(const image&)>& shows,
                                        const std::string& what, int timeout_seconds = 20) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(timeout_seconds);
        while (std::chrono::steady_clock::now() < deadline) {
            const std::filesystem::path file = capture();
            if (file.empty()) break;
            const image shot(file);
            if (shot.ok() && shows(shot)) return file;
        }
        ADD_FAILURE() << "no capture showed " << what << " within " << timeout_seconds << " s";
        return {};
    }

    // Waits for the end; fails the test when the run timed out or did not exit with 0.
    const program_result& finish() {
        const program_result& run = program->finish();
        EXPECT_FALSE(run.timed_out) << run.log;
        EXPECT_EQ(run.exit_code, 0) << run.log;
        return run;
    }
};
