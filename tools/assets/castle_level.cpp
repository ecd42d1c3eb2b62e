// Asset family: the castle level. One picture, castle_level.txt, gives every
// cell's kind; from it come the tileset image, the tile layer (with each
// cell's tile chosen from its kind and its neighbours, flipped and turned
// where one drawing serves several sides) and the collision layer.
#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "asset_tool.h"
#include "pixel_art.h"

namespace asset_tool {

namespace {

// The description file must match these sizes exactly, or read_level rejects it. In pixels the
// level is 1920 by 544 (120 x 16 by 34 x 16), the range of the collision coordinates.
constexpr int LEVEL_COLS = 120;
constexpr int LEVEL_ROWS = 34;
// Side of a cell in pixels, used both for drawing the tileset and for turning cells into collision
// coordinates, so picture and ground stay aligned.
constexpr int TILE = 16;
constexpr const char* DESCRIPTION = "castle_level.txt";

// ---------------------------------------------------------------------------
// Tileset: 5 x 2 tiles, GID = index + 1. Every pixel is opaque.

enum tile_index : int {
    // The order is part of the output: it sets each tile's place in the image and its GID in the
    // tile layer, and TILE_ARTS must list its pictures in the same order. STONE is GID 1,
    // WINDOW_BOTTOM GID 10.
    STONE,
    LEDGE_TOP,  // stone with a worn top edge; turned, it faces left, right or down
    // Takes its pixels from tile_pixel rather than from a picture of its own.
    SLOPE,      // rising to the right; mirrored, falling
    BRICK,
    PILLAR_SHAFT,
    PILLAR_CAPITAL,
    PILLAR_BASE,
    WINDOW_TOP,  // left halves; the right half is the mirror image
    WINDOW_MIDDLE,
    WINDOW_BOTTOM,
    TILE_COUNT,
};
constexpr int TILESET_COLUMNS = 5;
constexpr int TILESET_ROWS = 2;
// A new tile has to fill the grid exactly. Changing the column count also moves existing tiles
// within the image, though their GIDs stay the same.
static_assert(TILESET_COLUMNS * TILESET_ROWS == TILE_COUNT);

// Orientation lives in the top three bits of a 32-bit GID, the layout map editors such as Tiled
// use. The diagonal flip swaps x and y and is applied before the other two, which is why the turns
// below combine it with one of them.
constexpr uint32_t FLIP_H = 0x80000000u;
constexpr uint32_t FLIP_V = 0x40000000u;
constexpr uint32_t FLIP_D = 0x20000000u;
// The ledge top turned so that its edge faces down, left or right.
constexpr uint32_t FACE_DOWN = FLIP_V;
// The diagonal flip carries the top edge to the left side; the vertical flip then leaves it on the
// left and only reverses it along its length.
constexpr uint32_t FACE_LEFT = FLIP_V | FLIP_D;   // 270 degrees clockwise
// Starts with the same diagonal flip, after which the horizontal flip moves the edge from the left
// side to the right.
constexpr uint32_t FACE_RIGHT = FLIP_H | FLIP_D;  // 90 degrees clockwise

// '.' lets the background brick show through.
constexpr std::array<palette_entry, 23> PALETTE = {{
    {'.', {0, 0, 0, 0}},
    {'m', {34, 30, 44, 255}},     // mortar
    {'s', {84, 78, 98, 255}},     // stone
    {'l', {108, 102, 124, 255}},  // stone, lit edge
    {'d', {62, 56, 76, 255}},     // stone, shaded edge
    {'h', {156, 146, 128, 255}},  // worn top
    {'c', {124, 114, 102, 255}},  // chipped top
    {'e', {70, 64, 58, 255}},     // under the top
    {'k', {16, 15, 24, 255}},     // back wall mortar
    {'b', {40, 37, 54, 255}},     // back wall brick
    {'v', {50, 47, 66, 255}},     // back wall brick, lit
    {'u', {33, 30, 45, 255}},     // back wall brick, shaded
    {'o', {44, 40, 52, 255}},     // pillar outline
    {'q', {132, 124, 140, 255}},  // pillar, lit
    {'p', {100, 94, 110, 255}},   // pillar
    {'r', {70, 64, 80, 255}},     // pillar, shaded
    {'f', {120, 112, 128, 255}},  // window frame, lit
    {'g', {72, 66, 82, 255}},     // window frame, shaded
    {'n', {22, 34, 70, 255}},     // night sky
    {'y', {96, 128, 190, 255}},   // moonlight on the glass
    {'x', {14, 14, 22, 255}},     // lead
    {'t', {188, 176, 150, 255}},  // sill, lit
    {'w', {92, 84, 72, 255}},     // sill, shaded
}};

using tile_art = pixel_art<TILE, TILE, PALETTE.size()>;

// Two courses of blocks, eight pixels high each, with the joints at x 7 and 15 above and at x 3
// and 11 below. A block cut at the right border carries on at the left border of the next tile, so
// repeated tiles show no seam.
constexpr tile_art STONE_ART = {{
                                    "llllllsmllllllsm",
                                    "lsssssdmlsssssdm",
                                    "lsssssdmlsssssdm",
                                    "lsssssdmlssdssdm",
                                    "lsssssdmlsssssdm",
                                    "lsssssdmlsssssdm",
                                    "sddddddmsddddddm",
                                    "mmmmmmmmmmmmmmmm",
                                    "llsmllllllsmllll",
                                    "ssdmlsssssdmlsss",
                                    "ssdmlsssssdmlsss",
                                    "ssdmlsdsssdmlsss",
                                    "ssdmlsssssdmlsss",
                                    "ssdmlsssssdmlsss",
                                    "dddmsddddddmsddd",
                                    "mmmmmmmmmmmmmmmm",
                                },
                                PALETTE};

// The joints sit in the same columns as in STONE_ART, so the courses run on into plain stone
// beside or below. The worn edge takes the top four rows and shortens the upper course to make
// room.
constexpr tile_art LEDGE_TOP_ART = {{
                                        "hhhhhhhhhhhhhhhh",
                                        "hchhhhhhhchhhhch",
                                        "chhhhchhhhhhhhhh",
                                        "eeeeeeeeeeeeeeee",
                                        "llllllsmllllllsm",
                                        "lsssssdmlsssssdm",
                                        "sddddddmsddddddm",
                                        "mmmmmmmmmmmmmmmm",
                                        "llsmllllllsmllll",
                                        "ssdmlsssssdmlsss",
                                        "ssdmlsssssdmlsss",
                                        "ssdmlsssssdmlsss",
                                        "ssdmlsssssdmlsss",
                                        "ssdmlsssssdmlsss",
                                        "dddmsddddddmsddd",
                                        "mmmmmmmmmmmmmmmm",
                                    },
                                    PALETTE};

// Must contain no '.', because it is what tile_pixel puts behind the transparent pixels of the
// other tiles; a hole here would end up as a hole in the tileset.
constexpr tile_art BRICK_ART = {{
                                    "vvvvvvvkvvvvvvvk",
                                    "bbbbbbbkbbbbbbbk",
                                    "bbbubbbkbbbbbbuk",
                                    "kkkkkkkkkkkkkkkk",
                                    "vvvkvvvvvvvkvvvv",
                                    "bbbkbbbbbbbkbbbb",
                                    "bbbkbbbubbbkbbub",
                                    "kkkkkkkkkkkkkkkk",
                                    "vvvvvvvkvvvvvvvk",
                                    "bbbbbbbkbbbbbbbk",
                                    "bubbbbbkbbbbbubk",
                                    "kkkkkkkkkkkkkkkk",
                                    "vvvkvvvvvvvkvvvv",
                                    "bbbkbbbbbbbkbbbb",
                                    "bbbkbbbbbubkbbbb",
                                    "kkkkkkkkkkkkkkkk",
                                },
                                PALETTE};

// All sixteen rows are alike, so any number of shafts can be stacked. The lit colour is on the
// left, as the pillar is never mirrored.
constexpr tile_art PILLAR_SHAFT_ART = {{
                                           "...oqqpprppro...",
                                           "...oqqpprppro...",
                                           "...oqqpprppro...",
                                           "...oqqpprppro...",
                                           "...oqqpprppro...",
                                           "...oqqpprppro...",
                                           "...oqqpprppro...",
                                           "...oqqpprppro...",
                                           "...oqqpprppro...",
                                           "...oqqpprppro...",
                                           "...oqqpprppro...",
                                           "...oqqpprppro...",
                                           "...oqqpprppro...",
                                           "...oqqpprppro...",
                                           "...oqqpprppro...",
                                           "...oqqpprppro...",
                                       },
                                       PALETTE};

// From the eighth row down this repeats the shaft's profile, columns 3 to 12, so it joins a shaft
// or a base directly below it.
constexpr tile_art PILLAR_CAPITAL_ART = {{
                                             ".oooooooooooooo.",
                                             ".qqqqqqqqpppppr.",
                                             ".qqqqqqqqpppppr.",
                                             ".oooooooooooooo.",
                                             "..oqqpppppppro..",
                                             "..oqqpppppppro..",
                                             "...oooooooooo...",
                                             "...oqqpprppro...",
                                             "...oqqpprppro...",
                                             "...oqqpprppro...",
                                             "...oqqpprppro...",
                                             "...oqqpprppro...",
                                             "...oqqpprppro...",
                                             "...oqqpprppro...",
                                             "...oqqpprppro...",
                                             "...oqqpprppro...",
                                         },
                                         PALETTE};

// The first eight rows repeat the shaft's profile, so a two-cell pillar, a capital straight on a
// base, also joins without a step.
constexpr tile_art PILLAR_BASE_ART = {{
                                          "...oqqpprppro...",
                                          "...oqqpprppro...",
                                          "...oqqpprppro...",
                                          "...oqqpprppro...",
                                          "...oqqpprppro...",
                                          "...oqqpprppro...",
                                          "...oqqpprppro...",
                                          "...oqqpprppro...",
                                          "...oooooooooo...",
                                          "..oqqpppppppro..",
                                          "..oqqpppppppro..",
                                          ".oooooooooooooo.",
                                          ".qqqqqqqqpppppr.",
                                          ".qqqqqqqqpppppr.",
                                          ".qqqqqqqqpppppr.",
                                          ".oooooooooooooo.",
                                      },
                                      PALETTE};

// The window's left half; its middle bar lies along the right edge.
constexpr tile_art WINDOW_TOP_ART = {{
                                         "................",
                                         "................",
                                         "............ffff",
                                         ".........fffgggg",
                                         ".......ffgggnnnn",
                                         "......fggnnnnnnn",
                                         ".....fgnnnnnnnnx",
                                         ".....fgnnnnnnnnx",
                                         "....fgnnnnnnnnyx",
                                         "....fgnnnnnnnynx",
                                         "....fgnnnnnnynnx",
                                         "....fgnnnnnynnnx",
                                         "....fgnnnnynnnnx",
                                         "....fgnnnynnnnnx",
                                         "....fgnnynnnnnnx",
                                         "....fgnnnnnnnnnx",
                                     },
                                     PALETTE};

// Frame and bar keep the columns they have in the top and bottom pieces, so middle pieces can be
// repeated for a taller window. With the mirrored half beside it, the bar at x 15 becomes two
// pixels wide.
constexpr tile_art WINDOW_MIDDLE_ART = {{
                                            "....fgnnnnnnnnnx",
                                            "....fgnnnnnnnnnx",
                                            "....fgnnnnnnnnyx",
                                            "....fgnnnnnnnynx",
                                            "....fgnnnnnnynnx",
                                            "....fgnnnnnynnnx",
                                            "....fgnnnnnnnnnx",
                                            "....fgxxxxxxxxxx",
                                            "....fgnnnnnnnnnx",
                                            "....fgnnnnnnnnnx",
                                            "....fgnnnnnnnnyx",
                                            "....fgnnnnnnnynx",
                                            "....fgnnnnnnynnx",
                                            "....fgnnnnnynnnx",
                                            "....fgnnnnynnnnx",
                                            "....fgnnnnnnnnnx",
                                        },
                                        PALETTE};

// The sill reaches one or two pixels further out than the frame, and the last three rows are left
// to the brick.
constexpr tile_art WINDOW_BOTTOM_ART = {{
                                            "....fgnnnnnnnnnx",
                                            "....fgnnnnnnnnnx",
                                            "....fgnnnnnnnnyx",
                                            "....fgnnnnnnnynx",
                                            "....fgnnnnnnynnx",
                                            "....fgnnnnnnnnnx",
                                            "....fgnnnnnnnnnx",
                                            "....fgxxxxxxxxxx",
                                            "....fgnnnnnnnnnx",
                                            "....fgnnnnnnnnnx",
                                            "...ttttttttttttt",
                                            "..tttttttttttttt",
                                            "..wwwwwwwwwwwwww",
                                            "................",
                                            "................",
                                            "................",
                                        },
                                        PALETTE};

// These checks matter because color_at returns a transparent colour for an unknown character,
// which tile_pixel would quietly replace with brick. A mistyped picture therefore stops the build
// instead of changing the image.
static_assert(STONE_ART.valid() && LEDGE_TOP_ART.valid() && BRICK_ART.valid());
static_assert(PILLAR_SHAFT_ART.valid() && PILLAR_CAPITAL_ART.valid() && PILLAR_BASE_ART.valid());
static_assert(WINDOW_TOP_ART.valid() && WINDOW_MIDDLE_ART.valid() && WINDOW_BOTTOM_ART.valid());

// The pictures of the tiles; the slope is drawn from the stone and the brick
// along its diagonal instead.
constexpr const tile_art* TILE_ARTS[TILE_COUNT] = {
    &STONE_ART,        &LEDGE_TOP_ART,      &STONE_ART,       &BRICK_ART,      &PILLAR_SHAFT_ART,
    &PILLAR_CAPITAL_ART, &PILLAR_BASE_ART, &WINDOW_TOP_ART, &WINDOW_MIDDLE_ART, &WINDOW_BOTTOM_ART,
};

// Looks up a palette colour without a picture, for the slope's drawn edge. A key not in the
// palette gives full transparency, so callers have to pass one that is listed.
constexpr SDL_Color colour(char key) {
    for (const palette_entry& entry : PALETTE) {
        if (entry.key == key) return entry.color;
    }
    return {0, 0, 0, 0};
}

// The colour of one pixel of a tile, with x and y from 0 to 15 inside it. The brick is mixed in
// here, so the result is opaque and the map needs no second layer for the back wall.
SDL_Color tile_pixel(int index, int x, int y) {
    const size_t ux = static_cast<size_t>(x);
    const size_t uy = static_cast<size_t>(y);
    if (index == SLOPE) {
        // Solid where the pixel's centre lies on or below the diagonal from
        // the bottom-left to the top-right corner, as the collision triangle.
        const int d = x + y;
        // Pixel centres add half a pixel to x and to y, so a sum of 15 lies exactly on the
        // diagonal. In column 4, rows 0 to 10 are brick, rows 11 and 12 the worn top, row 13 the
        // dark line under it, and rows 14 and 15 stone.
        if (d < TILE - 1) return BRICK_ART.color_at(ux, uy);
        if (d <= TILE) return colour('h');
        if (d == TILE + 1) return colour('e');
        // Read at the same coordinates as in a plain stone tile, so the courses of a rising slope
        // line up with the stone next to it.
        return STONE_ART.color_at(ux, uy);
    }
    const SDL_Color c = TILE_ARTS[index]->color_at(ux, uy);
    // Only an alpha of exactly 0 counts as see-through; nothing is blended. As the brick becomes
    // part of the tile, it is mirrored along with it when a window half is flipped.
    return c.a == 0 ? BRICK_ART.color_at(ux, uy) : c;
}

// Needs nothing from the level picture, so the context goes unused; the parameter is there to fit
// the generate pointer of asset. The image is 80 by 32 pixels.
bool make_tileset(const context&, const fs::path& path) {
    SDL_Surface* surface = SDL_CreateSurface(TILESET_COLUMNS * TILE, TILESET_ROWS * TILE, SDL_PIXELFORMAT_RGBA32);
    if (!surface) return fail("SDL_CreateSurface failed: %s", SDL_GetError());
    for (int index = 0; index < TILE_COUNT; index++) {
        // Tiles fill the grid row by row. WINDOW_TOP, index 7, lands in column 2 of row 1, at
        // pixel 32,16.
        const int left = index % TILESET_COLUMNS * TILE;
        const int top = index / TILESET_COLUMNS * TILE;
        for (int y = 0; y < TILE; y++) {
            // Rows are stepped by the surface's pitch, since SDL may pad a row beyond its width
            // times four bytes.
            Uint8* row = static_cast<Uint8*>(surface->pixels) + static_cast<size_t>(top + y) * surface->pitch;
            for (int x = 0; x < TILE; x++) {
                const SDL_Color c = tile_pixel(index, x, y);
                Uint8* p = row + static_cast<size_t>(left + x) * 4;
                // RGBA32 names the byte order in memory, so red comes first on little- and
                // big-endian machines alike.
                p[0] = c.r;
                p[1] = c.g;
                p[2] = c.b;
                p[3] = c.a;
            }
        }
    }
    // The result is kept so that the surface is released whether or not the save worked.
    const bool saved = save_png(surface, path);
    SDL_DestroySurface(surface);
    return saved;
}

// ---------------------------------------------------------------------------
// The level picture.

constexpr const char* KINDS = "#/\\.IW";

// Filled by read_level. The lookup below relies on rows having their full number and width, so use
// a level only after read_level has returned true.
struct level {
    std::vector<std::string> rows;  // LEVEL_ROWS rows of LEVEL_COLS kinds

    // The kind at a cell; 0 outside the level.
    char at(int row, int col) const {
        // Lets callers ask for neighbours without checking borders. As 0 equals no kind, the
        // level's edge does not count as open room, and loops that walk along a run stop there.
        if (row < 0 || row >= LEVEL_ROWS || col < 0 || col >= LEVEL_COLS) return 0;
        return rows[static_cast<size_t>(row)][static_cast<size_t>(col)];
    }
};

// Cells of the room, where the faces of the stone around them show.
bool open(char kind) { return kind == '.' || kind == 'I' || kind == 'W'; }

// Appends to out, which must therefore start empty for the row count to come out right. On failure
// the reason has been reported and out may hold some of the rows.
bool read_level(const context& ctx, level* out) {
    const fs::path path = ctx.data / DESCRIPTION;
    std::ifstream in(path, std::ios::binary);
    if (!in) return fail("cannot open %s", path.string().c_str());
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        number++;
        // Binary mode leaves the carriage return of a CRLF file in the line, where it would make
        // the row one cell too wide.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        // Comment lines still count in the reported line number, so messages match what an editor
        // shows. ';' is no cell kind, so a level row cannot be taken for a comment. Blank lines
        // are not skipped and fail the width check.
        if (!line.empty() && line.front() == ';') continue;
        if (line.size() != static_cast<size_t>(LEVEL_COLS)) {
            return fail("%s:%d: a row of %zu cells, expected %d", path.string().c_str(), number, line.size(),
                        LEVEL_COLS);
        }
        const size_t unknown = line.find_first_not_of(KINDS);
        if (unknown != std::string::npos) {
            return fail("%s:%d: unknown cell kind '%c'", path.string().c_str(), number, line[unknown]);
        }
        out->rows.push_back(line);
    }
    // Checked after the whole file is read, so surplus rows are refused as well as missing ones.
    if (out->rows.size() != static_cast<size_t>(LEVEL_ROWS)) {
        return fail("%s: %zu rows, expected %d", path.string().c_str(), out->rows.size(), LEVEL_ROWS);
    }
    return true;
}

// Adds one because GID 0 stands for an empty cell in tile maps. The ten GIDs stay far below the
// flag bits, so the two can be joined with an or: LEDGE_TOP facing down is 0x40000002, written to
// the file as 1073741826.
uint32_t gid(int index, uint32_t flags = 0) { return static_cast<uint32_t>(index + 1) | flags; }

// The tile of a cell: stone shows its worn edge on the side open to the room
// (the top first, as that is where the character walks), pillars and windows
// take their end pieces from their neighbours.
uint32_t cell_gid(const level& map, int r, int c) {
    switch (map.at(r, c)) {
    case '#':
        // The first open side wins, so a corner block open above and to the left shows only its
        // top edge. Slopes do not count as open, so stone right under a slope stays plain unless
        // another side is open.
        if (open(map.at(r - 1, c))) return gid(LEDGE_TOP);
        if (open(map.at(r + 1, c))) return gid(LEDGE_TOP, FACE_DOWN);
        if (open(map.at(r, c - 1))) return gid(LEDGE_TOP, FACE_LEFT);
        if (open(map.at(r, c + 1))) return gid(LEDGE_TOP, FACE_RIGHT);
        return gid(STONE);
    case '/':
        return gid(SLOPE);
    case '\\':
        // The flip turns the drawing that rises to the right into one that falls to the right,
        // matching the triangle make_collision_layer writes for this kind.
        return gid(SLOPE, FLIP_H);
    case 'I':
        // The upper end is tested first, so a pillar one cell high is drawn as a capital alone.
        // One of three cells gets capital, shaft and base.
        if (map.at(r - 1, c) != 'I') return gid(PILLAR_CAPITAL);
        if (map.at(r + 1, c) != 'I') return gid(PILLAR_BASE);
        return gid(PILLAR_SHAFT);
    case 'W': {
        // Works as for pillars: a window one row high uses the top piece, one of two rows has no
        // middle.
        const int part = map.at(r - 1, c) != 'W' ? WINDOW_TOP : map.at(r + 1, c) != 'W' ? WINDOW_BOTTOM : WINDOW_MIDDLE;
        // Counts the window cells directly to the left, which tells whether this cell is a left or
        // a right half.
        int run = 0;
        while (map.at(r, c - 1 - run) == 'W') run++;
        // In a run over columns 10 to 13 the counts are 0, 1, 2 and 3, giving left, right, left,
        // right: two windows side by side. Windows therefore need an even number of columns to be
        // complete.
        return gid(part, run % 2 == 1 ? FLIP_H : 0);
    }
    default:
        // Reached by the empty room, so the back wall is drawn there and no cell of the layer is
        // left without a tile.
        return gid(BRICK);
    }
}

// Replaces the whole file. Binary mode keeps the line ends as a single newline on every platform,
// so the output is the same everywhere.
bool write_text(const fs::path& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    // Closed before the check because buffered text may only reach the disk now; a failure at this
    // point sets the stream's state, which the next line tests.
    out.close();
    if (!out) return fail("writing %s failed", path.string().c_str());
    return true;
}

// The tile layer in the CSV encoding of map editors: every row but the last
// ends in a comma.
bool make_tile_layer(const context& ctx, const fs::path& path) {
    level map;
    if (!read_level(ctx, &map)) return false;
    std::string text;
    for (int r = 0; r < LEVEL_ROWS; r++) {
        for (int c = 0; c < LEVEL_COLS; c++) {
            if (c > 0) text += ',';
            // Converted as an unsigned number, so a mirrored slope comes out as 2147483651 and not
            // as a negative value.
            text += std::to_string(cell_gid(map, r, c));
        }
        text += r + 1 < LEVEL_ROWS ? ",\n" : "\n";
    }
    return write_text(path, text);
}

// Solid ground as rectangles (each row's runs of stone, stacked where runs of
// the same columns follow each other) and one triangle per slope cell.
bool make_collision_layer(const context& ctx, const fs::path& path) {
    // The picture is read again for this asset, so each generator works on its own and none
    // depends on another having run.
    level map;
    if (!read_level(ctx, &map)) return false;
    // A rectangle in cells; both ends are inclusive, hence the + 1 when sizes are worked out
    // below.
    struct run {
        int first_col, last_col, first_row, last_row;
    };
    std::vector<run> runs;
    // Holds indices rather than pointers, because adding to runs may move its elements.
    std::vector<size_t> open_runs;  // runs that reach the previous row
    for (int r = 0; r < LEVEL_ROWS; r++) {
        std::vector<size_t> reaching;
        // Has no step of its own: the body moves c past either one other cell or a whole run of
        // stone. The run loop ends at the right border because at returns 0 there.
        for (int c = 0; c < LEVEL_COLS;) {
            if (map.at(r, c) != '#') {
                c++;
                continue;
            }
            const int first = c;
            while (map.at(r, c) == '#') c++;
            bool extended = false;
            for (size_t i : open_runs) {
                // Both ends must match. If columns 0 to 5 are stone in rows 3 and 4 and columns 0
                // to 6 in row 5, the result is two rectangles, 0,48,96,32 and 0,80,112,16.
                if (runs[i].first_col == first && runs[i].last_col == c - 1) {
                    runs[i].last_row = r;
                    reaching.push_back(i);
                    extended = true;
                }
            }
            if (!extended) {
                runs.push_back({first, c - 1, r, r});
                reaching.push_back(runs.size() - 1);
            }
        }
        // Runs that were not continued in this row drop out, so stone in the same columns below a
        // gap starts a new rectangle instead of bridging the gap.
        open_runs = reaching;
    }
    std::string text;
    char line[96];
    for (const run& b : runs) {
        // Written as x, y, width and height in pixels. Four numbers on a line mark a rectangle,
        // six a triangle.
        SDL_snprintf(line, sizeof(line), "%d,%d,%d,%d\n", b.first_col * TILE, b.first_row * TILE,
                     (b.last_col - b.first_col + 1) * TILE, (b.last_row - b.first_row + 1) * TILE);
        text += line;
    }
    // Slope cells are not '#', so no rectangle above covers them, and each gets its own triangle
    // even when several form one long slope.
    for (int r = 0; r < LEVEL_ROWS; r++) {
        for (int c = 0; c < LEVEL_COLS; c++) {
            const int x = c * TILE;
            const int y = r * TILE;
            const char kind = map.at(r, c);
            if (kind == '/') {
                // Bottom left, bottom right, top right. A cell at row 10, column 3 gives
                // 48,176,64,176,64,160.
                SDL_snprintf(line, sizeof(line), "%d,%d,%d,%d,%d,%d\n", x, y + TILE, x + TILE, y + TILE, x + TILE, y);
            } else if (kind == '\\') {
                // Top left, bottom left, bottom right, which runs round the triangle in the same
                // direction as the other slope. Row 10, column 3 gives 48,160,48,176,64,176.
                SDL_snprintf(line, sizeof(line), "%d,%d,%d,%d,%d,%d\n", x, y, x, y + TILE, x + TILE, y + TILE);
            } else {
                continue;
            }
            text += line;
        }
    }
    return write_text(path, text);
}

// Made in this order by main, which stops at the first failure, so files written before it stay in
// place. The layer's GIDs refer to the tileset's layout, so regenerate them together after
// changing tile_index.
constexpr asset ASSETS[] = {
    {"fireknight/tilemaps/old-dark-castle-interior-tileset.png", make_tileset},
    {"fireknight/tilemaps/castle-tilemap.csv", make_tile_layer},
    {"fireknight/tilemaps/castle-tilemap-collisions.csv", make_collision_layer},
};

}  // namespace

// Has external linkage although it is const, thanks to the extern declaration in asset_tool.h;
// without that, main's table could not refer to it. The span only points at ASSETS, which lives as
// long as the program.
const family CASTLE_LEVEL = {"castle_level", ASSETS};

}  // namespace asset_tool
