// Sound presets and seeded rendering: a preset and a 64-bit seed become a
// playable mono 44100 Hz sound.
#pragma once

#include <cstdint>

#include "audio/audio.h"

// Index into sfx_presets, 0 to 6.
typedef int32_t sfx_preset_id;
inline constexpr int32_t SFX_PRESET_COUNT = 7;

// The preset's name from sfx_presets.
const char* sfx_preset_name(sfx_preset_id preset);
// Renders the preset from the seed: the frame count, 0 on failure; *out
// receives a buffer the caller frees with SDL_free, or null.
int32_t sfx_render(sfx_preset_id preset, uint64_t seed, float** out);
// Renders and loads the preset as a sound the caller owns, or null.
MIX_Audio* sfx_generate(sfx_preset_id preset, uint64_t seed);
