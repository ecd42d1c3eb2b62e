#include "audio/audio.h"

// Start-up version: the program runs silent until the mixer is built.
bool audio_setup() { return true; }
void audio_cleanup() {}
float audio_volume(audio_bus) { return 0.0f; }
void audio_set_volume(audio_bus, float) {}
MIX_Audio* audio_load(const char*, bool) { return nullptr; }
MIX_Audio* audio_load_samples(const float*, int32_t, int32_t, int32_t) { return nullptr; }
void audio_free(MIX_Audio** slot) { *slot = nullptr; }
bool audio_play_sfx(MIX_Audio*) { return false; }
bool audio_play_music(MIX_Audio*, int32_t) { return false; }
void audio_stop_music(int32_t) {}
bool audio_music_playing() { return false; }
