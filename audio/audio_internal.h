// Test seam of the audio module: its mixer and tracks.
#pragma once

#include <SDL3_mixer/SDL_mixer.h>

#include "audio/audio.h"

MIX_Mixer* _audio_mixer();
MIX_Track* _audio_music_track();
MIX_Track* _audio_sfx_track(int32_t index);
