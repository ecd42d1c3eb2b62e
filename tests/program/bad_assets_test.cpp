// Every file the program opens, damaged one at a time: missing, empty, cut to
// its first half, random bytes of its size, and random bytes behind its own
// first 12 bytes (its format's signature, so that the decoder itself reads
// the garbage); the level's texts and images also get plausible content that
// is wrong. Each case starts the screen that opens the file (the fonts with
// any screen: they open before the first one) and expects either that
// screen's failure, with exactly the error lines below in the log, the
// start-up failure box and exit code 1, or, where the damaged file still
// serves, a run to its last frame with exit code 0 and no error. Either way
// the engine stops cleanly; in the sanitizer build a fault or a leak fails
// the case.
//
// The failure box waits for the user under x11, and the dummy video driver,
// under which it returns at once, cannot make the system cursors that the
// start needs before any screen is set up. So every case runs on an X server
// of its own, and the test answers the box with Return.
//
// Each case has a working directory of its own holding a link to the
// executable (title storage, through which the level's CSVs are read, is the
// executable's folder) and an assets folder of links to the built assets,
// but for the damaged file.
#include <gtest/gtest.h>
#include <SDL3/SDL.h>
#include <SDL3_image/SDL_image.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <ostream>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "support/input_driver.h"
#include "support/program.h"

namespace {

namespace fs = std::filesystem;

constexpr int PLATFORMER_STATE = 8;

constexpr const char* BOX_TITLE = "Halvorn Engine v0.0.1";

// Who opens a file, which decides how its failure is reported.
enum class owner { font, texture, tileset, sheet, tile_csv, collision_csv, music, sound };

struct asset {
    const char* file;  // under assets/
    owner kind;
    const char* screen;
    int state;
};

constexpr const char* TILESET = "fireknight/tilemaps/old-dark-castle-interior-tileset.png";
constexpr const char* TILE_CSV = "fireknight/tilemaps/castle-tilemap.csv";
constexpr const char* COLLISION_CSV = "fireknight/tilemaps/castle-tilemap-collisions.csv";
constexpr const char* SHEET = "fireknight/sprites/fireknight_288x128.png";

// Each file with each screen that opens it.
const asset ASSETS[] = {
    {"fonts/EuroStyle Normal.ttf", owner::font, "main-menu", 3},
    {"fonts/Perfect DOS VGA 437 Win.ttf", owner::font, "text-demo", 4},
    {"texture_demo/texture_a.png", owner::texture, "texture-demo", 5},
    {"texture_demo/texture_b.png", owner::texture, "texture-demo", 5},
    {TILESET, owner::tileset, "tilemap-demo", 6},
    {TILESET, owner::tileset, "logical-demo", 10},
    {TILESET, owner::tileset, "platformer-demo", PLATFORMER_STATE},
    {TILE_CSV, owner::tile_csv, "tilemap-demo", 6},
    {TILE_CSV, owner::tile_csv, "logical-demo", 10},
    {TILE_CSV, owner::tile_csv, "platformer-demo", PLATFORMER_STATE},
    {COLLISION_CSV, owner::collision_csv, "platformer-demo", PLATFORMER_STATE},
    {SHEET, owner::sheet, "sprite-demo", 7},
    {SHEET, owner::sheet, "platformer-demo", PLATFORMER_STATE},
    {"audio/music/FluffyTail.ogg", owner::music, "audio-demo", 12},
    {"audio/music/FluffyTail.mp3", owner::music, "audio-demo", 12},
    {"audio/sfx/interface/click_001.ogg", owner::sound, "audio-demo", 12},
    {"audio/sfx/interface/select_001.ogg", owner::sound, "audio-demo", 12},
    {"audio/sfx/interface/back_001.ogg", owner::sound, "audio-demo", 12},
    {"audio/sfx/interface/confirmation_001.ogg", owner::sound, "audio-demo", 12},
    {"audio/sfx/interface/error_001.ogg", owner::sound, "audio-demo", 12},
    {"audio/sfx/retro/sfx_movement_jump1.wav", owner::sound, "audio-demo", 12},
    {"audio/sfx/retro/sfx_coin_single1.wav", owner::sound, "audio-demo", 12},
    {"audio/sfx/retro/sfx_damage_hit1.wav", owner::sound, "audio-demo", 12},
    {"audio/sfx/retro/sfx_exp_short_hard1.wav", owner::sound, "audio-demo", 12},
    {"audio/sfx/retro/sfx_wpn_laser1.wav", owner::sound, "audio-demo", 12},
    {"audio/sfx/retro/sfx_sounds_fanfare1.wav", owner::sound, "audio-demo", 12},
};

enum class damage {
    missing,
    empty,
    first_half,
    first_10000_bytes,  // music only: the cut comes within the run's first second of playing
    random_bytes,
    head_then_random,   // the first 12 bytes kept, the rest random
    replaced,           // the row's own content
};

const char* damage_name(damage d) {
    switch (d) {
    case damage::missing: return "missing";
    case damage::empty: return "empty";
    case damage::first_half: return "first_half";
    case damage::first_10000_bytes: return "first_10000_bytes";
    case damage::random_bytes: return "random_bytes";
    case damage::head_then_random: return "head_then_random";
    case damage::replaced: return "replaced";
    }
    return "";
}

// Plausible content that is wrong, for the level's texts and images.
enum class content {
    none,
    header_line,         // a tile layer under a line of column names
    ragged_rows,         // a tile layer whose second row is one value short
    tile_csv_gid_past,   // a 2 x 3 layer whose largest id is one past the tileset's tiles
    one_tile,            // a tile layer of one tile: valid, and it serves
    solid_over_spawn,    // a collision layer of one solid over the whole world
    tile_layer_text,     // the real tile layer, in the collision layer's place
    png_250x128,         // a tileset that does not divide into 16 x 16 tiles
    png_16x16,           // a tileset of one tile
    png_288x128,         // one frame of the knight's sheet instead of the whole grid
};

struct bad_asset {
    std::string name;
    asset file;
    damage how;
    content what = content::none;
};

void PrintTo(const bad_asset& c, std::ostream* os) { *os << c.name; }

std::string test_name(const std::string& s) {
    std::string out;
    for (char c : s) out += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
    return out;
}

std::vector<bad_asset> all_cases() {
    std::vector<bad_asset> cases;
    auto add = [&](const asset& a, damage how, const std::string& label, content what = content::none) {
        const std::string file = fs::path(a.file).filename().string();
        cases.push_back({test_name(file + "_" + a.screen + "_" + label), a, how, what});
    };
    for (const asset& a : ASSETS) {
        const bool text_file = a.kind == owner::tile_csv || a.kind == owner::collision_csv;
        for (damage d : {damage::missing, damage::empty, damage::first_half, damage::random_bytes}) {
            add(a, d, damage_name(d));
        }
        if (!text_file) add(a, damage::head_then_random, damage_name(damage::head_then_random));
        if (a.kind == owner::music) add(a, damage::first_10000_bytes, damage_name(damage::first_10000_bytes));
        switch (a.kind) {
        case owner::tile_csv:
            add(a, damage::replaced, "header_line", content::header_line);
            add(a, damage::replaced, "ragged_rows", content::ragged_rows);
            add(a, damage::replaced, "gid_past_the_tileset", content::tile_csv_gid_past);
            add(a, damage::replaced, "one_tile", content::one_tile);
            break;
        case owner::collision_csv:
            add(a, damage::replaced, "tile_layer_in_its_place", content::tile_layer_text);
            add(a, damage::replaced, "solid_over_the_spawn", content::solid_over_spawn);
            break;
        case owner::tileset:
            add(a, damage::replaced, "250x128_image", content::png_250x128);
            add(a, damage::replaced, "one_tile_image", content::png_16x16);
            break;
        case owner::sheet:
            add(a, damage::replaced, "one_frame_image", content::png_288x128);
            break;
        default:
            break;
        }
    }
    return cases;
}

// ---------------------------------------------------------------------------
// Making the damaged file

std::string read_bytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream buffer;
    buffer << in.rdbuf();
    return buffer.str();
}

// Random bytes from a fixed seed, so that every run damages a file alike.
std::string random_bytes(size_t count) {
    std::mt19937 generator(16);
    std::string bytes(count, '\0');
    for (char& b : bytes) b = static_cast<char>(generator() & 0xFF);
    return bytes;
}

std::string png_of_size(int width, int height) {
    SDL_Surface* surface = SDL_CreateSurface(width, height, SDL_PIXELFORMAT_RGBA32);
    if (!surface) return {};
    SDL_FillSurfaceRect(surface, nullptr, SDL_MapSurfaceRGBA(surface, 90, 60, 120, 255));
    SDL_IOStream* io = SDL_IOFromDynamicMem();
    std::string bytes;
    if (io && IMG_SavePNG_IO(surface, io, false)) {
        const Sint64 size = SDL_GetIOSize(io);
        bytes.resize(static_cast<size_t>(size));
        SDL_SeekIO(io, 0, SDL_IO_SEEK_SET);
        SDL_ReadIO(io, bytes.data(), bytes.size());
    }
    SDL_CloseIO(io);
    SDL_DestroySurface(surface);
    return bytes;
}

// The tiles a tileset image holds at 16 x 16, from its PNG header.
uint32_t tileset_tiles(const std::string& png) {
    auto be32 = [&](size_t at) {
        return static_cast<uint32_t>(static_cast<unsigned char>(png[at])) << 24 |
               static_cast<uint32_t>(static_cast<unsigned char>(png[at + 1])) << 16 |
               static_cast<uint32_t>(static_cast<unsigned char>(png[at + 2])) << 8 |
               static_cast<uint32_t>(static_cast<unsigned char>(png[at + 3]));
    };
    return png.size() < 24 ? 0 : (be32(16) / 16) * (be32(20) / 16);
}

std::string damaged_bytes(const bad_asset& c, const std::string& original) {
    switch (c.how) {
    case damage::missing:
    case damage::empty: return {};
    case damage::first_half: return original.substr(0, original.size() / 2);
    case damage::first_10000_bytes: return original.substr(0, 10000);
    case damage::random_bytes: return random_bytes(original.size());
    case damage::head_then_random: return original.substr(0, 12) + random_bytes(original.size() - 12);
    case damage::replaced: break;
    }
    switch (c.what) {
    case content::header_line: return "gid,gid,gid\n1,2,3\n";
    case content::ragged_rows: return "1,2,3\n4,5\n";
    case content::one_tile: return "1\n";
    case content::solid_over_spawn: return "0,0,1920,544\n";
    case content::tile_csv_gid_past: {
        const uint32_t tiles = tileset_tiles(read_bytes(fs::path(HALVORN_ASSETS_PATH) / TILESET));
        return "1,2,3\n4,5," + std::to_string(tiles + 1) + "\n";
    }
    case content::tile_layer_text: return read_bytes(fs::path(HALVORN_ASSETS_PATH) / TILE_CSV);
    case content::png_250x128: return png_of_size(250, 128);
    case content::png_16x16: return png_of_size(16, 16);
    case content::png_288x128: return png_of_size(288, 128);
    case content::none: break;
    }
    return {};
}

// The built assets as a tree of real folders holding links to the built
// files, but for the damaged one, which is written in its place or left out.
void lay_out_assets(const program_dir& dir, const bad_asset& c, const std::string& bytes) {
    const fs::path source = HALVORN_ASSETS_PATH;
    const fs::path target = dir.file("assets");
    fs::remove(target);
    fs::create_directory(target);
    for (const auto& entry : fs::recursive_directory_iterator(source)) {
        const fs::path relative = fs::relative(entry.path(), source);
        if (entry.is_directory()) {
            fs::create_directories(target / relative);
        } else if (relative != fs::path(c.file.file)) {
            fs::create_symlink(entry.path(), target / relative);
        }
    }
    if (c.how != damage::missing) dir.write_file("assets/" + std::string(c.file.file), bytes);
}

// ---------------------------------------------------------------------------
// What each case expects

struct error_line {
    std::string text;     // after "ERROR: "
    bool reason_follows;  // the decoding library's reason follows the text
};

struct outcome {
    bool runs = false;
    std::vector<error_line> errors;   // the log's error lines, all of them, in order
    std::vector<std::string> lines;   // further lines the log holds
};

// Values of a line of a comma-separated layer: empty fields do not count.
int values_on(const std::string& line) {
    int values = 0;
    std::stringstream fields(line);
    std::string field;
    while (std::getline(fields, field, ',')) values += field.empty() ? 0 : 1;
    return values;
}

std::vector<std::string> non_empty_lines(const std::string& text) {
    std::vector<std::string> lines;
    std::stringstream in(text.substr(0, text.find('\0')));
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty()) lines.push_back(line);
    }
    return lines;
}

// The layer's format: a line of four values is a rectangle, six a slope;
// the text ends at its first NUL.
std::string collision_loaded_line(const std::string& text) {
    int rects = 0;
    int slopes = 0;
    for (const std::string& line : non_empty_lines(text)) {
        const int values = values_on(line);
        rects += values == 4 ? 1 : 0;
        slopes += values == 6 ? 1 : 0;
    }
    return "[PLATFORMER_DEMO] Loaded " + std::to_string(rects) + " rect colliders and " + std::to_string(slopes) +
           " slopes from assets/" + COLLISION_CSV;
}

// The largest tile id of a layer, flag bits removed.
uint32_t largest_tile_id(const std::string& csv) {
    uint32_t largest = 0;
    for (const std::string& line : non_empty_lines(csv)) {
        std::stringstream fields(line);
        std::string field;
        while (std::getline(fields, field, ',')) {
            if (!field.empty()) largest = std::max(largest, static_cast<uint32_t>(std::stoul(field)) & 0x0FFFFFFFu);
        }
    }
    return largest;
}

outcome expected(const bad_asset& c, const std::string& original, const std::string& bytes) {
    const std::string path = "assets/" + std::string(c.file.file);
    const bool missing = c.how == damage::missing;
    const std::string not_found = "Couldn't open " + path + ": No such file or directory";
    auto fails = [](std::string text, bool reason) { return outcome{false, {{std::move(text), reason}}, {}}; };
    auto loader = [&](const std::string& prefix) { return missing ? fails(prefix + not_found, false) : fails(prefix, true); };
    const std::string parse_failed = "[TILEMAP] Could not parse tile layer: " + path;

    if (c.how == damage::replaced) {
        switch (c.what) {
        case content::header_line:
            return {false, {{"[TILE_GRID] Malformed value on CSV line 1", false}, {parse_failed, false}}, {}};
        case content::ragged_rows:
            return {false, {{"[TILE_GRID] CSV line 2 has 2 values, expected 3", false}, {parse_failed, false}}, {}};
        case content::one_tile: return {true, {}, {}};
        case content::solid_over_spawn:
            return {false,
                    {{"[PLATFORMER_DEMO] Spawn at (100, 416) is inside a collider", false}},
                    {collision_loaded_line(bytes)}};
        case content::tile_csv_gid_past: {
            const uint32_t tiles = tileset_tiles(read_bytes(fs::path(HALVORN_ASSETS_PATH) / TILESET));
            return fails("[TILEMAP] The map uses GID " + std::to_string(tiles + 1) + " but the tileset only holds " +
                             std::to_string(tiles) + " tiles from GID 1, so the highest it can draw is " +
                             std::to_string(tiles),
                         false);
        }
        case content::tile_layer_text:
            // Every row of the tile layer holds far more than six values, so
            // every line is dropped: no ground, and the knight falls and
            // respawns for the whole run.
            return {true, {}, {collision_loaded_line(bytes)}};
        case content::png_250x128:
            return fails("[TILEMAP] Tileset " + path +
                             " is 250x128, which does not divide by 16x16. Tileset margin and spacing are not supported.",
                         false);
        case content::png_16x16: {
            // The tileset loads first and passes; the layer then uses ids past its one tile.
            const uint32_t used = largest_tile_id(read_bytes(fs::path(HALVORN_ASSETS_PATH) / TILE_CSV));
            return fails("[TILEMAP] The map uses GID " + std::to_string(used) +
                             " but the tileset only holds 1 tiles from GID 1, so the highest it can draw is 1",
                         false);
        }
        case content::png_288x128:
            return fails("[SPRITE_SHEET] " + path +
                             " is 288x128, but its set describes a 28x14 grid of 288x128 frames, which is 8064x1792: "
                             "the file is not a sheet of that grid",
                         false);
        case content::none: break;
        }
        return {};
    }

    switch (c.file.kind) {
    case owner::font:
        // A cut font may still open in the font library, which then draws
        // its glyphs blank; the font module refuses a file cut inside a table.
        return missing ? fails("[FONTS] Font file not found (" + path + ")", false)
                       : fails("[FONTS] Font loading failed, error: ", true);
    case owner::texture: return loader("[TEXTURE_DEMO] IMG_LoadTexture failed, error: ");
    case owner::tileset: return loader("[TILEMAP] IMG_LoadTexture failed for " + path + ", error: ");
    case owner::sheet: return loader("[SPRITE_SHEET] IMG_LoadTexture failed for " + path + ", error: ");
    case owner::tile_csv:
        if (missing) return fails("[STORAGE] Error reading file: " + path + ", file not found or permission error.", false);
        if (c.how == damage::empty) return fails("[STORAGE] Error determining file size or file is empty: " + path, false);
        if (c.how == damage::first_half) {
            // The cut falls inside a row, which then has fewer values than
            // the first; the layer has no blank lines to leave out of the count.
            const std::vector<std::string> rows = non_empty_lines(bytes);
            return {false,
                    {{"[TILE_GRID] CSV line " + std::to_string(rows.size()) + " has " +
                          std::to_string(values_on(rows.back())) + " values, expected " +
                          std::to_string(values_on(non_empty_lines(original).front())),
                      false},
                     {parse_failed, false}},
                    {}};
        }
        // Random bytes hold more than digits, commas and blanks on their first line.
        return {false, {{"[TILE_GRID] Malformed value on CSV line 1", false}, {parse_failed, false}}, {}};
    case owner::collision_csv:
        if (missing) return fails("[STORAGE] Error reading file: " + path + ", file not found or permission error.", false);
        if (c.how == damage::empty) return fails("[STORAGE] Error determining file size or file is empty: " + path, false);
        // Any readable text loads: lines of other value counts are skipped
        // and fields that are not numbers read as 0. The half keeps the upper
        // solids but not the floor under the spawn, and the random bytes make
        // no shape that reaches the spawn, so the knight falls and respawns.
        return {true, {}, {collision_loaded_line(bytes)}};
    case owner::music:
        // Music is decoded while it plays: a cut file opens, plays up to the
        // cut and starts over from its beginning, as a loop does.
        if (c.how == damage::first_half || c.how == damage::first_10000_bytes) return {true, {}, {}};
        return loader("[AUDIO] Unable to load " + path + ", error: ");
    case owner::sound:
        // Effects are decoded whole at load: the Vorbis decoder reports a cut
        // stream as malformed, while the WAV reader gives the frames that are there.
        if (c.how == damage::first_half && fs::path(c.file.file).extension() == ".wav") return {true, {}, {}};
        return loader("[AUDIO] Unable to load " + path + ", error: ");
    }
    return {};
}

// ---------------------------------------------------------------------------
// Running a case

// Answers the start-up failure box with Return. It opens after the engine has
// stopped and its window closed, so from the engine's last line on a window
// of that title is the box. xdotool cannot match the box's UTF-8 title, so
// every shown window's name is read instead. True when a box was answered
// before the program ended.
bool answer_failure_box(const private_display& display, const program_dir& dir, const running_program& program) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    bool answered = false;
    while (!program.done() && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        if (!contains_line(dir.read_file("halvorn-engine.log"), "[ENGINE] SDL3 shutdown")) continue;
        std::string windows;
        display.xdotool({"search", "--onlyvisible", "--classname", ""}, &windows, 5);
        for (const std::string& window : split_lines(windows)) {
            std::string name;
            if (!display.xdotool({"getwindowname", window}, &name, 5) || name != std::string(BOX_TITLE) + "\n") continue;
            if (display.xdotool({"windowfocus", "--sync", window}, nullptr, 5) && display.xdotool({"key", "Return"})) {
                answered = true;
            }
        }
    }
    return answered;
}

bool matches(const std::string& line, const error_line& want) {
    const std::string text = "ERROR: " + want.text;
    return want.reason_follows ? line.size() > text.size() && line.rfind(text, 0) == 0 : line == text;
}

// The run against what its case expects; the log is shown once by the caller.
void expect_outcome(const outcome& want, const program_result& run, bool answered, int state) {
    EXPECT_FALSE(run.timed_out);
    EXPECT_EQ(run.exit_code, want.runs ? 0 : 1);
    EXPECT_EQ(answered, !want.runs) << (want.runs ? "a failure box was shown" : "no failure box was shown");
    const auto lines = split_lines(run.log);
    EXPECT_TRUE(!lines.empty() && lines.back() == "[ENGINE] SDL3 shutdown") << "the engine did not stop";
    std::vector<std::string> errors;
    for (const std::string& line : lines) {
        if (line.rfind("ERROR: ", 0) == 0) errors.push_back(line);
    }
    bool same = errors.size() == want.errors.size();
    for (size_t i = 0; same && i < errors.size(); i++) same = matches(errors[i], want.errors[i]);
    std::string wanted;
    for (const error_line& e : want.errors) wanted += "\n  ERROR: " + e.text + (e.reason_follows ? "<reason>" : "");
    EXPECT_TRUE(same) << "expected exactly these error lines:" << (wanted.empty() ? " none" : wanted);
    for (const std::string& line : want.lines) EXPECT_GE(find_line(lines, line), 0) << line;
    const std::string s = std::to_string(state);
    EXPECT_EQ(find_line(lines, "[ENGINE] DEBUG: GAME STATE HANDLED: " + s) >= 0, want.runs) << "screen set up";
    if (want.runs) {
        EXPECT_GE(find_line(lines, "[ENGINE] DEBUG: GAME STATE: " + s + " -> 2"), 0) << "quit at the end";
    }
}

class BadAsset : public ::testing::TestWithParam<bad_asset> {};

TEST_P(BadAsset, FailsWithItsOwnersMessageOrServes) {
    const bad_asset& c = GetParam();
    const std::string original = read_bytes(fs::path(HALVORN_ASSETS_PATH) / c.file.file);
    ASSERT_FALSE(original.empty()) << c.file.file;
    const std::string bytes = damaged_bytes(c, original);
    ASSERT_TRUE(c.how != damage::replaced || !bytes.empty()) << "no content made";
    const outcome want = expected(c, original, bytes);

    private_display display;
    ASSERT_TRUE(display.ok()) << "Xvfb did not start";
    program_dir dir;
    lay_out_assets(dir, c, bytes);
    const int frames = c.how == damage::first_10000_bytes ? 120 : 30;
    program_options options = with_args({"--screen", c.file.screen, "--quit-at", std::to_string(frames),
                                         "--window-size", "640x360", "--no-config-save"});
    options.env.push_back({"DISPLAY", display.name()});
    options.program_in_dir = true;
    running_program program(dir, options);
    const bool answered = answer_failure_box(display, dir, program);
    const program_result& run = program.finish();
    expect_outcome(want, run, answered, c.file.state);
    if (HasFailure()) std::cerr << "--- log ---\n" << run.log;
}

INSTANTIATE_TEST_SUITE_P(EveryFile, BadAsset, ::testing::ValuesIn(all_cases()),
                         [](const ::testing::TestParamInfo<bad_asset>& info) { return info.param.name; });

}  // namespace
