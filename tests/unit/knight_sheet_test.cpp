// The knight's sheet as the build generates it: the set's grid exactly,
// each clip's frames on its own row and nothing else, the feet on the
// anchor, a new pose every frame, and a small file.
#include <gtest/gtest.h>
#include <SDL3_image/SDL_image.h>

#include <algorithm>
#include <cstring>
#include <filesystem>

#include "kit/fireknight_animations.h"
#include "tests/support/started_engine.h"

namespace {

constexpr int CELL_W = 288;
constexpr int CELL_H = 128;
constexpr int FEET_X = 146;  // the feet are centred on the line x = 146

class KnightSheet : public ::testing::Test {
protected:
    void SetUp() override {
        // The path is kept in the fixture because the test also reads the file's size on disk.
        path = started_engine::program_folder() / fireknight_animations.name;
        SDL_Surface* loaded = IMG_Load(path.string().c_str());
        ASSERT_NE(loaded, nullptr) << SDL_GetError();
        // RGBA32 puts the bytes in the order R, G, B, A on every platform, which the 4-byte step
        // in pixel() and the alpha at index 3 in ink() rely on.
        sheet = SDL_ConvertSurface(loaded, SDL_PIXELFORMAT_RGBA32);
        SDL_DestroySurface(loaded);
        ASSERT_NE(sheet, nullptr);
    }
    void TearDown() override {
        // TearDown runs even when SetUp stopped at a failed assertion, so the sheet may still be
        // null here.
        if (sheet) SDL_DestroySurface(sheet);
    }

    // Cells are numbered row by row, 28 to a row: cell 30 is column 2 of row 1, so its corner is
    // at (576, 128). Rows are stepped by pitch, as a surface may pad them. Nothing is
    // bounds-checked.
    const Uint8* pixel(int cell, int x, int y) const {
        const int left = (cell % 28) * CELL_W;
        const int top = (cell / 28) * CELL_H;
        return static_cast<const Uint8*>(sheet->pixels) + static_cast<size_t>(top + y) * sheet->pitch +
               static_cast<size_t>(left + x) * 4;
    }
    bool ink(int cell, int x, int y) const { return pixel(cell, x, y)[3] != 0; }
    int ink_count(int cell) const {
        int n = 0;
        for (int y = 0; y < CELL_H; y++) {
            for (int x = 0; x < CELL_W; x++) n += ink(cell, x, y) ? 1 : 0;
        }
        return n;
    }
    // Compares all four channels, so a colour change under zero alpha also counts as a difference.
    bool same_cells(int a, int b) const {
        for (int y = 0; y < CELL_H; y++) {
            if (std::memcmp(pixel(a, 0, y), pixel(b, 0, y), CELL_W * 4) != 0) return false;
        }
        return true;
    }

    std::filesystem::path path;
    SDL_Surface* sheet = nullptr;
};

TEST_F(KnightSheet, ClipsOnTheirRowsFeetOnTheAnchor) {
    // A wrong size has to end the test here, since pixel() would otherwise read outside the
    // surface.
    ASSERT_EQ(sheet->w, 28 * 288);
    ASSERT_EQ(sheet->h, 14 * 128);
    EXPECT_LT(std::filesystem::file_size(path), 256u * 1024u) << "the sheet should stay small on disk";

    for (int32_t i = 0; i < fireknight_animations.clip_count; i++) {
        const animation_clip_def& clip = fireknight_clips[i];
        for (int col = 0; col < 28; col++) {
            const int cell = i * 28 + col;
            if (col >= clip.frame_count) {
                EXPECT_EQ(ink_count(cell), 0) << clip.name << " column " << col << " should be clear";
                continue;
            }
            EXPECT_GT(ink_count(cell), 150) << clip.name << " frame " << col;
            // The knight stands on the bottom row, about the anchor.
            int left = CELL_W;
            // With left at CELL_W and right at -1 the span starts empty; right stays -1 if the
            // bottom row has no ink.
            int right = -1;
            for (int x = 0; x < CELL_W; x++) {
                if (!ink(cell, x, CELL_H - 1)) continue;
                left = std::min(left, x);
                right = std::max(right, x);
            }
            ASSERT_GE(right, 0) << clip.name << " frame " << col << " does not reach the bottom row";
            // Together the two checks make the span from left to right meet columns 130 to 161; a
            // gap between the feet is allowed.
            EXPECT_LT(left, FEET_X + 16) << clip.name << " frame " << col;
            EXPECT_GE(right, FEET_X - 16) << clip.name << " frame " << col;
            if (i == 0) {
                // Pixel right ends at right + 1, so the sum is twice the centre: 130 and 161 give
                // 292, with no halves to round.
                EXPECT_EQ(left + right + 1, 2 * FEET_X) << "idle feet centred on 146, frame " << col;
            }
            // Only neighbours within a clip are compared; the last frame may equal the first.
            if (col > 0) {
                EXPECT_FALSE(same_cells(cell - 1, cell)) << clip.name << " frame " << col << " repeats";
            }
        }
    }
}

}  // namespace
