// The engine's own keys on every screen: F12, Escape and its fade, F3 and
// Ctrl+Q; Q alone does nothing.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <regex>

#include "support/keyed_run.h"
#include "support/program.h"

namespace {

const SDL_Color BLACK = {0, 0, 0, 255};
const SDL_Color TEXT_BLUE = {0, 128, 255, 255};  // the text screen's "Hello World!"
const std::regex CAPTURE_NAME(R"(captures/capture-\d{8}-\d{6}-(\d{6,})\.png)");

// Brightest blue channel over the whole image.
int max_blue(const image& shot) {
    int most = 0;
    for (int y = 0; y < shot.height(); y++) {
        for (int x = 0; x < shot.width(); x++) most = std::max(most, static_cast<int>(shot.at(x, y).b));
    }
    return most;
}

TEST(EngineKeys, F3TogglesThePanelFlagAndCtrlQQuitsFromAnyScreen) {
    keyed_run session;
    ASSERT_NO_FATAL_FAILURE(session.start({"--screen", "text-demo", "--quit-at", "100000"}, 4));
    const private_display& display = session.display;
    const program_dir& dir = session.dir;
    ASSERT_TRUE(display.keys({"q"}));
    ASSERT_TRUE(display.keys({"F3"}));
    ASSERT_TRUE(wait_for_log_line(dir, "[ENGINE] DEBUG: Toggled: show_frame_time_graph: 1"));
    ASSERT_TRUE(display.keys({"F3"}));
    ASSERT_TRUE(wait_for_log_line(dir, "[ENGINE] DEBUG: Toggled: show_frame_time_graph: 0"));
    ASSERT_TRUE(display.keys({"F3"}));
    ASSERT_TRUE(display.keys({"ctrl+q"}));
    const program_result& run = session.finish();
    const auto lines = split_lines(run.log);
    int toggles = 0;
    for (const auto& line : lines) toggles += line.rfind("[ENGINE] DEBUG: Toggled: show_frame_time_graph: ", 0) == 0;
    EXPECT_EQ(toggles, 3) << run.log;
    const int quit = find_line(lines, "[ENGINE] DEBUG: GAME STATE: 4 -> 2");
    EXPECT_GT(quit, find_line(lines, "[ENGINE] DEBUG: Toggled: show_frame_time_graph: 1", 0)) << run.log;
    // The flag's last value is saved at exit.
    EXPECT_TRUE(contains_line(dir.read_file("config/halvorn-engine.ini"), "show_frame_time_graph = true"));
}

TEST(EngineKeys, F12WritesOneCapture) {
    keyed_run session;
    ASSERT_NO_FATAL_FAILURE(session.start({"--screen", "text-demo", "--quit-at", "100000", "--no-config-save"}, 4));
    EXPECT_FALSE(session.capture().empty());
    ASSERT_TRUE(session.display.keys({"ctrl+q"}));
    const program_result& run = session.finish();
    const program_dir& dir = session.dir;
    const auto files = dir.list("captures");
    ASSERT_EQ(files.size(), 1u) << run.log;
    const auto saved = saved_captures(split_lines(run.log));
    ASSERT_EQ(saved.size(), 1u) << run.log;
    EXPECT_TRUE(std::regex_match(saved[0].second, CAPTURE_NAME)) << saved[0].second;
    const image shot(files[0]);
    ASSERT_TRUE(shot.ok());
    EXPECT_GT(count_colour(shot, 200, 175, 600, 275, TEXT_BLUE), 100);
}

// The program's frame number in a capture's name, or -1.
long frame_of(const std::string& path) {
    std::smatch match;
    return std::regex_match(path, match, CAPTURE_NAME) ? std::stol(match[1]) : -1;
}

// Escape on a screen other than the menu fades to black, switches to the menu
// once covered, and the menu's Escape then ends the program. Every frame is
// captured, and the log tells which captures came before and after the switch.
// Escape waits for the second frame's capture, so that two whole frames come
// before the frame that takes it (whose fixed steps may run the whole fade).
TEST(EngineKeys, EscapeFadesOutBeforeTheMenuIsSetUp) {
    keyed_run session;
    ASSERT_NO_FATAL_FAILURE(session.start({"--screen", "text-demo", "--capture-every", "1", "--quit-at", "100000", "--no-config-save"}, 4, 90));
    ASSERT_FALSE(wait_for_new_file(session.dir, "captures", 1).empty());
    ASSERT_TRUE(session.display.keys({"Escape"}));
    ASSERT_TRUE(session.wait_for_screen(3, 40));
    ASSERT_TRUE(session.display.keys({"Escape"}));
    const program_result& run = session.finish();
    const program_dir& dir = session.dir;

    const auto lines = split_lines(run.log);
    const int to_menu = find_line(lines, "[ENGINE] DEBUG: GAME STATE: 4 -> 3");
    const int handled = find_line(lines, "[ENGINE] DEBUG: GAME STATE HANDLED: 3");
    const int quit = find_line(lines, "[ENGINE] DEBUG: GAME STATE: 3 -> 2");
    ASSERT_GE(to_menu, 0) << run.log;
    ASSERT_GT(handled, to_menu) << run.log;
    ASSERT_GT(quit, handled) << run.log;

    const auto saved = saved_captures(lines);
    std::vector<std::string> before;
    std::vector<std::string> covered;  // between the request and the switch
    std::string first_of_menu;
    for (const auto& [line, path] : saved) {
        if (line < to_menu) {
            before.push_back(path);
        } else if (line < handled) {
            covered.push_back(path);
        } else if (first_of_menu.empty()) {
            first_of_menu = path;
        }
    }
    ASSERT_GE(before.size(), 2u) << run.log;
    // Before the key the text shows in full; the frame that asks for the
    // switch is fully covered, and so is the menu's first frame.
    EXPECT_EQ(max_blue(image(dir.file(before.front()))), 255);
    ASSERT_EQ(covered.size(), 1u) << run.log;
    EXPECT_EQ(max_blue(image(dir.file(covered[0]))), 0) << covered[0];
    ASSERT_FALSE(first_of_menu.empty()) << run.log;
    const image menu_first(dir.file(first_of_menu));
    ASSERT_TRUE(menu_first.ok());
    EXPECT_EQ(count_colour(menu_first, 0, 0, menu_first.width(), menu_first.height(), BLACK),
              menu_first.width() * menu_first.height())
        << first_of_menu;
    // The frame before the covering one shows the text dimmed: neither full
    // nor gone. A frame runs the fixed steps of the time since the frame
    // before began, so a fade that fits one frame would show no such frame.
    EXPECT_EQ(frame_of(before.back()), frame_of(covered[0]) - 1) << before.back() << " " << covered[0];
    const int blue = max_blue(image(dir.file(before.back())));
    EXPECT_TRUE(blue > 0 && blue < 255) << before.back() << " has blue " << blue;
}

}  // namespace
