// Where the window opens for a stored position, on a 1280 x 720 screen
// (where an X server without a window manager gives the window no frame):
// a window with less than 64 x 32 pixels of its top edge on a display opens
// centred on the primary one and says so in the log; one with that much on
// it stays where it was stored. A window shrunk to fit the screen lies
// wholly on it.
#include <gtest/gtest.h>

#include <iterator>

#include "support/input_driver.h"
#include "support/program.h"
#include "support/window_placement.h"

namespace {

// SDL's "centred" and "undefined" positions, as a settings file holds them.
constexpr int CENTRED_POSITION = 0x2FFF0000;
constexpr int UNDEFINED_POSITION = 0x1FFF0000;

// Where an 800 x 450 window centred on the screen is.
constexpr int CENTRE_X = 240;
constexpr int CENTRE_Y = 135;

void check_on_1280x720(const placement_case* begin, const placement_case* end) {
    private_display display("1280x720");
    ASSERT_TRUE(display.ok()) << "Xvfb did not start";
    program_options options;
    options.env.push_back({"DISPLAY", display.name()});
    for (const placement_case* c = begin; c != end; c++) check_placement(*c, options);
}

TEST(WindowPlacement, TooLittleOfTheTopEdgeOnTheScreenIsCentred) {
    const placement_case cases[] = {
        {"one column at the right edge", 1279, 100, CENTRE_X, CENTRE_Y, true},
        {"one column at the left edge", -799, 100, CENTRE_X, CENTRE_Y, true},
        {"one row at the top edge", 100, -449, CENTRE_X, CENTRE_Y, true},
        {"63 columns at the right edge", 1217, 100, CENTRE_X, CENTRE_Y, true},
        {"63 columns at the left edge", -737, 100, CENTRE_X, CENTRE_Y, true},
        {"31 rows at the bottom edge", 100, 689, CENTRE_X, CENTRE_Y, true},
        {"the top row above the screen", 100, -1, CENTRE_X, CENTRE_Y, true},
        {"a monitor unplugged to the right and below", 3000, 2000, CENTRE_X, CENTRE_Y, true},
        {"centred across, below the screen", CENTRED_POSITION, 720, CENTRE_X, CENTRE_Y, true},
    };
    check_on_1280x720(std::begin(cases), std::end(cases));
}

TEST(WindowPlacement, EnoughOfTheTopEdgeOnTheScreenIsKept) {
    const placement_case cases[] = {
        {"64 columns at the right edge", 1216, 100, 1216, 100, false},
        {"64 columns at the left edge", -736, 100, -736, 100, false},
        {"32 rows at the bottom edge", 100, 688, 100, 688, false},
        {"the top row on the screen", 100, 0, 100, 0, false},
        {"centred across, on the screen", CENTRED_POSITION, 100, CENTRE_X, 100, false},
        {"undefined across, on the screen", UNDEFINED_POSITION, 100, CENTRE_X, 100, false},
    };
    check_on_1280x720(std::begin(cases), std::end(cases));
}

TEST(WindowPlacement, AWindowShrunkToFitLiesWhollyOnTheScreen) {
    const placement_case cases[] = {
        {"larger both ways, low and to the right", 200, 400, 0, 0, false, 3000, 2000, 1280, 720},
        {"taller, near the right edge", 1000, 100, 480, 0, false, 800, 2000, 800, 720},
        {"larger, on no display", 3000, 2000, 0, 0, true, 3000, 2000, 1280, 720},
    };
    check_on_1280x720(std::begin(cases), std::end(cases));
}

}  // namespace
