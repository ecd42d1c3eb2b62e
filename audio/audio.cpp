/*
 * Keeps one SDL3_mixer mixer, a music track and a fixed pool of effect tracks in a single heap
 * record, and plays sounds through them. audio_setup must succeed before anything loads, plays or
 * sets a volume, because those functions use the record without testing it; audio_cleanup releases
 * it. Volumes live in the settings and are pushed from there to the mixer. Loaded sounds belong to
 * the caller, and the tracks just play them.
 */
#include "audio/audio.h"

#include <SDL3/SDL.h>
#include <SDL3_mixer/SDL_mixer.h>

#include "audio/audio_internal.h"
#include "engine/config.h"
#include "engine/engine.h"

namespace {

// A tag ties a track to its volume bus, so audio_setup and audio_apply_volume must use the same
// strings.
constexpr const char* MUSIC_TAG = "music";
constexpr const char* SFX_TAG = "sfx";

// Allocated zeroed, so a null member means not created yet, which audio_cleanup relies on after a
// setup that stopped halfway.
struct audio_record {
    MIX_Mixer* mixer;
    MIX_Track* music;
    MIX_Track* sfx[AUDIO_SFX_TRACKS];
};

audio_record* audio = nullptr;

// 0..1; anything not at least 0, NaN included, is 0.
float audio_clamp(float volume) {
    // Written as a negated >= because NaN fails every comparison; volume < 0 would let NaN through
    // to the next line, which would return it.
    if (!(volume >= 0.0f)) return 0.0f;
    return volume > 1.0f ? 1.0f : volume;
}

// The default playback device, else once more on SDL's dummy driver.
MIX_Mixer* audio_open_mixer() {
    MIX_Mixer* mixer = MIX_CreateMixerDevice(SDL_AUDIO_DEVICE_DEFAULT_PLAYBACK, nullptr);
    if (mixer) return mixer;
    SDL_LogWarn(SDL_LOG_CATEGORY_APPLICATION, "[AUDIO] No playback device (%s), continuing without sound",
                SDL_GetError());
    // SDL picks its audio driver when the audio subsystem starts, so the subsystem is shut down
    // before the hint is set. The override priority makes the hint win over an environment
    // variable.
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    SDL_SetHintWithPriority(SDL_HINT_AUDIO_DRIVER, "dummy", SDL_HINT_OVERRIDE);
    return MIX_CreateMixerDevice(SDL_AUDIO_DEVICE_DEFAULT_PLAYBACK, nullptr);
}

MIX_Track* audio_create_track(const char* tag) {
    MIX_Track* track = MIX_CreateTrack(audio->mixer);
    if (track && MIX_TagTrack(track, tag)) return track;
    engine_error("[AUDIO] Track creation failed, error: %s", SDL_GetError());
    // A track that could not be tagged is not kept half made.
    MIX_DestroyTrack(track);
    return nullptr;
}

// Reads the bus back through audio_volume, so what reaches the mixer is clamped. Master scales the
// whole mix: master 0.5 and music 0.5 play the music at 0.25.
void audio_apply_volume(audio_bus bus) {
    const float volume = audio_volume(bus);
    switch (bus) {
        case AUDIO_BUS_MASTER:
            MIX_SetMixerGain(audio->mixer, volume);
            break;
        case AUDIO_BUS_MUSIC:
            MIX_SetTagGain(audio->mixer, MUSIC_TAG, volume);
            break;
        case AUDIO_BUS_SFX:
            MIX_SetTagGain(audio->mixer, SFX_TAG, volume);
            break;
        default:
            break;
    }
}

}  // namespace

// ---------------------------------------------------------------------------
// Life cycle

bool audio_setup() {
    if (audio) return true;
    audio = static_cast<audio_record*>(SDL_calloc(1, sizeof(audio_record)));
    // A failing step returns with the record still in place, holding what was made so far for
    // audio_cleanup to release.
    if (!audio) return engine_error("[AUDIO] Memory allocation failed, error: %s", SDL_GetError());
    if (!MIX_Init()) return engine_error("[AUDIO] SDL_mixer initialization failed, error: %s", SDL_GetError());
    audio->mixer = audio_open_mixer();
    if (!audio->mixer) return engine_error("[AUDIO] Mixer creation failed, error: %s", SDL_GetError());
    audio->music = audio_create_track(MUSIC_TAG);
    if (!audio->music) return false;
    for (MIX_Track*& track : audio->sfx) {
        track = audio_create_track(SFX_TAG);
        if (!track) return false;
    }
    // Only now does every track carry its tag for the tag gains to reach.
    audio_apply_volume(AUDIO_BUS_MASTER);
    audio_apply_volume(AUDIO_BUS_MUSIC);
    audio_apply_volume(AUDIO_BUS_SFX);
    SDL_AudioSpec spec = {};
    MIX_GetMixerFormat(audio->mixer, &spec);
    SDL_Log("[AUDIO] Mixer open on %s: %d Hz, %d channels", SDL_GetCurrentAudioDriver(), spec.freq,
            spec.channels);
    return true;
}

void audio_cleanup() {
    if (!audio) return;
    // Tracks go before the mixer they were created on, and the mixer before the library shuts
    // down.
    for (MIX_Track* track : audio->sfx) {
        if (track) MIX_DestroyTrack(track);
    }
    if (audio->music) MIX_DestroyTrack(audio->music);
    if (audio->mixer) MIX_DestroyMixer(audio->mixer);
    MIX_Quit();
    SDL_free(audio);
    audio = nullptr;
}

// ---------------------------------------------------------------------------
// Volume buses

float audio_volume(audio_bus bus) { return audio_clamp(cfg_get_audio_volume(bus)); }

void audio_set_volume(audio_bus bus, float volume) {
    // Stored first, because audio_apply_volume takes the value from the settings; the other order
    // would apply the old volume.
    cfg_set_audio_volume(bus, audio_clamp(volume));
    audio_apply_volume(bus);
}

// ---------------------------------------------------------------------------
// Sounds

MIX_Audio* audio_load(const char* path, bool predecode) {
    MIX_Audio* sound = MIX_LoadAudio(audio->mixer, path, predecode);
    if (!sound) engine_error("[AUDIO] Unable to load %s, error: %s", path, SDL_GetError());
    return sound;
}

MIX_Audio* audio_load_samples(const float* samples, int32_t frames, int32_t channels, int32_t rate) {
    // Counts of 0 or less would wrap into a huge byte count.
    if (frames <= 0 || channels <= 0) {
        SDL_InvalidParamError(frames <= 0 ? "frames" : "channels");
        engine_error("[AUDIO] Unable to load %d generated frames, error: %s", frames, SDL_GetError());
        return nullptr;
    }
    const SDL_AudioSpec spec = {SDL_AUDIO_F32, channels, rate};
    // Widened before multiplying, since int32 arithmetic could overflow: 441000 mono frames are
    // 1764000 bytes.
    const uint64_t bytes = static_cast<uint64_t>(frames) * static_cast<uint64_t>(channels) * sizeof(float);
    MIX_Audio* sound = MIX_LoadRawAudio(audio->mixer, samples, static_cast<size_t>(bytes), &spec);
    if (!sound) engine_error("[AUDIO] Unable to load %d generated frames, error: %s", frames, SDL_GetError());
    return sound;
}

void audio_free(MIX_Audio** slot) {
    if (!*slot) return;
    MIX_DestroyAudio(*slot);
    *slot = nullptr;
}

// ---------------------------------------------------------------------------
// Playback

bool audio_play_sfx(MIX_Audio* sound) {
    for (MIX_Track* track : audio->sfx) {
        if (MIX_TrackPlaying(track)) continue;
        // The first idle track decides the result; if it refuses the sound, no other is tried.
        // With all tracks busy the new effect is dropped and no running one is cut off.
        return MIX_SetTrackAudio(track, sound) && MIX_PlayTrack(track, 0);
    }
    return false;
}

bool audio_play_music(MIX_Audio* sound, int32_t fade_in_ms) {
    MIX_StopTrack(audio->music, 0);
    if (!MIX_SetTrackAudio(audio->music, sound)) {
        return engine_error("[AUDIO] Unable to set the music, error: %s", SDL_GetError());
    }
    const SDL_PropertiesID options = SDL_CreateProperties();
    // A loop count of -1 repeats without end. The options are needed just for the play call, so
    // they are destroyed before its result is tested.
    SDL_SetNumberProperty(options, MIX_PROP_PLAY_LOOPS_NUMBER, -1);
    SDL_SetNumberProperty(options, MIX_PROP_PLAY_FADE_IN_MILLISECONDS_NUMBER, fade_in_ms);
    const bool played = MIX_PlayTrack(audio->music, options);
    SDL_DestroyProperties(options);
    if (!played) return engine_error("[AUDIO] Unable to play the music, error: %s", SDL_GetError());
    return true;
}

void audio_stop_music(int32_t fade_out_ms) {
    if (MIX_TrackPlaying(audio->music)) {
        // MIX_StopTrack counts its fade in sample frames, so the milliseconds are converted for
        // this track first.
        MIX_StopTrack(audio->music, MIX_TrackMSToFrames(audio->music, fade_out_ms));
    }
}

bool audio_music_playing() { return MIX_TrackPlaying(audio->music); }

// ---------------------------------------------------------------------------
// Test seam

MIX_Mixer* _audio_mixer() { return audio->mixer; }
MIX_Track* _audio_music_track() { return audio->music; }
// The index is not checked; it must be 0 to AUDIO_SFX_TRACKS - 1.
MIX_Track* _audio_sfx_track(int32_t index) { return audio->sfx[index]; }
