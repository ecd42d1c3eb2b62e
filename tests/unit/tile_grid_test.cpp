// Tile layers: the strict CSV parser, GID decoding, the grid's accessors and
// the range arithmetic that culls cells and chunks.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "kit/tile_grid.h"
#include "tests/support/log_capture.h"

namespace {

// Checks tile layers from text to screen arithmetic. CSV text is parsed into a grid of GIDs, whose
// cells are then read and written with bounds checks. A GID decodes into a tileset cell plus a
// rotation and flip, and spans or points in view space convert to cell ranges and coordinates. The
// parser tests copy each grid into a plain comparable value and free the grid at once; the
// arithmetic tests are tables of inputs and expected results.
struct parsed {
    int32_t rows = 0;
    int32_t cols = 0;
    std::vector<uint32_t> gids;
    bool operator==(const parsed&) const = default;
};

// The grid a text parses to; rows 0 when it did not parse.
parsed parse(const char* text) {
    parsed out;
    tile_grid* grid = tile_grid_parse_csv(text);
    if (!grid) return out;
    out.rows = grid->rows;
    out.cols = grid->cols;
    // The cells lie row after row in one block. The cast makes the product a size_t, so it is not
    // computed in 32 bits.
    out.gids.assign(grid->gids, grid->gids + static_cast<size_t>(grid->rows) * grid->cols);
    // Cleanup releases the cells, so they are copied out first.
    tile_grid_cleanup(grid);
    SDL_free(grid);
    return out;
}

TEST(TileCsv, ReadsTheEditorsEncodingAndItsLooseForms) {
    const parsed two_by_three = {2, 3, {1, 2, 3, 4, 5, 6}};
    struct row {
        const char* text;
        parsed want;
    };
    // Blank lines are skipped, spaces and tabs around a value are ignored, and one comma may end a
    // row. Values use the full 32 bits: 4294967295 is accepted, and flag bits stay in the stored
    // GID for the decoder.
    const row rows[] = {
        {"1,2,3\n4,5,6\n", two_by_three},
        {"1,2,3\r\n4,5,6\r\n", two_by_three},
        {"1,2,3\n\n4,5,6\n", two_by_three},
        {"1,2,3\n \t \n4,5,6", two_by_three},
        {"1,2,3,\n4,5,6,\n", two_by_three},
        {"1,2,3,\r\n4,5,6", two_by_three},  // as map editors write it: no comma after the last row
        {"\n\n1,2,3,\t\n4,5,6\n\n", two_by_three},
        {" 7 ,\t8\n", {1, 2, {7, 8}}},
        {"0000000000042", {1, 1, {42}}},
        {"4294967295,0", {1, 2, {4294967295u, 0}}},
        {"2147483649,1610612738,268435457", {1, 3, {0x80000001u, 0x60000002u, 0x10000001u}}},  // flags kept
        {"5,\r", {1, 1, {5}}},
    };
    log_capture log;
    for (const row& r : rows) EXPECT_EQ(parse(r.text), r.want) << r.text;
    // The loose forms are accepted silently, without a logged error.
    EXPECT_TRUE(log.errors().empty());
}

TEST(TileCsv, RejectsMalformedTextWithItsDataLineNumber) {
    struct row {
        const char* text;
        const char* message;
    };
    const row rows[] = {
        {"1,,2", "[TILE_GRID] Malformed value on CSV line 1"},
        {",1", "[TILE_GRID] Malformed value on CSV line 1"},
        {"1,2,,", "[TILE_GRID] Malformed value on CSV line 1"},
        {",", "[TILE_GRID] Malformed value on CSV line 1"},
        {"+1", "[TILE_GRID] Malformed value on CSV line 1"},
        {"-1", "[TILE_GRID] Malformed value on CSV line 1"},
        {"1 2", "[TILE_GRID] Malformed value on CSV line 1"},
        {"4294967296", "[TILE_GRID] Malformed value on CSV line 1"},
        {"00000000004294967296", "[TILE_GRID] Malformed value on CSV line 1"},
        {"0x10", "[TILE_GRID] Malformed value on CSV line 1"},
        {"1\xc2\xa0", "[TILE_GRID] Malformed value on CSV line 1"},
        {"1,2\r\r\n", "[TILE_GRID] Malformed value on CSV line 1"},  // only one CR is a line end
        {"1,2\n\n \n3,x\n", "[TILE_GRID] Malformed value on CSV line 2"},
        {"1,2\n\n3\n", "[TILE_GRID] CSV line 2 has 1 values, expected 2"},
        {"1\n2\n3,4,\n", "[TILE_GRID] CSV line 3 has 2 values, expected 1"},
        {"", "[TILE_GRID] CSV holds no tile rows"},
        {" \n\t\r\n\n", "[TILE_GRID] CSV holds no tile rows"},
        {nullptr, "[TILE_GRID] No CSV text to parse"},
    };
    for (const row& r : rows) {
        // A fresh capture for each row, so that exactly one message can be expected.
        log_capture log;
        EXPECT_EQ(tile_grid_parse_csv(r.text), nullptr) << (r.text ? r.text : "null");
        EXPECT_EQ(log.errors(), std::vector<std::string>{std::string("ERROR: ") + r.message})
            << (r.text ? r.text : "null");
    }
}

TEST(TileGrid, CellsOutsideTheGridReadZeroAndRefuseWrites) {
    tile_grid* grid = tile_grid_new(2, 3);
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(tile_grid_max_gid(grid), 0u);
    EXPECT_TRUE(tile_grid_set_gid(grid, 1, 2, 0x80000005u));
    EXPECT_TRUE(tile_grid_set_gid(grid, 0, 0, 3));
    // Row 1, column 2 in a grid 3 wide is element 1 * 3 + 2 = 5.
    EXPECT_EQ(grid->gids[5], 0x80000005u);  // row-major
    EXPECT_EQ(tile_grid_gid(grid, 1, 2), 0x80000005u);
    // The highest id is taken without the flag bits: 0x80000005 counts as 5, which still beats the
    // 3.
    EXPECT_EQ(tile_grid_max_gid(grid), 5u);
    // Row and column must each be checked. Cell (0, 3) would otherwise give element 3, which is
    // really cell (1, 0). The extreme values would overflow if the element were computed before
    // the check.
    const tile_coord outside[] = {{-1, 0}, {0, -1}, {2, 0}, {0, 3}, {INT32_MIN, INT32_MIN}, {INT32_MAX, INT32_MAX}};
    for (const tile_coord& cell : outside) {
        EXPECT_EQ(tile_grid_gid(grid, cell.row, cell.col), 0u) << cell.row << "," << cell.col;
        EXPECT_FALSE(tile_grid_set_gid(grid, cell.row, cell.col, 9)) << cell.row << "," << cell.col;
    }
    // None of the refused writes of 9 reached a cell.
    EXPECT_EQ(tile_grid_max_gid(grid), 5u);

    tile_grid_cleanup(grid);
    // A cleaned grid is a valid empty one: with no rows or columns, every cell is outside, so
    // reads give 0 and writes are refused.
    EXPECT_EQ(grid->rows, 0);
    EXPECT_EQ(grid->cols, 0);
    EXPECT_EQ(grid->gids, nullptr);
    EXPECT_EQ(tile_grid_gid(grid, 0, 0), 0u);
    EXPECT_FALSE(tile_grid_set_gid(grid, 0, 0, 1));
    EXPECT_EQ(tile_grid_max_gid(grid), 0u);
    SDL_free(grid);
    EXPECT_EQ(tile_grid_gid(nullptr, 0, 0), 0u);
    EXPECT_EQ(tile_grid_max_gid(nullptr), 0u);

    log_capture log;
    EXPECT_EQ(tile_grid_new(0, 3), nullptr);
    EXPECT_EQ(tile_grid_new(4, -1), nullptr);
    // The message gives the width first, so 0 rows of 3 columns reads as 3x0.
    EXPECT_EQ(log.errors(), (std::vector<std::string>{"ERROR: [TILE_GRID] A grid of 3x0 has no cells",
                                                      "ERROR: [TILE_GRID] A grid of -1x4 has no cells"}));
}

TEST(TileGid, DecodesTheCellAndTheEightOrientations) {
    struct row {
        uint32_t gid;
        uint32_t first_gid;
        int32_t columns;
        tile want;
    };
    // The low 28 bits are the id and the top three are the flips H, V and D. Id 11 with first GID
    // 1 is index 10, which in 8 columns is row 1, column 2. A column count of 0 or less gives the
    // empty tile, as there is nothing to divide by. SDL flips before it turns clockwise, so D
    // alone, a swap of x and y, is a vertical flip to (x, -y) followed by 90 degrees, which gives
    // (y, x).
    const row rows[] = {
        {0, 1, 8, EMPTY_TILE},
        {0xE0000000u, 1, 8, EMPTY_TILE},  // flags on an empty cell
        {1, 1, 8, {0, 0, 0, 0.0, SDL_FLIP_NONE}},
        {10, 1, 8, {9, 1, 1, 0.0, SDL_FLIP_NONE}},
        {0x10000001u, 1, 8, {0, 0, 0, 0.0, SDL_FLIP_NONE}},  // bit 28 is not part of the id
        {3, 5, 8, EMPTY_TILE},                               // below the first GID
        {4, 5, 8, EMPTY_TILE},
        {5, 5, 8, {0, 0, 0, 0.0, SDL_FLIP_NONE}},
        {1, 1, 0, EMPTY_TILE},
        {1, 1, -3, EMPTY_TILE},
        {0x0FFFFFFFu, 1, 1, {0x0FFFFFFE, 0x0FFFFFFE, 0, 0.0, SDL_FLIP_NONE}},
        // id 11 under each combination of H, V and D
        {0x0000000Bu, 1, 8, {10, 1, 2, 0.0, SDL_FLIP_NONE}},
        {0x2000000Bu, 1, 8, {10, 1, 2, 90.0, SDL_FLIP_VERTICAL}},
        {0x4000000Bu, 1, 8, {10, 1, 2, 0.0, SDL_FLIP_VERTICAL}},
        {0x6000000Bu, 1, 8, {10, 1, 2, 270.0, SDL_FLIP_NONE}},
        {0x8000000Bu, 1, 8, {10, 1, 2, 0.0, SDL_FLIP_HORIZONTAL}},
        {0xA000000Bu, 1, 8, {10, 1, 2, 90.0, SDL_FLIP_NONE}},
        {0xC000000Bu, 1, 8, {10, 1, 2, 180.0, SDL_FLIP_NONE}},
        {0xE000000Bu, 1, 8, {10, 1, 2, 90.0, SDL_FLIP_HORIZONTAL}},
    };
    for (const row& r : rows) {
        const tile t = tile_decode_gid(r.gid, r.first_gid, r.columns);
        const std::string name = std::to_string(r.gid) + " from " + std::to_string(r.first_gid);
        // Compared field by field, so a failure tells which part of the decoding is wrong.
        EXPECT_EQ(t.index, r.want.index) << name;
        EXPECT_EQ(t.row, r.want.row) << name;
        EXPECT_EQ(t.col, r.want.col) << name;
        EXPECT_EQ(t.angle, r.want.angle) << name;
        EXPECT_EQ(t.flip, r.want.flip) << name;
    }
}

constexpr float INF = std::numeric_limits<float>::infinity();
constexpr float NaN = std::numeric_limits<float>::quiet_NaN();

TEST(TileRange, ClampKeepsSpansInsideTheCount) {
    struct row {
        tile_range range;
        int32_t count;
        tile_range want;
    };
    // Ranges are half-open: last is one past the final cell. Both ends are limited to 0..count,
    // and a reversed range becomes empty at its first end, so {7, 2} gives {7, 7}. A negative
    // count acts as 0.
    const row rows[] = {
        {{-3, 50}, 10, {0, 10}}, {{7, 2}, 10, {7, 7}},   {{2, 5}, 10, {2, 5}},
        {{2, 5}, -1, {0, 0}},    {{-9, -2}, 10, {0, 0}}, {{12, 40}, 10, {10, 10}},
        {{INT32_MIN, INT32_MAX}, 3, {0, 3}},
    };
    for (const row& r : rows) {
        const tile_range got = tile_range_clamp(r.range, r.count);
        EXPECT_EQ(got.first, r.want.first) << r.range.first << "," << r.range.last << " to " << r.count;
        EXPECT_EQ(got.last, r.want.last) << r.range.first << "," << r.range.last << " to " << r.count;
    }
}

TEST(TileRange, CoveringTakesPartlySeenCellsAtBothEnds) {
    struct row {
        float position, size, origin, cell, scale;
        int32_t count;
        tile_range want;
    };
    // The first cell is rounded down and the end rounded up, after the scale is applied to the
    // cell but not to the origin. With origin -1000 and cells of 256 * 3 = 768, a view from 0 to
    // 1280 covers 1000 / 768 = 1.3 to 2280 / 768 = 2.97, hence {1, 3}. An end exactly on a
    // boundary does not take in the next cell: 256 gives 1, 257 gives 2. A cell size or scale that
    // is not positive, or a NaN, gives an empty range.
    const row rows[] = {
        {0, 144, 0, 256, 1, 3, {0, 1}},
        {0, 256, 0, 256, 1, 3, {0, 1}},  // ends on a boundary
        {0, 257, 0, 256, 1, 3, {0, 2}},
        {0, 144, -300, 256, 1, 3, {1, 2}},
        {256, 0, 0, 256, 1, 3, {1, 1}},
        {0, 144, 0, 256, 0, 3, {0, 0}},
        {0, 1280, -1000, 256, 3, 8, {1, 3}},
        {0, 1280, 0, 256, 3, 8, {0, 2}},
        {0, 0, 0, 256, 3, 8, {0, 0}},
        {0, 100, 0, -16, 1, 8, {0, 0}},
        {-50, 100, 0, 16, 1, 8, {0, 4}},
        // Positions whose cell lies beyond the int range clamp to it first.
        {3e9f, 10, 0, 1, 1, 10, {10, 10}},
        {-3e9f, 10, 0, 1, 1, 10, {0, 0}},
        {-3e9f, 6e9f, 0, 1, 1, 10, {0, 10}},
        {0, INF, 0, 16, 1, 10, {0, 10}},
        {-INF, INF, 0, 16, 1, 10, {0, 0}},  // -inf + inf is NaN
        {NaN, 100, 0, 16, 1, 10, {0, 0}},
        {0, 100, NaN, 16, 1, 10, {0, 0}},
        {0, 100, 0, 16, NaN, 10, {0, 0}},
    };
    for (const row& r : rows) {
        const tile_range got = tile_range_covering(r.position, r.size, r.origin, r.cell, r.scale, r.count);
        EXPECT_EQ(got.first, r.want.first) << r.position << " " << r.size << " " << r.origin << " " << r.scale;
        EXPECT_EQ(got.last, r.want.last) << r.position << " " << r.size << " " << r.origin << " " << r.scale;
    }
}

TEST(TileCoord, FloorsTowardsNegativeCellsAndClampsToTheIntRange) {
    struct row {
        float x, y, origin_x, origin_y;
        int32_t tile_width, tile_height;
        float scale;
        // Row comes before column here, while the inputs give x before y, so the first number
        // expected derives from y.
        tile_coord want;
    };
    // Rounding is downwards, not towards zero: x = -1 is column -1, where truncation would put it
    // in column 0. For (100, 100) with origin (52, -44), the column is 48 / 16 = 3 and the row 144
    // / 8 = 18. At scale 3 a 16-unit tile spans 48, so 47.9 is still column 0 and 48 is already
    // row 1. Results too large for an int are clamped, since converting such a float directly is
    // undefined. Unusable sizes, scales and NaN give (0, 0).
    const row rows[] = {
        {-1, 5, 0, 0, 16, 16, 1, {0, -1}},
        {47.9f, 48, 0, 0, 16, 16, 3, {1, 0}},
        {100, 100, 52, -44, 16, 8, 1, {18, 3}},
        {5, 5, 0, 0, 0, 16, 1, {0, 0}},
        {5, 5, 0, 0, 16, 16, -1, {0, 0}},
        {1e12f, -1e12f, 0, 0, 16, 16, 1, {INT32_MIN, INT32_MAX}},
        {INF, -INF, 0, 0, 16, 16, 1, {INT32_MIN, INT32_MAX}},
        {NaN, 5, 0, 0, 16, 16, 1, {0, 0}},
        {5, NaN, 0, 0, 16, 16, 1, {0, 0}},
    };
    for (const row& r : rows) {
        const tile_coord got = tile_coord_at(r.x, r.y, r.origin_x, r.origin_y, r.tile_width, r.tile_height, r.scale);
        EXPECT_EQ(got.row, r.want.row) << r.x << "," << r.y;
        EXPECT_EQ(got.col, r.want.col) << r.x << "," << r.y;
    }
}

}  // namespace
