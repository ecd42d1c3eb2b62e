// Tilemaps: a tileset image cut into equal tiles, one tile layer and a draw
// scale; drawing any rectangle of cells, and the bake into a render grid.
#pragma once

#include <SDL3/SDL.h>

#include <cstdint>

#include "kit/tile_grid.h"

struct render_grid;

struct tilemap {
    SDL_Texture* tileset;  // owned; null until loaded; nearest-neighbour scaling
    int32_t tile_width;
    int32_t tile_height;
    int32_t columns;  // tiles per tileset row
    int32_t rows;     // tileset rows
    uint32_t first_gid;
    bool* translucent;  // owned, with the tileset; per tile: has a pixel of alpha strictly between 0 and 255
    tile_grid* layer;   // owned; null until loaded
    float scale;        // above 0
};

// Life cycle. A new tilemap has no tileset, no layer and scale 1; null with a
// message when memory runs out. The cleanup frees everything and nulls the
// caller's pointer.
tilemap* tilemap_new();
void tilemap_cleanup(tilemap** map);

// Loading. Each load replaces its part only when the new one is usable, then
// checks that every GID of the layer has a tile (the new part stays when the
// check fails). The tileset load also notes which tiles hold translucent
// pixels. The layer is read through game-file storage.
bool tilemap_load_tileset(tilemap* map, SDL_Renderer* renderer, const char* path, int32_t tile_width,
                          int32_t tile_height, uint32_t first_gid);
bool tilemap_load_csv(tilemap* map, const char* path);

// Scale and size. Scales of 0 or less, and NaN, are ignored. Sizes are in
// drawing units at the tilemap's scale, 0 without a layer.
void tilemap_set_scale(tilemap* map, float scale);
float tilemap_width(const tilemap* map);
float tilemap_height(const tilemap* map);

// Drawing, tile by tile with each tile's rotation and flip. The origin is
// where the top-left corner of cell (0, 0) lands. Ranges are clamped to the
// layer; the range draw uses its scale argument, tilemap_draw the tilemap's.
bool tilemap_draw_range(SDL_Renderer* renderer, const tilemap* map, tile_range rows, tile_range cols,
                        SDL_FPoint origin, float scale);
bool tilemap_draw(SDL_Renderer* renderer, const tilemap* map, SDL_FPoint origin);

// Bakes the layer at scale 1 into a new render grid of chunks of N x N tiles;
// null with a message on failure, leaving no grid and the previous render
// target restored. A chunk none of whose tiles holds a translucent pixel
// blends as straight colour (see render_grid_draw_range). The tilemap is not
// changed.
render_grid* tilemap_to_render_grid(SDL_Renderer* renderer, const tilemap* map, int32_t tiles_per_chunk);
