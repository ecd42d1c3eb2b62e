// What a user meets on starting the Windows program under Wine: the usage in
// the console it was started from, or in the file or pipe its output goes
// to, and a failed run where it cannot be written; a window that can be
// reached whatever the settings hold; and a program folder without debug
// sections.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "support/input_driver.h"
#include "support/launch.h"
#include "support/program.h"
#include "support/window_placement.h"
#include "support/wine.h"
#include "windows/windows_program.h"

namespace {

// The usage as the native program prints it.
std::string native_usage() {
    program_dir dir;
    const program_result run = run_program(dir, with_args({"--help"}));
    return run.exit_code == 0 ? run.output : "";
}

// The text without its carriage returns and terminal control sequences.
std::string plain_text(const std::string& text) {
    std::string plain;
    for (size_t i = 0; i < text.size(); i++) {
        if (text[i] == '\033' && i + 1 < text.size() && text[i + 1] == '[') {
            i += 2;
            while (i < text.size() && !(text[i] >= '@' && text[i] <= '~')) i++;
        } else if (text[i] != '\r') {
            plain += text[i];
        }
    }
    return plain;
}

// The output of a command run to its end within two minutes, with its exit
// code in *exit_code; the output goes through a file in dir.
std::string command_output(const program_dir& dir, launch_spec spec, int* exit_code) {
    spec.output = dir.file("command-output.txt");
    spec.own_group = true;
    const launch_result run = launch_native(spec, launch_clock::now() + std::chrono::seconds(120));
    *exit_code = run.exit_code;
    return run.output;
}

// What the console shows when Wine's cmd runs the command line in the
// working directory, with the program's exit code after it as "exit code N".
// Wine gives cmd a console only on a terminal, as a console window gives it
// one on Windows: script(1) lends it a pseudo-terminal.
std::string console_text(const program_dir& dir, const std::string& command_line) {
    launch_spec spec;
    spec.argv = {"script", "-qec", "wine cmd /v:on /c \"" + command_line + " & echo exit code !errorlevel!\"",
                 "/dev/null"};
    spec.env["HOME"] = (dir.path() / "home").string();
    spec.env["SDL_VIDEO_DRIVER"] = "dummy";
    spec.env["SHELL"] = "/bin/sh";
    spec.working_dir = dir.path();
    spec.output = dir.file("console.txt");
    spec.own_group = true;
    const launch_result run = launch_wine_started(spec, launch_clock::now() + std::chrono::seconds(120));
    return run.timed_out ? "(timed out) " + plain_text(run.output) : plain_text(run.output);
}

// Started from a console, where the GUI program has no standard output of
// its own, the usage reaches that console, for --help and for a bad command
// line; with the output redirected to a file it goes to the file alone.
TEST(WindowsUsage, ReachesTheConsoleOrTheFileItIsSentTo) {
    ASSERT_NE(std::getenv("WINEPREFIX"), nullptr) << "the tests' Wine prefix is not set";
    const std::string usage = native_usage();
    ASSERT_EQ(usage.rfind("Usage: HalvornEngine [options]\n\n  --no-config-save", 0), 0u) << usage;
    const std::string program = windows_path(std::filesystem::path(HALVORN_WINDOWS_PROGRAM_DIR) / WINDOWS_PROGRAM_NAME);
    struct usage_case {
        const char* name;
        std::string command_line;
        bool to_file;
        int exit_code;
        const char* logged;  // a line the log must hold, or null
    };
    const usage_case cases[] = {
        {"help from the console", "start /wait " + program + " --help", false, 0, nullptr},
        {"a bad command line from the console", "start /wait " + program + " --frobnicate", false, 1,
         "ERROR: [ARGS] Unknown argument: --frobnicate"},
        {"help into a file", program + " --help > usage.txt", true, 0, nullptr},
    };
    for (const usage_case& c : cases) {
        SCOPED_TRACE(c.name);
        program_dir dir;
        const std::string shown = console_text(dir, c.command_line);
        EXPECT_TRUE(contains_line(shown, "exit code " + std::to_string(c.exit_code))) << shown;
        ASSERT_TRUE(dir.exists("halvorn-engine.log")) << "the program did not run\n" << shown;
        if (c.logged) {
            EXPECT_TRUE(contains_line(dir.read_file("halvorn-engine.log"), c.logged));
        }
        EXPECT_EQ(shown.find(usage) != std::string::npos, !c.to_file) << "the console showed:\n" << shown;
        if (c.to_file) {
            EXPECT_EQ(dir.read_file("usage.txt"), windows_line_ends(usage));
        }
    }
}

// A pipe, as the test harness gives the program, gets the usage as before.
TEST(WindowsUsage, ReachesAPipe) {
    const std::string usage = native_usage();
    ASSERT_FALSE(usage.empty());
    program_dir dir;
    const program_result run = run_program(dir, windows_program({"--help"}));
    ASSERT_FALSE(run.timed_out);
    EXPECT_EQ(run.exit_code, 0) << run.output;
    EXPECT_NE(run.output.find(windows_line_ends(usage)), std::string::npos) << run.output;
}

// The Windows program's exit code when the tests' Wine runner starts it
// from a shell with the redirections of its standard descriptors (the
// program gets the runner's standard handles); -1 without the runner's
// report.
int redirected_exit_code(const program_dir& dir, const std::string& arg, const std::string& redirections) {
    const std::string program = windows_path(std::filesystem::path(HALVORN_WINDOWS_PROGRAM_DIR) / WINDOWS_PROGRAM_NAME);
    launch_spec spec;
    spec.argv = {"sh", "-c", "exec wine \"$0\" \"$1\" \"$2\" " + redirections, HALVORN_WINE_RUN_PATH, program, arg};
    spec.env["HOME"] = (dir.path() / "home").string();
    spec.env["SDL_VIDEO_DRIVER"] = "dummy";
    spec.working_dir = dir.path();
    spec.output = dir.file("runner-output.txt");
    spec.own_group = true;
    const launch_result run = launch_wine_started(spec, launch_clock::now() + std::chrono::seconds(120));
    const wine_report report = wine_report_read(run.output);
    return report.state == wine_report_state::exit_code ? static_cast<int>(report.exit_code) : -1;
}

// A standard output that takes no usage (a read-only file, a full device,
// none at all): the run fails with the reason in the log, which holds no
// usage; after a bad argument the run fails anyway.
TEST(WindowsUsage, ThatCannotBeWrittenFailsTheRun) {
    ASSERT_NE(std::getenv("WINEPREFIX"), nullptr) << "the tests' Wine prefix is not set";
    const std::string not_written = "ERROR: [ARGS] The usage could not be written: ";
    const std::string unknown = "ERROR: [ARGS] Unknown argument: --frobnicate";
    struct row {
        const char* name;
        const char* arg;
        const char* redirections;
        std::vector<std::string> log;
    };
    const row rows[] = {
        {"help, output a read-only file", "--help", "1<input.txt", {not_written + "Bad file descriptor"}},
        {"help, output full", "--help", ">/dev/full", {not_written + "No space left on device"}},
        {"help, output closed", "--help", ">&-", {not_written + "Bad file descriptor"}},
        {"bad argument, output a read-only file", "--frobnicate", "1<input.txt",
         {unknown, not_written + "Bad file descriptor"}},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        program_dir dir;
        dir.write_file("input.txt", "kept\n");
        EXPECT_EQ(redirected_exit_code(dir, r.arg, r.redirections), 1) << dir.read_file("runner-output.txt");
        ASSERT_TRUE(dir.exists("halvorn-engine.log")) << "the program did not run";
        EXPECT_EQ(split_lines(dir.read_file("halvorn-engine.log")), r.log);
        EXPECT_EQ(dir.read_file("input.txt"), "kept\n");
    }
}

// The cases on a 1280 x 720 screen, where Wine gives the window a 23-pixel
// title bar and 4-pixel borders.
void check_windows_placement(const std::vector<placement_case>& cases) {
    private_display display("1280x720");
    ASSERT_TRUE(display.ok()) << "Xvfb did not start";
    program_options options = windows_program();
    options.env.push_back({"DISPLAY", display.name()});
    for (const placement_case& c : cases) check_placement(c, options);
}

// Less than 64 x 32 pixels of the window's top edge, title bar counted, on
// the screen: the window opens centred and says so.
TEST(WindowsWindowPlacement, TooLittleOfTheTitleBarOnTheScreenIsCentred) {
    check_windows_placement({
        {"one column at the right edge", 1279, 100, 240, 135, true},
        {"one column at the left edge", -799, 100, 240, 135, true},
        {"one row at the top edge", 100, -449, 240, 135, true},
        {"31 rows of the title bar on the screen", 100, 22, 240, 135, true},
    });
}

// With that much on the screen the window stays; on no display it is
// centred; shrunk to fit, frame counted, it lies wholly on the screen.
TEST(WindowsWindowPlacement, EnoughOfTheTitleBarIsKeptAndAFittedWindowIsWhollyOnTheScreen) {
    check_windows_placement({
        {"32 rows of the title bar on the screen", 100, 23, 100, 23, false},
        {"a monitor unplugged to the right and below", 3000, 2000, 240, 135, true},
        {"larger both ways, low and to the right", 200, 400, 4, 23, false, 3000, 2000, 1272, 693},
    });
}

// The folder a user copies: the program and every DLL in it without debug
// sections, each one's symbols kept beside the folder. objdump must have
// read each file for the check to count.
TEST(WindowsProgramFolder, ShipsWithoutDebugSections) {
    namespace fs = std::filesystem;
    const fs::path folder = HALVORN_WINDOWS_PROGRAM_DIR;
    std::vector<std::string> shipped;
    for (const auto& entry : fs::directory_iterator(folder)) {
        const std::string extension = entry.path().extension().string();
        if (extension == ".exe" || extension == ".dll") shipped.push_back(entry.path().filename().string());
    }
    for (const char* needed : {"HalvornEngine.exe", "SDL3.dll", "libstdc++-6.dll"}) {
        EXPECT_NE(std::find(shipped.begin(), shipped.end(), needed), shipped.end()) << needed;
    }
    program_dir scratch;
    for (const std::string& name : shipped) {
        SCOPED_TRACE(name);
        launch_spec objdump;
        objdump.argv = {"x86_64-w64-mingw32-objdump", "-h", (folder / name).string()};
        int exit_code = -1;
        const std::string sections = command_output(scratch, objdump, &exit_code);
        EXPECT_EQ(exit_code, 0) << sections;
        EXPECT_NE(sections.find("file format pei-x86-64"), std::string::npos) << sections;
        EXPECT_EQ(sections.find(" .debug_"), std::string::npos) << sections;
        EXPECT_TRUE(fs::is_regular_file(folder.parent_path() / "symbols" / (name + ".debug")));
    }
}

}  // namespace
