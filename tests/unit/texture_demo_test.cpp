// The sliding image's x: the sine formula and the rounding to whole units.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "screens/texture_demo.h"

namespace {

constexpr double PI = std::numbers::pi;

TEST(TextureDemo, SlideFormulaAndRounding) {
    struct row {
        double phase;
        double raw;
        float drawn;
    };
    const row rows[] = {
        {0.0, 75.0, 75.0f},
        {PI / 2.0, 100.0, 100.0f},
        {3.0 * PI / 2.0, 50.0, 50.0f},
        {PI, 75.0, 75.0f},
        {0.1, 75.0 + 25.0 * std::sin(0.1), 77.0f},    // 77.496
        {0.11, 75.0 + 25.0 * std::sin(0.11), 78.0f},  // 77.744
        {-0.1, 75.0 - 25.0 * std::sin(0.1), 73.0f},   // 72.504
        {-PI / 6.0, 62.5, 63.0f},                     // exactly a half: away from zero, not to even
        {PI / 6.0, 87.5, 88.0f},
    };
    for (const row& r : rows) {
        EXPECT_NEAR(texture_demo_oscillate_x(r.phase), r.raw, 1e-9) << r.phase;
        EXPECT_EQ(texture_demo_slide_x(r.phase), r.drawn) << r.phase;
    }
}

TEST(TextureDemo, SlideStaysOnWholeUnitsBetween50And100) {
    for (int i = 0; i <= 2000; i++) {
        const double phase = i * 0.01;
        const float x = texture_demo_slide_x(phase);
        EXPECT_EQ(x, std::round(x)) << phase;
        EXPECT_GE(x, 50.0f);
        EXPECT_LE(x, 100.0f);
        EXPECT_LE(std::fabs(x - texture_demo_oscillate_x(phase)), 0.5) << phase;
    }
}

}  // namespace
