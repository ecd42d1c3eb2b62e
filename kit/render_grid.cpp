/*
 * Owns an array of render-target textures, redirects drawing into one of them at a time, and
 * copies a range of them to whatever target is current. Baking a chunk is a pair of calls:
 * render_grid_begin_chunk hands back the previous target, which the caller keeps through its own
 * drawing and gives to render_grid_end_chunk. For culled drawing, the ranges from
 * render_grid_visible_rows and render_grid_visible_cols go to render_grid_draw_range with the same
 * origin and scale. The stored rows and cols size the array at creation, indexing and cleanup, so
 * they must not change in between.
 */
#include "kit/render_grid.h"

#include "engine/engine.h"
#include "kit/render_grid_internal.h"

render_grid_texture_creator render_grid_create_texture = SDL_CreateTexture;

namespace {

// Multiplies in 64 bits before converting: 70000 rows by 70000 columns is 4.9 billion chunks,
// which would overflow int32_t.
size_t chunk_count(const render_grid* grid) {
    return static_cast<size_t>(static_cast<int64_t>(grid->rows) * grid->cols);
}

}  // namespace

render_grid* render_grid_new(SDL_Renderer* renderer, int32_t rows, int32_t cols, int32_t chunk_width,
                             int32_t chunk_height) {
    // Sizes below 1 are refused before chunk_count, where a negative product would turn into a
    // huge size_t.
    if (rows < 1 || cols < 1 || chunk_width < 1 || chunk_height < 1) {
        engine_error("[RENDER_GRID] A grid of %dx%d chunks of %dx%d px is not usable", cols, rows, chunk_width,
                     chunk_height);
        return nullptr;
    }
    render_grid* grid = static_cast<render_grid*>(SDL_calloc(1, sizeof(render_grid)));
    if (!grid) {
        engine_error("[RENDER_GRID] Memory allocation failed, error: %s", SDL_GetError());
        return nullptr;
    }
    grid->rows = rows;
    grid->cols = cols;
    grid->chunk_width = chunk_width;
    grid->chunk_height = chunk_height;
    const size_t total = chunk_count(grid);
    // Zeroed slots let render_grid_cleanup tell created chunks from those not reached yet when
    // creation stops halfway.
    grid->chunks = static_cast<SDL_Texture**>(SDL_calloc(total, sizeof(SDL_Texture*)));
    if (!grid->chunks) {
        SDL_free(grid);
        engine_error("[RENDER_GRID] Memory allocation failed, error: %s", SDL_GetError());
        return nullptr;
    }
    for (size_t i = 0; i < total; i++) {
        SDL_Texture* chunk = render_grid_create_texture(renderer, SDL_PIXELFORMAT_ABGR8888,
                                                        SDL_TEXTUREACCESS_TARGET, chunk_width, chunk_height);
        if (!chunk) {
            // Logged before the cleanup so that SDL_GetError still describes the failed creation.
            // The number counts from 1: in a grid of 3 rows by 4 columns, i = 4 (row 1, column 0)
            // is reported as chunk 5 of 12.
            engine_error("[RENDER_GRID] Could not create chunk %" SDL_PRIu64 " of %" SDL_PRIu64 ", error: %s",
                         static_cast<uint64_t>(i + 1), static_cast<uint64_t>(total), SDL_GetError());
            render_grid_cleanup(&grid);
            return nullptr;
        }
        SDL_SetTextureScaleMode(chunk, SDL_SCALEMODE_NEAREST);
        // Cleared to transparent black and drawn into with blending, a chunk
        // holds colour already multiplied by alpha; the default blend would
        // multiply it again and darken every translucent pixel.
        SDL_SetTextureBlendMode(chunk, SDL_BLENDMODE_BLEND_PREMULTIPLIED);
        grid->chunks[i] = chunk;
    }
    return grid;
}

void render_grid_cleanup(render_grid** grid) {
    if (!grid || !*grid) return;
    render_grid* g = *grid;
    if (g->chunks) {
        const size_t total = chunk_count(g);
        for (size_t i = 0; i < total; i++) {
            if (g->chunks[i]) SDL_DestroyTexture(g->chunks[i]);
        }
        SDL_free(g->chunks);
    }
    SDL_free(g);
    *grid = nullptr;
}

SDL_Texture* render_grid_get(const render_grid* grid, int32_t row, int32_t col) {
    if (!grid || !grid->chunks || row < 0 || row >= grid->rows || col < 0 || col >= grid->cols) return nullptr;
    // With 5 columns, row 2 column 3 is index 2 * 5 + 3 = 13. The bounds test above is needed
    // because column 5 of row 2 would otherwise read row 3 column 0.
    return grid->chunks[static_cast<int64_t>(row) * grid->cols + col];
}

bool render_grid_begin_chunk(SDL_Renderer* renderer, const render_grid* grid, int32_t row, int32_t col,
                             SDL_Texture** previous) {
    SDL_Texture* chunk = render_grid_get(grid, row, col);
    if (!chunk) return engine_error("[RENDER_GRID] No chunk at row %d col %d", row, col);
    *previous = SDL_GetRenderTarget(renderer);
    // The old target has to be read before this call replaces it. When begin returns false the
    // target was not switched, so there is nothing for render_grid_end_chunk to restore.
    if (!SDL_SetRenderTarget(renderer, chunk)) {
        return engine_error("[RENDER_GRID] Could not target chunk at row %d col %d, error: %s", row, col,
                            SDL_GetError());
    }
    // SDL_RenderClear fills with the draw colour, so this replaces the caller's. Neither begin nor
    // end puts it back; set a colour again before drawing shapes.
    SDL_SetRenderDrawColor(renderer, 0, 0, 0, 0);
    SDL_RenderClear(renderer);
    return true;
}

bool render_grid_end_chunk(SDL_Renderer* renderer, SDL_Texture* previous) {
    if (!SDL_SetRenderTarget(renderer, previous)) {
        return engine_error("[RENDER_GRID] Could not restore the render target, error: %s", SDL_GetError());
    }
    return true;
}

bool render_grid_draw_range(SDL_Renderer* renderer, const render_grid* grid, tile_range rows, tile_range cols,
                            SDL_FPoint origin, float scale) {
    // Ranges are half-open: last is the first row or column not drawn, so an empty range draws
    // nothing and still returns true.
    rows = tile_range_clamp(rows, grid->rows);
    cols = tile_range_clamp(cols, grid->cols);
    const float cw = static_cast<float>(grid->chunk_width) * scale;
    const float ch = static_cast<float>(grid->chunk_height) * scale;
    for (int32_t r = rows.first; r < rows.last; r++) {
        for (int32_t c = cols.first; c < cols.last; c++) {
            SDL_Texture* chunk = render_grid_get(grid, r, c);
            if (!chunk) continue;
            // Positions are multiplied from the index, so rounding errors do not add up along a
            // row. With 256 px chunks, scale 2 and origin (10, 20), row 1 column 3 lands at (1546,
            // 532), 512 px square.
            const SDL_FRect dst = {static_cast<float>(c) * cw + origin.x, static_cast<float>(r) * ch + origin.y,
                                   cw, ch};
            // The first failure ends the draw; chunks copied before it stay on the target.
            if (!SDL_RenderTexture(renderer, chunk, nullptr, &dst)) {
                return engine_error("[RENDER_GRID] Could not draw chunk at row %d col %d, error: %s", r, c,
                                    SDL_GetError());
            }
        }
    }
    return true;
}

bool render_grid_draw(SDL_Renderer* renderer, const render_grid* grid, SDL_FPoint origin, float scale) {
    return render_grid_draw_range(renderer, grid, {0, grid->rows}, {0, grid->cols}, origin, scale);
}

tile_range render_grid_visible_rows(const render_grid* grid, float view_y, float view_height, SDL_FPoint origin,
                                    float scale) {
    // A chunk row plays the part of a tile row here, with the chunk height as tile size and the
    // grid's row count as the limit.
    return tile_range_covering(view_y, view_height, origin.y, static_cast<float>(grid->chunk_height), scale,
                               grid->rows);
}

tile_range render_grid_visible_cols(const render_grid* grid, float view_x, float view_width, SDL_FPoint origin,
                                    float scale) {
    return tile_range_covering(view_x, view_width, origin.x, static_cast<float>(grid->chunk_width), scale,
                               grid->cols);
}
