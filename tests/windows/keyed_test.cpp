// The Windows program under Wine driven with keys on a display of its own:
// every screen opened from the menu and left again with captures on F12,
// the settings file kept from one start to the next, and the start-up
// failure box.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "support/default_settings.h"
#include "support/input_driver.h"
#include "support/keyed_run.h"
#include "support/program.h"
#include "support/screen_names.h"
#include "support/wine.h"
#include "windows/windows_program.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* SETTINGS_PATH = "config/halvorn-engine.ini";
constexpr const char* BOX_TITLE = "Halvorn Engine v0.0.1";
constexpr int MENU_STATE = 3;
constexpr int WINDOW_WIDTH = 800;
constexpr int WINDOW_HEIGHT = 450;

std::string handled(int state) { return "[ENGINE] DEBUG: GAME STATE HANDLED: " + std::to_string(state); }

// The capture's file begins with its format's signature.
::testing::AssertionResult capture_in_format(const fs::path& file, const std::string& extension,
                                             const std::string& signature) {
    if (file.empty()) return ::testing::AssertionFailure() << "no capture";
    if (file.extension() != extension) return ::testing::AssertionFailure() << file << " is not a " << extension;
    std::string bytes(signature.size(), '\0');
    std::ifstream(file, std::ios::binary).read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (bytes != signature) return ::testing::AssertionFailure() << file << " lacks the " << extension << " signature";
    const image shot(file);
    if (shot.width() != WINDOW_WIDTH || shot.height() != WINDOW_HEIGHT) {
        return ::testing::AssertionFailure() << file << " is " << shot.width() << " x " << shot.height();
    }
    return ::testing::AssertionSuccess();
}

const std::string PNG_SIGNATURE = "\x89PNG\r\n\x1a\n";
const std::string JPEG_SIGNATURE = "\xff\xd8\xff";

// The defaults with the window at the left edge of the private display and
// high on it, where all of it, its title bar too, lies on the display: it
// stays where it is stored.
std::string settings_on_the_display() {
    std::string text = default_settings_with("x = 200", "x = 0");
    const size_t y = text.find("\ny = 400\n");
    return y == std::string::npos ? "missing line: y = 400" : text.replace(y, 9, "\ny = 100\n");
}

// One start of the program: every screen opened from the menu with Return
// and left with Escape, with an F12 capture on each and then on the menu
// (whose selection is back on its first item each time), and Escape on the
// menu to end the run.
void visit_every_screen(keyed_run& run) {
    const private_display& display = run.display;
    int menus = 1;
    for (int item = 0; item < 10; item++) {
        const screen_name_row& screen = SCREEN_NAMES[item + 1];
        SCOPED_TRACE(screen.name);
        std::vector<std::string> keys(static_cast<size_t>(item), "Down");
        keys.push_back("Return");
        ASSERT_TRUE(display.keys(keys));
        ASSERT_TRUE(wait_for_log_line(run.dir, handled(screen.state), 30)) << "not opened";
        EXPECT_TRUE(capture_in_format(run.capture(), ".png", PNG_SIGNATURE));
        ASSERT_TRUE(display.keys({"Escape"}));
        ASSERT_TRUE(wait_for_log_count(run.dir, handled(MENU_STATE), ++menus)) << "not back on the menu";
    }
    EXPECT_TRUE(capture_in_format(run.capture(), ".png", PNG_SIGNATURE));
    ASSERT_TRUE(display.keys({"Escape"}));
}

// The first start saves the settings over the file it read, with the same
// bytes as on Linux (line ends "\n"); the test then asks for JPEG captures in
// that file, and the next start takes F12 captures as JPEG and saves the file
// it read unchanged. Both saves rename a new file over the existing one.
TEST(WindowsKeyed, EveryScreenFromTheMenuThenTheNextStartKeepsTheSettings) {
    keyed_run run;
    run.base = windows_program();
    run.dir.write_file(SETTINGS_PATH, settings_on_the_display());

    ASSERT_NO_FATAL_FAILURE(run.start({"--quit-at", "100000"}, MENU_STATE));
    ASSERT_NO_FATAL_FAILURE(visit_every_screen(run));
    const program_result& first = run.finish();
    EXPECT_EQ(error_lines(first.log), "");
    EXPECT_EQ(run.captures, 11u);
    const std::string saved = run.dir.read_file(SETTINGS_PATH);
    EXPECT_EQ(saved, settings_on_the_display());
    EXPECT_FALSE(run.dir.exists("config/halvorn-engine.ini.tmp"));

    const std::string png_line = "format = png\n";
    std::string jpeg_settings = saved;
    ASSERT_NE(jpeg_settings.find(png_line), std::string::npos) << saved;
    jpeg_settings.replace(jpeg_settings.find(png_line), png_line.size(), "format = jpg\n");
    run.dir.write_file(SETTINGS_PATH, jpeg_settings);
    ASSERT_NO_FATAL_FAILURE(run.start({"--quit-at", "100000"}, MENU_STATE));
    EXPECT_TRUE(capture_in_format(run.capture(), ".jpg", JPEG_SIGNATURE));
    ASSERT_TRUE(run.display.keys({"Escape"}));
    const program_result& next = run.finish();
    EXPECT_EQ(error_lines(next.log), "");
    const auto lines = split_lines(next.log);
    EXPECT_GE(find_line(lines, "[CONFIG] Loading config file: config/halvorn-engine.ini"), 0) << next.log;
    EXPECT_GE(find_line(lines, "[CONFIG] Config file saved: config/halvorn-engine.ini"), 0) << next.log;
    EXPECT_EQ(run.dir.read_file(SETTINGS_PATH), jpeg_settings);
    EXPECT_FALSE(run.dir.exists("config/halvorn-engine.ini.tmp"));
}

// Replaces the working folder's link to the assets with a folder of links to
// each built asset but the one left out.
void assets_without(const program_dir& dir, const std::string& left_out) {
    fs::remove(dir.file("assets"));
    const fs::path from = HALVORN_ASSETS_PATH;
    for (const auto& entry : fs::recursive_directory_iterator(from)) {
        const fs::path relative = fs::relative(entry.path(), from);
        const fs::path target = dir.file("assets") / relative;
        if (entry.is_directory()) {
            fs::create_directories(target);
        } else if (relative != left_out) {
            fs::create_directories(target.parent_path());
            fs::create_symlink(entry.path(), target);
        }
    }
}

// The size of a window on the display, from xdotool; false when it is gone.
bool window_size(const private_display& display, const std::string& window, int* width, int* height) {
    std::string shell;
    if (!display.xdotool({"getwindowgeometry", "--shell", window}, &shell, 5)) return false;
    *width = *height = 0;
    for (const std::string& line : split_lines(shell)) {
        if (line.rfind("WIDTH=", 0) == 0) *width = std::stoi(line.substr(6));
        if (line.rfind("HEIGHT=", 0) == 0) *height = std::stoi(line.substr(7));
    }
    return *width > 0 && *height > 0;
}

// Whether the Windows program (a process of the run's HOME under Wine)
// holds the file open.
bool program_holds_open(const program_dir& dir, const fs::path& file) {
    for (const std::string& process : processes_with_environment("HOME=" + dir.file("home").string())) {
        if (process.find(WINDOWS_PROGRAM_NAME) == std::string::npos) continue;
        std::error_code error;
        for (const auto& fd : fs::directory_iterator("/proc/" + process.substr(0, process.find(' ')) + "/fd", error)) {
            std::error_code unreadable;
            if (fs::read_symlink(fd.path(), unreadable) == file) return true;
        }
    }
    return false;
}

// With the UI font missing the start fails after the engine has stopped, its
// window gone: the box (Win32's, under Wine) is then the one window of the
// program's title, far smaller than the main window, and the program waits
// for it, its log still open: it closes the log once the box has returned.
// Return answers it, and the program exits with 1.
TEST(WindowsFailureBox, MissingFontShowsTheBoxUntilItIsAnswered) {
    private_display display;
    ASSERT_TRUE(display.ok()) << "Xvfb did not start";
    program_dir dir;
    assets_without(dir, "fonts/EuroStyle Normal.ttf");
    program_options options = windows_program({"--no-config-save"});
    options.env.push_back({"DISPLAY", display.name()});
    running_program program(dir, options);

    ASSERT_TRUE(wait_for_log_line(dir, "[ENGINE] SDL3 shutdown", 60)) << "the engine did not stop";
    std::string box;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (box.empty() && !program.done() && std::chrono::steady_clock::now() < deadline) {
        std::string found;
        display.xdotool({"search", "--onlyvisible", "--name", BOX_TITLE}, &found, 5);
        const auto windows = split_lines(found);
        int width = 0, height = 0;
        if (windows.size() == 1 && window_size(display, windows[0], &width, &height) && width < WINDOW_WIDTH &&
            height < WINDOW_HEIGHT) {
            box = windows[0];
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    ASSERT_FALSE(box.empty()) << (program.done() ? "the program ended without a box" : "no box appeared");
    EXPECT_TRUE(program_holds_open(dir, dir.file("halvorn-engine.log")))
        << "the program went on past the box without waiting for it: its log is closed";
    ASSERT_TRUE(display.xdotool({"windowfocus", "--sync", box}) && display.keys({"Return"}));

    const program_result& run = program.finish();
    ASSERT_FALSE(run.timed_out) << run.log;
    EXPECT_EQ(run.exit_code, 1) << run.log;
    EXPECT_EQ(error_lines(run.log), "ERROR: [FONTS] Font file not found (assets/fonts/EuroStyle Normal.ttf)\n");
    const auto lines = split_lines(run.log);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back(), "[ENGINE] SDL3 shutdown");
}

// SDL shows its message box through the video driver that the hint names,
// under Wine too; the dummy driver has none, so the box returns at once and
// a failed start ends by itself, as the harness's dummy_video promises. The
// usage reaches the standard output that Wine hands the GUI program, in text
// mode.
TEST(WindowsFailureBox, DummyVideoDriverShowsNone) {
    program_dir dir;
    program_options options = windows_program({"--frobnicate"});
    options.dummy_video = true;
    const program_result run = run_program(dir, options);
    ASSERT_FALSE(run.timed_out) << run.log;
    EXPECT_EQ(run.exit_code, 1) << run.log;
    EXPECT_EQ(error_lines(run.log), "ERROR: [ARGS] Unknown argument: --frobnicate\n");
    EXPECT_NE(run.output.find(windows_line_ends("Usage: HalvornEngine [options]\n\n  --no-config-save")),
              std::string::npos)
        << run.output;
}

}  // namespace
