// The tile layer CSV: a parsed grid is rectangular and every cell decodes to
// a tileset cell or to nothing.
#include "fuzz_support.h"
#include "kit/tile_grid.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::silence_logging();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text = fuzz::text(data, size);
    tile_grid* grid = tile_grid_parse_csv(text.c_str());
    if (!grid) return 0;
    if (grid->rows < 1 || grid->cols < 1 || !grid->gids) __builtin_trap();
    constexpr int32_t COLUMNS = 8;
    for (int32_t row = 0; row < grid->rows; row++) {
        for (int32_t col = 0; col < grid->cols; col++) {
            const tile t = tile_decode_gid(tile_grid_gid(grid, row, col), 1, COLUMNS);
            if (t.index >= 0 && (t.col < 0 || t.col >= COLUMNS || t.row < 0)) __builtin_trap();
        }
    }
    tile_grid_max_gid(grid);
    tile_grid_cleanup(grid);
    SDL_free(grid);
    return 0;
}
