// The tilemap screen: the castle level three times enlarged from its
// top-left corner on the first frame, as a map editor would draw it; opened
// from the menu and left with Escape; a missing tileset failing the set-up.
#include <gtest/gtest.h>

#include <SDL3_image/SDL_image.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/keyed_run.h"
#include "support/program.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* TILEMAPS = HALVORN_ASSETS_PATH "/fireknight/tilemaps/";

// The generated level as a map editor reads it: GIDs row by row.
std::vector<std::vector<uint32_t>> read_layer() {
    std::ifstream in(std::string(TILEMAPS) + "castle-tilemap.csv");
    std::vector<std::vector<uint32_t>> rows;
    std::string line;
    while (std::getline(in, line)) {
        std::vector<uint32_t> row;
        std::istringstream fields(line);
        std::string field;
        while (std::getline(fields, field, ',')) {
            if (!field.empty()) row.push_back(static_cast<uint32_t>(std::stoul(field)));
        }
        rows.push_back(row);
    }
    return rows;
}

// The colour a map editor shows at (x, y) of a 16 x 16 tile placed with
// the GID: the diagonal flip first, then the horizontal and the vertical,
// undone here in the reverse order to find the tileset pixel.
SDL_Color editor_pixel(const image& tileset, uint32_t gid, int x, int y) {
    const uint32_t id = gid & 0x0FFFFFFFu;
    if (id == 0) return {0, 0, 0, 255};
    if (gid & 0x40000000u) y = 15 - y;
    if (gid & 0x80000000u) x = 15 - x;
    if (gid & 0x20000000u) std::swap(x, y);
    const int columns = tileset.width() / 16;
    const int index = static_cast<int>(id) - 1;
    return tileset.at(index % columns * 16 + x, index / columns * 16 + y);
}

TEST(TilemapDemoProgram, FirstFrameShowsTheLevelFromItsTopLeftCornerThreeTimesEnlarged) {
    program_dir dir;
    const program_result run =
        run_program(dir, with_args({"--screen", "tilemap-demo", "--capture-at", "1", "--quit-at", "1",
                                    "--no-config-save", "--window-size", "800x450"}));
    ASSERT_FALSE(run.timed_out);
    ASSERT_EQ(run.exit_code, 0) << run.log;
    const auto files = dir.list("captures");
    ASSERT_EQ(files.size(), 1u) << run.log;
    const image shot(files[0]);
    ASSERT_TRUE(shot.ok());
    ASSERT_EQ(shot.width(), 800);
    ASSERT_EQ(shot.height(), 450);

    const image tileset(std::string(TILEMAPS) + "old-dark-castle-interior-tileset.png");
    ASSERT_TRUE(tileset.ok());
    const auto layer = read_layer();
    ASSERT_EQ(layer.size(), 34u);
    ASSERT_EQ(layer[0].size(), 120u);
    int wrong = 0;
    for (int y = 0; y < shot.height(); y++) {
        for (int x = 0; x < shot.width(); x++) {
            const uint32_t gid = layer[static_cast<size_t>(y / 48)][static_cast<size_t>(x / 48)];
            const SDL_Color want = editor_pixel(tileset, gid, x % 48 / 3, y % 48 / 3);
            const SDL_Color got = shot.at(x, y);
            if (!same_colour(got, want) && wrong++ < 5) {
                ADD_FAILURE() << "pixel " << x << "," << y << " of cell " << y / 48 << "," << x / 48 << " (GID " << gid
                              << ") is " << int(got.r) << "," << int(got.g) << "," << int(got.b) << " not "
                              << int(want.r) << "," << int(want.g) << "," << int(want.b);
            }
        }
    }
    EXPECT_EQ(wrong, 0);
}

TEST(TilemapDemoProgram, OpensFromTheMenuAndEscapeReturnsToIt) {
    keyed_run session;
    session.start({"--no-config-save"}, 3);
    ASSERT_TRUE(session.display.keys({"Down", "Down", "Return"}));
    ASSERT_TRUE(session.wait_for_screen(6))
        << session.dir.read_file("halvorn-engine.log");
    ASSERT_TRUE(session.display.keys({"Escape"}));
    ASSERT_TRUE(session.wait_for_screen(3))
        << session.dir.read_file("halvorn-engine.log");
    ASSERT_TRUE(session.display.keys({"ctrl+q"}));
    const program_result& run = session.finish();
    EXPECT_EQ(run.log.find("ERROR: "), std::string::npos) << run.log;
}

// Opened from the menu, a failing set-up is a screen switch, which ends the
// run with exit code 1; the clean-up frees the half-built level.
TEST(TilemapDemoProgram, AMissingTilesetFailsTheSetUpAndTheRun) {
    keyed_run session;
    const program_dir& dir = session.dir;
    fs::remove(dir.file("assets"));
    fs::copy(HALVORN_ASSETS_PATH, dir.file("assets"), fs::copy_options::recursive);
    fs::remove(dir.file("assets/fireknight/tilemaps/old-dark-castle-interior-tileset.png"));

    session.start({"--no-config-save"}, 3);
    ASSERT_TRUE(session.display.keys({"Down", "Down", "Return"}));
    const program_result& run = session.program->finish();
    ASSERT_FALSE(run.timed_out);
    EXPECT_EQ(run.exit_code, 1) << run.output;
    const auto lines = split_lines(run.log);
    int reports = 0;
    for (const std::string& line : lines) {
        reports += line.rfind("ERROR: [TILEMAP] IMG_LoadTexture failed for "
                              "assets/fireknight/tilemaps/old-dark-castle-interior-tileset.png, error: ",
                              0) == 0;
    }
    EXPECT_EQ(reports, 1) << run.log;
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back(), "[ENGINE] SDL3 shutdown");
}

}  // namespace
