// The text screen: reached from the menu with Return, "Hello World!" in blue
// centred in the view.
#include <gtest/gtest.h>

#include <SDL3_ttf/SDL_ttf.h>

#include <algorithm>

#include "support/keyed_run.h"
#include "support/program.h"

namespace {

constexpr SDL_Color TEXT_COLOR = {0, 128, 255, 255};
constexpr const char* GREETING = "Hello World!";

struct box {
    int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1;
    void add(int x, int y) {
        left = std::min(left, x);
        top = std::min(top, y);
        right = std::max(right, x);
        bottom = std::max(bottom, y);
    }
    bool empty() const { return right < 0; }
};

// Pixels covered more than half by the text: blue above half of 255.
box ink_box(const image& shot, int* exact) {
    box b;
    *exact = 0;
    for (int y = 0; y < shot.height(); y++) {
        for (int x = 0; x < shot.width(); x++) {
            const SDL_Color c = shot.at(x, y);
            if (c.b > 127) b.add(x, y);
            if (c.r == TEXT_COLOR.r && c.g == TEXT_COLOR.g && c.b == TEXT_COLOR.b) (*exact)++;
        }
    }
    return b;
}

// Where the ink must be when the text's box is centred in a view of
// width x height: the box measured and rendered by SDL3_ttf from the same
// font file and size, placed at the rounded centred position.
box expected_ink(int width, int height) {
    box b;
    if (!TTF_Init()) return b;
    TTF_Font* font = TTF_OpenFont(HALVORN_ASSETS_PATH "/fonts/Perfect DOS VGA 437 Win.ttf", 48.0f);
    int w = 0;
    int h = 0;
    SDL_Surface* rendered = nullptr;
    if (font && TTF_GetStringSize(font, GREETING, 0, &w, &h)) {
        rendered = TTF_RenderText_Blended(font, GREETING, 0, {255, 255, 255, 255});
    }
    if (rendered) {
        SDL_Surface* rgba = SDL_ConvertSurface(rendered, SDL_PIXELFORMAT_RGBA32);
        const int x0 = static_cast<int>(SDL_roundf((static_cast<float>(width) - static_cast<float>(w)) / 2.0f));
        const int y0 = static_cast<int>(SDL_roundf((static_cast<float>(height) - static_cast<float>(h)) / 2.0f));
        for (int y = 0; rgba && y < rgba->h; y++) {
            const Uint8* row = static_cast<const Uint8*>(rgba->pixels) + y * rgba->pitch;
            for (int x = 0; x < rgba->w; x++) {
                if (row[x * 4 + 3] > 127) b.add(x0 + x, y0 + y);
            }
        }
        SDL_DestroySurface(rgba);
        SDL_DestroySurface(rendered);
    }
    if (font) TTF_CloseFont(font);
    TTF_Quit();
    return b;
}

TEST(TextDemoProgram, ReturnOnTheMenuFadesToCentredHelloWorld) {
    keyed_run run;
    ASSERT_NO_FATAL_FAILURE(run.start({"--no-config-save"}, 3));
    const private_display& display = run.display;
    const program_dir& dir = run.dir;
    ASSERT_TRUE(display.keys({"Return"}));
    ASSERT_TRUE(run.wait_for_screen(4)) << dir.read_file("halvorn-engine.log");

    // Capture until the fade-in is over: the text shows its exact colour.
    int exact = 0;
    box found;
    const auto shot_path = run.capture_until(
        [&](const image& shot) {
            EXPECT_EQ(shot.width(), 800);
            EXPECT_EQ(shot.height(), 450);
            found = ink_box(shot, &exact);
            return exact > 0;
        },
        "the text in its exact colour (the fade-in over)");
    ASSERT_TRUE(display.keys({"ctrl+q"}));
    run.finish();
    ASSERT_FALSE(shot_path.empty()) << "the fade never cleared";

    const box want = expected_ink(800, 450);
    ASSERT_FALSE(want.empty()) << SDL_GetError();
    EXPECT_NEAR(found.left, want.left, 1);
    EXPECT_NEAR(found.right, want.right, 1);
    EXPECT_NEAR(found.top, want.top, 1);
    EXPECT_NEAR(found.bottom, want.bottom, 1);
}

}  // namespace
