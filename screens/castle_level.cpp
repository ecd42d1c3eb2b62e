/*
 * Loads the castle tileset and layer into a tilemap, bakes that into a render grid and draws the
 * chunks that a view can see. The build comes first, because the draws take the map and grid it
 * stores. A panned draw turns its two factors into an origin and then follows the same path as a
 * draw at a given origin.
 */
#include "screens/castle_level.h"

#include "engine/engine.h"

bool castle_level_build(SDL_Renderer* renderer, float scale, tilemap** map, render_grid** grid) {
    *map = tilemap_new();
    if (!*map) return false;
    if (!tilemap_load_tileset(*map, renderer, CASTLE_TILESET_PATH, CASTLE_TILE_SIZE, CASTLE_TILE_SIZE,
                              CASTLE_FIRST_GID)) {
        return false;
    }
    if (!tilemap_load_csv(*map, CASTLE_LAYER_PATH)) return false;
    tilemap_set_scale(*map, scale);
    *grid = tilemap_to_render_grid(renderer, *map, CASTLE_TILES_PER_CHUNK);
    return *grid != nullptr;
}

SDL_FPoint castle_level_pan_origin(const tilemap* map, float view_width, float view_height, double pan_x,
                                   double pan_y) {
    // A level 1000 wide in a view of 640 overhangs by 360, so a pan of 0.5 puts its left edge at
    // -180.
    const float ox = SDL_max(0.0f, tilemap_width(map) - view_width);
    const float oy = SDL_max(0.0f, tilemap_height(map) - view_height);
    return {SDL_roundf(-ox * static_cast<float>(pan_x)), SDL_roundf(-oy * static_cast<float>(pan_y))};
}

bool castle_level_draw_panned(SDL_Renderer* renderer, const tilemap* map, const render_grid* grid, float scale,
                              double pan_x, double pan_y) {
    float view_w = 0.0f;
    float view_h = 0.0f;
    engine_view_size(&view_w, &view_h);
    const SDL_FPoint origin = castle_level_pan_origin(map, view_w, view_h, pan_x, pan_y);
    return castle_level_draw(renderer, grid, view_w, view_h, origin, scale);
}

bool castle_level_draw(SDL_Renderer* renderer, const render_grid* grid, float view_width, float view_height,
                       SDL_FPoint origin, float scale) {
    const tile_range rows = render_grid_visible_rows(grid, 0.0f, view_height, origin, scale);
    const tile_range cols = render_grid_visible_cols(grid, 0.0f, view_width, origin, scale);
    return render_grid_draw_range(renderer, grid, rows, cols, origin, scale);
}
