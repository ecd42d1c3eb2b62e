// Mixer, volume buses and playback.
#pragma once

#include <cstdint>

enum audio_bus : int32_t {
    AUDIO_BUS_MASTER = 0,
    AUDIO_BUS_MUSIC = 1,
    AUDIO_BUS_SFX = 2,
    AUDIO_BUS_COUNT = 3
};

bool audio_setup();
void audio_cleanup();
