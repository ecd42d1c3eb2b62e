// Shared by the mixer's two halves: sound data and its decoding
// (audio_data.cpp), and the library state, mixers and tracks (mixer.cpp).
#pragma once

#include <SDL3_mixer/SDL_mixer.h>

struct sf_private_tag;  // libsndfile's SNDFILE

// Sound data, always as interleaved 32-bit floats of its own channel count
// and rate. Either decoded whole (samples) or kept as the file's bytes
// (encoded) that each playing track decodes with a decoder of its own.
struct MIX_Audio {
    SDL_AtomicInt refcount;  // the owner's reference plus one per track holding it
    SDL_AudioSpec spec;      // SDL_AUDIO_F32, channels, freq
    Sint64 frames;
    float* samples;
    void* encoded;
    size_t encoded_size;
    MIX_Audio* next;  // every live audio, for MIX_Quit
    MIX_Audio* prev;
};

// Reads a streamed audio's encoded bytes; one per track.
struct mix_decoder {
    sf_private_tag* file;
    const Uint8* data;
    Sint64 size;
    Sint64 offset;
};

// Library state (mixer.cpp).
bool mix_initialized();
// The list of live audio, which MIX_Quit empties.
void mix_register_audio(MIX_Audio* audio);
void mix_unregister_audio(MIX_Audio* audio);

// Sound data (audio_data.cpp).
void mix_audio_retain(MIX_Audio* audio);
// Drops one reference; the last frees the audio and unlinks it.
void mix_audio_release(MIX_Audio* audio);
// Frees the audio whatever its references; MIX_Quit's last step.
void mix_audio_free(MIX_Audio* audio);

// A decoder on a streamed audio, or null with SDL's error set. libsndfile
// keeps its address, so it stays where it was made.
mix_decoder* mix_decoder_new(const MIX_Audio* audio);
void mix_decoder_free(mix_decoder* decoder);
// Reads up to frames frames; fewer only at the end of the data.
Sint64 mix_decoder_read(mix_decoder* decoder, float* out, Sint64 frames);
// Back to the first frame.
bool mix_decoder_rewind(mix_decoder* decoder);
