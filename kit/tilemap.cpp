/*
 * Holds a tileset texture and a tile layer that are loaded separately, in either order, and draws
 * cells by decoding each GID into a piece of the tileset. Each load builds its replacement first,
 * swaps it in, then compares the layer's GIDs with the tileset's capacity. Baking reuses the range
 * draw, shifting the origin so that each chunk's first cell lands at the chunk's corner. The
 * translucency flags gathered from the image at load time serve only the bake, where they choose
 * each chunk's blend mode.
 */
#include "kit/tilemap.h"

#include <SDL3_image/SDL_image.h>

#include "engine/engine.h"
#include "engine/storage.h"
#include "kit/render_grid.h"

namespace {

// The grid cleanup frees only the GID buffer, so the record needs its own free. Nulling the
// pointer makes a repeated call do nothing.
void free_layer(tilemap* map) {
    if (!map->layer) return;
    tile_grid_cleanup(map->layer);
    SDL_free(map->layer);
    map->layer = nullptr;
}

// Every tile id of the layer must have a tile in the tileset. Computed in 64
// bits so that a large first GID cannot wrap the highest drawable id.
bool tilemap_check_gid_bounds(const tilemap* map) {
    // With only one part loaded there is nothing to compare, so the load that completes the pair
    // does the real check.
    if (!map->tileset || !map->layer) return true;
    const uint64_t capacity = static_cast<uint64_t>(map->columns) * static_cast<uint64_t>(map->rows);
    // For example, 8 columns x 4 rows from first GID 1 give 32 + 1 - 1 = 32, so a layer that uses
    // GID 33 fails.
    const int64_t highest = static_cast<int64_t>(capacity) + map->first_gid - 1;
    const uint32_t used = tile_grid_max_gid(map->layer);
    if (highest >= static_cast<int64_t>(used)) return true;
    return engine_error("[TILEMAP] The map uses GID %u but the tileset only holds %" SDL_PRIu64
                        " tiles from GID %u, so the highest it can draw is %" SDL_PRIs64,
                        used, capacity, map->first_gid, highest);
}

// Per tile of an image cut into tiles of the given size, row-major: whether
// it holds a pixel of alpha strictly between 0 and 255. Null with a message
// when memory runs out.
bool* tilemap_find_translucent_tiles(SDL_Surface* image, int32_t tile_width, int32_t tile_height) {
    // RGBA32 stores its bytes in the order R, G, B, A on every platform, which is what makes
    // pixel[3] the alpha below.
    SDL_Surface* rgba =
        image->format == SDL_PIXELFORMAT_RGBA32 ? image : SDL_ConvertSurface(image, SDL_PIXELFORMAT_RGBA32);
    // The caller has already checked that the image divides evenly, so no pixel falls outside the
    // counted tiles.
    const int32_t columns = image->w / tile_width;
    const size_t count = static_cast<size_t>(columns) * static_cast<size_t>(image->h / tile_height);
    bool* translucent = rgba ? static_cast<bool*>(SDL_calloc(count, sizeof(bool))) : nullptr;
    if (!translucent) {
        engine_error("[TILEMAP] Memory allocation failed, error: %s", SDL_GetError());
    } else {
        for (int y = 0; y < rgba->h; y++) {
            // Rows are stepped by pitch, because a surface row may be padded beyond 4 bytes per
            // pixel.
            const Uint8* pixel = static_cast<const Uint8*>(rgba->pixels) + static_cast<ptrdiff_t>(y) * rgba->pitch;
            // Points at the first flag of this pixel row's tile row. With 16x16 tiles in 8
            // columns, pixel (37, 20) is in tile row 1 and column 2, so it sets flag 8 + 2 = 10.
            bool* tiles = translucent + static_cast<size_t>(y / tile_height) * static_cast<size_t>(columns);
            for (int x = 0; x < rgba->w; x++, pixel += 4) {
                if (pixel[3] != 0 && pixel[3] != 255) tiles[x / tile_width] = true;
            }
        }
    }
    // Only a converted copy is freed here; the image passed in remains the caller's.
    if (rgba != image) SDL_DestroySurface(rgba);
    return translucent;
}

// Whether a tile of the cells holds a translucent pixel; the ranges are
// clamped to the layer, and ids beyond the tileset draw nothing.
bool tilemap_cells_translucent(const tilemap* map, tile_range rows, tile_range cols) {
    rows = tile_range_clamp(rows, map->layer->rows);
    cols = tile_range_clamp(cols, map->layer->cols);
    for (int32_t r = rows.first; r < rows.last; r++) {
        for (int32_t c = cols.first; c < cols.last; c++) {
            const tile t = tile_decode_gid(tile_grid_gid(map->layer, r, c), map->first_gid, map->columns);
            // The row test comes before the lookup because a layer that failed the GID check stays
            // loaded, and its ids could index past the flags. Without flags a drawable tile counts
            // as translucent, which keeps the chunk on the premultiplied blend.
            if (t.index >= 0 && t.row < map->rows && (!map->translucent || map->translucent[t.index])) return true;
        }
    }
    return false;
}

// The tile rows or columns of chunk row or column i, N tiles per chunk.
tile_range chunk_span(int32_t i, int32_t n) {
    // With 16 tiles per chunk, chunk 2 spans [32, 48). On a 40-column layer that reaches past the
    // end, and the functions given the span clamp it to [32, 40).
    const int64_t first = static_cast<int64_t>(i) * n;
    return {static_cast<int32_t>(SDL_min(first, INT32_MAX)), static_cast<int32_t>(SDL_min(first + n, INT32_MAX))};
}

}  // namespace

tilemap* tilemap_new() {
    tilemap* map = static_cast<tilemap*>(SDL_calloc(1, sizeof(tilemap)));
    if (!map) {
        engine_error("[TILEMAP] Memory allocation failed, error: %s", SDL_GetError());
        return nullptr;
    }
    // The zeroed record already has null pointers; scale is the one field whose zero would break
    // its rule of staying above 0.
    map->scale = 1.0f;
    return map;
}

void tilemap_cleanup(tilemap** map) {
    if (!map || !*map) return;
    if ((*map)->tileset) SDL_DestroyTexture((*map)->tileset);
    SDL_free((*map)->translucent);
    free_layer(*map);
    SDL_free(*map);
    *map = nullptr;
}

bool tilemap_load_tileset(tilemap* map, SDL_Renderer* renderer, const char* path, int32_t tile_width,
                          int32_t tile_height, uint32_t first_gid) {
    // Has to come before the remainder and division below, which a tile size of 0 would break.
    if (tile_width < 1 || tile_height < 1) {
        return engine_error("[TILEMAP] A tile size of %dx%d is not usable", tile_width, tile_height);
    }
    // IMG_LoadTexture's two steps, taken apart to read the tiles' alpha from
    // the image on the way; a failure in either is reported as that call's.
    SDL_Surface* image = IMG_Load(path);
    SDL_Texture* texture = image ? SDL_CreateTextureFromSurface(renderer, image) : nullptr;
    if (!texture) {
        engine_error("[TILEMAP] IMG_LoadTexture failed for %s, error: %s", path, SDL_GetError());
        SDL_DestroySurface(image);
        return false;
    }
    float w = 0.0f;
    float h = 0.0f;
    const bool sized = SDL_GetTextureSize(texture, &w, &h);
    const int32_t width = static_cast<int32_t>(w);
    const int32_t height = static_cast<int32_t>(h);
    // Doubles as the success flag: it stays null when the size query, the division check or the
    // alpha scan fails, and one path below then cleans up.
    bool* translucent = nullptr;
    if (!sized) {
        engine_error("[TILEMAP] SDL_GetTextureSize failed for %s, error: %s", path, SDL_GetError());
    } else if (width % tile_width != 0 || height % tile_height != 0) {
        engine_error("[TILEMAP] Tileset %s is %dx%d, which does not divide by %dx%d. Tileset margin and "
                     "spacing are not supported.",
                     path, width, height, tile_width, tile_height);
    } else {
        translucent = tilemap_find_translucent_tiles(image, tile_width, tile_height);
    }
    SDL_DestroySurface(image);
    if (!translucent) {
        SDL_DestroyTexture(texture);
        return false;
    }
    SDL_SetTextureScaleMode(texture, SDL_SCALEMODE_NEAREST);
    // The old tileset is released only now, when nothing but the final GID check can still fail.
    // Texture, flags and grid sizes change together, since a flag's index depends on the column
    // count.
    if (map->tileset) SDL_DestroyTexture(map->tileset);
    SDL_free(map->translucent);
    map->tileset = texture;
    map->translucent = translucent;
    map->tile_width = tile_width;
    map->tile_height = tile_height;
    map->columns = width / tile_width;
    map->rows = height / tile_height;
    map->first_gid = first_gid;
    return tilemap_check_gid_bounds(map);
}

bool tilemap_load_csv(tilemap* map, const char* path) {
    char* text = storage_read_game_file(path);
    if (!text) return false;
    tile_grid* layer = tile_grid_parse_csv(text);
    // Freed before the result is tested, so a failed parse releases the text as well.
    SDL_free(text);
    if (!layer) return engine_error("[TILEMAP] Could not parse tile layer: %s", path);
    free_layer(map);
    map->layer = layer;
    return tilemap_check_gid_bounds(map);
}

void tilemap_set_scale(tilemap* map, float scale) {
    // Every comparison with NaN is false, so this form rejects it; testing for scale <= 0 and
    // returning would let it through.
    if (scale > 0.0f) map->scale = scale;
}

float tilemap_width(const tilemap* map) {
    if (!map->layer) return 0.0f;
    // 40 columns of 16 at scale 2 give 1280. Before a tileset is loaded the tile width is 0, and
    // so is the result.
    return map->scale * (static_cast<float>(map->layer->cols) * static_cast<float>(map->tile_width));
}

float tilemap_height(const tilemap* map) {
    if (!map->layer) return 0.0f;
    return map->scale * (static_cast<float>(map->layer->rows) * static_cast<float>(map->tile_height));
}

// Stops at the first tile that fails, leaving the tiles before it drawn. Empty cells are skipped,
// so whatever is already on the target shows through them.
bool tilemap_draw_range(SDL_Renderer* renderer, const tilemap* map, tile_range rows, tile_range cols,
                        SDL_FPoint origin, float scale) {
    if (!map->layer || !map->tileset) {
        return engine_error("[TILEMAP] Nothing to draw, the tileset or the tile layer is missing");
    }
    rows = tile_range_clamp(rows, map->layer->rows);
    cols = tile_range_clamp(cols, map->layer->cols);
    const float tw = static_cast<float>(map->tile_width);
    const float th = static_cast<float>(map->tile_height);
    const float dw = tw * scale;
    const float dh = th * scale;
    // The pivot is relative to the target rectangle's corner and in scaled units, so a turned
    // square tile stays within its cell.
    const SDL_FPoint centre = {0.5f * dw, 0.5f * dh};
    for (int32_t r = rows.first; r < rows.last; r++) {
        for (int32_t c = cols.first; c < cols.last; c++) {
            const tile t = tile_decode_gid(tile_grid_gid(map->layer, r, c), map->first_gid, map->columns);
            if (t.index < 0) continue;
            const SDL_FRect src = {static_cast<float>(t.col) * tw, static_cast<float>(t.row) * th, tw, th};
            // With 16x16 tiles, scale 2 and origin (5, 5), the cell at row 2, column 3 lands at
            // (101, 69) and is 32x32.
            const SDL_FRect dst = {static_cast<float>(c) * dw + origin.x, static_cast<float>(r) * dh + origin.y,
                                   dw, dh};
            if (!SDL_RenderTextureRotated(renderer, map->tileset, &src, &dst, t.angle, &centre, t.flip)) {
                return engine_error("[TILEMAP] Could not draw tile at row %d col %d, error: %s", r, c,
                                    SDL_GetError());
            }
        }
    }
    return true;
}

bool tilemap_draw(SDL_Renderer* renderer, const tilemap* map, SDL_FPoint origin) {
    if (!map->layer) return engine_error("[TILEMAP] Nothing to draw, the tile layer is missing");
    return tilemap_draw_range(renderer, map, {0, map->layer->rows}, {0, map->layer->cols}, origin, map->scale);
}

render_grid* tilemap_to_render_grid(SDL_Renderer* renderer, const tilemap* map, int32_t tiles_per_chunk) {
    if (!map->layer || !map->tileset) {
        engine_error("[TILEMAP] Cannot bake, the tileset or the tile layer is missing");
        return nullptr;
    }
    const int32_t n = tiles_per_chunk;
    if (n < 1) {
        engine_error("[TILEMAP] A chunk of %d tiles is not usable", n);
        return nullptr;
    }
    // Sizes beyond the int range cannot be textures; clamped, they fail there.
    const int32_t chunk_width = static_cast<int32_t>(SDL_min(static_cast<int64_t>(map->tile_width) * n, INT32_MAX));
    const int32_t chunk_height =
        static_cast<int32_t>(SDL_min(static_cast<int64_t>(map->tile_height) * n, INT32_MAX));
    // Rounds up so that a partly filled last chunk is kept: 100 rows at 16 per chunk give (100 +
    // 15) / 16 = 7. The sum is taken in 64 bits because a large n could overflow it.
    const int32_t chunk_rows = static_cast<int32_t>((static_cast<int64_t>(map->layer->rows) + n - 1) / n);
    const int32_t chunk_cols = static_cast<int32_t>((static_cast<int64_t>(map->layer->cols) + n - 1) / n);
    render_grid* grid = render_grid_new(renderer, chunk_rows, chunk_cols, chunk_width, chunk_height);
    if (!grid) return nullptr;
    for (int32_t r = 0; r < chunk_rows; r++) {
        for (int32_t c = 0; c < chunk_cols; c++) {
            SDL_Texture* previous = nullptr;
            if (!render_grid_begin_chunk(renderer, grid, r, c, &previous)) {
                render_grid_cleanup(&grid);
                return nullptr;
            }
            // Cancels the chunk's place in the map. With 16-pixel tiles and 16 per chunk, chunk
            // column 2 has origin x -512, so tile column 32 is drawn at 32 x 16 - 512 = 0.
            const SDL_FPoint origin = {-static_cast<float>(static_cast<int64_t>(c) * chunk_width),
                                       -static_cast<float>(static_cast<int64_t>(r) * chunk_height)};
            const tile_range rows = chunk_span(r, n);
            const tile_range cols = chunk_span(c, n);
            const bool drawn = tilemap_draw_range(renderer, map, rows, cols, origin, 1.0f);
            // The target is restored before either result is tested; otherwise a failed draw would
            // return with the renderer still aimed at a chunk that the cleanup destroys.
            const bool restored = render_grid_end_chunk(renderer, previous);
            if (!drawn || !restored) {
                render_grid_cleanup(&grid);
                return nullptr;
            }
            // Opaque and clear pixels blend alike as straight or premultiplied
            // colour, and SDL's software renderer blends straight colour
            // faster. Should the call fail, the premultiplied blend stays
            // exact.
            if (!tilemap_cells_translucent(map, rows, cols)) {
                SDL_SetTextureBlendMode(render_grid_get(grid, r, c), SDL_BLENDMODE_BLEND);
            }
        }
    }
    return grid;
}
