// Tilemaps and render grids on SDL's software renderer: loading the tileset
// and the layer (layers through title storage), the GID bounds check, drawing
// cells, and the bake into chunks compared with what a map editor shows;
// translucent tiles, alone and among opaque ones, baked and drawn one by one,
// on OpenGL as well.
#include <gtest/gtest.h>

#include <SDL3_image/SDL_image.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/storage.h"
#include "kit/render_grid.h"
#include "kit/render_grid_internal.h"
#include "kit/tilemap.h"
#include "tests/support/log_capture.h"
#include "tests/support/window_video.h"

namespace fs = std::filesystem;

namespace {

bool same(SDL_Color a, SDL_Color b) { return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a; }

std::string text(SDL_Color c) {
    return std::to_string(c.r) + "," + std::to_string(c.g) + "," + std::to_string(c.b) + "," + std::to_string(c.a);
}

// Tile images written as PNG files, and layer files placed in the title
// storage's folder (the test program's own), all removed afterwards.
class tile_files {
public:
    tile_files() {
        static int serial = 0;
        name_ = "tilemap-test-" + std::to_string(getpid()) + "-" + std::to_string(serial++);
        dir_ = fs::path(SDL_GetBasePath()) / name_;
        fs::create_directories(dir_);
    }
    ~tile_files() {
        std::error_code ignored;
        fs::remove_all(dir_, ignored);
    }
    tile_files(const tile_files&) = delete;
    tile_files& operator=(const tile_files&) = delete;

    // A w x h image whose pixels come from colour(x, y); its file path.
    template <typename Colour>
    std::string image(const std::string& file, int w, int h, Colour colour) const {
        SDL_Surface* surface = SDL_CreateSurface(w, h, SDL_PIXELFORMAT_RGBA32);
        for (int y = 0; y < h; y++) {
            for (int x = 0; x < w; x++) {
                const SDL_Color c = colour(x, y);
                SDL_WriteSurfacePixel(surface, x, y, c.r, c.g, c.b, c.a);
            }
        }
        const std::string path = (dir_ / file).string();
        IMG_SavePNG(surface, path.c_str());
        SDL_DestroySurface(surface);
        return path;
    }

    // A layer file; its path in title storage.
    std::string layer(const std::string& file, const std::string& content) const {
        std::ofstream(dir_ / file, std::ios::binary) << content;
        return name_ + "/" + file;
    }

private:
    std::string name_;
    fs::path dir_;
};

// Tile index i of a 16-column tileset in a colour of its own.
SDL_Color tile_colour(int index) {
    return {static_cast<Uint8>(index), static_cast<Uint8>(255 - index), static_cast<Uint8>(index * 7), 255};
}

SDL_Color grid_tileset_pixel(int x, int y) { return tile_colour(y / 16 * 16 + x / 16); }

// The pixels of a texture (null: the window) as RGBA32, read with it as the
// render target; the target is then restored. Null when reading failed.
SDL_Surface* read_texture(SDL_Renderer* renderer, SDL_Texture* texture) {
    SDL_Texture* previous = SDL_GetRenderTarget(renderer);
    SDL_SetRenderTarget(renderer, texture);
    SDL_Surface* read = SDL_RenderReadPixels(renderer, nullptr);
    SDL_SetRenderTarget(renderer, previous);
    SDL_Surface* rgba = read ? SDL_ConvertSurface(read, SDL_PIXELFORMAT_RGBA32) : nullptr;
    SDL_DestroySurface(read);
    return rgba;
}

// A renderer drawing into a plain surface, the "window" of these tests,
// and title storage for the layers.
class TilemapTest : public ::testing::Test {
protected:
    void SetUp() override {
        target = SDL_CreateSurface(512, 288, SDL_PIXELFORMAT_RGBA32);
        ASSERT_NE(target, nullptr);
        renderer = SDL_CreateSoftwareRenderer(target);
        ASSERT_NE(renderer, nullptr) << SDL_GetError();
        ASSERT_TRUE(storage_setup());
        map = tilemap_new();
        ASSERT_NE(map, nullptr);
        grid_png = files.image("grid.png", 256, 128, grid_tileset_pixel);
    }
    void TearDown() override {
        render_grid_cleanup(&grid);
        tilemap_cleanup(&map);
        storage_cleanup();
        if (renderer) SDL_DestroyRenderer(renderer);
        if (target) SDL_DestroySurface(target);
    }

    // The colour of a pixel of the current render target.
    SDL_Color pixel(int x, int y) const {
        SDL_Surface* read = SDL_RenderReadPixels(renderer, nullptr);
        SDL_Color c = {0, 0, 0, 0};
        if (read) SDL_ReadSurfacePixel(read, x, y, &c.r, &c.g, &c.b, &c.a);
        SDL_DestroySurface(read);
        return c;
    }

    // A chunk's pixels, read with the chunk as the target.
    SDL_Surface* read_chunk(int32_t row, int32_t col) const {
        return read_texture(renderer, render_grid_get(grid, row, col));
    }

    void clear(SDL_Color c) {
        SDL_SetRenderDrawColor(renderer, c.r, c.g, c.b, c.a);
        SDL_RenderClear(renderer);
    }

    void install_layer(int32_t rows, int32_t cols, uint32_t gid) {
        tile_grid* layer = tile_grid_new(rows, cols);
        for (int32_t r = 0; r < rows; r++) {
            for (int32_t c = 0; c < cols; c++) tile_grid_set_gid(layer, r, c, gid);
        }
        map->layer = layer;
    }

    tile_files files;
    SDL_Surface* target = nullptr;
    SDL_Renderer* renderer = nullptr;
    tilemap* map = nullptr;
    render_grid* grid = nullptr;
    std::string grid_png;
};

TEST_F(TilemapTest, EveryLayerGidMustHaveATileInEitherLoadOrder) {
    log_capture log;
    ASSERT_TRUE(tilemap_load_tileset(map, renderer, grid_png.c_str(), 16, 16, 1));
    EXPECT_EQ(map->columns, 16);
    EXPECT_EQ(map->rows, 8);
    EXPECT_TRUE(tilemap_load_csv(map, files.layer("128.csv", "128,0\n1,2\n").c_str()));
    EXPECT_TRUE(tilemap_load_csv(map, files.layer("flags.csv", "3758096512\n").c_str()));  // 0xE0000080
    EXPECT_TRUE(log.errors().empty());

    EXPECT_FALSE(tilemap_load_csv(map, files.layer("129.csv", "129,0\n").c_str()));
    ASSERT_NE(map->layer, nullptr);
    EXPECT_EQ(tile_grid_gid(map->layer, 0, 0), 129u);  // installed all the same
    EXPECT_EQ(log.errors(), std::vector<std::string>{"ERROR: [TILEMAP] The map uses GID 129 but the tileset only "
                                                     "holds 128 tiles from GID 1, so the highest it can draw is 128"});

    // A layer before any tileset waits for it; the tileset's load then checks.
    tilemap* later = tilemap_new();
    log.clear();
    EXPECT_TRUE(tilemap_load_csv(later, files.layer("129b.csv", "1,129\n").c_str()));
    EXPECT_FALSE(tilemap_load_tileset(later, renderer, grid_png.c_str(), 16, 16, 1));
    EXPECT_NE(later->tileset, nullptr);
    EXPECT_EQ(later->columns, 16);
    EXPECT_EQ(log.errors().size(), 1u);

    // Bounds in 64 bits: a first GID near the top does not wrap the highest
    // drawable id (in 32 bits it would be 15), and first GID 0 lowers it by one.
    log.clear();
    EXPECT_FALSE(tilemap_load_csv(later, files.layer("max.csv", "268435455\n").c_str()));
    EXPECT_TRUE(tilemap_load_tileset(later, renderer, grid_png.c_str(), 16, 16, 0xFFFFFF90u));
    EXPECT_TRUE(tilemap_load_csv(later, files.layer("127.csv", "127\n").c_str()));
    EXPECT_TRUE(tilemap_load_tileset(later, renderer, grid_png.c_str(), 16, 16, 0));
    EXPECT_FALSE(tilemap_load_csv(later, files.layer("128b.csv", "128\n").c_str()));
    EXPECT_EQ(log.errors(), (std::vector<std::string>{
                                "ERROR: [TILEMAP] The map uses GID 268435455 but the tileset only holds 128 tiles "
                                "from GID 1, so the highest it can draw is 128",
                                "ERROR: [TILEMAP] The map uses GID 128 but the tileset only holds 128 tiles from "
                                "GID 0, so the highest it can draw is 127"}));
    tilemap_cleanup(&later);
    EXPECT_EQ(later, nullptr);
}

TEST_F(TilemapTest, AFailedLoadKeepsWhatWasThere) {
    const std::string odd_png = files.image("odd.png", 250, 128, grid_tileset_pixel);
    const std::string missing_png = (fs::path(odd_png).parent_path() / "missing.png").string();
    ASSERT_TRUE(tilemap_load_tileset(map, renderer, grid_png.c_str(), 16, 16, 1));
    ASSERT_TRUE(tilemap_load_csv(map, files.layer("good.csv", "1,2\n").c_str()));
    SDL_Texture* tileset = map->tileset;
    tile_grid* layer = map->layer;

    log_capture log;
    EXPECT_FALSE(tilemap_load_tileset(map, renderer, odd_png.c_str(), 16, 16, 1));
    EXPECT_FALSE(tilemap_load_tileset(map, renderer, missing_png.c_str(), 0, 16, 1));
    EXPECT_FALSE(tilemap_load_tileset(map, renderer, odd_png.c_str(), 16, -4, 1));
    EXPECT_FALSE(tilemap_load_tileset(map, renderer, missing_png.c_str(), 16, 16, 1));
    const std::string bad_csv = files.layer("bad.csv", "1,2\n3,,4\n");
    EXPECT_FALSE(tilemap_load_csv(map, bad_csv.c_str()));
    EXPECT_FALSE(tilemap_load_csv(map, files.layer("none.csv", " \n").c_str()));
    EXPECT_FALSE(tilemap_load_csv(map, "tilemap-test-missing/layer.csv"));

    const auto errors = log.errors();
    ASSERT_EQ(errors.size(), 9u);
    EXPECT_EQ(errors[0], "ERROR: [TILEMAP] Tileset " + odd_png +
                             " is 250x128, which does not divide by 16x16. Tileset margin and spacing are not "
                             "supported.");
    EXPECT_EQ(errors[1], "ERROR: [TILEMAP] A tile size of 0x16 is not usable");  // no file opened
    EXPECT_EQ(errors[2], "ERROR: [TILEMAP] A tile size of 16x-4 is not usable");
    EXPECT_EQ(errors[3].rfind("ERROR: [TILEMAP] IMG_LoadTexture failed for " + missing_png + ", error: ", 0), 0u)
        << errors[3];
    EXPECT_EQ(errors[4], "ERROR: [TILE_GRID] Malformed value on CSV line 2");
    EXPECT_EQ(errors[5], "ERROR: [TILEMAP] Could not parse tile layer: " + bad_csv);
    EXPECT_EQ(errors[6], "ERROR: [TILE_GRID] CSV holds no tile rows");
    EXPECT_EQ(errors[8], "ERROR: [STORAGE] Error reading file: tilemap-test-missing/layer.csv, file not found or "
                         "permission error.");
    EXPECT_EQ(map->tileset, tileset);
    EXPECT_EQ(map->columns, 16);
    EXPECT_EQ(map->rows, 8);
    EXPECT_EQ(map->layer, layer);
    EXPECT_EQ(tile_grid_gid(map->layer, 0, 1), 2u);
}

TEST_F(TilemapTest, SizeFollowsTheLayerAndThePositiveScales) {
    EXPECT_EQ(map->scale, 1.0f);
    EXPECT_EQ(tilemap_width(map), 0.0f);
    EXPECT_EQ(tilemap_height(map), 0.0f);
    ASSERT_TRUE(tilemap_load_tileset(map, renderer, grid_png.c_str(), 16, 16, 1));
    install_layer(34, 120, 1);
    EXPECT_EQ(tilemap_width(map), 1920.0f);
    tilemap_set_scale(map, 3.0f);
    for (float ignored : {0.0f, -2.0f, NAN}) tilemap_set_scale(map, ignored);
    EXPECT_EQ(map->scale, 3.0f);
    EXPECT_EQ(tilemap_width(map), 5760.0f);
    EXPECT_EQ(tilemap_height(map), 1632.0f);
}

TEST_F(TilemapTest, DrawsTheCellsOfARangeAtTheOriginAndScale) {
    log_capture log;
    EXPECT_FALSE(tilemap_draw_range(renderer, map, {0, 1}, {0, 1}, {0, 0}, 1.0f));
    EXPECT_FALSE(tilemap_draw(renderer, map, {0, 0}));
    ASSERT_TRUE(tilemap_load_csv(map, files.layer("two.csv", "18,0\n35,2\n").c_str()));
    EXPECT_FALSE(tilemap_draw_range(renderer, map, {0, 1}, {0, 1}, {0, 0}, 1.0f));
    EXPECT_EQ(log.errors(), (std::vector<std::string>{
                                "ERROR: [TILEMAP] Nothing to draw, the tileset or the tile layer is missing",
                                "ERROR: [TILEMAP] Nothing to draw, the tile layer is missing",
                                "ERROR: [TILEMAP] Nothing to draw, the tileset or the tile layer is missing"}));
    ASSERT_TRUE(tilemap_load_tileset(map, renderer, grid_png.c_str(), 16, 16, 1));

    const SDL_Color background = {9, 9, 9, 255};
    clear(background);
    EXPECT_TRUE(tilemap_draw_range(renderer, map, {-5, 1000}, {2, 1}, {0, 0}, 1.0f));
    EXPECT_TRUE(same(pixel(0, 0), background));

    // Cells (0, 0), (1, 0) and (1, 1) hold tiles 17, 34 and 1; (0, 1) is empty.
    tilemap_set_scale(map, 2.0f);
    EXPECT_TRUE(tilemap_draw(renderer, map, {10, 20}));
    struct probe {
        int x, y;
        SDL_Color want;
    };
    const probe probes[] = {
        {9, 20, background},     {10, 20, tile_colour(17)}, {41, 51, tile_colour(17)}, {42, 20, background},
        {73, 51, background},    {10, 52, tile_colour(34)}, {41, 83, tile_colour(34)}, {42, 52, tile_colour(1)},
        {73, 83, tile_colour(1)}, {74, 83, background},     {42, 84, background},
    };
    for (const probe& p : probes) {
        EXPECT_TRUE(same(pixel(p.x, p.y), p.want)) << p.x << "," << p.y << ": " << text(pixel(p.x, p.y));
    }
}

// What a map editor shows at (x, y) of a tile placed with the flags: the
// diagonal flip (swapping x and y) comes first, then the horizontal and
// the vertical flip, so the source pixel is found by undoing them in the
// reverse order.
SDL_Color editor_pixel(SDL_Surface* tile, int x, int y, uint32_t flags) {
    int sx = x;
    int sy = y;
    if (flags & TILE_GID_FLIP_V) sy = 15 - sy;
    if (flags & TILE_GID_FLIP_H) sx = 15 - sx;
    if (flags & TILE_GID_FLIP_D) std::swap(sx, sy);
    SDL_Color c = {0, 0, 0, 0};
    SDL_ReadSurfacePixel(tile, sx, sy, &c.r, &c.g, &c.b, &c.a);
    return c;
}

// The marker tile: a red top-left quadrant with a yellow bar along its top
// edge on a blue tile, so that every one of the eight orientations puts it
// somewhere else.
SDL_Color marker_pixel(int x, int y) {
    if (y < 2 && x < 12) return {255, 220, 0, 255};
    if (x < 8 && y < 8) return {220, 30, 30, 255};
    return {30, 60, 200, 255};
}

// A layer four cells wide whose first two rows hold tile 1 under the eight
// flag combinations, in order H x 4 + V x 2 + D; any rows below are empty.
tile_grid* orientation_layer(int32_t rows) {
    tile_grid* layer = tile_grid_new(rows, 4);
    for (uint32_t i = 0; i < 8; i++) {
        const uint32_t flags =
            (i & 4 ? TILE_GID_FLIP_H : 0) | (i & 2 ? TILE_GID_FLIP_V : 0) | (i & 1 ? TILE_GID_FLIP_D : 0);
        tile_grid_set_gid(layer, static_cast<int32_t>(i / 4), static_cast<int32_t>(i % 4), 1 | flags);
    }
    return layer;
}

TEST_F(TilemapTest, BakedChunksShowEachOrientationAsTheEditorDoes) {
    const std::string marker_png = files.image("marker.png", 16, 16, marker_pixel);
    SDL_Surface* marker = IMG_Load(marker_png.c_str());
    ASSERT_NE(marker, nullptr);
    ASSERT_TRUE(tilemap_load_tileset(map, renderer, marker_png.c_str(), 16, 16, 1));
    map->layer = orientation_layer(2);

    // The window's drawing state must not reach into the chunks.
    struct window_state {
        const char* name;
        float scale;
        int logical_w, logical_h;
    };
    const window_state states[] = {
        {"plain", 1.0f, 0, 0}, {"render scale 2", 2.0f, 0, 0}, {"logical 256x144", 1.0f, 256, 144}};
    for (const window_state& state : states) {
        SDL_SetRenderScale(renderer, state.scale, state.scale);
        SDL_SetRenderLogicalPresentation(renderer, state.logical_w, state.logical_h,
                                         state.logical_w ? SDL_LOGICAL_PRESENTATION_INTEGER_SCALE
                                                         : SDL_LOGICAL_PRESENTATION_DISABLED);
        grid = tilemap_to_render_grid(renderer, map, 2);  // chunks of 2 x 2 tiles: 1 row of 2 chunks
        ASSERT_NE(grid, nullptr) << state.name;
        EXPECT_EQ(grid->rows, 1);
        EXPECT_EQ(grid->cols, 2);
        for (int32_t chunk_col = 0; chunk_col < 2; chunk_col++) {
            SDL_Surface* chunk = read_chunk(0, chunk_col);
            ASSERT_NE(chunk, nullptr) << state.name;
            ASSERT_EQ(chunk->w, 32);
            ASSERT_EQ(chunk->h, 32);
            int wrong = 0;
            for (int y = 0; y < 32; y++) {
                for (int x = 0; x < 32; x++) {
                    const uint32_t flags = tile_grid_gid(map->layer, y / 16, chunk_col * 2 + x / 16) & ~1u;
                    SDL_Color got = {0, 0, 0, 0};
                    SDL_ReadSurfacePixel(chunk, x, y, &got.r, &got.g, &got.b, &got.a);
                    const SDL_Color want = editor_pixel(marker, x % 16, y % 16, flags);
                    if (!same(got, want) && wrong++ < 3) {
                        ADD_FAILURE() << state.name << ": chunk " << chunk_col << " pixel " << x << "," << y
                                      << " flags " << std::hex << flags << ": " << text(got) << " not " << text(want);
                    }
                }
            }
            EXPECT_EQ(wrong, 0) << state.name << ": chunk " << chunk_col;
            SDL_DestroySurface(chunk);
        }
        float sx = 0.0f;
        float sy = 0.0f;
        SDL_GetRenderScale(renderer, &sx, &sy);
        EXPECT_EQ(sx, state.scale) << state.name;
        render_grid_cleanup(&grid);
    }
    SDL_DestroySurface(marker);
}

// A tile of soft-edged glass: the marker's shapes, each at an alpha of its
// own, and a clear strip down the right edge whose colour must never show.
SDL_Color glass_pixel(int x, int y) {
    if (x >= 14) return {90, 200, 90, 0};
    if (y < 2 && x < 12) return {255, 220, 0, 200};
    if (x < 8 && y < 8) return {255, 0, 0, 128};
    return {30, 60, 200, 64};
}

// Straight colour over an opaque background, as alpha blending composes it.
SDL_Color over(SDL_Color top, SDL_Color under) {
    const auto mix = [&](int t, int u) { return static_cast<Uint8>((t * top.a + u * (255 - top.a) + 127) / 255); };
    return {mix(top.r, under.r), mix(top.g, under.g), mix(top.b, under.b), 255};
}

SDL_Color surface_pixel(SDL_Surface* surface, int x, int y) {
    SDL_Color c = {0, 0, 0, 0};
    SDL_ReadSurfacePixel(surface, x, y, &c.r, &c.g, &c.b, &c.a);
    return c;
}

bool within_one(SDL_Color a, SDL_Color b) {
    return std::abs(a.r - b.r) <= 1 && std::abs(a.g - b.g) <= 1 && std::abs(a.b - b.b) <= 1 &&
           std::abs(a.a - b.a) <= 1;
}

// The same drawing on each renderer the program may run on: SDL's software
// renderer, and OpenGL in a hidden window on the X display (skipped, never
// passed, where no OpenGL renderer can be had). Both draw into a canvas
// texture and read it back the same way.
class TilemapOnRenderer : public ::testing::TestWithParam<std::string> {
protected:
    static constexpr int canvas_w = 256;
    static constexpr int canvas_h = 160;

    void SetUp() override {
        if (GetParam() == "software") {
            surface = SDL_CreateSurface(canvas_w, canvas_h, SDL_PIXELFORMAT_RGBA32);
            ASSERT_NE(surface, nullptr);
            renderer = SDL_CreateSoftwareRenderer(surface);
        } else {
            if (const char* missing = window_video_missing()) GTEST_SKIP() << "OpenGL " << missing;
            SDL_SetHintWithPriority(SDL_HINT_VIDEO_DRIVER, window_video_driver(), SDL_HINT_OVERRIDE);
            if (!SDL_InitSubSystem(SDL_INIT_VIDEO)) {
                GTEST_SKIP() << "no " << window_video_driver() << " video: " << SDL_GetError();
            }
            video = true;
            window = SDL_CreateWindow("tilemap test", canvas_w, canvas_h, SDL_WINDOW_HIDDEN | SDL_WINDOW_OPENGL);
            if (!window) GTEST_SKIP() << "no OpenGL window: " << SDL_GetError();
            renderer = SDL_CreateRenderer(window, "opengl");
            if (!renderer) GTEST_SKIP() << "no OpenGL renderer: " << SDL_GetError();
        }
        ASSERT_NE(renderer, nullptr) << SDL_GetError();
        ASSERT_EQ(std::string(SDL_GetRendererName(renderer)), GetParam());
        canvas = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ABGR8888, SDL_TEXTUREACCESS_TARGET, canvas_w, canvas_h);
        ASSERT_NE(canvas, nullptr) << SDL_GetError();
        ASSERT_TRUE(SDL_SetRenderTarget(renderer, canvas)) << SDL_GetError();
        map = tilemap_new();
        ASSERT_NE(map, nullptr);
    }
    void TearDown() override {
        render_grid_cleanup(&grid);
        tilemap_cleanup(&map);
        if (canvas) SDL_DestroyTexture(canvas);
        if (renderer) SDL_DestroyRenderer(renderer);
        if (window) SDL_DestroyWindow(window);
        if (surface) SDL_DestroySurface(surface);
        if (video) SDL_QuitSubSystem(SDL_INIT_VIDEO);
        SDL_ResetHint(SDL_HINT_VIDEO_DRIVER);
    }

    // The level over white at the origin and the castle screens' scales,
    // drawn tile by tile and from the grid. For each canvas pixel, fault(level
    // x, level y, one by one, from chunks) says what is wrong, or nothing; the
    // first three faults of each scale are reported.
    template <typename Fault>
    void compare_both_ways(SDL_FPoint origin, Fault fault) {
        for (const float scale : {1.0f, 3.0f}) {
            SDL_SetRenderDrawColor(renderer, 255, 255, 255, 255);
            SDL_RenderClear(renderer);
            EXPECT_TRUE(tilemap_draw_range(renderer, map, {0, map->layer->rows}, {0, map->layer->cols}, origin,
                                           scale));
            SDL_Surface* direct = read_texture(renderer, canvas);
            SDL_SetRenderDrawColor(renderer, 255, 255, 255, 255);
            SDL_RenderClear(renderer);
            EXPECT_TRUE(render_grid_draw(renderer, grid, origin, scale));
            SDL_Surface* baked = read_texture(renderer, canvas);
            int wrong = direct && baked ? 0 : -1;
            for (int y = 0; wrong >= 0 && y < canvas_h; y++) {
                for (int x = 0; x < canvas_w; x++) {
                    const int lx = static_cast<int>(std::floor((static_cast<float>(x) - origin.x) / scale));
                    const int ly = static_cast<int>(std::floor((static_cast<float>(y) - origin.y) / scale));
                    const std::string why = fault(lx, ly, surface_pixel(direct, x, y), surface_pixel(baked, x, y));
                    if (!why.empty() && wrong++ < 3) {
                        ADD_FAILURE() << "scale " << scale << " pixel " << x << "," << y << ": " << why;
                    }
                }
            }
            EXPECT_EQ(wrong, 0) << "scale " << scale << (wrong < 0 ? ": the canvas could not be read" : "");
            SDL_DestroySurface(direct);
            SDL_DestroySurface(baked);
        }
    }

    SDL_Surface* surface = nullptr;
    SDL_Window* window = nullptr;
    bool video = false;
    SDL_Renderer* renderer = nullptr;
    SDL_Texture* canvas = nullptr;
    tilemap* map = nullptr;
    render_grid* grid = nullptr;
};

TEST_P(TilemapOnRenderer, ABakedLevelDrawsTranslucentTilesAsTheTilesOneByOne) {
    tile_files files;
    const std::string glass_png = files.image("glass.png", 16, 16, glass_pixel);
    SDL_Surface* glass = IMG_Load(glass_png.c_str());
    ASSERT_NE(glass, nullptr);
    ASSERT_TRUE(tilemap_load_tileset(map, renderer, glass_png.c_str(), 16, 16, 1));
    // The eight orientations over an empty row. Chunks of 2 x 2 tiles: the
    // lower ones also reach a row beyond the layer.
    tile_grid* layer = orientation_layer(3);
    map->layer = layer;
    // The tile flags at layer pixel (x, y); false outside the tiles.
    const auto tile_at = [&](int x, int y, uint32_t* flags) {
        if (x < 0 || y < 0 || y / 16 >= layer->rows || x / 16 >= layer->cols) return false;
        const uint32_t gid = tile_grid_gid(layer, y / 16, x / 16);
        *flags = gid & ~1u;
        return gid != 0;
    };

    grid = tilemap_to_render_grid(renderer, map, 2);
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(SDL_GetRenderTarget(renderer), canvas);

    // Where the layer has no tile, or the tile is clear, so is the chunk.
    for (int32_t row = 0; row < grid->rows; row++) {
        for (int32_t col = 0; col < grid->cols; col++) {
            SDL_Surface* chunk = read_texture(renderer, render_grid_get(grid, row, col));
            ASSERT_NE(chunk, nullptr);
            int wrong = 0;
            for (int y = 0; y < chunk->h; y++) {
                for (int x = 0; x < chunk->w; x++) {
                    const int lx = col * grid->chunk_width + x;
                    const int ly = row * grid->chunk_height + y;
                    uint32_t flags = 0;
                    if (tile_at(lx, ly, &flags) && editor_pixel(glass, lx % 16, ly % 16, flags).a != 0) continue;
                    const SDL_Color got = surface_pixel(chunk, x, y);
                    if (got.a != 0 && wrong++ < 3) {
                        ADD_FAILURE() << "chunk " << row << "," << col << " pixel " << x << "," << y << ": "
                                      << text(got) << " where nothing was drawn";
                    }
                }
            }
            EXPECT_EQ(wrong, 0) << "chunk " << row << "," << col;
            SDL_DestroySurface(chunk);
        }
    }

    // Over white, at the castle screens' scales: the tiles one by one must
    // look as the editor composes them, and the baked level as the tiles.
    const SDL_Color white = {255, 255, 255, 255};
    compare_both_ways({5.0f, 7.0f}, [&](int lx, int ly, SDL_Color one_by_one, SDL_Color from_chunks) {
        uint32_t flags = 0;
        const SDL_Color want =
            tile_at(lx, ly, &flags) ? over(editor_pixel(glass, lx % 16, ly % 16, flags), white) : white;
        if (within_one(one_by_one, want) && within_one(from_chunks, one_by_one)) return std::string();
        std::ostringstream why;
        why << "flags " << std::hex << flags << std::dec << ": tiles " << text(one_by_one) << ", baked "
            << text(from_chunks) << ", editor " << text(want);
        return why.str();
    });
    SDL_DestroySurface(glass);
}

// A 2 x 2 tileset: 1 the marker with a clear strip down its right edge, 2 the
// glass, 3 and 4 the marker but for one pixel: of alpha 1 in the first corner
// of 3, in the image's first column, and of alpha 254 in the last corner of
// 4, the image's last pixel.
SDL_Color mixed_tileset_pixel(int x, int y) {
    const int tx = x % 16;
    const int ty = y % 16;
    switch (y / 16 * 2 + x / 16) {
    case 0: return tx >= 14 ? SDL_Color{90, 200, 90, 0} : marker_pixel(tx, ty);
    case 1: return glass_pixel(tx, ty);
    case 2: return tx == 0 && ty == 0 ? SDL_Color{200, 40, 40, 1} : marker_pixel(tx, ty);
    default: return tx == 15 && ty == 15 ? SDL_Color{200, 40, 40, 254} : marker_pixel(tx, ty);
    }
}

TEST_P(TilemapOnRenderer, ALevelMixingOpaqueAndTranslucentTilesBakesOpaqueChunksOnThePlainBlend) {
    tile_files files;
    const std::string tileset_png = files.image("mixed.png", 32, 32, mixed_tileset_pixel);
    ASSERT_TRUE(tilemap_load_tileset(map, renderer, tileset_png.c_str(), 16, 16, 1));
    constexpr uint32_t H = TILE_GID_FLIP_H;
    constexpr uint32_t V = TILE_GID_FLIP_V;
    constexpr uint32_t D = TILE_GID_FLIP_D;
    // Chunks of 2 x 2 cells. GID 5 lies beyond the tileset and draws nothing.
    const uint32_t cells[4][6] = {
        {1, 1 | H, 1 | V, 1 | D, 0, 0},
        {1 | H | V, 1 | H | D, 1, 2 | H | D, 0, 0},
        {3, 0, 4 | V | D, 1, 1 | H | V | D, 5},
        {0, 1 | V, 0, 0, 0, 0},
    };
    map->layer = tile_grid_new(4, 6);
    for (int32_t r = 0; r < 4; r++) {
        for (int32_t c = 0; c < 6; c++) tile_grid_set_gid(map->layer, r, c, cells[r][c]);
    }
    constexpr SDL_BlendMode PLAIN = SDL_BLENDMODE_BLEND;
    constexpr SDL_BlendMode PREMULTIPLIED = SDL_BLENDMODE_BLEND_PREMULTIPLIED;
    const SDL_BlendMode want[2][3] = {{PLAIN, PREMULTIPLIED, PLAIN}, {PREMULTIPLIED, PREMULTIPLIED, PLAIN}};

    grid = tilemap_to_render_grid(renderer, map, 2);
    ASSERT_NE(grid, nullptr);
    ASSERT_EQ(grid->rows, 2);
    ASSERT_EQ(grid->cols, 3);
    for (int32_t row = 0; row < 2; row++) {
        for (int32_t col = 0; col < 3; col++) {
            SDL_BlendMode got = SDL_BLENDMODE_INVALID;
            EXPECT_TRUE(SDL_GetTextureBlendMode(render_grid_get(grid, row, col), &got));
            EXPECT_EQ(got, want[row][col]) << "chunk " << row << "," << col;
        }
    }

    // The baked level as the tiles one by one: to the bit on the plain
    // blend, within the premultiplied blend's rounding elsewhere.
    compare_both_ways({5.0f, 7.0f}, [&](int lx, int ly, SDL_Color one_by_one, SDL_Color from_chunks) {
        const bool in_level = lx >= 0 && ly >= 0 && lx < 6 * 16 && ly < 4 * 16;
        const bool exact = !in_level || want[ly / 32][lx / 32] == PLAIN;
        if (exact ? same(from_chunks, one_by_one) : within_one(from_chunks, one_by_one)) return std::string();
        return "tiles " + text(one_by_one) + ", baked " + text(from_chunks) + (exact ? " on the plain blend" : "");
    });
}

INSTANTIATE_TEST_SUITE_P(Renderers, TilemapOnRenderer, ::testing::Values("software", "opengl"),
                         [](const ::testing::TestParamInfo<std::string>& info) { return info.param; });

TEST_F(TilemapTest, ALevelSizedBakeLeavesTheChunksBelowTheLevelClear) {
    ASSERT_TRUE(tilemap_load_tileset(map, renderer, grid_png.c_str(), 16, 16, 1));
    install_layer(34, 120, 6);
    tilemap_set_scale(map, 3.0f);  // not used by the bake
    SDL_SetRenderDrawColor(renderer, 1, 2, 3, 4);
    grid = tilemap_to_render_grid(renderer, map, 16);
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(grid->rows, 3);
    EXPECT_EQ(grid->cols, 8);
    EXPECT_EQ(grid->chunk_width, 256);
    EXPECT_EQ(grid->chunk_height, 256);
    EXPECT_EQ(SDL_GetRenderTarget(renderer), nullptr);
    Uint8 r = 9, g = 9, b = 9, a = 9;
    SDL_GetRenderDrawColor(renderer, &r, &g, &b, &a);
    EXPECT_EQ(r + g + b + a, 0);

    const SDL_Color tile = tile_colour(5);
    const SDL_Color clear_pixel = {0, 0, 0, 0};
    // Chunk (0, 0) is all tiles; the last row holds 2 tile rows; the last
    // column 120 - 7 x 16 = 8 tile columns.
    struct probe {
        int32_t row, col;
        int x, y;
        SDL_Color want;
    };
    const probe probes[] = {
        {0, 0, 0, 0, tile},           {0, 0, 255, 255, tile},        {2, 3, 255, 31, tile},
        {2, 3, 0, 32, clear_pixel},   {2, 3, 255, 255, clear_pixel}, {1, 7, 127, 100, tile},
        {1, 7, 128, 100, clear_pixel}, {2, 7, 127, 31, tile},         {2, 7, 128, 31, clear_pixel},
    };
    for (const probe& p : probes) {
        SDL_Surface* chunk = read_chunk(p.row, p.col);
        ASSERT_NE(chunk, nullptr);
        SDL_Color got = {9, 9, 9, 9};
        SDL_ReadSurfacePixel(chunk, p.x, p.y, &got.r, &got.g, &got.b, &got.a);
        EXPECT_TRUE(same(got, p.want)) << p.row << "," << p.col << " at " << p.x << "," << p.y << ": " << text(got);
        SDL_DestroySurface(chunk);
    }

    // Drawn at scale 3 with culling, chunk (0, 1) lands at 768 - 700.
    clear({0, 0, 0, 255});
    const SDL_FPoint origin = {-700.0f, -10.0f};
    const tile_range rows = render_grid_visible_rows(grid, 0.0f, 288.0f, origin, 3.0f);
    const tile_range cols = render_grid_visible_cols(grid, 0.0f, 512.0f, origin, 3.0f);
    EXPECT_EQ(rows.first, 0);
    EXPECT_EQ(rows.last, 1);
    EXPECT_EQ(cols.first, 0);
    EXPECT_EQ(cols.last, 2);
    EXPECT_TRUE(render_grid_draw_range(renderer, grid, rows, cols, origin, 3.0f));
    EXPECT_TRUE(same(pixel(0, 0), tile));
    EXPECT_TRUE(same(pixel(511, 287), tile));
}

TEST_F(TilemapTest, BakeFailuresLeaveNoGrid) {
    log_capture log;
    EXPECT_EQ(tilemap_to_render_grid(renderer, map, 16), nullptr);
    ASSERT_TRUE(tilemap_load_tileset(map, renderer, grid_png.c_str(), 16, 16, 1));
    EXPECT_EQ(tilemap_to_render_grid(renderer, map, 16), nullptr);
    install_layer(2, 2, 1);
    EXPECT_EQ(tilemap_to_render_grid(renderer, map, 0), nullptr);
    EXPECT_EQ(log.errors(),
              (std::vector<std::string>{"ERROR: [TILEMAP] Cannot bake, the tileset or the tile layer is missing",
                                        "ERROR: [TILEMAP] Cannot bake, the tileset or the tile layer is missing",
                                        "ERROR: [TILEMAP] A chunk of 0 tiles is not usable"}));
}

TEST_F(TilemapTest, RenderGridChunksAreLookedUpDrawnAndCulledByCell) {
    log_capture log;
    EXPECT_EQ(render_grid_new(renderer, 0, 3, 16, 16), nullptr);
    EXPECT_EQ(render_grid_new(renderer, 1, 1, 16, 0), nullptr);
    EXPECT_EQ(log.errors(), (std::vector<std::string>{
                                "ERROR: [RENDER_GRID] A grid of 3x0 chunks of 16x16 px is not usable",
                                "ERROR: [RENDER_GRID] A grid of 1x1 chunks of 16x0 px is not usable"}));

    grid = render_grid_new(renderer, 3, 8, 256, 256);
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(render_grid_get(grid, 2, 7), grid->chunks[23]);
    for (const tile_coord outside : {tile_coord{-1, 0}, tile_coord{3, 0}, tile_coord{0, 8}, tile_coord{0, -1}}) {
        EXPECT_EQ(render_grid_get(grid, outside.row, outside.col), nullptr);
    }
    EXPECT_EQ(render_grid_get(nullptr, 0, 0), nullptr);
    SDL_Texture* untouched = reinterpret_cast<SDL_Texture*>(&log);
    log.clear();
    EXPECT_FALSE(render_grid_begin_chunk(renderer, grid, 3, 0, &untouched));
    EXPECT_EQ(untouched, reinterpret_cast<SDL_Texture*>(&log));
    EXPECT_EQ(log.errors(), std::vector<std::string>{"ERROR: [RENDER_GRID] No chunk at row 3 col 0"});

    struct row {
        float view, size, origin, scale;
        bool columns;
        tile_range want;
    };
    const row rows[] = {
        {0, 1280, -1000, 3, true, {1, 3}}, {0, 1280, 0, 3, true, {0, 2}},  {0, 0, 0, 3, true, {0, 0}},
        {0, 256, 0, 1, true, {0, 1}},      {0, 144, 0, 1, false, {0, 1}},  {0, 144, -600, 1, false, {2, 3}},
        {0, 144, 0, 0, false, {0, 0}},     {0, 5000, -100, 1, true, {0, 8}}, {0, 100, 900, 1, false, {0, 0}},
    };
    for (const row& r : rows) {
        const SDL_FPoint origin = r.columns ? SDL_FPoint{r.origin, 0.0f} : SDL_FPoint{0.0f, r.origin};
        const tile_range got = r.columns ? render_grid_visible_cols(grid, r.view, r.size, origin, r.scale)
                                         : render_grid_visible_rows(grid, r.view, r.size, origin, r.scale);
        EXPECT_EQ(got.first, r.want.first) << r.size << " " << r.origin << " " << r.scale << " " << r.columns;
        EXPECT_EQ(got.last, r.want.last) << r.size << " " << r.origin << " " << r.scale << " " << r.columns;
    }
    render_grid_cleanup(&grid);
    EXPECT_EQ(grid, nullptr);
    render_grid_cleanup(&grid);
    render_grid_cleanup(nullptr);

    // A 1 x 2 grid of 4 x 4 chunks, the second one red, drawn at scale 3.
    grid = render_grid_new(renderer, 1, 2, 4, 4);
    ASSERT_NE(grid, nullptr);
    SDL_Texture* previous = nullptr;
    ASSERT_TRUE(render_grid_begin_chunk(renderer, grid, 0, 1, &previous));
    SDL_SetRenderDrawColor(renderer, 255, 0, 0, 255);
    SDL_RenderClear(renderer);
    ASSERT_TRUE(render_grid_end_chunk(renderer, previous));
    ASSERT_TRUE(render_grid_begin_chunk(renderer, grid, 0, 0, &previous));
    ASSERT_TRUE(render_grid_end_chunk(renderer, previous));
    const SDL_Color background = {0, 0, 40, 255};
    clear(background);
    EXPECT_TRUE(render_grid_draw_range(renderer, grid, {1, 5}, {-3, 0}, {10, 20}, 3.0f));
    EXPECT_TRUE(same(pixel(22, 20), background));
    EXPECT_TRUE(render_grid_draw(renderer, grid, {10, 20}, 3.0f));
    const SDL_Color red = {255, 0, 0, 255};
    EXPECT_TRUE(same(pixel(21, 20), background));  // the first chunk is transparent
    EXPECT_TRUE(same(pixel(22, 20), red));
    EXPECT_TRUE(same(pixel(33, 31), red));
    EXPECT_TRUE(same(pixel(34, 31), background));
    EXPECT_TRUE(same(pixel(33, 32), background));
}

// A chunk that cannot be created ends the grid: the chunks made before it
// are destroyed and the failure names the chunk.
TEST_F(TilemapTest, AChunkThatCannotBeCreatedDestroysTheOnesBefore) {
    static std::vector<SDL_Texture*> made;
    made.clear();
    render_grid_create_texture = [](SDL_Renderer* r, SDL_PixelFormat format, SDL_TextureAccess access, int w,
                                    int h) -> SDL_Texture* {
        if (made.size() == 4) {
            SDL_SetError("no more textures");
            return nullptr;
        }
        made.push_back(SDL_CreateTexture(r, format, access, w, h));
        return made.back();
    };
    log_capture log;
    EXPECT_EQ(render_grid_new(renderer, 3, 8, 16, 16), nullptr);
    render_grid_create_texture = SDL_CreateTexture;
    EXPECT_EQ(log.errors(), std::vector<std::string>{
                                "ERROR: [RENDER_GRID] Could not create chunk 5 of 24, error: no more textures"});
    ASSERT_EQ(made.size(), 4u);
    for (SDL_Texture* texture : made) {
        float w = 0.0f;
        // SDL knows its live textures; a destroyed one is refused.
        EXPECT_FALSE(SDL_GetTextureSize(texture, &w, nullptr));
    }
}

}  // namespace
