// Mixer, volume buses and playback: one music track, sixteen effect tracks
// and three volume buses kept in the settings.
#pragma once

#include <cstdint>

// SDL3_mixer's sound data (SDL3_mixer/SDL_mixer.h), named here so that the
// modules that only pass sounds around need not see the mixer.
typedef struct MIX_Audio MIX_Audio;

enum audio_bus : int32_t {
    AUDIO_BUS_MASTER = 0,
    AUDIO_BUS_MUSIC = 1,
    AUDIO_BUS_SFX = 2,
    AUDIO_BUS_COUNT = 3
};

inline constexpr int32_t AUDIO_SFX_TRACKS = 16;

// Life cycle (the engine's start and stop)
bool audio_setup();
void audio_cleanup();

// Volume buses: the stored volume clamped to 0..1; setting clamps, stores
// in the settings and applies it to the mixer.
float audio_volume(audio_bus bus);
void audio_set_volume(audio_bus bus, float volume);

// Sounds: the caller owns what these return (null on failure) and releases
// it with audio_free, which also clears the slot.
MIX_Audio* audio_load(const char* path, bool predecode);
MIX_Audio* audio_load_samples(const float* samples, int32_t frames, int32_t channels, int32_t rate);
void audio_free(MIX_Audio** slot);

// Playback. An effect takes the first idle effect track; false, without a
// report, when all are busy or the track refuses it.
bool audio_play_sfx(MIX_Audio* sound);
// The music loops for ever from its start, fading in; whatever music played
// stops at once.
bool audio_play_music(MIX_Audio* sound, int32_t fade_in_ms);
// Fades the music out and stops it; nothing when it is not playing.
void audio_stop_music(int32_t fade_out_ms);
bool audio_music_playing();
