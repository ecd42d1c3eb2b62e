// The logical-resolution screen: the 256 x 144 view at integer scale with its
// amber frame, letterboxed in a window it does not fill; the size label in
// logical pixels; the "UI space" box in the window's corner at the window's
// resolution; P switching the box to the paused label and back.
#include <gtest/gtest.h>

#include <SDL3_ttf/SDL_ttf.h>

#include <algorithm>
#include <string>

#include "support/keyed_run.h"
#include "support/program.h"

namespace {

constexpr SDL_Color AMBER = {255, 193, 7, 255};
constexpr SDL_Color WHITE = {255, 255, 255, 255};
constexpr SDL_Color BLACK = {0, 0, 0, 255};
constexpr SDL_Color BOX_FILL = {32, 32, 32, 255};
constexpr const char* UI_FONT = HALVORN_ASSETS_PATH "/fonts/EuroStyle Normal.ttf";

struct text_size {
    int w = 0;
    int h = 0;
};

// A label's size in the shared UI font at its size, 32.
text_size measure(const char* label) {
    text_size size;
    if (!TTF_Init()) return size;
    TTF_Font* font = TTF_OpenFont(UI_FONT, 32.0f);
    if (font) TTF_GetStringSize(font, label, 0, &size.w, &size.h);
    if (font) TTF_CloseFont(font);
    TTF_Quit();
    return size;
}

// The box around a label 10 pixels in from the window's bottom-right
// corner with 6 pixels of padding: its outline is white, its inside grey,
// and the pixels just outside it are not white (or, given, that colour).
void expect_label_box(const image& shot, const char* label, const SDL_Color* outside = nullptr) {
    const text_size text = measure(label);
    ASSERT_GT(text.w, 0) << SDL_GetError();
    const int right = shot.width() - 11;
    const int bottom = shot.height() - 11;
    const int left = shot.width() - 10 - text.w - 12;
    const int top = shot.height() - 10 - text.h - 12;
    for (const auto& [x, y] : {std::pair{left, top}, std::pair{right, top}, std::pair{left, bottom},
                               std::pair{right, bottom}, std::pair{(left + right) / 2, bottom}}) {
        EXPECT_TRUE(same_colour(shot.at(x, y), WHITE)) << label << ": outline at " << x << "," << y;
    }
    EXPECT_TRUE(same_colour(shot.at(left + 1, top + 1), BOX_FILL)) << label;
    EXPECT_TRUE(same_colour(shot.at(right - 1, bottom - 1), BOX_FILL)) << label;
    for (const auto& [x, y] : {std::pair{right + 1, bottom}, std::pair{right, bottom + 1}, std::pair{left - 1, bottom},
                               std::pair{left, top - 1}}) {
        const SDL_Color c = shot.at(x, y);
        EXPECT_TRUE(outside ? same_colour(c, *outside) : !same_colour(c, WHITE)) << label << ": outside at " << x
                                                                                  << "," << y;
    }
}

struct ink {
    int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1;
    void add(int x, int y) {
        left = std::min(left, x);
        top = std::min(top, y);
        right = std::max(right, x);
        bottom = std::max(bottom, y);
    }
};

// The pixels of a label, rendered in the UI font, that are more than half
// covered.
ink label_ink(const char* label) {
    ink found;
    if (!TTF_Init()) return found;
    TTF_Font* font = TTF_OpenFont(UI_FONT, 32.0f);
    SDL_Surface* rendered = font ? TTF_RenderText_Blended(font, label, 0, {255, 255, 255, 255}) : nullptr;
    SDL_Surface* rgba = rendered ? SDL_ConvertSurface(rendered, SDL_PIXELFORMAT_RGBA32) : nullptr;
    for (int y = 0; rgba && y < rgba->h; y++) {
        const Uint8* row = static_cast<const Uint8*>(rgba->pixels) + y * rgba->pitch;
        for (int x = 0; x < rgba->w; x++) {
            if (row[x * 4 + 3] > 127) found.add(x, y);
        }
    }
    SDL_DestroySurface(rgba);
    SDL_DestroySurface(rendered);
    if (font) TTF_CloseFont(font);
    TTF_Quit();
    return found;
}

// Every pixel of the band [x0, x1) x [y0, y1) has the colour.
int count_not(const image& shot, int x0, int y0, int x1, int y1, SDL_Color colour) {
    return (x1 - x0) * (y1 - y0) - count_colour(shot, x0, y0, x1, y1, colour);
}

// The 256 x 144 view at the largest whole scale that fits, centred: its
// amber frame one logical pixel wide, black around it, the size label at
// logical (4, 4) with each text pixel scale times enlarged, and the box in
// the window's own corner.
TEST(LogicalDemoProgram, TheViewIsScaledByWholeStepsAndLetterboxedWhileTheBoxKeepsToTheWindow) {
    struct row {
        int w, h, scale, x, y;
    };
    const row rows[] = {{1280, 720, 5, 0, 0}, {1000, 600, 3, 116, 84}};
    const ink label = label_ink("256x144");
    ASSERT_GE(label.right, 0) << SDL_GetError();
    for (const row& r : rows) {
        const std::string size = std::to_string(r.w) + "x" + std::to_string(r.h);
        program_dir dir;
        const program_result run = run_program(dir, with_args({"--screen", "logical-demo", "--window-size", size,
                                                                "--capture-at", "3", "--quit-at", "3",
                                                                "--no-config-save"}));
        ASSERT_FALSE(run.timed_out) << size;
        ASSERT_EQ(run.exit_code, 0) << run.log;
        const auto files = dir.list("captures");
        ASSERT_EQ(files.size(), 1u) << run.log;
        const image shot(files[0]);
        ASSERT_TRUE(shot.ok());
        ASSERT_EQ(shot.width(), r.w);
        ASSERT_EQ(shot.height(), r.h);

        const int right = r.x + 256 * r.scale;
        const int bottom = r.y + 144 * r.scale;
        const int s = r.scale;
        EXPECT_EQ(count_not(shot, r.x, r.y, right, r.y + s, AMBER), 0) << size;
        EXPECT_EQ(count_not(shot, r.x, bottom - s, right, bottom, AMBER), 0) << size;
        EXPECT_EQ(count_not(shot, r.x, r.y, r.x + s, bottom, AMBER), 0) << size;
        EXPECT_EQ(count_not(shot, right - s, r.y, right, bottom, AMBER), 0) << size;
        EXPECT_EQ(count_colour(shot, r.x + s, r.y + s, right - s, bottom - s, AMBER), 0) << size;
        EXPECT_EQ(count_not(shot, 0, 0, r.w, r.y, BLACK), 0) << size;
        EXPECT_EQ(count_not(shot, 0, 0, r.x, r.h, BLACK), 0) << size;
        EXPECT_EQ(count_not(shot, right, 0, r.w, bottom, BLACK), 0) << size;
        EXPECT_EQ(count_not(shot, 0, bottom, r.w - 200, r.h, BLACK), 0) << size;

        ink found;
        for (int y = r.y + s; y < r.y + 72 * s; y++) {
            for (int x = r.x + s; x < right - s; x++) {
                const SDL_Color c = shot.at(x, y);
                if (c.r > 200 && c.g > 200 && c.b > 200) found.add(x, y);
            }
        }
        EXPECT_NEAR(found.left, r.x + (4 + label.left) * s, s) << size;
        EXPECT_NEAR(found.right, r.x + (4 + label.right + 1) * s - 1, s) << size;
        EXPECT_NEAR(found.top, r.y + (4 + label.top) * s, s) << size;
        EXPECT_NEAR(found.bottom, r.y + (4 + label.bottom + 1) * s - 1, s) << size;

        ASSERT_NO_FATAL_FAILURE(expect_label_box(shot, "UI space", r.x > 0 ? &BLACK : nullptr)) << size;
    }
}

TEST(LogicalDemoProgram, PSwitchesTheBoxToThePausedLabelAndBack) {
    keyed_run session;
    session.start({"--screen", "logical-demo", "--window-size", "1000x600", "--no-config-save"}, 10);
    const char* labels[] = {"UI space, paused", "UI space"};
    for (size_t i = 0; i < 2; i++) {
        // P switches the label as its event is polled, so the capture asked
        // for after it shows the switch.
        ASSERT_TRUE(session.display.keys({"p"}));
        const auto shot_path = session.capture();
        ASSERT_FALSE(shot_path.empty());
        const image shot(shot_path);
        ASSERT_TRUE(shot.ok());
        ASSERT_NO_FATAL_FAILURE(expect_label_box(shot, labels[i], &BLACK)) << labels[i];
    }
    ASSERT_TRUE(session.display.keys({"ctrl+q"}));
    session.finish();
}

// Down six times on the menu reaches the seventh item.
TEST(LogicalDemoProgram, OpensFromTheMenuAndEscapeReturnsToIt) {
    keyed_run session;
    session.start({"--no-config-save"}, 3);
    ASSERT_TRUE(session.display.keys({"Down", "Down", "Down", "Down", "Down", "Down", "Return"}));
    ASSERT_TRUE(session.wait_for_screen(10))
        << session.dir.read_file("halvorn-engine.log");
    ASSERT_TRUE(session.display.keys({"Escape"}));
    ASSERT_TRUE(session.wait_for_screen(3))
        << session.dir.read_file("halvorn-engine.log");
    ASSERT_TRUE(session.display.keys({"ctrl+q"}));
    const program_result& run = session.finish();
    EXPECT_EQ(run.log.find("ERROR: "), std::string::npos) << run.log;
}

}  // namespace
