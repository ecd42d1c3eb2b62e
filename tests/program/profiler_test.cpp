// The frame-time panel in the real program: what it adds to a capture, and
// the too-small view.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "support/keyed_run.h"
#include "support/program.h"

namespace {

constexpr int VIEW_W = 800;
constexpr int VIEW_H = 450;
constexpr int PANEL_TOP = VIEW_H - 156;  // the full tier
constexpr int HEADER_Y = PANEL_TOP + 6;
constexpr int LEGEND_Y = PANEL_TOP + 142;
constexpr SDL_Color TEXT_COLOR = {208, 214, 224, 255};
constexpr SDL_Color FROZEN_COLOR = {255, 152, 0, 255};

std::string settings(bool show_panel, int fps_limit = 0) {
    return std::string("[graphics]\nshow_fps = false\nshow_frame_time_graph = ") +
           (show_panel ? "true" : "false") + "\nvsync_enable = false\nfps_limit = " +
           std::to_string(fps_limit) + "\nui_scale = 1\n\n[capture]\ninclude_fps = true\n";
}

// Runs the text screen to frame 20 and captures that frame after the overlays.
program_result capture_run(const program_dir& dir, bool show_panel, const char* size = "800x450",
                           int fps_limit = 0) {
    dir.write_file("config/halvorn-engine.ini", settings(show_panel, fps_limit));
    return run_program(dir, with_args({"--screen", "text-demo", "--window-size", size, "--capture-at",
                                       "20", "--quit-at", "20", "--no-config-save"}));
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

// The compact tier's header has no colour of its own: after the budget line
// it is drawn in the budget colour (translucent grey), not the text colour.
TEST(ProfilerPanel, CompactHeaderTakesTheBudgetLinesColour) {
    program_dir dir;
    // A limit of 60 makes every frame about 16.7 ms, so the scale is at
    // least 16.7 and the 16.67 ms budget line always lies inside the chart.
    const program_result run = capture_run(dir, true, "640x300", 60);
    ASSERT_EQ(run.exit_code, 0) << run.log;
    const auto files = dir.list("captures");
    ASSERT_EQ(files.size(), 1u) << run.log;
    const image shot(files[0]);
    ASSERT_TRUE(shot.ok());
    const int header_y = 300 - 83 + 6;
    int grey = 0;
    int text_colored = 0;
    for (int y = header_y; y < header_y + 8; y++) {
        for (int x = 6; x < 400; x++) {
            const SDL_Color c = shot.at(x, y);
            text_colored += near(c, TEXT_COLOR) ? 1 : 0;
            grey += c.r > 150 && c.r < 190 && std::abs(c.r - c.b) <= 6 ? 1 : 0;
        }
    }
    EXPECT_GT(grey, 100);
    EXPECT_EQ(text_colored, 0);
    // No strips and no legend in the compact tier: the rows below the chart
    // are backdrop only.
    const SDL_Color backdrop = shot.at(2, 299);
    for (int y = 300 - 83 + 17 + 60 + 1; y < 300; y++) {
        for (int x = 0; x < 640; x++) {
            ASSERT_TRUE(same(shot.at(x, y), backdrop)) << x << "," << y;
        }
    }
}

int count_near(const image& shot, int x0, int y0, int x1, int y1, SDL_Color want) {
    int n = 0;
    for (int y = y0; y < y1; y++) {
        for (int x = x0; x < x1; x++) n += near(shot.at(x, y), want) ? 1 : 0;
    }
    return n;
}

bool panels_equal(const image& a, const image& b) {
    for (int y = PANEL_TOP; y < VIEW_H; y++) {
        for (int x = 0; x < VIEW_W; x++) {
            if (!same(a.at(x, y), b.at(x, y))) return false;
        }
    }
    return true;
}

// F4 freezes even while the panel is hidden; F3 then shows the snapshot,
// which stays put while frames go on, until F4 unfreezes it.
TEST(ProfilerPanel, F4FreezesTheShownSnapshotInARealWindow) {
    keyed_run session;
    session.dir.write_file("config/halvorn-engine.ini", settings(false, 60));
    ASSERT_NO_FATAL_FAILURE(session.start(
        {"--screen", "text-demo", "--window-size", "800x450", "--quit-at", "100000", "--no-config-save"}, 4));
    const private_display& display = session.display;
    const program_dir& dir = session.dir;
    std::vector<std::filesystem::path> shots;
    const auto capture = [&]() {
        const auto path = session.capture();
        ASSERT_FALSE(path.empty());
        shots.push_back(path);
    };
    ASSERT_TRUE(display.keys({"F4"}));
    ASSERT_TRUE(wait_for_log_line(dir, "[PROFILER] DEBUG: Toggled: frozen: 1"));
    ASSERT_TRUE(display.keys({"F3"}));
    ASSERT_TRUE(wait_for_log_line(dir, "[ENGINE] DEBUG: Toggled: show_frame_time_graph: 1"));
    ASSERT_NO_FATAL_FAILURE(capture());
    SDL_Delay(300);
    ASSERT_NO_FATAL_FAILURE(capture());
    ASSERT_TRUE(display.keys({"F4"}));
    ASSERT_TRUE(wait_for_log_line(dir, "[PROFILER] DEBUG: Toggled: frozen: 0"));
    SDL_Delay(300);
    ASSERT_NO_FATAL_FAILURE(capture());
    ASSERT_TRUE(display.keys({"ctrl+q"}));
    session.finish();

    ASSERT_EQ(shots.size(), 3u);
    const image frozen_first(shots[0]);
    const image frozen_later(shots[1]);
    const image live(shots[2]);
    ASSERT_TRUE(frozen_first.ok() && frozen_later.ok() && live.ok());
    // "FROZEN" ends 6 units from the right edge on the header line.
    const int tag_x = VIEW_W - 6 - 6 * 8;
    EXPECT_GT(count_near(frozen_first, tag_x, HEADER_Y, VIEW_W - 6, HEADER_Y + 8, FROZEN_COLOR), 20);
    EXPECT_EQ(count_near(frozen_first, VIEW_W - 6, HEADER_Y, VIEW_W, HEADER_Y + 8, FROZEN_COLOR), 0);
    EXPECT_TRUE(panels_equal(frozen_first, frozen_later));
    EXPECT_EQ(count_near(live, tag_x, HEADER_Y, VIEW_W - 6, HEADER_Y + 8, FROZEN_COLOR), 0);
    EXPECT_FALSE(panels_equal(frozen_later, live));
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
