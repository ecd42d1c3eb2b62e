// The frame-time panel in the real program: what it adds to a capture, and
// the too-small view.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "support/program.h"

namespace {

constexpr int VIEW_W = 800;
constexpr int VIEW_H = 450;
constexpr int PANEL_TOP = VIEW_H - 156;  // the full tier
constexpr int HEADER_Y = PANEL_TOP + 6;
constexpr int LEGEND_Y = PANEL_TOP + 142;
constexpr SDL_Color TEXT_COLOR = {208, 214, 224, 255};

std::string settings(bool show_panel) {
    return std::string("[graphics]\nshow_fps = false\nshow_frame_time_graph = ") +
           (show_panel ? "true" : "false") +
           "\nvsync_enable = false\nfps_limit = 0\nui_scale = 1\n\n[capture]\ninclude_fps = true\n";
}

// Runs the text screen to frame 20 and captures that frame after the overlays.
program_result capture_run(const program_dir& dir, bool show_panel) {
    dir.write_file("config/halvorn-engine.ini", settings(show_panel));
    return run_program(dir, with_args({"--screen", "text-demo", "--window-size", "800x450",
                                       "--capture-at", "20", "--quit-at", "20", "--no-config-save"}));
}

bool near(SDL_Color a, SDL_Color b) {
    return std::abs(a.r - b.r) <= 2 && std::abs(a.g - b.g) <= 2 && std::abs(a.b - b.b) <= 2;
}

bool same(SDL_Color a, SDL_Color b) { return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a; }

TEST(ProfilerPanel, ShownPanelChangesOnlyTheBottomRows) {
    program_dir hidden_dir;
    program_dir shown_dir;
    const program_result hidden = capture_run(hidden_dir, false);
    const program_result shown = capture_run(shown_dir, true);
    ASSERT_EQ(hidden.exit_code, 0) << hidden.log;
    ASSERT_EQ(shown.exit_code, 0) << shown.log;
    const auto hidden_files = hidden_dir.list("captures");
    const auto shown_files = shown_dir.list("captures");
    ASSERT_EQ(hidden_files.size(), 1u) << hidden.log;
    ASSERT_EQ(shown_files.size(), 1u) << shown.log;
    const image without(hidden_files[0]);
    const image with(shown_files[0]);
    ASSERT_TRUE(without.ok());
    ASSERT_TRUE(with.ok());
    ASSERT_EQ(without.width(), VIEW_W);
    ASSERT_EQ(without.height(), VIEW_H);
    ASSERT_EQ(with.width(), VIEW_W);
    ASSERT_EQ(with.height(), VIEW_H);

    for (int y = 0; y < PANEL_TOP; y++) {
        for (int x = 0; x < VIEW_W; x++) {
            ASSERT_TRUE(same(without.at(x, y), with.at(x, y))) << "above the panel at " << x << "," << y;
        }
    }
    // The backdrop covers every row of the panel, left of the chart too.
    for (int y = PANEL_TOP; y < VIEW_H; y++) {
        EXPECT_FALSE(same(without.at(2, y), with.at(2, y))) << "panel row " << y;
    }

    // Header: debug text in the text colour along its first rows.
    int header_pixels = 0;
    for (int y = HEADER_Y; y < HEADER_Y + 8; y++) {
        for (int x = 6; x < 400; x++) header_pixels += near(with.at(x, y), TEXT_COLOR) ? 1 : 0;
    }
    EXPECT_GT(header_pixels, 100);

    // Legend: all eight swatches fit in 800 units, each followed by its name.
    const struct {
        int x;
        SDL_Color color;
    } swatches[] = {{6, {38, 166, 154, 255}},   {52, {255, 0, 255, 255}},  {106, {255, 152, 0, 255}},
                    {152, {76, 175, 80, 255}},  {206, {156, 39, 176, 255}}, {252, {121, 85, 72, 255}},
                    {314, {33, 150, 243, 255}}, {368, {80, 80, 88, 255}}};
    for (const auto& swatch : swatches) {
        EXPECT_TRUE(near(with.at(swatch.x + 3, LEGEND_Y + 4), swatch.color)) << "swatch at " << swatch.x;
        int name_pixels = 0;
        for (int y = LEGEND_Y; y < LEGEND_Y + 8; y++) {
            for (int x = swatch.x + 12; x < swatch.x + 36; x++) {
                name_pixels += near(with.at(x, y), TEXT_COLOR) ? 1 : 0;
            }
        }
        EXPECT_GT(name_pixels, 10) << "name after swatch " << swatch.x;
    }
    // Strip labels end at x 54, left of the chart.
    int label_pixels = 0;
    for (int y = PANEL_TOP + 120; y < PANEL_TOP + 139; y++) {
        for (int x = 6; x < 54; x++) label_pixels += near(with.at(x, y), TEXT_COLOR) ? 1 : 0;
    }
    EXPECT_GT(label_pixels, 20);
}

TEST(ProfilerPanel, TooSmallViewIsLoggedOnce) {
    program_dir dir;
    dir.write_file("config/halvorn-engine.ini", settings(true));
    const program_result run =
        run_program(dir, with_args({"--window-size", "150x600", "--quit-at", "10", "--no-config-save"}));
    ASSERT_EQ(run.exit_code, 0) << run.log;
    const std::string line =
        "[PROFILER] Window is 150x600, too small for the panel, which needs at least 200x208.";
    int found = 0;
    for (const std::string& l : split_lines(run.log)) found += l == line ? 1 : 0;
    EXPECT_EQ(found, 1) << run.log;
}

}  // namespace
