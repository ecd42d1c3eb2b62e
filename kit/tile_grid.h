// Tile layers: a row-major grid of raw GIDs read from a tile layer CSV, the
// decoding of a GID into the tileset cell to draw, and cell index ranges.
#pragma once

#include <SDL3/SDL.h>

#include <cstdint>

// GID layout: three flip flags over a 28-bit tile id (bit 28 is ignored).
inline constexpr uint32_t TILE_GID_FLIP_H = 0x80000000u;
inline constexpr uint32_t TILE_GID_FLIP_V = 0x40000000u;
inline constexpr uint32_t TILE_GID_FLIP_D = 0x20000000u;
inline constexpr uint32_t TILE_GID_ID_MASK = 0x0FFFFFFFu;

struct tile_grid {
    int32_t rows;
    int32_t cols;
    uint32_t* gids;  // rows x cols raw GIDs, row-major; owned
};

// One decoded GID: the tileset cell and how to turn it. SDL mirrors by
// `flip` first, then rotates clockwise by `angle` about the cell's centre.
struct tile {
    int32_t index;  // -1: nothing to draw
    int32_t row;
    int32_t col;
    double angle;
    SDL_FlipMode flip;
};

struct tile_coord {
    int32_t row;
    int32_t col;
};

// The half-open span [first, last) of rows or columns.
struct tile_range {
    int32_t first;
    int32_t last;
};

inline constexpr tile EMPTY_TILE = {-1, -1, -1, 0.0, SDL_FLIP_NONE};

// Life cycle. The owner frees a grid with tile_grid_cleanup, then SDL_free.
// A new zero-filled grid; null with a message when a size is below 1 or
// memory runs out.
tile_grid* tile_grid_new(int32_t rows, int32_t cols);
// Frees the GID buffer and zeroes the sizes; the record stays.
void tile_grid_cleanup(tile_grid* grid);

// Cells. Reads outside the grid give 0; writes outside it give false.
uint32_t tile_grid_gid(const tile_grid* grid, int32_t row, int32_t col);
bool tile_grid_set_gid(tile_grid* grid, int32_t row, int32_t col, uint32_t gid);
// The largest tile id in the grid, flag bits removed; 0 without cells.
uint32_t tile_grid_max_gid(const tile_grid* grid);

// Parses a NUL-terminated tile layer CSV into a new grid; null with a message
// naming the first bad line. The text is not modified.
tile_grid* tile_grid_parse_csv(const char* text);

// Decoding and cell arithmetic
tile tile_decode_gid(uint32_t gid, uint32_t first_gid, int32_t tileset_columns);
// The cell under a point, not clamped to any grid; {0, 0} for a cell size of 0 or less.
tile_coord tile_coord_at(float x, float y, float origin_x, float origin_y, int32_t tile_width,
                         int32_t tile_height, float scale);
tile_range tile_range_clamp(tile_range range, int32_t count);
// The cells that cover [position, position + size), clamped to [0, count].
tile_range tile_range_covering(float position, float size, float origin, float cell, float scale,
                               int32_t count);
