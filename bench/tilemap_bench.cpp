// The castle level's bake and its per-frame drawing: the baked render grid
// (one copy per visible chunk) against drawing the tiles one by one, for the
// tilemap screen's view (scale 3 in a 1280 x 720 window) and the
// logical-resolution screen's (scale 1 in a 256 x 144 logical view shown in
// the same window). Figures only.
//
//   halvorn_tilemap_bench [assets folder] [frames]
//
// The assets folder defaults to the program's, beside this one. The renderer
// is SDL's choice under SDL_RENDER_DRIVER (the scripts use software).
#include <SDL3/SDL.h>

#include <algorithm>
#include <charconv>
#include <cmath>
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

double now_ms() { return static_cast<double>(SDL_GetTicksNS()) / 1e6; }

// The level as the screens build it, the layer read straight from its file.
tilemap* load_level(SDL_Renderer* renderer, const std::string& assets) {
    tilemap* map = tilemap_new();
    const std::string tileset = assets + "/fireknight/tilemaps/old-dark-castle-interior-tileset.png";
    if (!map || !tilemap_load_tileset(map, renderer, tileset.c_str(), 16, 16, 1)) return nullptr;
    const std::string layer = assets + "/fireknight/tilemaps/castle-tilemap.csv";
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

// Where the screens put the level at pan time t, at the tilemap's scale.
SDL_FPoint pan_origin(const tilemap* map, float view_w, float view_h, double t) {
    const float ox = std::max(0.0f, tilemap_width(map) - view_w);
    const float oy = std::max(0.0f, tilemap_height(map) - view_h);
    const auto pan = [](double time, double k) { return static_cast<float>(0.5 - 0.5 * std::cos(time * k)); };
    return {std::round(-ox * pan(t, 0.35)), std::round(-oy * pan(t, 0.9))};
}

struct view {
    const char* name;
    float scale;
    int logical_w;  // 0: the window itself
    int logical_h;
};

// Milliseconds per frame of clearing, drawing and flushing, the frames
// spread evenly over one full horizontal sweep of the pan.
template <typename Draw>
double per_frame_ms(SDL_Renderer* renderer, int frames, Draw draw) {
    const double sweep = 2.0 * SDL_PI_D / 0.35;
    const double start = now_ms();
    for (int i = 0; i < frames; i++) {
        SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
        SDL_RenderClear(renderer);
        draw(sweep * i / frames);
        SDL_FlushRenderer(renderer);
    }
    return (now_ms() - start) / frames;
}

bool parse_frames(std::string_view text, int* frames) {
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), *frames);
    return error == std::errc() && end == text.data() + text.size() && *frames > 0;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string assets = argc > 1 ? argv[1] : std::string(SDL_GetBasePath()) + "../bin/assets";
    int frames = 600;
    if (argc > 2 && !parse_frames(argv[2], &frames)) {
        SDL_Log("Usage: halvorn_tilemap_bench [assets folder] [frames]");
        return 2;
    }
    if (!SDL_Init(SDL_INIT_VIDEO)) {
        SDL_Log("SDL_Init failed: %s", SDL_GetError());
        return 1;
    }
    SDL_Window* window = SDL_CreateWindow("tilemap bench", WINDOW_W, WINDOW_H, 0);
    SDL_Renderer* renderer = window ? SDL_CreateRenderer(window, nullptr) : nullptr;
    tilemap* map = renderer ? load_level(renderer, assets) : nullptr;
    if (!map) {
        SDL_Log("Set-up failed: %s", SDL_GetError());
        SDL_Quit();
        return 1;
    }
    SDL_SetRenderVSync(renderer, 0);

    std::vector<double> bakes;
    render_grid* grid = nullptr;
    for (int i = 0; i < BAKES; i++) {
        render_grid_cleanup(&grid);
        const double start = now_ms();
        grid = tilemap_to_render_grid(renderer, map, 16);
        SDL_FlushRenderer(renderer);
        bakes.push_back(now_ms() - start);
        if (!grid) return 1;
    }
    SDL_Log("Castle level %dx%d tiles, renderer %s, %d frames per figure", map->layer->cols, map->layer->rows,
            SDL_GetRendererName(renderer), frames);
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
        const double nothing = per_frame_ms(renderer, frames, [](double) {});
        const double chunks = per_frame_ms(renderer, frames, [&](double t) {
            const SDL_FPoint origin = pan_origin(map, view_w, view_h, t);
            const tile_range rows = render_grid_visible_rows(grid, 0.0f, view_h, origin, v.scale);
            const tile_range cols = render_grid_visible_cols(grid, 0.0f, view_w, origin, v.scale);
            render_grid_draw_range(renderer, grid, rows, cols, origin, v.scale);
        });
        const double every_tile = per_frame_ms(renderer, frames, [&](double t) {
            tilemap_draw(renderer, map, pan_origin(map, view_w, view_h, t));
        });
        const double visible_tiles = per_frame_ms(renderer, frames, [&](double t) {
            const SDL_FPoint origin = pan_origin(map, view_w, view_h, t);
            const tile_range rows = tile_range_covering(0.0f, view_h, origin.y, 16.0f, v.scale, map->layer->rows);
            const tile_range cols = tile_range_covering(0.0f, view_w, origin.x, 16.0f, v.scale, map->layer->cols);
            tilemap_draw_range(renderer, map, rows, cols, origin, v.scale);
        });
        SDL_Log("%s, ms per frame (clear, draw, flush):", v.name);
        SDL_Log("  clear and flush only:               %8.3f", nothing);
        SDL_Log("  render grid, visible chunks:        %8.3f", chunks);
        SDL_Log("  tilemap_draw, every tile:           %8.3f  (%.1fx)", every_tile, every_tile / chunks);
        SDL_Log("  tilemap_draw_range, visible tiles:  %8.3f  (%.1fx)", visible_tiles, visible_tiles / chunks);
    }

    render_grid_cleanup(&grid);
    tilemap_cleanup(&map);
    SDL_DestroyRenderer(renderer);
    SDL_DestroyWindow(window);
    SDL_Quit();
    return 0;
}
