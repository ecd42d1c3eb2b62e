// The integer UI scale, chosen once when the window is made.
#pragma once

#include <cstdint>

inline constexpr int32_t UI_SCALE_MIN = 1;
inline constexpr int32_t UI_SCALE_MAX = 8;

int32_t ui_scale_clamp(int32_t value);
// option: the command-line value; setting: the settings value; either counts
// when above 0, else the display scale is rounded to the nearest integer.
int32_t ui_scale_pick(float display_scale, int32_t setting, int32_t option);
