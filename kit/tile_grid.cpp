/*
 * Reads tile layer CSV text into a row-major grid of raw GIDs, and turns those GIDs and drawing
 * positions into tileset cells, orientations and cell ranges. Parsing walks the text twice with
 * the same line walker and line parser: the first walk validates every line and fixes the size,
 * the second fills a buffer allocated to that size. Stored values keep their flip flags; the flags
 * are masked off or decoded only when a GID is interpreted. No state is kept between calls, so
 * everything lives in the grid that the caller owns.
 */
#include "kit/tile_grid.h"

#include <string_view>

#include "engine/engine.h"

namespace {

// The three flip flags, indexed by H x 4 + V x 2 + D, as one mirror followed
// by one clockwise rotation.
constexpr tile ORIENTATIONS[8] = {
    {0, 0, 0, 0.0, SDL_FLIP_NONE},          // -
    {0, 0, 0, 90.0, SDL_FLIP_VERTICAL},     // D
    {0, 0, 0, 0.0, SDL_FLIP_VERTICAL},      // V
    {0, 0, 0, 270.0, SDL_FLIP_NONE},        // V D
    {0, 0, 0, 0.0, SDL_FLIP_HORIZONTAL},    // H
    {0, 0, 0, 90.0, SDL_FLIP_NONE},         // H D
    {0, 0, 0, 180.0, SDL_FLIP_NONE},        // H V
    {0, 0, 0, 90.0, SDL_FLIP_HORIZONTAL},   // H V D
};

// Held in 64 bits so that parse_value can compare an oversized value before narrowing it.
constexpr uint64_t MAX_GID = 0xFFFFFFFFu;
// Negative, so it cannot be mistaken for a count: a line that parses has at least one value.
constexpr int32_t MALFORMED = -1;

// A carriage return is not a space here; for_each_data_line strips the one that ends a line.
bool is_space(char c) { return c == ' ' || c == '\t'; }

// The next line feed or the terminating NUL.
const char* line_end(const char* start) {
    const char* end = start;
    while (*end != '\0' && *end != '\n') end++;
    return end;
}

// An empty line counts as blank too, since the loop finds nothing to object to.
bool line_is_blank(std::string_view line) {
    for (char c : line) {
        if (!is_space(c)) return false;
    }
    return true;
}

// Only narrows the view. A field of nothing but spaces comes back empty, which parse_line takes as
// a missing value.
std::string_view trim(std::string_view field) {
    while (!field.empty() && is_space(field.front())) field.remove_prefix(1);
    while (!field.empty() && is_space(field.back())) field.remove_suffix(1);
    return field;
}

// Reads the decimal digits of a field; false for anything else or a value
// beyond 32 bits, which is tested after every digit so leading zeros pass.
bool parse_value(std::string_view field, uint32_t* value) {
    // An empty field would pass as 0, so parse_line has to reject those before calling.
    uint64_t v = 0;
    for (char c : field) {
        if (c < '0' || c > '9') return false;
        // v is at most MAX_GID before this step, so the 64-bit product cannot wrap. For
        // 4294967296, nine digits give 429496729 and the tenth goes one past the limit, which
        // returns false.
        v = v * 10 + static_cast<uint64_t>(c - '0');
        if (v > MAX_GID) return false;
    }
    *value = static_cast<uint32_t>(v);
    return true;
}

// Counts the values of a data line, storing them into out (when given) up to
// capacity; MALFORMED for an empty field other than one after the last comma.
int32_t parse_line(std::string_view line, uint32_t* out, int32_t capacity) {
    int32_t count = 0;
    for (;;) {
        const size_t comma = line.find(',');
        const bool last = comma == std::string_view::npos;
        // Without a comma, find gives npos and substr takes the whole rest of the line.
        const std::string_view field = trim(line.substr(0, comma));
        // "1,2," ends with an empty last field after two values and returns 2; "1,,2" and "," have
        // an empty field before a comma and are malformed.
        if (field.empty()) return last && count > 0 ? count : MALFORMED;
        uint32_t value = 0;
        if (!parse_value(field, &value)) return MALFORMED;
        // Counting goes on past capacity, so a null out with capacity 0 only validates and counts.
        if (out && count < capacity) out[count] = value;
        count++;
        if (last) return count;
        line.remove_prefix(comma + 1);
    }
}

// Walks the data lines of the text in order; visit(line, number) returns
// false to stop. False when a visit stopped the walk.
template <typename Visit>
bool for_each_data_line(const char* text, Visit visit) {
    // Counts only lines with data, from 1, so blank lines take no number and number - 1 is the
    // grid row.
    int32_t number = 0;
    const char* start = text;
    for (;;) {
        const char* end = line_end(start);
        std::string_view line(start, static_cast<size_t>(end - start));
        // Lines ending in CR LF leave the CR in the view, where parse_value would reject it as a
        // non-digit.
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (!line_is_blank(line)) {
            number++;
            if (!visit(line, number)) return false;
        }
        // Tested before stepping on, because the character after the NUL must not be read.
        if (*end == '\0') return true;
        start = end + 1;
    }
}

// floor or ceil results as int: the int range clamps, NaN gives 0.
int32_t to_i32(float value) {
    // NaN is the one value that differs from itself. All three tests come before the cast, which
    // is undefined for NaN and for values outside the int range.
    if (!(value == value)) return 0;
    // 2 to the power of 31 is exact as a float, while INT32_MAX is not and would round up to it.
    if (value >= 2147483648.0f) return INT32_MAX;
    if (value <= -2147483648.0f) return INT32_MIN;
    return static_cast<int32_t>(value);
}

// A grid after tile_grid_cleanup has no buffer and so no valid cell. The other functions rely on
// this test before they compute an index.
bool in_grid(const tile_grid* grid, int32_t row, int32_t col) {
    return grid && grid->gids && row >= 0 && row < grid->rows && col >= 0 && col < grid->cols;
}

size_t cell_index(const tile_grid* grid, int32_t row, int32_t col) {
    // Widened before multiplying, so large grids do not overflow 32 bits. Row 2, column 3 of a
    // grid 10 wide is cell 23.
    return static_cast<size_t>(static_cast<int64_t>(row) * grid->cols + col);
}

}  // namespace

tile_grid* tile_grid_new(int32_t rows, int32_t cols) {
    if (rows < 1 || cols < 1) {
        engine_error("[TILE_GRID] A grid of %dx%d has no cells", cols, rows);
        return nullptr;
    }
    tile_grid* grid = static_cast<tile_grid*>(SDL_calloc(1, sizeof(tile_grid)));
    if (!grid) {
        engine_error("[TILE_GRID] Memory allocation failed, error: %s", SDL_GetError());
        return nullptr;
    }
    const int64_t count = static_cast<int64_t>(rows) * cols;
    // Zero-filled, so each cell starts with id 0, which tile_decode_gid treats as empty.
    grid->gids = static_cast<uint32_t*>(SDL_calloc(static_cast<size_t>(count), sizeof(uint32_t)));
    if (!grid->gids) {
        SDL_free(grid);
        engine_error("[TILE_GRID] Memory allocation failed, error: %s", SDL_GetError());
        return nullptr;
    }
    grid->rows = rows;
    grid->cols = cols;
    return grid;
}

// Can be called twice on the same record: the second call passes a null buffer, which SDL_free
// ignores.
void tile_grid_cleanup(tile_grid* grid) {
    if (!grid) return;
    SDL_free(grid->gids);
    grid->gids = nullptr;
    grid->rows = 0;
    grid->cols = 0;
}

uint32_t tile_grid_gid(const tile_grid* grid, int32_t row, int32_t col) {
    return in_grid(grid, row, col) ? grid->gids[cell_index(grid, row, col)] : 0;
}

bool tile_grid_set_gid(tile_grid* grid, int32_t row, int32_t col, uint32_t gid) {
    if (!in_grid(grid, row, col)) return false;
    grid->gids[cell_index(grid, row, col)] = gid;
    return true;
}

uint32_t tile_grid_max_gid(const tile_grid* grid) {
    if (!grid || !grid->gids) return 0;
    uint32_t highest = 0;
    const int64_t count = static_cast<int64_t>(grid->rows) * grid->cols;
    for (int64_t i = 0; i < count; i++) {
        // Without the mask a flipped tile would outrank every plain one: 0x80000005 counts as 5.
        const uint32_t id = grid->gids[i] & TILE_GID_ID_MASK;
        if (id > highest) highest = id;
    }
    return highest;
}

tile_grid* tile_grid_parse_csv(const char* text) {
    if (!text) {
        engine_error("[TILE_GRID] No CSV text to parse");
        return nullptr;
    }
    // First pass: validate every data line and count them.
    int32_t rows = 0;
    int32_t cols = 0;
    const bool valid = for_each_data_line(text, [&](std::string_view line, int32_t number) {
        const int32_t count = parse_line(line, nullptr, 0);
        if (count == MALFORMED) return engine_error("[TILE_GRID] Malformed value on CSV line %d", number);
        // The first data line sets the width that the later ones must match.
        if (number == 1) cols = count;
        if (count != cols) {
            return engine_error("[TILE_GRID] CSV line %d has %d values, expected %d", number, count, cols);
        }
        rows = number;
        return true;
    });
    if (!valid) return nullptr;
    // Reached for empty text or text of blank lines only, which the walk accepts.
    if (rows == 0) {
        engine_error("[TILE_GRID] CSV holds no tile rows");
        return nullptr;
    }
    tile_grid* grid = tile_grid_new(rows, cols);
    if (!grid) return nullptr;
    // Second pass: store each row.
    for_each_data_line(text, [&](std::string_view line, int32_t number) {
        // The first pass found exactly cols values on this line, so the row is filled completely
        // and the next one is not touched.
        parse_line(line, grid->gids + cell_index(grid, number - 1, 0), cols);
        return true;
    });
    return grid;
}

tile tile_decode_gid(uint32_t gid, uint32_t first_gid, int32_t tileset_columns) {
    const uint32_t id = gid & TILE_GID_ID_MASK;
    // An id below the first GID would wrap in the subtraction below, and a column count of 0 would
    // divide by zero.
    if (id == 0 || id < first_gid || tileset_columns <= 0) return EMPTY_TILE;
    // 0xA0000005 has H and D set, so the index is 4 + 1 = 5: turn by 90 degrees, no mirror. With
    // first GID 1 and 8 columns its cell is index 4, row 0, column 4.
    const int32_t orientation = ((gid & TILE_GID_FLIP_H) ? 4 : 0) + ((gid & TILE_GID_FLIP_V) ? 2 : 0) +
                                ((gid & TILE_GID_FLIP_D) ? 1 : 0);
    const int32_t local = static_cast<int32_t>(id - first_gid);
    // The table supplies angle and flip; its zero index, row and column are placeholders
    // overwritten below.
    tile decoded = ORIENTATIONS[orientation];
    decoded.index = local;
    decoded.row = local / tileset_columns;
    decoded.col = local % tileset_columns;
    return decoded;
}

tile_coord tile_coord_at(float x, float y, float origin_x, float origin_y, int32_t tile_width,
                         int32_t tile_height, float scale) {
    const float cell_width = static_cast<float>(tile_width) * scale;
    const float cell_height = static_cast<float>(tile_height) * scale;
    // Written as negated comparisons so that a NaN size is caught as well.
    if (!(cell_width > 0.0f) || !(cell_height > 0.0f)) return {0, 0};
    // Floor, not truncation, keeps points left of or above the origin out of cell 0: x = -1 with
    // cells 32 wide gives column -1.
    return {to_i32(SDL_floorf((y - origin_y) / cell_height)), to_i32(SDL_floorf((x - origin_x) / cell_width))};
}

tile_range tile_range_clamp(tile_range range, int32_t count) {
    const int32_t n = count < 0 ? 0 : count;
    range.first = SDL_clamp(range.first, 0, n);
    range.last = SDL_clamp(range.last, 0, n);
    // A reversed range becomes empty instead of negative: {8, 3} with count 5 clamps to {5, 3} and
    // ends as {5, 5}.
    if (range.last < range.first) range.last = range.first;
    return range;
}

tile_range tile_range_covering(float position, float size, float origin, float cell, float scale,
                               int32_t count) {
    const float c = cell * scale;
    if (!(c > 0.0f)) return {0, 0};
    // Floor and ceil take in partly covered cells. Position 20 and size 30 over cells of 16 give
    // 1.25 and 3.125, so the range is [1, 4).
    const tile_range covering = {to_i32(SDL_floorf((position - origin) / c)),
                                 to_i32(SDL_ceilf((position + size - origin) / c))};
    return tile_range_clamp(covering, count);
}
