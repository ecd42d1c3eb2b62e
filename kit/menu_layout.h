// Arithmetic of a column-major menu grid: item i stands in column i / rows
// and row i % rows.
#pragma once

#include <cstdint>

// Whole rows of row_height that fit into the available height; at least 1.
int32_t menu_layout_rows(float available, float row_height);
// The same row delta columns away, clamped to the last item when that column
// is shorter; index unchanged when there is no such column. rows >= 1.
int32_t menu_layout_step_column(int32_t index, int32_t count, int32_t rows, int32_t delta);
