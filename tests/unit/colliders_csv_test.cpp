// Collision layers read through title storage into the collider sets.
#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/storage.h"
#include "kit/colliders.h"
#include "tests/support/log_capture.h"
#include "tests/support/temp_dir.h"

namespace fs = std::filesystem;

namespace {

using rect_values = std::array<float, 4>;
using tri_values = std::array<float, 6>;
using circle_values = std::array<float, 3>;
using point_values = std::array<float, 2>;

// A plain copy of the four sets. Arrays and vectors compare with ==, so one EXPECT_EQ checks a
// whole kind. A member left out of an initialiser stays empty, so a test names just the kinds it
// expects.
struct shapes {
    std::vector<rect_values> rects = {};
    std::vector<tri_values> tris = {};
    std::vector<circle_values> circles = {};
    std::vector<point_values> points = {};
};

// Title storage resolves against the test program's folder: each test writes
// its files into a folder of its own there.
class CollisionCsv : public ::testing::Test {
protected:
    // A fatal failure here keeps the test body from running, so the tests use the storage and the
    // sets without checking them again.
    void SetUp() override {
        dir_ = make_temp_dir(fs::path(SDL_GetBasePath()), "collision-csv-");
        ASSERT_FALSE(dir_.empty());
        ASSERT_TRUE(storage_setup());
        rects_ = colliders_new_rects();
        tris_ = colliders_new_tris();
        circles_ = colliders_new_circles();
        points_ = colliders_new_points();
    }
    // The cleanup calls release the element buffers but not the records, so the records are freed
    // after them. The removal takes an error_code so that a folder that cannot be deleted does not
    // throw out of the teardown.
    void TearDown() override {
        storage_cleanup();
        colliders_rects_cleanup(rects_);
        colliders_tris_cleanup(tris_);
        colliders_circles_cleanup(circles_);
        colliders_points_cleanup(points_);
        for (void* set : {static_cast<void*>(rects_), static_cast<void*>(tris_), static_cast<void*>(circles_),
                          static_cast<void*>(points_)}) {
            SDL_free(set);
        }
        std::error_code ignored;
        if (!dir_.empty()) fs::remove_all(dir_, ignored);
    }

    // Writes a file and answers its path in title storage.
    std::string file(const std::string& name, const std::string& bytes) {
        // The stream is a temporary that closes at the end of this statement, so the bytes are
        // written out before a load opens the file. Binary mode keeps "\n" and "\r\n" as the tests
        // spell them.
        std::ofstream(dir_ / name, std::ios::binary) << bytes;
        return (dir_.filename() / name).generic_string();
    }
    bool load(const std::string& path, float scale = 1.0f) {
        return colliders_load_csv(rects_, tris_, circles_, points_, path.c_str(), scale);
    }
    shapes loaded() const {
        shapes s;
        for (int32_t i = 0; i < rects_->count; i++) {
            const SDL_FRect& r = rects_->items[i];
            s.rects.push_back({r.x, r.y, r.w, r.h});
        }
        for (int32_t i = 0; i < tris_->count; i++) {
            const tri& t = tris_->items[i];
            s.tris.push_back({t.a.x, t.a.y, t.b.x, t.b.y, t.c.x, t.c.y});
        }
        for (int32_t i = 0; i < circles_->count; i++) {
            const circle& c = circles_->items[i];
            s.circles.push_back({c.x, c.y, c.radius});
        }
        for (int32_t i = 0; i < points_->count; i++) s.points.push_back({points_->items[i].x, points_->items[i].y});
        return s;
    }
    // Compares floats exactly and by position, so the order within a set counts as well as its
    // contents.
    void expect_loaded(const shapes& expected, const std::string& label) const {
        const shapes got = loaded();
        EXPECT_EQ(got.rects, expected.rects) << label;
        EXPECT_EQ(got.tris, expected.tris) << label;
        EXPECT_EQ(got.circles, expected.circles) << label;
        EXPECT_EQ(got.points, expected.points) << label;
    }

    fs::path dir_;
    colliders_rects* rects_ = nullptr;
    colliders_tris* tris_ = nullptr;
    colliders_circles* circles_ = nullptr;
    colliders_points* points_ = nullptr;
};

// Two values make a point, three a circle, four a rectangle and six a triangle; another count
// makes nothing, yet the load succeeds. The rows share the fixture's sets, so shapes left over
// from one row would fail the next.
TEST_F(CollisionCsv, LinesBecomeShapesByTheirCountOfValues) {
    struct row {
        const char* label;
        std::string text;
        float scale;
        shapes expected;
    };
    // A run of commas separates like a single one: "16,,32,48,8" has four values and ",,," has
    // none. A field gives its leading number, or 0 without one, so "1e" is 1 and "+-1" is 0. The
    // finite check covers the scaled value too: 3e38 times 3 is beyond a float and becomes 0,
    // while the 1 beside it becomes 3.
    const std::vector<row> rows = {
        {"rectangle", "16,32,48,8\n", 1.0f, {.rects = {{16, 32, 48, 8}}}},
        {"rectangle at scale 3", "16,32,48,8\n", 3.0f, {.rects = {{48, 96, 144, 24}}}},
        {"triangle", "0,100,50,100,50,60\n", 1.0f, {.tris = {{0, 100, 50, 100, 50, 60}}}},
        {"circle and point", "10,20,5\n7,9", 1.0f, {.circles = {{10, 20, 5}}, .points = {{7, 9}}}},
        {"7, 5 and 1 values", "1,2,3,4,5,6,7\n1,2,3,4,5\n9\n", 1.0f, {}},
        {"runs of commas", "16,,32,48,8\n,16,32,48,8,\n,,,\n", 1.0f, {.rects = {{16, 32, 48, 8}, {16, 32, 48, 8}}}},
        {"a blank field", "1,2, ,4\n", 1.0f, {.rects = {{1, 2, 0, 4}}}},
        {"a header of words", "x,y,width,height\n", 1.0f, {.rects = {{0, 0, 0, 0}}}},
        // The CR stays in the last field: after a trailing comma it is a fifth value.
        {"CR LF lines", "16,32,48,8\r\n10,20,5\r\n16,32,48,8,\r\n\r\n", 1.0f,
         {.rects = {{16, 32, 48, 8}}, .circles = {{10, 20, 5}}}},
        {"an exponent and trailing letters", "1.5e1,2abc\n", 1.0f, {.points = {{15, 2}}}},
        {"numeric prefixes", "  7,+3\n-2.5,.5e1\n1e,+-1\n", 1.0f, {.points = {{7, 3}, {-2.5f, 5}, {1, 0}}}},
        {"values that are not finite", "nan,5\ninf,-infinity,1e999,1e39\n", 1.0f,
         {.rects = {{0, 0, 0, 0}}, .points = {{0, 5}}}},
        {"a value that overflows once scaled", "3e38,1\n", 3.0f, {.points = {{0, 3}}}},
        {"file order", "1,1,1,1\n0,0,1,0,0,1\n2,2,2,2\n", 1.0f,
         {.rects = {{1, 1, 1, 1}, {2, 2, 2, 2}}, .tris = {{0, 0, 1, 0, 0, 1}}}},
        {"blank lines only", "\n\n\n", 1.0f, {}},
    };
    log_capture log;
    int n = 0;
    for (const row& r : rows) {
        EXPECT_TRUE(load(file("row" + std::to_string(n++) + ".csv", r.text), r.scale)) << r.label;
        expect_loaded(r.expected, r.label);
    }
    // One capture spans the whole table: lines that make no shape are not reported as errors.
    EXPECT_TRUE(log.errors().empty());
}

TEST_F(CollisionCsv, ShapesWithoutASetAreDroppedSilently) {
    const std::string path = file("mixed.csv", "10,20,5\n16,32,48,8\n7,9\n0,0,1,0,0,1\n");
    log_capture log;
    ASSERT_TRUE(colliders_load_csv(rects_, tris_, nullptr, nullptr, path.c_str(), 1.0f));
    expect_loaded({.rects = {{16, 32, 48, 8}}, .tris = {{0, 0, 1, 0, 0, 1}}}, "rectangles and triangles only");
    // circles_ was not passed to the first load, so its count of 1 comes from this one.
    ASSERT_TRUE(colliders_load_csv(nullptr, nullptr, circles_, nullptr, path.c_str(), 1.0f));
    EXPECT_EQ(circles_->count, 1);
    EXPECT_TRUE(log.lines().empty());
}

// The first file fills the four kinds and the second holds a rectangle alone, so the kinds it does
// not mention must be emptied too.
TEST_F(CollisionCsv, ASecondLoadReplacesTheFirst) {
    ASSERT_TRUE(load(file("first.csv", "1,1,1,1\n2,2,2,2\n0,0,1,0,0,1\n5,5,1\n3,3\n")));
    ASSERT_TRUE(load(file("second.csv", "9,9,9,9\n")));
    expect_loaded({.rects = {{9, 9, 9, 9}}}, "second load");
}

TEST_F(CollisionCsv, AFileThatCannotBeReadFailsWithTheSetsEmpty) {
    const std::string empty = file("empty.csv", "");
    const std::string missing = (dir_.filename() / "missing.csv").generic_string();
    log_capture log;
    for (const std::string& path : {empty, missing}) {
        // The sets are filled again before each failing load, or they could still be empty from
        // the round before. An empty file fails, whereas the file of blank lines in the table
        // above loads with no shapes.
        ASSERT_TRUE(load(file("full.csv", "1,1,1,1\n0,0,1,0,0,1\n5,5,1\n3,3\n")));
        EXPECT_FALSE(load(path)) << path;
        expect_loaded({}, path);
    }
    EXPECT_EQ(log.errors(),
              (std::vector<std::string>{
                  "ERROR: [STORAGE] Error determining file size or file is empty: " + empty,
                  "ERROR: [STORAGE] Error reading file: " + missing + ", file not found or permission error."}));
}

}  // namespace
