// The texture screen: both images drawn crisp at four times their size at
// their places, and a missing image failing the screen's set-up.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <numbers>

#include "support/keyed_run.h"
#include "support/program.h"

namespace {

// The generated images' colours.
constexpr SDL_Color A_COLORS[] = {{20, 28, 24, 255}, {64, 184, 88, 255}, {136, 224, 120, 255}, {240, 248, 240, 255}};
constexpr SDL_Color B_COLORS[] = {
    {24, 32, 80, 255}, {48, 96, 200, 255}, {120, 216, 254, 255}, {255, 208, 64, 255}, {232, 48, 48, 255}};
constexpr SDL_Color B_CENTRE = {255, 208, 64, 255};
constexpr SDL_Color B_MARKER = {232, 48, 48, 255};  // the top-left 2 x 2 source pixels

// B: 16 x 16 drawn 64 x 64 at (220, 50), turning about (252, 82).
constexpr double B_CENTRE_X = 252.0;
constexpr double B_CENTRE_Y = 82.0;
constexpr double B_MARKER_DISTANCE = 28.0 * std::numbers::sqrt2;  // marker centre (4, 4) of the 64 x 64
constexpr double B_INSCRIBED_RADIUS = 31.0;

bool same(SDL_Color a, SDL_Color b) { return a.r == b.r && a.g == b.g && a.b == b.b; }

template <size_t N>
bool one_of(SDL_Color c, const SDL_Color (&palette)[N]) {
    for (const SDL_Color& p : palette) {
        if (same(c, p)) return true;
    }
    return false;
}

TEST(TextureDemoProgram, SpritesAreCrispAtTheirPlaces) {
    program_dir dir;
    program_options options =
        with_args({"--screen", "texture-demo", "--capture-at", "20", "--quit-at", "20", "--no-config-save"});
    const program_result run = run_program(dir, options);
    ASSERT_FALSE(run.timed_out);
    ASSERT_EQ(run.exit_code, 0) << run.log;
    const auto files = dir.list("captures");
    ASSERT_EQ(files.size(), 1u) << run.log;
    const image shot(files[0]);
    ASSERT_TRUE(shot.ok());

    // A: every pixel left of B's column is A's or the black background
    // (linear filtering would add blends); its ink is 14 x 13 source pixels.
    int left = shot.width(), right = -1, top = shot.height(), bottom = -1;
    for (int y = 0; y < shot.height(); y++) {
        for (int x = 0; x < 200; x++) {
            const SDL_Color c = shot.at(x, y);
            if (same(c, {0, 0, 0, 255})) continue;
            ASSERT_TRUE(one_of(c, A_COLORS)) << x << "," << y << " " << int(c.r) << " " << int(c.g) << " " << int(c.b);
            left = std::min(left, x);
            right = std::max(right, x);
            top = std::min(top, y);
            bottom = std::max(bottom, y);
        }
    }
    EXPECT_EQ(right - left + 1, 14 * 4);
    EXPECT_EQ(bottom - top + 1, 13 * 4);
    EXPECT_EQ(top, 50 + 2 * 4);
    EXPECT_GE(left - 4, 50);  // the slide: x from 50 to 100
    EXPECT_LE(left - 4, 100);

    // B: the disc inside the turning square holds only B's colours, with the
    // centre block on the turning point.
    EXPECT_TRUE(same(shot.at(252, 82), B_CENTRE));
    for (int y = 40; y < 125; y++) {
        for (int x = 205; x < 300; x++) {
            const double dx = x + 0.5 - B_CENTRE_X;
            const double dy = y + 0.5 - B_CENTRE_Y;
            if (dx * dx + dy * dy > B_INSCRIBED_RADIUS * B_INSCRIBED_RADIUS) continue;
            const SDL_Color c = shot.at(x, y);
            ASSERT_TRUE(one_of(c, B_COLORS)) << x << "," << y << " " << int(c.r) << " " << int(c.g) << " " << int(c.b);
        }
    }
    // The corner marker lies at its distance from the turning point, turned
    // clockwise from the top-left corner by the angle run so far.
    double sum_x = 0, sum_y = 0;
    int markers = 0;
    for (int y = 0; y < shot.height(); y++) {
        for (int x = 0; x < shot.width(); x++) {
            if (!same(shot.at(x, y), B_MARKER)) continue;
            sum_x += x + 0.5;
            sum_y += y + 0.5;
            markers++;
        }
    }
    ASSERT_GT(markers, 48);
    EXPECT_LT(markers, 80);
    const double mx = sum_x / markers - B_CENTRE_X;
    const double my = sum_y / markers - B_CENTRE_Y;
    EXPECT_NEAR(std::hypot(mx, my), B_MARKER_DISTANCE, 1.5);
    double turned = std::atan2(my, mx) * 180.0 / std::numbers::pi + 135.0;
    if (turned < -1.0) turned += 360.0;
    EXPECT_GE(turned, -1.0);
    EXPECT_LT(turned, 180.0) << "more than 6 s of turning in 20 frames";
}

// Opened from the menu, so that the failing set-up is a screen switch, which
// ends the program as a failure (exit code 1) without a failure box.
TEST(TextureDemoProgram, MissingImageFailsTheSetUpAndTheRun) {
    for (const char* missing : {"texture_a.png", "texture_b.png"}) {
        keyed_run session;
        namespace fs = std::filesystem;
        const program_dir& dir = session.dir;
        fs::remove(dir.file("assets"));
        fs::copy(HALVORN_ASSETS_PATH, dir.file("assets"), fs::copy_options::recursive);
        fs::remove(dir.file(std::string("assets/texture_demo/") + missing));

        ASSERT_NO_FATAL_FAILURE(session.start({"--no-config-save"}, 3));
        ASSERT_TRUE(session.display.keys({"Down", "Return"}));
        const program_result& run = session.program->finish();
        ASSERT_FALSE(run.timed_out) << missing;
        // Under the sanitizers a leak of the image that did load changes the code.
        EXPECT_EQ(run.exit_code, 1) << missing << "\n" << run.output;
        const auto lines = split_lines(run.log);
        int reports = 0;
        for (const std::string& line : lines) {
            reports += line.rfind("ERROR: [TEXTURE_DEMO] IMG_LoadTexture failed, error: ", 0) == 0 ? 1 : 0;
        }
        EXPECT_EQ(reports, 1) << run.log;
        EXPECT_GE(find_line(lines, "[ENGINE] DEBUG: GAME STATE: 3 -> 5"), 0) << run.log;
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(lines.back(), "[ENGINE] SDL3 shutdown");
    }
}

}  // namespace
