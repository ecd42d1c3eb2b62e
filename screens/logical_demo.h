// Logical resolution demonstration: the castle level at one tileset pixel per
// logical pixel of a 256 x 144 view, framed and labelled, under a label drawn
// at the window's own resolution. P or Start pauses the pan.
#pragma once

#include <cstdint>

inline constexpr int32_t LOGICAL_DEMO_WIDTH = 256;
inline constexpr int32_t LOGICAL_DEMO_HEIGHT = 144;

bool logical_demo_setup();
void logical_demo_fixed_update(double dt);
void logical_demo_tick();
void logical_demo_cleanup();
