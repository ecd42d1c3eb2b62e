// The castle level shared by the screens that show it: its files, its build
// into a tilemap and a baked render grid, and drawing the chunks in view.
#pragma once

#include <SDL3/SDL.h>

#include <cstdint>

#include "kit/render_grid.h"
#include "kit/tilemap.h"

inline constexpr const char* CASTLE_TILESET_PATH = "assets/fireknight/tilemaps/old-dark-castle-interior-tileset.png";
inline constexpr const char* CASTLE_LAYER_PATH = "assets/fireknight/tilemaps/castle-tilemap.csv";
// The solid rectangles and slope triangles, in pixels of the tileset.
inline constexpr const char* CASTLE_COLLISIONS_PATH = "assets/fireknight/tilemaps/castle-tilemap-collisions.csv";
inline constexpr int32_t CASTLE_TILE_SIZE = 16;
inline constexpr uint32_t CASTLE_FIRST_GID = 1;
inline constexpr int32_t CASTLE_TILES_PER_CHUNK = 16;

// Builds the level at the scale into *map, then bakes it into *grid, each
// stored as soon as it exists so that the caller's clean-up frees a partly
// built level. False at the first failing step, which has reported.
bool castle_level_build(SDL_Renderer* renderer, float scale, tilemap** map, render_grid** grid);

// Where the level's top-left corner lands when it is panned by the two
// factors (0 to 1) across its overhang over a view; 0 on an axis where the
// level is not larger than the view. Whole units.
SDL_FPoint castle_level_pan_origin(const tilemap* map, float view_width, float view_height, double pan_x,
                                   double pan_y);

// Draws the chunks that the current view can see with the level panned by
// the two factors; the result is that of render_grid_draw_range.
bool castle_level_draw_panned(SDL_Renderer* renderer, const tilemap* map, const render_grid* grid, float scale,
                              double pan_x, double pan_y);

// Draws the chunks that a view of the size at (0, 0) can see, with the
// level's top-left corner at the origin.
bool castle_level_draw(SDL_Renderer* renderer, const render_grid* grid, float view_width, float view_height,
                       SDL_FPoint origin, float scale);
