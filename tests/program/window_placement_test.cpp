// Where the window opens for a stored position, on a 1024 x 768 screen: a
// window that would be wholly off every display opens centred on the
// primary one and says so in the log; one that would be partly on it stays
// where it was stored.
#include <gtest/gtest.h>

#include "support/input_driver.h"
#include "support/program.h"
#include "support/window_placement.h"

namespace {

// SDL's "centred" and "undefined" positions, as a settings file holds them.
constexpr int CENTRED_POSITION = 0x2FFF0000;
constexpr int UNDEFINED_POSITION = 0x1FFF0000;

TEST(WindowPlacement, OffScreenPositionsAreCentredAndPartlyVisibleOnesKept) {
    private_display display;
    ASSERT_TRUE(display.ok()) << "Xvfb did not start";
    const placement_case cases[] = {
        {"a monitor unplugged to the right and below", 3000, 2000, 112, 159, true},
        {"just past the right edge", 1024, 100, 112, 159, true},
        {"one column on the screen", 1023, 100, 1023, 100, false},
        {"one pixel in the top-left corner", -799, -449, -799, -449, false},
        {"just above the top", 100, -450, 112, 159, true},
        {"centred across, below the screen", CENTRED_POSITION, 768, 112, 159, true},
        {"centred across, on the screen", CENTRED_POSITION, 100, 112, 100, false},
        {"undefined across, on the screen", UNDEFINED_POSITION, 100, 112, 100, false},
    };
    program_options options;
    options.env.push_back({"DISPLAY", display.name()});
    for (const placement_case& c : cases) check_placement(c, options);
}

}  // namespace
