// Driving the real program with keys and clicks: a private X server per
// test, so that input sent with xdotool reaches only that test's window, and
// a program run on a thread of its own while the test sends input.
#pragma once

#include <sys/types.h>

#include <atomic>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "support/program.h"

class private_display {
public:
    // Starts Xvfb on a display number it picks itself, with one screen of
    // the size ("1024x768"), 24 bits deep.
    explicit private_display(const char* size = "1024x768");
    ~private_display();
    private_display(const private_display&) = delete;
    private_display& operator=(const private_display&) = delete;

    bool ok() const { return !name_.empty(); }
    const std::string& name() const { return name_; }  // ":N"
    // The program's window id, once focus_window found it.
    const std::string& window() const { return window_; }

    // Runs xdotool against this display; true when it exits with 0 in time.
    bool xdotool(const std::vector<std::string>& args, std::string* output = nullptr,
                 int timeout_seconds = 20) const;
    // Waits for the program's window to be shown and gives it the focus.
    bool focus_window(int timeout_seconds = 20);
    // Presses and releases each key in turn (X key names: "Down", "Return").
    bool keys(const std::vector<std::string>& names) const;
    // Moves the pointer to (x, y) of the window, then presses and releases the button.
    bool click(int x, int y, int button) const;
    bool move_pointer(int x, int y) const;

private:
    pid_t server_ = -1;
    std::string name_;
    std::string window_;
};

// run_program on its own thread.
class running_program {
public:
    running_program(const program_dir& dir, program_options options);
    ~running_program();
    running_program(const running_program&) = delete;
    running_program& operator=(const running_program&) = delete;
    // Waits for the program to end.
    const program_result& finish();
    // Whether the program has ended.
    bool done() const { return done_; }

private:
    program_result result_;  // before the thread, which writes it
    std::atomic<bool> done_ = false;
    std::thread thread_;
};

// Waits until the folder of the working directory holds more than `known`
// files and the newest one can be read; empty path on time-out.
std::filesystem::path wait_for_new_file(const program_dir& dir, const std::string& folder, size_t known,
                                        int timeout_seconds = 20);
// Waits until the log file holds the line.
bool wait_for_log_line(const program_dir& dir, const std::string& line, int timeout_seconds = 20);
// Waits until the screen of the state is the one set up: the log's last
// "GAME STATE HANDLED" line names it, so that an earlier visit of the same
// screen does not count. From then on the screen takes keys.
bool wait_for_screen(const program_dir& dir, int state, int timeout_seconds = 20);
