// What a user meets on starting the Windows program under Wine: the usage in
// the console it was started from, or in the file or pipe its output goes
// to, a window on a display whatever position the settings hold, and a
// program folder without debug sections.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "support/input_driver.h"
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

// The output of a shell command line, with its exit status in *status.
std::string shell_output(const std::string& command_line, int* status) {
    std::string output;
    *status = -1;
    FILE* pipe = popen(command_line.c_str(), "r");
    if (!pipe) return output;
    char buffer[4096];
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) output.append(buffer, n);
    *status = pclose(pipe);
    return output;
}

// What the console shows when Wine's cmd runs the command line in the
// working directory, with the program's exit code after it as "exit code N".
// Wine gives cmd a console only on a terminal, as a console window gives it
// one on Windows: script(1) lends it a pseudo-terminal. Wine that ended
// before cmd reported anything is started again, up to three times in all.
std::string console_text(const program_dir& dir, const std::string& command_line) {
    const std::string inner = "wine cmd /v:on /c \"" + command_line + " & echo exit code !errorlevel!\"";
    const std::string shell = "cd '" + dir.path().string() + "' && HOME='" + (dir.path() / "home").string() +
                              "' SDL_VIDEO_DRIVER=dummy SHELL=/bin/sh timeout -k 10 120 script -qec '" + inner +
                              "' /dev/null </dev/null 2>&1";
    std::string text;
    for (int attempt = 0; attempt < 3 && text.find("exit code ") == std::string::npos; attempt++) {
        int status = 0;
        text = plain_text(shell_output(shell, &status));
    }
    return text;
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

// On a 1024 x 768 screen: a window stored where no display is (a second
// monitor unplugged) opens centred and says so; one partly on the screen
// stays.
TEST(WindowsWindowPlacement, OffScreenIsCentredAndPartlyVisibleIsKept) {
    private_display display;
    ASSERT_TRUE(display.ok()) << "Xvfb did not start";
    const placement_case cases[] = {
        {"a monitor unplugged to the right and below", 3000, 2000, 112, 159, true},
        {"partly on the screen", 1000, 100, 1000, 100, false},
    };
    program_options options = windows_program();
    options.env.push_back({"DISPLAY", display.name()});
    for (const placement_case& c : cases) check_placement(c, options);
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
    for (const std::string& name : shipped) {
        SCOPED_TRACE(name);
        const std::string command = "x86_64-w64-mingw32-objdump -h '" + (folder / name).string() + "' 2>&1";
        int status = 0;
        const std::string sections = shell_output(command, &status);
        EXPECT_EQ(status, 0) << sections;
        EXPECT_NE(sections.find("file format pei-x86-64"), std::string::npos) << sections;
        EXPECT_EQ(sections.find(" .debug_"), std::string::npos) << sections;
        EXPECT_TRUE(fs::is_regular_file(folder.parent_path() / "symbols" / (name + ".debug")));
    }
}

}  // namespace
