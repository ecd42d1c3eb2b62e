// The library state, mixers and tracks. A mixer is one logical playback
// device; each track is an SDL audio stream bound to it, so SDL converts,
// resamples and mixes. A track's data is fed to its stream from the stream's
// get callback on SDL's audio thread, which is where loops, fades and the
// end of the data happen; the callback runs under the stream's lock, which
// the calls below take whenever they touch what it reads.
#include "mix_internal.h"

namespace {

// Frames a track feeds per put; its scratch buffer holds this many.
constexpr Sint64 FEED_FRAMES = 1024;

struct mix_state {
    int init_count;
    MIX_Mixer* mixers;
    MIX_Audio* audio;
};

mix_state mix = {};

float valid_gain(float gain) { return gain >= 0.0f ? gain : 0.0f; }

}  // namespace

struct MIX_Mixer {
    SDL_AudioDeviceID device;
    SDL_AudioSpec spec;
    MIX_Track* tracks;
    MIX_Mixer* next;
};

struct MIX_Track {
    MIX_Mixer* mixer;
    SDL_AudioStream* stream;
    char** tags;
    int tag_count;
    MIX_Track* next;
    // Read by the feed, so changed only under the stream's lock:
    MIX_Audio* audio;
    mix_decoder* decoder;  // only for an audio decoded while playing
    float* scratch;       // FEED_FRAMES frames of the audio's channels
    Sint64 position;      // next frame of a decoded audio
    Sint64 loops;         // plays still due after this one; -1 for ever
    Sint64 fade_in_frames;
    Sint64 fade_in_done;
    Sint64 fade_out_frames;  // 0 while not fading out
    Sint64 fade_out_left;
    bool playing;
};

namespace {

Sint64 ms_to_frames(Sint64 ms, int freq) { return ms / 1000 * freq + ms % 1000 * freq / 1000; }

bool track_rewind(MIX_Track* track) {
    track->position = 0;
    return !track->decoder || mix_decoder_rewind(track->decoder);
}

// The next frames of the track's audio, starting over as its loops ask; 0
// once the play is over.
Sint64 track_read(MIX_Track* track, float* out, Sint64 frames) {
    bool rewound = false;
    for (;;) {
        Sint64 got = 0;
        if (track->decoder) {
            got = mix_decoder_read(track->decoder, out, frames);
        } else {
            const MIX_Audio* audio = track->audio;
            got = SDL_min(frames, audio->frames - track->position);
            if (got > 0) {
                const int channels = audio->spec.channels;
                SDL_memcpy(out, audio->samples + track->position * channels,
                           static_cast<size_t>(got * channels) * sizeof(float));
                track->position += got;
            }
        }
        if (got > 0) return got;
        // An audio that gives nothing right after a rewind would loop for ever.
        if (track->loops == 0 || rewound || !track_rewind(track)) return 0;
        if (track->loops > 0) track->loops--;
        rewound = true;
    }
}

// Scales the frames by the fades under way. Returns how many frames to keep:
// fewer when a fade-out reaches silence, which ends the play (*ended).
Sint64 track_fade(MIX_Track* track, float* samples, Sint64 frames, int channels, bool* ended) {
    *ended = false;
    if (track->fade_in_done >= track->fade_in_frames && track->fade_out_frames == 0) return frames;
    for (Sint64 i = 0; i < frames; i++) {
        float gain = 1.0f;
        if (track->fade_in_done < track->fade_in_frames) {
            gain = static_cast<float>(track->fade_in_done) / static_cast<float>(track->fade_in_frames);
            track->fade_in_done++;
        }
        if (track->fade_out_frames > 0) {
            gain *= static_cast<float>(track->fade_out_left) / static_cast<float>(track->fade_out_frames);
            track->fade_out_left--;
        }
        for (int c = 0; c < channels; c++) samples[i * channels + c] *= gain;
        if (track->fade_out_frames > 0 && track->fade_out_left <= 0) {
            *ended = true;
            return i + 1;
        }
    }
    return frames;
}

// The play is over: what is in the stream still drains, nothing more comes.
void track_end(MIX_Track* track) {
    track->playing = false;
    SDL_FlushAudioStream(track->stream);
}

// The stream's get callback, on the audio thread with the stream locked:
// puts at least as many frames as the stream asks for, while the track plays.
void SDLCALL track_feed(void* userdata, SDL_AudioStream* stream, int additional_amount, int) {
    MIX_Track* track = static_cast<MIX_Track*>(userdata);
    if (!track->playing || additional_amount <= 0) return;
    const int channels = track->audio->spec.channels;
    const Sint64 frame_bytes = channels * static_cast<Sint64>(sizeof(float));
    Sint64 wanted = (additional_amount + frame_bytes - 1) / frame_bytes;
    while (wanted > 0 && track->playing) {
        Sint64 got = track_read(track, track->scratch, SDL_min(wanted, FEED_FRAMES));
        if (got == 0) {
            track_end(track);
            break;
        }
        bool ended = false;
        got = track_fade(track, track->scratch, got, channels, &ended);
        SDL_PutAudioStreamData(stream, track->scratch, static_cast<int>(got * frame_bytes));
        wanted -= got;
        if (ended) track_end(track);
    }
}

// Stops a playing track at once; the caller holds the stream's lock.
void track_cut(MIX_Track* track) {
    if (!track->playing) return;
    track->playing = false;
    SDL_ClearAudioStream(track->stream);
}

bool track_has_tag(const MIX_Track* track, const char* tag) {
    for (int i = 0; i < track->tag_count; i++) {
        if (SDL_strcmp(track->tags[i], tag) == 0) return true;
    }
    return false;
}

}  // namespace

// ---------------------------------------------------------------------------
// Internal

bool mix_initialized() { return mix.init_count > 0; }

void mix_register_audio(MIX_Audio* audio) {
    audio->prev = nullptr;
    audio->next = mix.audio;
    if (mix.audio) mix.audio->prev = audio;
    mix.audio = audio;
}

void mix_unregister_audio(MIX_Audio* audio) {
    if (audio->prev) audio->prev->next = audio->next;
    if (audio->next) audio->next->prev = audio->prev;
    if (mix.audio == audio) mix.audio = audio->next;
    audio->next = audio->prev = nullptr;
}

// ---------------------------------------------------------------------------
// Library

bool MIX_Init(void) {
    mix.init_count++;
    return true;
}

void MIX_Quit(void) {
    if (mix.init_count == 0 || --mix.init_count > 0) return;
    while (mix.mixers) MIX_DestroyMixer(mix.mixers);
    while (mix.audio) mix_audio_free(mix.audio);
}

// ---------------------------------------------------------------------------
// Mixers

MIX_Mixer* MIX_CreateMixerDevice(SDL_AudioDeviceID devid, const SDL_AudioSpec* spec) {
    if (!mix_initialized()) {
        SDL_SetError("SDL_mixer is not initialized");
        return nullptr;
    }
    if (!SDL_InitSubSystem(SDL_INIT_AUDIO)) return nullptr;
    const SDL_AudioDeviceID device = SDL_OpenAudioDevice(devid, spec);
    MIX_Mixer* mixer = device ? static_cast<MIX_Mixer*>(SDL_calloc(1, sizeof(MIX_Mixer))) : nullptr;
    if (!mixer || !SDL_GetAudioDeviceFormat(device, &mixer->spec, nullptr) || !SDL_ResumeAudioDevice(device)) {
        // Shutting the audio subsystem down again can clear SDL's error (it
        // does on Windows), which must still say why there is no mixer.
        char reason[1024];
        SDL_strlcpy(reason, SDL_GetError(), sizeof(reason));
        SDL_free(mixer);
        if (device) SDL_CloseAudioDevice(device);
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        SDL_SetError("%s", reason);
        return nullptr;
    }
    mixer->device = device;
    mixer->next = mix.mixers;
    mix.mixers = mixer;
    return mixer;
}

void MIX_DestroyMixer(MIX_Mixer* mixer) {
    if (!mixer) return;
    while (mixer->tracks) MIX_DestroyTrack(mixer->tracks);
    SDL_CloseAudioDevice(mixer->device);
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    for (MIX_Mixer** link = &mix.mixers; *link; link = &(*link)->next) {
        if (*link == mixer) {
            *link = mixer->next;
            break;
        }
    }
    SDL_free(mixer);
}

bool MIX_GetMixerFormat(MIX_Mixer* mixer, SDL_AudioSpec* spec) {
    if (!mixer) return SDL_InvalidParamError("mixer");
    if (!spec) return SDL_InvalidParamError("spec");
    *spec = mixer->spec;
    return true;
}

bool MIX_SetMixerGain(MIX_Mixer* mixer, float gain) {
    if (!mixer) return SDL_InvalidParamError("mixer");
    return SDL_SetAudioDeviceGain(mixer->device, valid_gain(gain));
}

float MIX_GetMixerGain(MIX_Mixer* mixer) {
    if (!mixer) {
        SDL_InvalidParamError("mixer");
        return -1.0f;
    }
    return SDL_GetAudioDeviceGain(mixer->device);
}

// ---------------------------------------------------------------------------
// Tracks

MIX_Track* MIX_CreateTrack(MIX_Mixer* mixer) {
    if (!mixer) {
        SDL_InvalidParamError("mixer");
        return nullptr;
    }
    MIX_Track* track = static_cast<MIX_Track*>(SDL_calloc(1, sizeof(MIX_Track)));
    if (!track) return nullptr;
    track->mixer = mixer;
    track->stream = SDL_CreateAudioStream(&mixer->spec, &mixer->spec);
    if (!track->stream || !SDL_SetAudioStreamGetCallback(track->stream, track_feed, track) ||
        !SDL_BindAudioStream(mixer->device, track->stream)) {
        if (track->stream) SDL_DestroyAudioStream(track->stream);
        SDL_free(track);
        return nullptr;
    }
    track->next = mixer->tracks;
    mixer->tracks = track;
    return track;
}

void MIX_DestroyTrack(MIX_Track* track) {
    if (!track) return;
    for (MIX_Track** link = &track->mixer->tracks; *link; link = &(*link)->next) {
        if (*link == track) {
            *link = track->next;
            break;
        }
    }
    // Unbinding waits for a feed in progress; none runs afterwards.
    SDL_DestroyAudioStream(track->stream);
    mix_decoder_free(track->decoder);
    SDL_free(track->scratch);
    mix_audio_release(track->audio);
    for (int i = 0; i < track->tag_count; i++) SDL_free(track->tags[i]);
    SDL_free(track->tags);
    SDL_free(track);
}

bool MIX_TagTrack(MIX_Track* track, const char* tag) {
    if (!track) return SDL_InvalidParamError("track");
    if (!tag || !*tag) return SDL_InvalidParamError("tag");
    if (track_has_tag(track, tag)) return true;
    char* copy = SDL_strdup(tag);
    if (!copy) return false;
    char** tags = static_cast<char**>(SDL_realloc(track->tags, sizeof(char*) * (track->tag_count + 1)));
    if (!tags) {
        SDL_free(copy);
        return false;
    }
    tags[track->tag_count++] = copy;
    track->tags = tags;
    return true;
}

bool MIX_SetTagGain(MIX_Mixer* mixer, const char* tag, float gain) {
    if (!mixer) return SDL_InvalidParamError("mixer");
    if (!tag || !*tag) return SDL_InvalidParamError("tag");
    for (MIX_Track* track = mixer->tracks; track; track = track->next) {
        if (track_has_tag(track, tag) && !SDL_SetAudioStreamGain(track->stream, valid_gain(gain))) return false;
    }
    return true;
}

float MIX_GetTrackGain(MIX_Track* track) {
    if (!track) {
        SDL_InvalidParamError("track");
        return -1.0f;
    }
    return SDL_GetAudioStreamGain(track->stream);
}

// ---------------------------------------------------------------------------
// Playback

bool MIX_SetTrackAudio(MIX_Track* track, MIX_Audio* audio) {
    if (!track) return SDL_InvalidParamError("track");
    mix_decoder* decoder = nullptr;
    float* scratch = nullptr;
    if (audio) {
        if (audio->encoded && !(decoder = mix_decoder_new(audio))) return false;
        scratch = static_cast<float*>(SDL_malloc(sizeof(float) * FEED_FRAMES * audio->spec.channels));
        if (!scratch) {
            mix_decoder_free(decoder);
            return false;
        }
        mix_audio_retain(audio);
    }
    SDL_LockAudioStream(track->stream);
    track_cut(track);
    MIX_Audio* old_audio = track->audio;
    mix_decoder* old_decoder = track->decoder;
    float* old_scratch = track->scratch;
    track->audio = audio;
    track->decoder = decoder;
    track->scratch = scratch;
    track->position = 0;
    bool ok = true;
    if (audio) ok = SDL_SetAudioStreamFormat(track->stream, &audio->spec, nullptr);
    SDL_UnlockAudioStream(track->stream);
    mix_decoder_free(old_decoder);
    SDL_free(old_scratch);
    mix_audio_release(old_audio);
    return ok;
}

bool MIX_PlayTrack(MIX_Track* track, SDL_PropertiesID options) {
    if (!track) return SDL_InvalidParamError("track");
    Sint64 loops = 0;
    Sint64 fade_in_ms = 0;
    if (options) {
        loops = SDL_GetNumberProperty(options, MIX_PROP_PLAY_LOOPS_NUMBER, 0);
        fade_in_ms = SDL_GetNumberProperty(options, MIX_PROP_PLAY_FADE_IN_MILLISECONDS_NUMBER, 0);
    }
    SDL_LockAudioStream(track->stream);
    bool ok = track->audio != nullptr;
    if (!ok) {
        SDL_SetError("Track has no audio to play");
    } else {
        track_cut(track);
        ok = track_rewind(track);
    }
    if (ok) {
        track->loops = loops < 0 ? -1 : loops;
        track->fade_in_frames = fade_in_ms > 0 ? ms_to_frames(fade_in_ms, track->audio->spec.freq) : 0;
        track->fade_in_done = 0;
        track->fade_out_frames = 0;
        track->fade_out_left = 0;
        track->playing = true;
    }
    SDL_UnlockAudioStream(track->stream);
    return ok;
}

bool MIX_StopTrack(MIX_Track* track, Sint64 fade_out_frames) {
    if (!track) return SDL_InvalidParamError("track");
    SDL_LockAudioStream(track->stream);
    if (fade_out_frames <= 0) {
        track_cut(track);
    } else if (track->playing && track->fade_out_frames == 0) {
        track->fade_out_frames = fade_out_frames;
        track->fade_out_left = fade_out_frames;
    } else if (track->playing && fade_out_frames < track->fade_out_left) {
        // A fade under way is only ever shortened, and goes on from the level
        // it has reached.
        track->fade_out_frames = fade_out_frames * track->fade_out_frames / track->fade_out_left;
        track->fade_out_left = fade_out_frames;
    }
    SDL_UnlockAudioStream(track->stream);
    return true;
}

bool MIX_TrackPlaying(MIX_Track* track) {
    if (!track) return SDL_InvalidParamError("track");
    SDL_LockAudioStream(track->stream);
    const bool playing = track->playing;
    SDL_UnlockAudioStream(track->stream);
    return playing;
}

Sint64 MIX_TrackMSToFrames(MIX_Track* track, Sint64 ms) {
    if (!track) {
        SDL_InvalidParamError("track");
        return -1;
    }
    if (ms < 0) return -1;
    SDL_LockAudioStream(track->stream);
    const Sint64 frames = track->audio ? ms_to_frames(ms, track->audio->spec.freq) : -1;
    SDL_UnlockAudioStream(track->stream);
    return frames;
}
