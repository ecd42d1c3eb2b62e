// Every screen of the Windows program under Wine against the same run of the
// native program: both end with exit code 0, the first frame's capture is
// the same pixel for pixel, and the logs are the same line for line but for
// what names the platform.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "support/program.h"
#include "support/screen_names.h"
#include "windows/windows_program.h"

namespace {

// A fixed step of a second instead of the default 60 Hz: on a busy machine a
// step could otherwise fall before the first frame in one run and not in the
// other, and that frame would then draw a moment later.
constexpr const char* SETTINGS = "[simulation]\nfixed_step_hz = 1\n";

// The log with the platform's names replaced: the program's and the working
// folder's paths, the video driver (when it is the one expected) and the
// capture's time stamp.
std::vector<std::string> without_platform(const std::string& log, const std::string& video_driver) {
    static const std::regex CAPTURE_TIME(R"(capture-\d{8}-\d{6}-)");
    const std::string driver_line = "[ENGINE] Video driver: " + video_driver + ", ";
    std::vector<std::string> lines;
    for (std::string line : split_lines(log)) {
        for (const char* folder_line : {"[ENGINE] Base path: ", "[ENGINE] Running dir: "}) {
            if (line.rfind(folder_line, 0) == 0) line = std::string(folder_line) + "<folder>";
        }
        if (line.rfind(driver_line, 0) == 0) line = "[ENGINE] Video driver: <driver>, " + line.substr(driver_line.size());
        lines.push_back(std::regex_replace(line, CAPTURE_TIME, "capture-<time>-"));
    }
    return lines;
}

// Whether the logs have the same lines; a failure names the first that differs.
::testing::AssertionResult same_lines(const std::vector<std::string>& got, const std::vector<std::string>& want) {
    for (size_t i = 0; i < std::max(got.size(), want.size()); i++) {
        const std::string a = i < got.size() ? got[i] : "<end of log>";
        const std::string b = i < want.size() ? want[i] : "<end of log>";
        if (a != b) return ::testing::AssertionFailure() << "line " << i + 1 << " is \"" << a << "\", not \"" << b << "\"";
    }
    return ::testing::AssertionSuccess();
}

// The run's one capture, which loads.
::testing::AssertionResult one_capture(const program_dir& dir, std::filesystem::path* file) {
    const auto files = dir.list("captures");
    if (files.size() != 1) return ::testing::AssertionFailure() << files.size() << " captures, not 1";
    *file = files[0];
    if (!image(*file).ok()) return ::testing::AssertionFailure() << *file << " does not load";
    return ::testing::AssertionSuccess();
}

// Whether the two images have the same size and pixels. A failure gives the
// number of pixels that differ, their bounding box and the first of them.
::testing::AssertionResult pixels_match(const image& got, const image& want) {
    if (got.width() != want.width() || got.height() != want.height()) {
        return ::testing::AssertionFailure() << got.width() << " x " << got.height() << ", not " << want.width()
                                             << " x " << want.height();
    }
    int count = 0;
    int left = got.width(), top = got.height(), right = -1, bottom = -1;
    std::ostringstream first;
    for (int y = 0; y < got.height(); y++) {
        for (int x = 0; x < got.width(); x++) {
            const SDL_Color a = got.at(x, y);
            const SDL_Color b = want.at(x, y);
            if (same_colour(a, b)) continue;
            if (count++ == 0) {
                first << "(" << x << ", " << y << ") is " << int(a.r) << "," << int(a.g) << "," << int(a.b) << ","
                      << int(a.a) << ", not " << int(b.r) << "," << int(b.g) << "," << int(b.b) << "," << int(b.a);
            }
            left = std::min(left, x);
            top = std::min(top, y);
            right = std::max(right, x);
            bottom = std::max(bottom, y);
        }
    }
    if (count == 0) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << count << " pixels differ, within (" << left << ", " << top << ") to (" << right << ", " << bottom
                                         << "); first " << first.str()
                                         << " (HALVORN_KEEP_TEST_DIRS=1 keeps both captures)";
}

class WindowsScreen : public ::testing::TestWithParam<screen_name_row> {};

TEST_P(WindowsScreen, FirstFrameAndLogAreTheNativePrograms) {
    const std::vector<std::string> args = {"--screen", GetParam().name, "--capture-at", "1", "--quit-at", "3",
                                           "--no-config-save"};
    program_dir windows_dir;
    program_dir native_dir;
    windows_dir.write_file("config/halvorn-engine.ini", SETTINGS);
    native_dir.write_file("config/halvorn-engine.ini", SETTINGS);
    const program_result windows = run_program(windows_dir, windows_program(args));
    const program_result native = run_program(native_dir, with_args(args));
    ASSERT_FALSE(windows.timed_out) << windows.log;
    ASSERT_FALSE(native.timed_out) << native.log;
    EXPECT_EQ(windows.exit_code, 0) << windows.log << "\n--- program output ---\n" << windows.output;
    ASSERT_EQ(native.exit_code, 0) << native.log;
    EXPECT_EQ(error_lines(windows.log), "");
    EXPECT_TRUE(contains_line(windows.log, "[ENGINE] Video driver: windows, renderer: software")) << windows.log;
    EXPECT_TRUE(same_lines(without_platform(windows.log, "windows"), without_platform(native.log, "x11")))
        << windows.log;

    std::filesystem::path windows_file;
    std::filesystem::path native_file;
    ASSERT_TRUE(one_capture(windows_dir, &windows_file)) << windows.log;
    ASSERT_TRUE(one_capture(native_dir, &native_file)) << native.log;
    EXPECT_TRUE(pixels_match(image(windows_file), image(native_file)));
}

INSTANTIATE_TEST_SUITE_P(EveryScreen, WindowsScreen, ::testing::ValuesIn(SCREEN_NAMES), screen_case_name);

}  // namespace
