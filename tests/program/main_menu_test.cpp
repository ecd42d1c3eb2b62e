// The main menu in the real program: its columns, keys and clicks.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "support/keyed_run.h"
#include "support/program.h"

namespace {

constexpr SDL_Color TITLE_COLOR = {120, 216, 254, 255};
constexpr SDL_Color ITEM_COLOR = {167, 202, 230, 255};
constexpr SDL_Color SELECTED_COLOR = {248, 255, 255, 255};
constexpr int FIRST_ROW_TOP = 110;
constexpr int ROW_PITCH = 35;

bool same(SDL_Color a, SDL_Color b) { return a.r == b.r && a.g == b.g && a.b == b.b; }
bool ink(SDL_Color c) { return c.r > 0 || c.g > 0 || c.b > 0; }

// One label found in a capture of the menu.
struct label {
    int column = 0;
    int row = 0;
    int left = 0, right = 0, top = 0, bottom = 0;  // ink box, inclusive
    int selected_pixels = 0;
    int item_pixels = 0;
};

// Ink below the title, split into the rows of the pitch and into columns at
// gaps of at least 40 pixels. A row's band starts a little below its top, so
// that it holds the descenders of its own labels and none of the row above.
std::vector<label> find_labels(const image& shot) {
    constexpr int BAND_OFFSET = 3;
    std::vector<label> labels;
    for (int row = 0; FIRST_ROW_TOP + row * ROW_PITCH + BAND_OFFSET < shot.height(); row++) {
        const int y0 = FIRST_ROW_TOP + row * ROW_PITCH + BAND_OFFSET;
        const int y1 = std::min(y0 + ROW_PITCH, shot.height());
        std::vector<int> xs;
        for (int x = 0; x < shot.width(); x++) {
            for (int y = y0; y < y1; y++) {
                if (ink(shot.at(x, y))) {
                    xs.push_back(x);
                    break;
                }
            }
        }
        for (size_t i = 0; i < xs.size(); i++) {
            if (i == 0 || xs[i] - xs[i - 1] >= 40) {
                label l;
                l.row = row;
                l.column = static_cast<int>(std::count_if(labels.begin(), labels.end(),
                                                          [&](const label& o) { return o.row == row; }));
                l.left = xs[i];
                l.top = y1;
                l.bottom = y0;
                labels.push_back(l);
            }
            label& l = labels.back();
            l.right = xs[i];
            for (int y = y0; y < y1; y++) {
                const SDL_Color c = shot.at(xs[i], y);
                if (!ink(c)) continue;
                l.top = std::min(l.top, y);
                l.bottom = std::max(l.bottom, y);
                l.selected_pixels += same(c, SELECTED_COLOR) ? 1 : 0;
                l.item_pixels += same(c, ITEM_COLOR) ? 1 : 0;
            }
        }
    }
    return labels;
}

const label* find(const std::vector<label>& labels, int column, int row) {
    for (const label& l : labels) {
        if (l.column == column && l.row == row) return &l;
    }
    return nullptr;
}

// Exactly one label shows the selected colour, and it is the given one.
void expect_selected(const std::vector<label>& labels, int column, int row) {
    for (const label& l : labels) {
        const bool wanted = l.column == column && l.row == row;
        if (wanted) {
            EXPECT_GT(l.selected_pixels, 20) << "column " << l.column << " row " << l.row;
            EXPECT_EQ(l.item_pixels, 0) << "column " << l.column << " row " << l.row;
        } else {
            EXPECT_EQ(l.selected_pixels, 0) << "column " << l.column << " row " << l.row;
            EXPECT_GT(l.item_pixels, 20) << "column " << l.column << " row " << l.row;
        }
    }
}

TEST(MainMenuProgram, TitleAndElevenItemsInColumns) {
    program_dir dir;
    program_options options =
        with_args({"--screen", "main-menu", "--capture-at", "3", "--quit-at", "3", "--no-config-save"});
    const program_result run = run_program(dir, options);
    ASSERT_FALSE(run.timed_out) << run.output;
    ASSERT_EQ(run.exit_code, 0) << run.log;
    const auto files = dir.list("captures");
    ASSERT_EQ(files.size(), 1u) << run.log;
    const image shot(files[0]);
    ASSERT_TRUE(shot.ok());
    ASSERT_EQ(shot.width(), 800);
    ASSERT_EQ(shot.height(), 450);

    // "Main Menu" in the title colour at (40, 50), above the first row.
    int title_pixels = 0;
    int title_left = shot.width();
    for (int y = 0; y < shot.height(); y++) {
        for (int x = 0; x < shot.width(); x++) {
            if (!same(shot.at(x, y), TITLE_COLOR)) continue;
            EXPECT_GE(y, 50);
            EXPECT_LT(y, FIRST_ROW_TOP);
            title_pixels++;
            title_left = std::min(title_left, x);
        }
    }
    EXPECT_GT(title_pixels, 100);
    EXPECT_GE(title_left, 40);
    EXPECT_LE(title_left, 46);

    // 800 x 450: 8 rows per column, so items 0 to 7 in the first column and
    // 8 to 10 in the second.
    const std::vector<label> labels = find_labels(shot);
    ASSERT_EQ(labels.size(), 11u);
    int first_column_right = 0;
    for (int row = 0; row < 8; row++) {
        const label* l = find(labels, 0, row);
        ASSERT_NE(l, nullptr) << row;
        EXPECT_GE(l->left, 40);
        EXPECT_LE(l->left, 44) << row;
        // Capitals start a few pixels below the row top, the same in every row.
        EXPECT_NEAR(l->top - (FIRST_ROW_TOP + row * ROW_PITCH), find(labels, 0, 0)->top - FIRST_ROW_TOP, 1) << row;
        first_column_right = std::max(first_column_right, l->right);
    }
    for (int row = 0; row < 3; row++) {
        const label* l = find(labels, 1, row);
        ASSERT_NE(l, nullptr) << row;
        // The second column starts at the widest label's width plus 60.
        EXPECT_GE(l->left - first_column_right, 58) << row;
        EXPECT_LE(l->left - first_column_right, 70) << row;
    }
    EXPECT_EQ(find(labels, 1, 3), nullptr);
    expect_selected(labels, 0, 0);
}

TEST(MainMenuProgram, UpAndDownWrapAroundTheList) {
    keyed_run run;
    ASSERT_NO_FATAL_FAILURE(run.start({"--no-config-save"}, 3));
    ASSERT_TRUE(run.display.keys({"Up"}));
    const auto on_exit = run.capture();
    ASSERT_FALSE(on_exit.empty());
    ASSERT_TRUE(run.display.keys({"Down"}));
    const auto back = run.capture();
    ASSERT_FALSE(back.empty());
    ASSERT_TRUE(run.display.keys({"Escape"}));  // quits from the menu
    run.finish();

    const image exit_shot(on_exit);
    const auto exit_labels = find_labels(exit_shot);
    ASSERT_EQ(exit_labels.size(), 11u);
    expect_selected(exit_labels, 1, 2);  // "Exit"
    const image back_shot(back);
    const auto back_labels = find_labels(back_shot);
    ASSERT_EQ(back_labels.size(), 11u);
    expect_selected(back_labels, 0, 0);  // "Text Demo"
}

TEST(MainMenuProgram, LeftReleaseOnExitEndsTheRunAtOnce) {
    keyed_run run;
    ASSERT_NO_FATAL_FAILURE(run.start({"--no-config-save"}, 3));
    const auto first = run.capture();
    ASSERT_FALSE(first.empty());
    const image shot(first);
    const auto labels = find_labels(shot);
    const label* exit_label = find(labels, 1, 2);
    ASSERT_NE(exit_label, nullptr);
    const int x = (exit_label->left + exit_label->right) / 2;
    const int y = (exit_label->top + exit_label->bottom) / 2;

    // Hovering selects; the right button does nothing.
    ASSERT_TRUE(run.display.click(x, y, 3));
    const auto hovered = run.capture();
    ASSERT_FALSE(hovered.empty()) << "the program ended on a right click";
    const image hovered_shot(hovered);
    expect_selected(find_labels(hovered_shot), 1, 2);

    ASSERT_TRUE(run.display.click(x, y, 1));
    const program_result& result = run.finish();
    // Straight from the menu to quit: no fade, no other screen.
    const auto lines = split_lines(result.log);
    EXPECT_GE(find_line(lines, "[ENGINE] DEBUG: GAME STATE: 3 -> 2"), 0) << result.log;
    for (const std::string& line : lines) {
        EXPECT_EQ(line.rfind("[ENGINE] DEBUG: GAME STATE HANDLED: ", 0) == 0 &&
                      line != "[ENGINE] DEBUG: GAME STATE HANDLED: 3" &&
                      line != "[ENGINE] DEBUG: GAME STATE HANDLED: 2",
                  false)
            << line;
    }
}

}  // namespace
