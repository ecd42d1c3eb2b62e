// Rows per column and sideways steps of the column-major menu grid.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "kit/menu_layout.h"

namespace {

TEST(MenuLayout, RowsTruncateAndNeverFallBelowOne) {
    struct row {
        float available;
        float row_height;
        int32_t rows;
    };
    const row rows[] = {
        {300, 35, 8},  {280, 35, 8},  {279.9f, 35, 7}, {150, 35, 4},  {70, 35, 2},
        {69.9f, 35, 1}, {20, 35, 1},  {0, 35, 1},      {-10, 35, 1},  {NAN, 35, 1},
        {300, 0, 1},   {-300, 0, 1},  {std::numeric_limits<float>::infinity(), 35, 1},
        {1e20f, 1, 1},
    };
    for (const row& r : rows) {
        EXPECT_EQ(menu_layout_rows(r.available, r.row_height), r.rows) << r.available << " / " << r.row_height;
    }
}

TEST(MenuLayout, StepColumnKeepsRowClampsAndNeverWraps) {
    struct row {
        int32_t index;
        int32_t rows;
        int32_t delta;
        int32_t expected;
    };
    const row rows[] = {
        // 8 rows: columns of 8 and 3 items.
        {2, 8, 1, 10},   // same row in the next column
        {5, 8, 1, 10},   // that column is shorter: the last item
        {9, 8, 1, 9},    // no third column
        {9, 8, -1, 1},
        {3, 8, -1, 3},   // no column to the left
        {0, 8, -1, 0},
        {10, 8, 1, 10},
        // 4 rows: columns of 4, 4 and 3.
        {3, 4, 1, 7},
        {7, 4, 1, 10},   // row 3 missing in the third column
        {1, 4, 2, 9},
        {9, 4, -2, 1},
        // 1 row: every item is its own column.
        {4, 1, 1, 5},
        {10, 1, 1, 10},
        {0, 1, -1, 0},
        // One column: sideways steps change nothing.
        {4, 11, 1, 4},
        {4, 40, -1, 4},
        // Far steps find no column instead of wrapping round the integers.
        {9, 8, std::numeric_limits<int32_t>::max(), 9},
        {2, 8, std::numeric_limits<int32_t>::min(), 2},
    };
    for (const row& r : rows) {
        EXPECT_EQ(menu_layout_step_column(r.index, 11, r.rows, r.delta), r.expected)
            << "index " << r.index << " rows " << r.rows << " delta " << r.delta;
    }
}

}  // namespace
