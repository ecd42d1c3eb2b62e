// The castle level on SDL's software renderer and on OpenGL (under Xvfb that
// is Mesa's software GL, llvmpipe: the driver's own name is printed).
// - The bake, and each frame's drawing from the baked render grid (one copy
//   per visible chunk) against drawing the tiles one by one, for the tilemap
//   screen's view (scale 3 in a 1280 x 720 window) and the logical-resolution
//   screen's (scale 1 in a 256 x 144 logical view shown in the same window).
// - The tilemap screen's presented frames against a fill floor in the same
//   run: six 256-px chunks drawn at 768 px over the whole window, on the plain
//   and on the premultiplied blend. The level is drawn with its own tileset,
//   which is opaque, and with a translucent copy of it (every pixel at three
//   quarters of its alpha). CPU time of all the process's threads, the median
//   of rounds in which the four take turns.
// Figures only.
//
//   halvorn_tilemap_bench [assets folder] [frames per figure]
//
// The assets folder defaults to the program's, beside this one.
#include <SDL3/SDL.h>
#include <SDL3/SDL_opengl.h>
#include <SDL3_image/SDL_image.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "bench/figures.h"
#include "kit/render_grid.h"
#include "kit/tilemap.h"

namespace {

constexpr int WINDOW_W = 1280;
constexpr int WINDOW_H = 720;
constexpr int BAKES = 20;
constexpr int ROUNDS = 5;
constexpr const char* TILESET = "/fireknight/tilemaps/old-dark-castle-interior-tileset.png";
constexpr const char* LAYER = "/fireknight/tilemaps/castle-tilemap.csv";

// The level as the screens build it, the layer read straight from its file.
tilemap* load_level(SDL_Renderer* renderer, const std::string& tileset, const std::string& layer) {
    tilemap* map = tilemap_new();
    if (!map || !tilemap_load_tileset(map, renderer, tileset.c_str(), 16, 16, 1)) {
        tilemap_cleanup(&map);
        return nullptr;
    }
    char* text = static_cast<char*>(SDL_LoadFile(layer.c_str(), nullptr));
    if (!text) {
        SDL_Log("Cannot read %s: %s", layer.c_str(), SDL_GetError());
        tilemap_cleanup(&map);
        return nullptr;
    }
    map->layer = tile_grid_parse_csv(text);
    SDL_free(text);
    if (!map->layer) tilemap_cleanup(&map);
    return map;
}

// Writes a copy of the tileset with every pixel at three quarters of its alpha.
bool write_translucent_copy(const std::string& from, const std::string& to) {
    SDL_Surface* loaded = IMG_Load(from.c_str());
    SDL_Surface* rgba = loaded ? SDL_ConvertSurface(loaded, SDL_PIXELFORMAT_RGBA32) : nullptr;
    SDL_DestroySurface(loaded);
    if (!rgba) return false;
    for (int y = 0; y < rgba->h; y++) {
        Uint8* row = static_cast<Uint8*>(rgba->pixels) + static_cast<ptrdiff_t>(y) * rgba->pitch;
        for (int x = 0; x < rgba->w; x++) row[x * 4 + 3] = static_cast<Uint8>(row[x * 4 + 3] * 3 / 4);
    }
    const bool saved = IMG_SavePNG(rgba, to.c_str());
    SDL_DestroySurface(rgba);
    return saved;
}

// The renderer's name, for OpenGL with the driver's own.
std::string renderer_description(SDL_Renderer* renderer) {
    const std::string name = SDL_GetRendererName(renderer);
    if (name != "opengl") return name;
    const auto get_string = reinterpret_cast<decltype(&glGetString)>(SDL_GL_GetProcAddress("glGetString"));
    const GLubyte* driver = get_string ? get_string(GL_RENDERER) : nullptr;
    return driver ? name + ", " + reinterpret_cast<const char*>(driver) : name;
}

// Where the screens put the level at pan time t, at the tilemap's scale.
SDL_FPoint pan_origin(const tilemap* map, float view_w, float view_h, double t) {
    // How far the scaled level reaches beyond the view. The floor of 0 pins a level smaller than
    // the view to the origin instead of letting it drift.
    const float ox = std::max(0.0f, tilemap_width(map) - view_w);
    const float oy = std::max(0.0f, tilemap_height(map) - view_h);
    // Eases from 0 to 1 and back, starting at 0. With k = 0.35 a round trip takes 2 pi / 0.35,
    // about 17.95 s, and with k = 0.9 about 6.98 s.
    const auto pan = [](double time, double k) { return static_cast<float>(0.5 - 0.5 * std::cos(time * k)); };
    // Negative because the level moves left and up as the view travels right and down. Rounding
    // keeps the origin on whole pixels.
    return {std::round(-ox * pan(t, 0.35)), std::round(-oy * pan(t, 0.9))};
}

// A logical_w of 0 also switches the logical presentation off in main, so both sizes are given or
// both are 0.
struct view {
    const char* name;
    float scale;
    int logical_w;  // 0: the window itself
    int logical_h;
};

// How a frame ends and which clock times it: flushed, on the wall clock, for
// the drawing alone; presented, on the CPU clock of all threads (OpenGL's
// drawing threads too), for the whole frame.
struct frame_end {
    bool present;
    clockid_t clock;
};
constexpr frame_end FLUSHED = {false, CLOCK_MONOTONIC};
constexpr frame_end PRESENTED = {true, CLOCK_PROCESS_CPUTIME_ID};

// Milliseconds per frame of clearing, drawing and ending the frame, the
// frames spread evenly over one full horizontal sweep of the pan.
template <typename Draw>
double per_frame_ms(SDL_Renderer* renderer, int frames, frame_end end, Draw draw) {
    const double sweep = 2.0 * SDL_PI_D / 0.35;
    const double start = bench_seconds(end.clock);
    for (int i = 0; i < frames; i++) {
        SDL_PumpEvents();
        SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
        SDL_RenderClear(renderer);
        draw(sweep * i / frames);
        if (end.present) {
            SDL_RenderPresent(renderer);
        } else {
            SDL_FlushRenderer(renderer);
        }
    }
    return (bench_seconds(end.clock) - start) * 1000.0 / frames;
}

// The visible chunks of the grid for a view, as the castle screens draw them.
void draw_chunks(SDL_Renderer* renderer, const tilemap* map, const render_grid* grid, float view_w, float view_h,
                 double t) {
    const SDL_FPoint origin = pan_origin(map, view_w, view_h, t);
    const tile_range rows = render_grid_visible_rows(grid, 0.0f, view_h, origin, map->scale);
    const tile_range cols = render_grid_visible_cols(grid, 0.0f, view_w, origin, map->scale);
    render_grid_draw_range(renderer, grid, rows, cols, origin, map->scale);
}

void set_chunk_blend(const render_grid* grid, SDL_BlendMode mode) {
    for (int32_t i = 0; i < grid->rows * grid->cols; i++) SDL_SetTextureBlendMode(grid->chunks[i], mode);
}

int premultiplied_chunks(const render_grid* grid) {
    int count = 0;
    for (int32_t i = 0; i < grid->rows * grid->cols; i++) {
        SDL_BlendMode mode = SDL_BLENDMODE_INVALID;
        count += SDL_GetTextureBlendMode(grid->chunks[i], &mode) && mode == SDL_BLENDMODE_BLEND_PREMULTIPLIED;
    }
    return count;
}

// The bake and the drawing of both screens' views, the grid against the tiles.
bool bench_views(SDL_Renderer* renderer, tilemap* map, int frames) {
    std::vector<double> bakes;
    render_grid* grid = nullptr;
    for (int i = 0; i < BAKES; i++) {
        render_grid_cleanup(&grid);
        const double start = bench_seconds(CLOCK_MONOTONIC);
        grid = tilemap_to_render_grid(renderer, map, 16);
        SDL_FlushRenderer(renderer);
        bakes.push_back((bench_seconds(CLOCK_MONOTONIC) - start) * 1000.0);
        if (!grid) return false;
    }
    SDL_Log("bake into %dx%d chunks of %dx%d px: %.3f ms (median of %d)", grid->cols, grid->rows, grid->chunk_width,
            grid->chunk_height, bench_median(bakes), BAKES);

    const view views[] = {{"tilemap screen, scale 3 at 1280x720", 3.0f, 0, 0},
                          {"logical screen, scale 1 at 256x144 shown in 1280x720", 1.0f, 256, 144}};
    for (const view& v : views) {
        SDL_SetRenderLogicalPresentation(renderer, v.logical_w, v.logical_h,
                                         v.logical_w ? SDL_LOGICAL_PRESENTATION_INTEGER_SCALE
                                                     : SDL_LOGICAL_PRESENTATION_DISABLED);
        const float view_w = v.logical_w ? static_cast<float>(v.logical_w) : static_cast<float>(WINDOW_W);
        const float view_h = v.logical_h ? static_cast<float>(v.logical_h) : static_cast<float>(WINDOW_H);
        tilemap_set_scale(map, v.scale);
        const double nothing = per_frame_ms(renderer, frames, FLUSHED, [](double) {});
        const double chunks = per_frame_ms(renderer, frames, FLUSHED,
                                           [&](double t) { draw_chunks(renderer, map, grid, view_w, view_h, t); });
        const double every_tile = per_frame_ms(renderer, frames, FLUSHED, [&](double t) {
            tilemap_draw(renderer, map, pan_origin(map, view_w, view_h, t));
        });
        const double visible_tiles = per_frame_ms(renderer, frames, FLUSHED, [&](double t) {
            const SDL_FPoint origin = pan_origin(map, view_w, view_h, t);
            const tile_range rows = tile_range_covering(0.0f, view_h, origin.y, 16.0f, v.scale, map->layer->rows);
            const tile_range cols = tile_range_covering(0.0f, view_w, origin.x, 16.0f, v.scale, map->layer->cols);
            tilemap_draw_range(renderer, map, rows, cols, origin, v.scale);
        });
        SDL_Log("%s, wall ms per frame (clear, draw, flush):", v.name);
        SDL_Log("  clear and flush only:               %8.3f", nothing);
        SDL_Log("  render grid, visible chunks:        %8.3f", chunks);
        SDL_Log("  tilemap_draw, every tile:           %8.3f  (%.1fx)", every_tile, every_tile / chunks);
        SDL_Log("  tilemap_draw_range, visible tiles:  %8.3f  (%.1fx)", visible_tiles, visible_tiles / chunks);
    }
    SDL_SetRenderLogicalPresentation(renderer, 0, 0, SDL_LOGICAL_PRESENTATION_DISABLED);
    render_grid_cleanup(&grid);
    return true;
}

// The tilemap screen with each tileset against the fill floor on both blends.
bool bench_fill_floor(SDL_Renderer* renderer, tilemap* const levels[2], const char* const level_names[2],
                      int frames) {
    render_grid* floor = render_grid_new(renderer, 2, 3, 256, 256);
    render_grid* grids[2] = {};
    bool ready = floor != nullptr;
    for (int32_t i = 0; ready && i < 6; i++) {
        SDL_Texture* previous = nullptr;
        ready = render_grid_begin_chunk(renderer, floor, i / 3, i % 3, &previous);
        SDL_SetRenderDrawColor(renderer, 70, 70, 90, 255);
        SDL_RenderClear(renderer);
        ready = render_grid_end_chunk(renderer, previous) && ready;
    }
    for (int k = 0; ready && k < 2; k++) {
        tilemap_set_scale(levels[k], 3.0f);
        grids[k] = tilemap_to_render_grid(renderer, levels[k], 16);
        ready = grids[k] != nullptr;
    }
    if (ready) {
        // Placed so that all six chunks reach into the window.
        const auto fill = [&](double) { render_grid_draw(renderer, floor, {-384.0f, -384.0f}, 3.0f); };
        const auto screen = [&](int k) {
            return [&, k](double t) {
                draw_chunks(renderer, levels[k], grids[k], static_cast<float>(WINDOW_W),
                            static_cast<float>(WINDOW_H), t);
            };
        };
        std::vector<double> ms[4];
        for (int round = 0; round < ROUNDS; round++) {
            set_chunk_blend(floor, SDL_BLENDMODE_BLEND);
            ms[0].push_back(per_frame_ms(renderer, frames, PRESENTED, fill));
            set_chunk_blend(floor, SDL_BLENDMODE_BLEND_PREMULTIPLIED);
            ms[1].push_back(per_frame_ms(renderer, frames, PRESENTED, fill));
            ms[2].push_back(per_frame_ms(renderer, frames, PRESENTED, screen(0)));
            ms[3].push_back(per_frame_ms(renderer, frames, PRESENTED, screen(1)));
        }
        const double blend_floor = bench_median(ms[0]);
        SDL_Log("tilemap screen against the fill floor, CPU ms per presented frame (all threads), 1280x720, "
                "V-Sync off, median of %d interleaved rounds:",
                ROUNDS);
        SDL_Log("  %-72s %8s %8s", "", "CPU ms", "x floor");
        SDL_Log("  %-72s %8.3f %8.2f", "fill floor, six 768-px chunks, SDL_BLENDMODE_BLEND", blend_floor, 1.0);
        const double premultiplied_floor = bench_median(ms[1]);
        SDL_Log("  %-72s %8.3f %8.2f", "fill floor, six 768-px chunks, SDL_BLENDMODE_BLEND_PREMULTIPLIED",
                premultiplied_floor, premultiplied_floor / blend_floor);
        for (int k = 0; k < 2; k++) {
            const std::string name = std::string("tilemap screen, ") + level_names[k] + ", " +
                                     std::to_string(premultiplied_chunks(grids[k])) + " of " +
                                     std::to_string(grids[k]->rows * grids[k]->cols) + " chunks premultiplied";
            const double screen_ms = bench_median(ms[2 + k]);
            SDL_Log("  %-72s %8.3f %8.2f", name.c_str(), screen_ms, screen_ms / blend_floor);
        }
    }
    render_grid_cleanup(&floor);
    for (render_grid*& grid : grids) render_grid_cleanup(&grid);
    return ready;
}

bool bench_renderer(const char* driver, const std::string& assets, const std::string& translucent, int frames) {
    SDL_Window* window = SDL_CreateWindow("tilemap bench", WINDOW_W, WINDOW_H, 0);
    SDL_Renderer* renderer = window ? SDL_CreateRenderer(window, driver) : nullptr;
    tilemap* levels[2] = {};
    if (renderer) {
        SDL_SetRenderVSync(renderer, 0);
        levels[0] = load_level(renderer, assets + TILESET, assets + LAYER);
        levels[1] = load_level(renderer, translucent, assets + LAYER);
    }
    const bool ready = levels[0] && levels[1];
    if (!ready) SDL_Log("Set-up on the %s renderer failed: %s", driver, SDL_GetError());
    bool done = false;
    if (ready) {
        SDL_Log("Castle level %dx%d tiles, renderer %s, %d frames per figure", levels[0]->layer->cols,
                levels[0]->layer->rows, renderer_description(renderer).c_str(), frames);
        const char* const names[2] = {"castle tileset (opaque)", "its translucent copy"};
        done = bench_views(renderer, levels[0], frames) && bench_fill_floor(renderer, levels, names, frames);
    }
    for (tilemap*& map : levels) tilemap_cleanup(&map);
    if (renderer) SDL_DestroyRenderer(renderer);
    if (window) SDL_DestroyWindow(window);
    return done;
}

// Refuses trailing text and anything below 1, since per_frame_ms divides by the count.
bool parse_frames(std::string_view text, int* frames) {
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), *frames);
    return error == std::errc() && end == text.data() + text.size() && *frames > 0;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string assets = argc > 1 ? argv[1] : std::string(SDL_GetBasePath()) + "../bin/assets";
    int frames = 300;
    if (argc > 2 && !parse_frames(argv[2], &frames)) {
        SDL_Log("Usage: halvorn_tilemap_bench [assets folder] [frames per figure]");
        return 2;
    }
    if (!SDL_Init(SDL_INIT_VIDEO)) {
        SDL_Log("SDL_Init failed: %s", SDL_GetError());
        return 1;
    }
    const std::string translucent = (std::filesystem::temp_directory_path() /
                                     ("halvorn-tilemap-bench-" + std::to_string(getpid()) + ".png"))
                                        .string();
    bool done = write_translucent_copy(assets + TILESET, translucent);
    if (!done) SDL_Log("Cannot write %s: %s", translucent.c_str(), SDL_GetError());
    for (const char* driver : {"software", "opengl"}) {
        if (!done) break;
        done = bench_renderer(driver, assets, translucent, frames);
    }
    std::error_code ignored;
    std::filesystem::remove(translucent, ignored);
    SDL_Quit();
    return done ? 0 : 1;
}
