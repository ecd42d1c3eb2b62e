// Render grids: a row-major grid of equal render-target chunks holding a baked
// tile layer at scale 1, drawn one texture copy per chunk with view culling.
#pragma once

#include <SDL3/SDL.h>

#include <cstdint>

#include "kit/tile_grid.h"

struct render_grid {
    int32_t rows;
    int32_t cols;
    int32_t chunk_width;
    int32_t chunk_height;
    SDL_Texture** chunks;  // rows x cols owned textures, row-major
};

// Life cycle. A new grid with every chunk created (transparent-cleared only
// once baked); null with a message. The cleanup destroys every chunk, frees
// the grid and nulls the caller's pointer.
render_grid* render_grid_new(SDL_Renderer* renderer, int32_t rows, int32_t cols, int32_t chunk_width,
                             int32_t chunk_height);
void render_grid_cleanup(render_grid** grid);
// The chunk at (row, col); null outside the grid. Owned by the grid.
SDL_Texture* render_grid_get(const render_grid* grid, int32_t row, int32_t col);

// Baking. begin targets the chunk and clears it to transparent black, storing
// the current target (null: the window) into *previous; end restores it.
bool render_grid_begin_chunk(SDL_Renderer* renderer, const render_grid* grid, int32_t row, int32_t col,
                             SDL_Texture** previous);
bool render_grid_end_chunk(SDL_Renderer* renderer, SDL_Texture* previous);

// Drawing. Chunk (r, c) lands at origin + (c, r) x chunk size x scale; ranges
// are clamped to the grid. Chunks blend as premultiplied colour, which is what
// blended drawing between begin and end leaves in them. A chunk of only opaque
// and clear pixels blends the same on SDL_BLENDMODE_BLEND, which SDL's
// software renderer does faster; the bake puts such chunks on it.
bool render_grid_draw_range(SDL_Renderer* renderer, const render_grid* grid, tile_range rows, tile_range cols,
                            SDL_FPoint origin, float scale);
bool render_grid_draw(SDL_Renderer* renderer, const render_grid* grid, SDL_FPoint origin, float scale);

// The chunk rows or columns that a view span touches, at least partly.
tile_range render_grid_visible_rows(const render_grid* grid, float view_y, float view_height, SDL_FPoint origin,
                                    float scale);
tile_range render_grid_visible_cols(const render_grid* grid, float view_x, float view_width, SDL_FPoint origin,
                                    float scale);
