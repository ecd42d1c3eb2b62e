// What a user meets on starting the Windows program under Wine: a window
// on a display whatever position the settings hold.
#include <gtest/gtest.h>

#include "support/input_driver.h"
#include "support/program.h"
#include "support/window_placement.h"
#include "windows/windows_program.h"

namespace {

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

}  // namespace
