// Sound data: loading files and raw samples, decoding with libsndfile from
// the file's bytes in memory, and the reference count that lets a track
// keep playing an audio its owner has already destroyed.
#include <sndfile.h>

#include <cstring>

#include "mix_internal.h"

namespace {

// Both ways in keep this limit: decoder_open for files and MIX_LoadRawAudio for raw samples.
constexpr int MAX_CHANNELS = 8;
// Frames decoded per read while a whole file is decoded at load.
constexpr sf_count_t DECODE_CHUNK = 4096;

// libsndfile reads the file's bytes from memory through these.
sf_count_t memory_length(void* user) { return static_cast<mix_decoder*>(user)->size; }

sf_count_t memory_seek(sf_count_t offset, int whence, void* user) {
    mix_decoder* d = static_cast<mix_decoder*>(user);
    sf_count_t base = 0;
    if (whence == SEEK_CUR) base = d->offset;
    if (whence == SEEK_END) base = d->size;
    // Seeking by -10 from the end of 100 bytes lands on 90. The end itself is a legal position,
    // where memory_read then gives 0; a target outside the data returns -1 and leaves the offset
    // alone.
    const sf_count_t target = base + offset;
    if (target < 0 || target > d->size) return -1;
    d->offset = target;
    return d->offset;
}

sf_count_t memory_read(void* out, sf_count_t count, void* user) {
    mix_decoder* d = static_cast<mix_decoder*>(user);
    // A read past the end is cut short: with 100 bytes and the offset at 90, a request for 16
    // copies 10.
    const sf_count_t n = SDL_min(count, d->size - d->offset);
    if (n <= 0) return 0;
    std::memcpy(out, d->data + d->offset, static_cast<size_t>(n));
    d->offset += n;
    return n;
}

// Decoders are opened with SFM_READ alone, so this only fills the write slot of the callback
// table.
sf_count_t memory_write(const void*, sf_count_t, void*) { return 0; }

sf_count_t memory_tell(void* user) { return static_cast<mix_decoder*>(user)->offset; }

SF_VIRTUAL_IO memory_io = {memory_length, memory_seek, memory_read, memory_write, memory_tell};

// Clearing the handle makes a second close harmless and lets mix_decoder_read and
// mix_decoder_rewind see that no stream is open. The bytes are left to their owner.
void decoder_close(mix_decoder* decoder) {
    if (decoder->file) sf_close(decoder->file);
    decoder->file = nullptr;
}

// Opens libsndfile in place on bytes in memory and checks the stream's shape.
bool decoder_open(mix_decoder* decoder, const void* data, size_t size, SF_INFO* info) {
    *decoder = {nullptr, static_cast<const Uint8*>(data), static_cast<Sint64>(size), 0};
    *info = {};
    // The decoder's fields must be set before this call, since opening already reads the header
    // through the callbacks.
    decoder->file = sf_open_virtual(&memory_io, SFM_READ, info, decoder);
    // With no handle to ask, a null argument fetches the error of the failed open.
    if (!decoder->file) return SDL_SetError("%s", sf_strerror(nullptr));
    if (info->channels < 1 || info->channels > MAX_CHANNELS || info->samplerate < 1) {
        decoder_close(decoder);
        return SDL_SetError("Unsupported audio: %d channels at %d Hz", info->channels, info->samplerate);
    }
    return true;
}

// The zeroed record has null samples, encoded bytes and list links. It is not registered yet, so a
// loader that fails later frees it directly, without mix_audio_free.
MIX_Audio* audio_new(int channels, int freq) {
    MIX_Audio* audio = static_cast<MIX_Audio*>(SDL_calloc(1, sizeof(MIX_Audio)));
    if (!audio) return nullptr;
    SDL_SetAtomicInt(&audio->refcount, 1);
    audio->spec = {SDL_AUDIO_F32, channels, freq};
    return audio;
}

// Decodes everything the decoder gives into one buffer; false with SDL's
// error set.
bool decode_all(mix_decoder* decoder, const SF_INFO& info, MIX_Audio* audio) {
    const sf_count_t channels = info.channels;
    // The header's frame count is only a first guess at the buffer size; the reads decide the real
    // length. An unknown or huge count starts at one chunk.
    sf_count_t capacity = info.frames > 0 && info.frames < SDL_MAX_SINT32 ? info.frames : DECODE_CHUNK;
    float* samples = static_cast<float*>(SDL_malloc(static_cast<size_t>(capacity * channels) * sizeof(float)));
    if (!samples) return false;
    sf_count_t frames = 0;
    for (;;) {
        // Each read asks for a full chunk, so that much room must be free first. For 10000 frames,
        // two reads leave 1808 free, and the buffer grows to 10000 * 2 + 4096 = 24096 frames.
        if (capacity - frames < DECODE_CHUNK) {
            capacity = capacity * 2 + DECODE_CHUNK;
            float* grown = static_cast<float*>(
                SDL_realloc(samples, static_cast<size_t>(capacity * channels) * sizeof(float)));
            if (!grown) {
                SDL_free(samples);
                return false;
            }
            samples = grown;
        }
        const sf_count_t got = sf_readf_float(decoder->file, samples + frames * channels, DECODE_CHUNK);
        if (got <= 0) break;
        frames += got;
    }
    // A read of 0 frames means either the end or a decoding error; an error discards what was
    // decoded so far.
    if (sf_error(decoder->file) != SF_ERR_NO_ERROR) {
        SDL_free(samples);
        return SDL_SetError("%s", sf_strerror(decoder->file));
    }
    audio->samples = samples;
    audio->frames = frames;
    return true;
}

}  // namespace

// ---------------------------------------------------------------------------
// Internal

void mix_audio_retain(MIX_Audio* audio) { SDL_AtomicIncRef(&audio->refcount); }

// SDL_AtomicDecRef returns true only when the count reaches zero, so a single caller does the
// freeing. Null is ignored.
void mix_audio_release(MIX_Audio* audio) {
    if (audio && SDL_AtomicDecRef(&audio->refcount)) mix_audio_free(audio);
}

// Unlinking comes first because the list's links lie inside the record. The unused one of samples
// and encoded is null, which SDL_free accepts.
void mix_audio_free(MIX_Audio* audio) {
    mix_unregister_audio(audio);
    SDL_free(audio->samples);
    SDL_free(audio->encoded);
    SDL_free(audio);
}

// The decoder borrows the audio's encoded bytes without copying them, so the audio must outlive
// it.
mix_decoder* mix_decoder_new(const MIX_Audio* audio) {
    mix_decoder* decoder = static_cast<mix_decoder*>(SDL_malloc(sizeof(mix_decoder)));
    SF_INFO info;
    if (decoder && !decoder_open(decoder, audio->encoded, audio->encoded_size, &info)) {
        SDL_free(decoder);
        return nullptr;
    }
    return decoder;
}

void mix_decoder_free(mix_decoder* decoder) {
    if (!decoder) return;
    decoder_close(decoder);
    SDL_free(decoder);
}

// Counts are in frames, so out needs room for frames times the channel count in floats. A closed
// decoder or a failed read gives 0, the same as the end of the data.
Sint64 mix_decoder_read(mix_decoder* decoder, float* out, Sint64 frames) {
    const sf_count_t got = decoder->file ? sf_readf_float(decoder->file, out, frames) : 0;
    return got > 0 ? got : 0;
}

bool mix_decoder_rewind(mix_decoder* decoder) {
    if (decoder->file && sf_seek(decoder->file, 0, SEEK_SET) == 0) return true;
    // A stream that cannot seek starts over from a fresh decoder.
    decoder_close(decoder);
    SF_INFO info;
    // The data pointer and size are passed by value, so they survive decoder_open resetting the
    // record. If reopening fails, the file stays null and later reads give 0.
    return decoder_open(decoder, decoder->data, static_cast<size_t>(decoder->size), &info);
}

// ---------------------------------------------------------------------------
// Loading

MIX_Audio* MIX_LoadAudio(MIX_Mixer*, const char* path, bool predecode) {
    if (!mix_initialized()) {
        SDL_SetError("SDL_mixer is not initialized");
        return nullptr;
    }
    if (!path) {
        SDL_InvalidParamError("path");
        return nullptr;
    }
    size_t size = 0;
    void* bytes = SDL_LoadFile(path, &size);
    if (!bytes) return nullptr;
    mix_decoder decoder;
    SF_INFO info;
    if (!decoder_open(&decoder, bytes, size, &info)) {
        SDL_free(bytes);
        return nullptr;
    }
    MIX_Audio* audio = audio_new(info.channels, info.samplerate);
    bool ok = audio != nullptr;
    if (ok && predecode) {
        ok = decode_all(&decoder, info, audio);
    } else if (ok) {
        // Streaming hands the file's bytes to the audio; nulling the local pointer keeps the
        // shared cleanup below from freeing them. The frame count here is the header's, not a
        // decoded one.
        audio->encoded = bytes;
        audio->encoded_size = size;
        audio->frames = info.frames;
        bytes = nullptr;
    }
    // This decoder was only needed for the header or the full decode; it closes before the bytes
    // it reads from are freed.
    decoder_close(&decoder);
    SDL_free(bytes);
    if (!ok) {
        SDL_free(audio);
        return nullptr;
    }
    mix_register_audio(audio);
    return audio;
}

MIX_Audio* MIX_LoadRawAudio(MIX_Mixer*, const void* data, size_t datalen, const SDL_AudioSpec* spec) {
    if (!mix_initialized()) {
        SDL_SetError("SDL_mixer is not initialized");
        return nullptr;
    }
    if (!spec || SDL_AUDIO_BYTESIZE(spec->format) == 0 || spec->channels < 1 || spec->channels > MAX_CHANNELS ||
        spec->freq < 1) {
        SDL_InvalidParamError("spec");
        return nullptr;
    }
    const size_t frame_size = SDL_AUDIO_FRAMESIZE(*spec);
    // A trailing partial frame is dropped: 10 bytes of 16-bit stereo, at 4 bytes a frame, become 8
    // bytes or 2 frames. The upper limit keeps the cast to int for SDL_ConvertAudioSamples in
    // range.
    const size_t whole = datalen / frame_size * frame_size;
    if (!data || whole == 0 || whole > static_cast<size_t>(SDL_MAX_SINT32)) {
        SDL_InvalidParamError(data ? "datalen" : "data");
        return nullptr;
    }
    MIX_Audio* audio = audio_new(spec->channels, spec->freq);
    if (!audio) return nullptr;
    if (spec->format == SDL_AUDIO_F32) {
        audio->samples = static_cast<float*>(SDL_malloc(whole));
        if (audio->samples) std::memcpy(audio->samples, data, whole);
    } else {
        Uint8* converted = nullptr;
        int converted_len = 0;
        // The target spec has the source's channels and rate, so only the sample format changes.
        // The converted buffer comes from SDL's allocator, so mix_audio_free can release it.
        if (SDL_ConvertAudioSamples(spec, static_cast<const Uint8*>(data), static_cast<int>(whole), &audio->spec,
                                    &converted, &converted_len)) {
            audio->samples = reinterpret_cast<float*>(converted);
        }
    }
    if (!audio->samples) {
        SDL_free(audio);
        return nullptr;
    }
    // Counting source frames is right after conversion too, because the rate is unchanged.
    audio->frames = static_cast<Sint64>(whole / frame_size);
    mix_register_audio(audio);
    return audio;
}

// Gives up only the owner's reference, so the caller must not use the pointer afterwards even if a
// track keeps the audio alive.
void MIX_DestroyAudio(MIX_Audio* audio) { mix_audio_release(audio); }

Sint64 MIX_GetAudioDuration(MIX_Audio* audio) {
    if (!audio) {
        SDL_InvalidParamError("audio");
        return -1;
    }
    return audio->frames;
}
