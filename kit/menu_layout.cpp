#include "kit/menu_layout.h"

int32_t menu_layout_rows(float available, float row_height) {
    const float rows = available / row_height;
    // Below one row, negative, NaN and out-of-range quotients all give 1.
    if (!(rows >= 1.0f) || !(rows < 2147483648.0f)) return 1;
    return static_cast<int32_t>(rows);
}

int32_t menu_layout_step_column(int32_t index, int32_t count, int32_t rows, int32_t delta) {
    // Widened so that a far step cannot overflow into an existing column.
    const int64_t target_column = static_cast<int64_t>(index / rows) + delta;
    const int32_t last_column = (count - 1) / rows;
    if (target_column < 0 || target_column > last_column) return index;
    const int32_t candidate = static_cast<int32_t>(target_column) * rows + index % rows;
    return candidate < count ? candidate : count - 1;
}
