// The knight's animation set: fourteen clips on a 28 x 14 grid of 288 x 128
// frames, clip i on sheet row i. Plain data with no engine dependency, so the
// asset tool that draws the sheet reads this same table.
#pragma once

#include "kit/animation.h"

inline constexpr int32_t FIREKNIGHT_CLIP_COUNT = 14;

extern const animation_clip_def fireknight_clips[FIREKNIGHT_CLIP_COUNT];
extern const animation_set fireknight_animations;
