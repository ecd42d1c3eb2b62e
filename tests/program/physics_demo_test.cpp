// The physics screen in the real program: the static yard and the overlay at
// their places in an 800 x 450 view, a view narrower than the overlay, and a
// run from the menu whose keys and clicks show in the spawn count.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <regex>
#include <string>

#include "support/captured_text.h"
#include "support/keyed_run.h"
#include "support/program.h"

namespace {

// The screen's colours in 8 bits: float colour x 255, give or take the rounding.
constexpr float BACKGROUND[] = {0.05f, 0.06f, 0.08f};
constexpr float GROUND[] = {0.15f, 0.16f, 0.19f};
constexpr float CRANE[] = {0.30f, 0.43f, 0.56f};
constexpr SDL_Color HUD_TEXT = {208, 220, 230, 255};
constexpr SDL_Color TITLE = {120, 216, 254, 255};

void expect_colour(const image& shot, int x, int y, const float (&rgb)[3], const char* what) {
    const SDL_Color c = shot.at(x, y);
    EXPECT_NEAR(c.r, rgb[0] * 255.0f, 1.0f) << what << " at " << x << "," << y;
    EXPECT_NEAR(c.g, rgb[1] * 255.0f, 1.0f) << what << " at " << x << "," << y;
    EXPECT_NEAR(c.b, rgb[2] * 255.0f, 1.0f) << what << " at " << x << "," << y;
}

// Leftmost and rightmost x of pixels of exactly the colour in rows [y0, y1).
std::pair<int, int> colour_span(const image& shot, SDL_Color colour, int y0, int y1) {
    int left = shot.width();
    int right = -1;
    for (int y = y0; y < y1; y++) {
        for (int x = 0; x < shot.width(); x++) {
            if (!same_colour(shot.at(x, y), colour)) continue;
            left = std::min(left, x);
            right = std::max(right, x);
        }
    }
    return {left, right};
}

// Runs the screen in a window of the size up to the frame, captured there;
// the log goes to *log.
std::filesystem::path run_to_capture(const program_dir& dir, const std::string& size, const std::string& frame,
                                     std::string* log) {
    const program_result run = run_program(dir, with_args({"--screen", "physics-demo", "--window-size", size,
                                                           "--capture-at", frame, "--quit-at", frame,
                                                           "--no-config-save"}));
    *log = run.log;
    EXPECT_FALSE(run.timed_out);
    EXPECT_EQ(run.exit_code, 0) << run.log;
    const auto files = dir.list("captures");
    EXPECT_EQ(files.size(), 1u) << run.log;
    return files.size() == 1 ? files[0] : std::filesystem::path();
}

TEST(PhysicsDemoProgram, YardAndOverlayAtTheirPlaces) {
    program_dir dir;
    std::string log;
    const image shot(run_to_capture(dir, "800x450", "2", &log));
    ASSERT_TRUE(shot.ok()) << log;
    ASSERT_EQ(shot.width(), 800);
    ASSERT_EQ(shot.height(), 450);

    // 450 / 14 = 32.14 units per metre, world x 0 at -17.86, world y 0 at the bottom.
    expect_colour(shot, 0, 0, BACKGROUND, "top left corner");
    expect_colour(shot, 799, 0, BACKGROUND, "top right corner");
    expect_colour(shot, 400, 445, GROUND, "ground");       // world (13, 0.16); its top is at y 424.3
    expect_colour(shot, 600, 420, BACKGROUND, "above the ground");
    expect_colour(shot, 30, 250, CRANE, "mast");           // x 1.2 to 1.8 m: 20.7 to 40.0
    expect_colour(shot, 150, 84, CRANE, "jib");            // y 11.2 to 11.6 m: 89.1 to 77.1

    // The overlay starts 360 units left of the right edge: at x 440.
    const auto [title_left, title_right] = colour_span(shot, TITLE, 16, 56);
    EXPECT_GE(title_left, 440);
    EXPECT_LT(title_left, 450);
    EXPECT_LT(title_right, 800);
    const auto [text_left, text_right] = colour_span(shot, HUD_TEXT, 56, 170);
    EXPECT_EQ(text_left, 440);
    EXPECT_LT(text_right, 800);
    EXPECT_TRUE(shows_debug_text(shot, 440, 58, "BODIES 53 awake of 53    SPAWNED 0/40", HUD_TEXT));
    EXPECT_TRUE(shows_debug_text(shot, 440, 72, "SLEEPING bodies are drawn dimmed", HUD_TEXT));
    EXPECT_TRUE(shows_debug_text(shot, 440, 142, "R           rebuild the wall", HUD_TEXT));
    EXPECT_TRUE(shows_debug_text(shot, 440, 156, "ESC         back to the menu", HUD_TEXT));
}

TEST(PhysicsDemoProgram, ViewNarrowerThanTheOverlayRuns) {
    program_dir dir;
    std::string log;
    const image shot(run_to_capture(dir, "300x450", "30", &log));
    EXPECT_EQ(log.find("ERROR"), std::string::npos) << log;
    ASSERT_TRUE(shot.ok()) << log;
    ASSERT_EQ(shot.width(), 300);
    // The overlay starts at x -60: its lines run off the left edge, the
    // ninth character of each at x 4.
    EXPECT_TRUE(shows_debug_text(shot, 4, 72, " bodies are drawn dimmed", HUD_TEXT));
    expect_colour(shot, 150, 445, GROUND, "ground");
}

// The overlay's body line, "BODIES <awake> awake of <bodies>    SPAWNED <n>/40",
// read from the capture; '?' where it is dimmed.
std::string bodies_line(const captured_text& text, const image& shot) {
    const std::string line = text.read(shot, 440, 58, 45, HUD_TEXT);
    return line.substr(0, line.find_last_not_of(' ') + 1);
}

// Opened from the menu; Space, a click and R change the count the overlay
// shows; Escape goes back to the menu and Escape there quits. The keys and
// clicks act as their events are polled, so one capture after them shows
// them all. The count of awake bodies goes down as the wall comes to rest,
// so the line is matched whatever its digits.
TEST(PhysicsDemoProgram, KeysAndClicksFromTheMenu) {
    keyed_run session;
    session.start({"--window-size", "800x450", "--no-config-save"}, 3);
    std::vector<std::string> to_physics(9, "Down");
    to_physics.push_back("Return");
    ASSERT_TRUE(session.display.keys(to_physics));
    ASSERT_TRUE(session.wait_for_screen(13));

    const captured_text text;
    const auto spawned = [&](const std::filesystem::path& file, const std::string& count) {
        const image shot(file);
        const std::string line = shot.ok() ? bodies_line(text, shot) : "";
        return std::regex_match(line, std::regex("BODIES [0-9]+ awake of [0-9]+    SPAWNED " + count + "/40"))
                   ? ::testing::AssertionSuccess()
                   : ::testing::AssertionFailure() << file << " reads \"" << line << "\"";
    };
    // The fade-in is over once the line shows in its exact colour.
    const auto clear = session.capture_until(
        [&](const image& shot) {
            const std::string line = bodies_line(text, shot);
            return line.rfind("BODIES ", 0) == 0 && line.find('?') == std::string::npos;
        },
        "the overlay after the fade-in");
    ASSERT_FALSE(clear.empty());
    ASSERT_TRUE(session.display.keys({"space", "space", "space"}));
    const auto three = session.capture();
    ASSERT_TRUE(session.display.click(600, 300, 3));  // the right button drops nothing
    ASSERT_TRUE(session.display.click(600, 300, 1));
    const auto four = session.capture();
    ASSERT_TRUE(session.display.keys({"r"}));
    const auto rebuilt = session.capture();
    // The menu takes keys once it is set up: an Escape in the frame between
    // the switch being asked for and the menu's set-up would be refused.
    ASSERT_TRUE(session.display.keys({"Escape"}));
    ASSERT_TRUE(wait_for_log_line(session.dir, "[ENGINE] DEBUG: GAME STATE: 13 -> 3", 20));
    ASSERT_TRUE(session.wait_for_screen(3));
    ASSERT_TRUE(session.display.keys({"Escape"}));
    const program_result& run = session.finish();

    EXPECT_TRUE(spawned(clear, "0"));
    EXPECT_TRUE(spawned(three, "3"));
    EXPECT_TRUE(spawned(four, "4"));
    EXPECT_TRUE(spawned(rebuilt, "0"));
    EXPECT_EQ(run.log.find("ERROR"), std::string::npos) << run.log;
}

}  // namespace
