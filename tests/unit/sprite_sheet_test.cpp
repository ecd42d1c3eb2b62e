// The sprite sheet on small generated sheets drawn by the software renderer:
// the exact size check, the renderer's texture size limit, drawing with a
// flip, the frame outline and the debug view of the sheet.
#include <gtest/gtest.h>
#include <SDL3_image/SDL_image.h>

#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "kit/animation.h"
#include "kit/fireknight_animations.h"
#include "kit/sprite_sheet.h"
#include "tests/support/log_capture.h"
#include "tests/support/started_engine.h"
#include "tests/support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

// Colours are compared exactly, so the backdrop must match neither the marker, a frame colour nor
// an outline colour used by the tests; otherwise bounds_of would count untouched background as
// drawn pixels.
constexpr SDL_Color BACKDROP = {0, 0, 40, 255};
constexpr SDL_Color MARKER = {255, 0, 0, 255};

// Frame i of the fixture is filled with this colour, with MARKER in its
// top-left pixel.
SDL_Color frame_color(int i) {
    // Frame 5 gives {145, 100, 90}. The fixture uses frames 0 to 7, whose channels stay within a
    // byte (frame 7 is {195, 60, 90}) and which all differ, so a colour found on the target
    // identifies the cell it came from.
    return {static_cast<Uint8>(20 + 25 * i), static_cast<Uint8>(200 - 20 * i), 90, 255};
}

bool same(SDL_Color a, SDL_Color b) { return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a; }

// Counts SDL allocations against frees while it lives.
struct allocation_count {
    // The counters and saved functions are static because SDL takes plain function pointers, so
    // the lambdas can capture nothing. Only one object may live at a time: a second would save the
    // first one's lambdas in these same fields, and each lambda would then call itself.
    static inline SDL_malloc_func malloc_fn;
    static inline SDL_calloc_func calloc_fn;
    static inline SDL_realloc_func realloc_fn;
    static inline SDL_free_func free_fn;
    // The constructor does not reset this, and a block allocated earlier but freed while counting
    // lowers it. Only the difference between two readings means anything, not the value itself.
    static inline long outstanding = 0;
    allocation_count() {
        // The current functions must be saved before they are replaced, since each lambda forwards
        // to them.
        SDL_GetMemoryFunctions(&malloc_fn, &calloc_fn, &realloc_fn, &free_fn);
        SDL_SetMemoryFunctions(
            [](size_t size) {
                void* p = malloc_fn(size);
                if (p) outstanding++;
                return p;
            },
            [](size_t n, size_t size) {
                void* p = calloc_fn(n, size);
                if (p) outstanding++;
                return p;
            },
            [](void* mem, size_t size) {
                void* p = realloc_fn(mem, size);
                // Growing or moving an existing block leaves the number of live blocks as it was;
                // only a realloc of null creates a new one.
                if (p && !mem) outstanding++;
                return p;
            },
            [](void* mem) {
                // Freeing null is legal and gives nothing back, so it must not lower the count.
                if (mem) outstanding--;
                free_fn(mem);
            });
    }
    // Blocks allocated while counting came from the saved functions, so they can still be freed
    // after these are put back.
    ~allocation_count() { SDL_SetMemoryFunctions(malloc_fn, calloc_fn, realloc_fn, free_fn); }
    allocation_count(const allocation_count&) = delete;
    allocation_count& operator=(const allocation_count&) = delete;
};

// The software renderer draws into an ordinary surface, target, so the tests can read back single
// pixels without a window. Each test gets fresh image files, sets and renderer.
class SpriteSheet : public ::testing::Test {
protected:
    void SetUp() override {
        // Tests run in parallel processes: each gets a folder of its own.
        dir = make_temp_dir(fs::temp_directory_path(), "halvorn-sheet-");
        ASSERT_FALSE(dir.empty());
        good_path = (dir / "sheet.png").string();
        short_path = (dir / "short.png").string();
        // A fatal assertion inside write_sheet returns only from that helper; the wrapper makes
        // SetUp stop as well.
        ASSERT_NO_FATAL_FAILURE(write_sheet(good_path, 32, 16));
        ASSERT_NO_FATAL_FAILURE(write_sheet(short_path, 32, 15));
        // The set holds a bare pointer into good_path, so that string is a member and must not be
        // changed while the set is in use. The numbers describe 8 x 8 frames in 4 columns and 2
        // rows, a 32 x 16 image.
        good = {good_path.c_str(), 8, 8, 4, 2, clips, 1};
        // Equal to good in every field but at another address, which lets tests show that sets are
        // told apart by identity and not by content.
        twin = good;
        // Claims the same 32 x 16 grid, while its file is only 15 pixels high.
        short_one = {short_path.c_str(), 8, 8, 4, 2, clips, 1};
        target = SDL_CreateSurface(128, 64, SDL_PIXELFORMAT_RGBA32);
        ASSERT_NE(target, nullptr);
        renderer = SDL_CreateSoftwareRenderer(target);
        ASSERT_NE(renderer, nullptr) << SDL_GetError();
        clear();
    }
    void TearDown() override {
        // TearDown runs even when SetUp stopped at a failed assertion, so either pointer may still
        // be null. The renderer goes before the surface it draws into.
        if (renderer) SDL_DestroyRenderer(renderer);
        if (target) SDL_DestroySurface(target);
        std::error_code ignored;
        fs::remove_all(dir, ignored);
    }

    // A 4 x 2 grid of 8 x 8 frames, cut to the size given.
    static void write_sheet(const std::string& path, int w, int h) {
        SDL_Surface* s = SDL_CreateSurface(w, h, SDL_PIXELFORMAT_RGBA32);
        ASSERT_NE(s, nullptr);
        for (int y = 0; y < h; y++) {
            for (int x = 0; x < w; x++) {
                // Cells are numbered row by row: pixel (9, 8) is in row 1, column 1, so it belongs
                // to frame 1 * 4 + 1 = 5. The single marker pixel makes each cell asymmetric,
                // which is what shows a mirrored draw.
                const int frame = (y / 8) * 4 + x / 8;
                const SDL_Color c = x % 8 == 0 && y % 8 == 0 ? MARKER : frame_color(frame);
                SDL_WriteSurfacePixel(s, x, y, c.r, c.g, c.b, c.a);
            }
        }
        ASSERT_TRUE(IMG_SavePNG(s, path.c_str())) << SDL_GetError();
        SDL_DestroySurface(s);
    }

    void clear() {
        SDL_SetRenderDrawColor(renderer, BACKDROP.r, BACKDROP.g, BACKDROP.b, BACKDROP.a);
        SDL_RenderClear(renderer);
    }
    SDL_Color pixel(int x, int y) {
        // SDL queues draw commands, so they must be flushed before the surface is read; otherwise
        // the pixel could predate the last draw.
        SDL_RenderPresent(renderer);
        SDL_Color c{};
        SDL_ReadSurfacePixel(target, x, y, &c.r, &c.g, &c.b, &c.a);
        return c;
    }
    // The rectangle of pixels of a colour, or {-1, -1, 0, 0} when there are none.
    SDL_Rect bounds_of(SDL_Color colour) {
        SDL_RenderPresent(renderer);
        // The box starts inside out, so the first match sets all four edges, and an x1 still at -1
        // means that no pixel matched.
        int x0 = target->w, y0 = target->h, x1 = -1, y1 = -1;
        for (int y = 0; y < target->h; y++) {
            for (int x = 0; x < target->w; x++) {
                SDL_Color c{};
                SDL_ReadSurfacePixel(target, x, y, &c.r, &c.g, &c.b, &c.a);
                if (!same(c, colour)) continue;
                x0 = std::min(x0, x);
                y0 = std::min(y0, y);
                x1 = std::max(x1, x);
                y1 = std::max(y1, y);
            }
        }
        if (x1 < 0) return {-1, -1, 0, 0};
        // Both edges are inclusive, hence the + 1: columns 9 to 26 are 18 wide.
        return {x0, y0, x1 - x0 + 1, y1 - y0 + 1};
    }

    // One entry for each of the clip's eight frames.
    static inline const int32_t ms[] = {100, 100, 100, 100, 100, 100, 100, 100};
    // The one clip covers the whole grid from cell 0, so a frame number within the clip is also
    // the cell number on the sheet.
    static inline const animation_clip_def clips[] = {{"all", 0, 8, ms, true}};
    fs::path dir;
    std::string good_path;
    std::string short_path;
    animation_set good{};
    animation_set twin{};
    animation_set short_one{};
    SDL_Surface* target = nullptr;
    SDL_Renderer* renderer = nullptr;
};

TEST_F(SpriteSheet, LoadsAnImageOfExactlyTheGridsSize) {
    sprite_sheet* sheet = sprite_sheet_new(renderer, &good);
    ASSERT_NE(sheet, nullptr) << SDL_GetError();
    // The sheet keeps the set's address, so the set has to outlive the sheet.
    EXPECT_EQ(sheet->set, &good);
    float w = 0.0f, h = 0.0f;
    ASSERT_TRUE(SDL_GetTextureSize(sheet->texture, &w, &h));
    EXPECT_EQ(w, 32.0f);
    EXPECT_EQ(h, 16.0f);
    // Starts at the value that is not expected, so a query that wrote nothing would fail the
    // check. Nearest scaling also matters to the drawing tests, which look for unblended colours.
    SDL_ScaleMode mode = SDL_SCALEMODE_LINEAR;
    ASSERT_TRUE(SDL_GetTextureScaleMode(sheet->texture, &mode));
    EXPECT_EQ(mode, SDL_SCALEMODE_NEAREST);
    sprite_sheet_cleanup(&sheet);
    EXPECT_EQ(sheet, nullptr);
    sprite_sheet_cleanup(&sheet);  // twice, then on no address: nothing
    sprite_sheet_cleanup(nullptr);
}

TEST_F(SpriteSheet, OnePixelShortFailsWithTheSizeMessageAndLeavesNoTexture) {
    allocation_count count;
    log_capture log;
    EXPECT_EQ(sprite_sheet_new(renderer, &short_one), nullptr);  // warms SDL's error buffer up
    // Read after the first refused load, so that memory SDL keeps from it is already part of the
    // baseline.
    const long before = allocation_count::outstanding;
    EXPECT_EQ(sprite_sheet_new(renderer, &short_one), nullptr);
    EXPECT_EQ(allocation_count::outstanding, before) << "the loaded texture was not destroyed";
    const std::string want = "ERROR: [SPRITE_SHEET] " + short_path +
                             " is 32x15, but its set describes a 4x2 grid of 8x8 frames, which is 32x16: "
                             "the file is not a sheet of that grid";
    // Both refused loads must log the same line, so the text is expected twice.
    EXPECT_EQ(log.errors(), (std::vector<std::string>{want, want}));

    // The count does see a loaded sheet, which the clean-up gives back.
    sprite_sheet* sheet = sprite_sheet_new(renderer, &good);
    ASSERT_NE(sheet, nullptr);
    EXPECT_GT(allocation_count::outstanding, before);
    sprite_sheet_cleanup(&sheet);
}

TEST_F(SpriteSheet, RefusedBeforeLoadingWhenTheRendererCannotHoldTheSheet) {
    const SDL_PropertiesID props = SDL_GetRendererProperties(renderer);
    // A limit of 16 fits the sheet's height but not its width of 32, so one side that is too long
    // is enough for a refusal.
    ASSERT_TRUE(SDL_SetNumberProperty(props, SDL_PROP_RENDERER_MAX_TEXTURE_SIZE_NUMBER, 16));
    log_capture log;
    EXPECT_EQ(sprite_sheet_new(renderer, &good), nullptr);
    EXPECT_EQ(log.errors(), std::vector<std::string>{"ERROR: [SPRITE_SHEET] " + good_path +
                                                     " needs a 32x16 texture, but the renderer's textures are "
                                                     "limited to 16x16"});
    // A limit the sheet fits in is no obstacle.
    ASSERT_TRUE(SDL_SetNumberProperty(props, SDL_PROP_RENDERER_MAX_TEXTURE_SIZE_NUMBER, 32));
    // The width equals the limit here, which shows that the bound is inclusive.
    sprite_sheet* sheet = sprite_sheet_new(renderer, &good);
    EXPECT_NE(sheet, nullptr);
    sprite_sheet_cleanup(&sheet);
}

TEST_F(SpriteSheet, OtherLoadFailuresAndTheirMessages) {
    const std::string missing_path = (dir / "missing.png").string();
    const animation_set missing = {missing_path.c_str(), 8, 8, 4, 2, clips, 1};
    const animation_set unnamed = {nullptr, 8, 8, 4, 2, clips, 1};
    const animation_set no_rows = {good_path.c_str(), 8, 8, 4, 0, clips, 1};
    struct row {
        SDL_Renderer* renderer;
        const animation_set* set;
        std::string message;
    };
    const row rows[] = {
        {nullptr, &good, "[SPRITE_SHEET] No renderer or no animation set given"},
        {renderer, nullptr, "[SPRITE_SHEET] No renderer or no animation set given"},
        {renderer, &unnamed, "[SPRITE_SHEET] No renderer or no animation set given"},
        {renderer, &no_rows, "[SPRITE_SHEET] Set '" + good_path + "' has a 4x0 grid of 8x8 frames, which has no cells"},
        {renderer, &missing, "[SPRITE_SHEET] IMG_LoadTexture failed for " + missing_path + ", error: "},
    };
    for (const row& r : rows) {
        // A new capture for each row, so the count of one error below covers that row alone.
        log_capture log;
        EXPECT_EQ(sprite_sheet_new(r.renderer, r.set), nullptr) << r.message;
        const auto errors = log.errors();
        ASSERT_EQ(errors.size(), 1u) << r.message;
        // rfind from position 0 tests for a prefix. The missing file's message ends with SDL's own
        // error text, which the table leaves open.
        EXPECT_EQ(errors[0].rfind("ERROR: " + r.message, 0), 0u) << errors[0];
    }
}

TEST_F(SpriteSheet, DrawsTheCurrentFrameScaledAndMirroredInPlace) {
    sprite_sheet* sheet = sprite_sheet_new(renderer, &good);
    ASSERT_NE(sheet, nullptr);
    animation anim{};
    ASSERT_TRUE(animation_init(&anim, &good, 0));
    animation_set_frame(&anim, 5);  // second row, second column

    const SDL_FRect dest = sprite_sheet_dest_rect(sheet, {10.0f, 5.0f}, 3.0f);
    EXPECT_EQ(dest.x, 10.0f);
    EXPECT_EQ(dest.y, 5.0f);
    EXPECT_EQ(dest.w, 24.0f);
    EXPECT_EQ(dest.h, 24.0f);

    struct row {
        SDL_FlipMode flip;
        int marker_x;  // left of the marker's 3 x 3 block
    };
    // Mirroring leaves the frame's rectangle in place and moves the marker from its left end to
    // its right end: 10 + 24 - 3 = 31.
    for (const row& r : {row{SDL_FLIP_NONE, 10}, row{SDL_FLIP_HORIZONTAL, 31}}) {
        clear();
        ASSERT_TRUE(sprite_sheet_draw(renderer, sheet, &anim, {10.0f, 5.0f}, 3.0f, r.flip));
        // The marker takes one corner of the frame, but the remaining pixels still reach all four
        // sides, so this box is the full 24 x 24.
        const SDL_Rect frame = bounds_of(frame_color(5));
        EXPECT_EQ(frame.x, 10) << r.flip;
        EXPECT_EQ(frame.y, 5) << r.flip;
        EXPECT_EQ(frame.w, 24) << r.flip;
        EXPECT_EQ(frame.h, 24) << r.flip;
        const SDL_Rect marker = bounds_of(MARKER);
        EXPECT_EQ(marker.x, r.marker_x) << r.flip;
        EXPECT_EQ(marker.y, 5) << r.flip;
        EXPECT_EQ(marker.w, 3) << r.flip;
        EXPECT_EQ(marker.h, 3) << r.flip;
        // The frame covers x 10 to 33 and y 5 to 28, so these two pixels lie just outside its left
        // and right sides.
        EXPECT_TRUE(same(pixel(9, 5), BACKDROP));
        EXPECT_TRUE(same(pixel(34, 28), BACKDROP));
    }
    sprite_sheet_cleanup(&sheet);
}

TEST_F(SpriteSheet, DrawFailuresAndTheirMessages) {
    sprite_sheet* sheet = sprite_sheet_new(renderer, &good);
    ASSERT_NE(sheet, nullptr);
    animation own{};
    ASSERT_TRUE(animation_init(&own, &good, 0));
    // The same image under another set is still another set.
    animation other{};
    ASSERT_TRUE(animation_init(&other, &twin, 0));
    animation no_frame = own;
    // The set has one clip, number 0, so clip 3 selects nothing.
    no_frame.clip = 3;
    const sprite_sheet empty{nullptr, &good};
    struct row {
        const sprite_sheet* sheet;
        const animation* anim;
        std::string message;
    };
    const row rows[] = {
        {nullptr, &own, "[SPRITE_SHEET] Nothing to draw"},
        {&empty, &own, "[SPRITE_SHEET] Nothing to draw"},
        {sheet, nullptr, "[SPRITE_SHEET] Nothing to draw"},
        {sheet, &other, "[SPRITE_SHEET] The animation is playing a different set from " + good_path},
        {sheet, &no_frame, "[SPRITE_SHEET] The animation has no current frame"},
    };
    for (const row& r : rows) {
        log_capture log;
        clear();
        EXPECT_FALSE(sprite_sheet_draw(renderer, r.sheet, r.anim, {0.0f, 0.0f}, 1.0f, SDL_FLIP_NONE)) << r.message;
        EXPECT_EQ(log.errors(), std::vector<std::string>{"ERROR: " + r.message});
        // Every cell contains a marker pixel, so finding none shows that no frame was drawn.
        EXPECT_EQ(bounds_of(MARKER).x, -1) << "drew anyway: " << r.message;
    }
    log_capture log;
    EXPECT_FALSE(sprite_sheet_draw(nullptr, sheet, &own, {0.0f, 0.0f}, 1.0f, SDL_FLIP_NONE));
    EXPECT_EQ(log.errors(), std::vector<std::string>{"ERROR: [SPRITE_SHEET] Nothing to draw"});
    sprite_sheet_cleanup(&sheet);
}

TEST_F(SpriteSheet, OutlineLiesOnePixelOutsideTheFrame) {
    sprite_sheet* sheet = sprite_sheet_new(renderer, &good);
    ASSERT_NE(sheet, nullptr);
    constexpr SDL_Color LINE = {255, 255, 0, 255};
    sprite_sheet_draw_frame_outline(renderer, sheet, {10.0f, 10.0f}, 2.0f, LINE);
    // The 8 x 8 frame at scale 2 covers 10 to 25 on both axes, so the line runs from 9 to 26,
    // which is 18 pixels.
    const SDL_Rect outline = bounds_of(LINE);
    EXPECT_EQ(outline.x, 9);
    EXPECT_EQ(outline.y, 9);
    EXPECT_EQ(outline.w, 18);
    EXPECT_EQ(outline.h, 18);
    EXPECT_TRUE(same(pixel(9, 20), LINE));
    EXPECT_TRUE(same(pixel(26, 20), LINE));
    EXPECT_TRUE(same(pixel(10, 10), BACKDROP)) << "only the line is drawn";
    EXPECT_TRUE(same(pixel(25, 25), BACKDROP));
    sprite_sheet_cleanup(&sheet);
}

TEST_F(SpriteSheet, DebugSheetOutlinesTheSheetAndTheCurrentCell) {
    sprite_sheet* sheet = sprite_sheet_new(renderer, &good);
    ASSERT_NE(sheet, nullptr);
    constexpr SDL_Color SHEET_LINE = {255, 128, 0, 255};
    constexpr SDL_Color CELL_LINE = {0, 255, 255, 255};
    animation anim{};
    ASSERT_TRUE(animation_init(&anim, &good, 0));
    animation_set_frame(&anim, 6);  // row 1, column 2

    sprite_sheet_draw_debug_sheet(renderer, sheet, &anim, {4.0f, 4.0f}, 2.0f, SHEET_LINE, CELL_LINE);
    // At scale 2 the 32 x 16 sheet covers 64 x 32 pixels from (4, 4); one pixel of line on each
    // side makes 66 x 34 from (3, 3).
    const SDL_Rect view = bounds_of(SHEET_LINE);
    EXPECT_EQ(view.x, 3);
    EXPECT_EQ(view.y, 3);
    EXPECT_EQ(view.w, 66);
    EXPECT_EQ(view.h, 34);
    // The cell is in the bottom row, so its lower line shares y = 36 with the sheet's outline. The
    // height of 18 holds only if the cell's outline is drawn after the sheet's.
    const SDL_Rect cell = bounds_of(CELL_LINE);
    EXPECT_EQ(cell.x, 4 + 2 * 16 - 1);
    EXPECT_EQ(cell.y, 4 + 2 * 8 - 1);
    EXPECT_EQ(cell.w, 18);
    EXPECT_EQ(cell.h, 18);
    // This is target pixel (56, 8), which maps back to (26, 2) on the sheet: inside frame 3 and
    // clear of its marker at (24, 0).
    EXPECT_TRUE(same(pixel(4 + 2 * 24 + 4, 4 + 4), frame_color(3)));  // the sheet itself, scaled

    // Without an animation, or with one of another set: the sheet alone.
    animation other{};
    ASSERT_TRUE(animation_init(&other, &twin, 0));
    for (const animation* none : {static_cast<const animation*>(nullptr), static_cast<const animation*>(&other)}) {
        // The cell outline from the first draw is still on the target and would be found again
        // without this.
        clear();
        sprite_sheet_draw_debug_sheet(renderer, sheet, none, {4.0f, 4.0f}, 2.0f, SHEET_LINE, CELL_LINE);
        EXPECT_EQ(bounds_of(SHEET_LINE).w, 66);
        EXPECT_EQ(bounds_of(CELL_LINE).x, -1);
    }
    sprite_sheet_cleanup(&sheet);
}

// The knight's own sheet, as the build makes it, loads at its full size.
TEST(SpriteSheetKnight, TheGeneratedSheetLoadsAtFullSize) {
    // The target can be tiny because nothing is drawn; only the size of the loaded texture is
    // checked.
    SDL_Surface* target = SDL_CreateSurface(16, 16, SDL_PIXELFORMAT_RGBA32);
    ASSERT_NE(target, nullptr);
    SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(target);
    ASSERT_NE(renderer, nullptr);
    const fs::path previous = fs::current_path();
    fs::current_path(started_engine::program_folder());
    sprite_sheet* sheet = sprite_sheet_new(renderer, &fireknight_animations);
    // The working directory belongs to the whole process, so it is restored before the assertion,
    // which would otherwise return early and leave it changed.
    fs::current_path(previous);
    ASSERT_NE(sheet, nullptr) << SDL_GetError();
    float w = 0.0f, h = 0.0f;
    ASSERT_TRUE(SDL_GetTextureSize(sheet->texture, &w, &h));
    EXPECT_EQ(w, 8064.0f);
    EXPECT_EQ(h, 1792.0f);
    // The sheet goes first, because destroying a renderer also destroys its textures.
    sprite_sheet_cleanup(&sheet);
    SDL_DestroyRenderer(renderer);
    SDL_DestroySurface(target);
}

}  // namespace
