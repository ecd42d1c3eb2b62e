/*
 * Turns a preset and a seed into samples or a loaded sound. sfx_render has the parameters and the
 * wave made in a ten-second work buffer, then copies out just the frames produced; sfx_generate
 * loads that copy and frees it. The random state is shared, so renders must not overlap on two
 * threads.
 */
#include "audio/sfx.h"

#include <SDL3/SDL.h>

#include "audio/sfx_gen.h"
#include "engine/engine.h"

namespace {

// Render settings: mono 32-bit float at 44100 Hz, at most 10 seconds.
constexpr int32_t SFX_RATE = 44100;
constexpr int32_t SFX_SECONDS = 10;
constexpr size_t SFX_CAPACITY = static_cast<size_t>(SFX_RATE) * SFX_SECONDS;

bool sfx_check_preset(sfx_preset_id preset) {
    if (sfx_preset_valid(preset)) return true;
    return engine_error("[SFX] Unknown preset %" SDL_PRIs32, preset);
}

}  // namespace

const char* sfx_preset_name(sfx_preset_id preset) {
    if (!sfx_check_preset(preset)) return "";
    return sfx_presets[preset].name;
}

int32_t sfx_render(sfx_preset_id preset, uint64_t seed, float** out) {
    *out = nullptr;
    if (!sfx_check_preset(preset)) return 0;
    // One block holds the synth and, right behind it, room for 441000 floats, so one free releases
    // both.
    auto* synth = static_cast<sfx_synth*>(SDL_malloc(sizeof(sfx_synth) + SFX_CAPACITY * sizeof(float)));
    if (!synth) {
        engine_error("[SFX] Memory allocation failed, error: %s", SDL_GetError());
        return 0;
    }
    synth->format = SFX_FORMAT_F32;
    synth->rate = SFX_RATE;
    synth->seconds = SFX_SECONDS;
    synth->samples = synth + 1;

    sfx_params params;
    // Also seeds the state that noise waves keep drawing from, so nothing may draw between this
    // call and the next.
    sfx_preset_params(preset, seed, &params);
    const int32_t frames = sfx_generateWave(synth, &params);
    // Zero frames leave *out null, so an empty render takes the same error path as a failed
    // allocation.
    if (frames > 0) *out = static_cast<float*>(SDL_malloc(static_cast<size_t>(frames) * sizeof(float)));
    if (!*out) {
        SDL_free(synth);
        engine_error("[SFX] Unable to render %s (%" SDL_PRIs32 " frames), error: %s", sfx_presets[preset].name,
                     frames, SDL_GetError());
        return 0;
    }
    SDL_memcpy(*out, synth->samples, static_cast<size_t>(frames) * sizeof(float));
    SDL_free(synth);
    return frames;
}

MIX_Audio* sfx_generate(sfx_preset_id preset, uint64_t seed) {
    float* samples = nullptr;
    const int32_t frames = sfx_render(preset, seed, &samples);
    if (frames == 0) return nullptr;
    MIX_Audio* sound = audio_load_samples(samples, frames, 1, SFX_RATE);
    SDL_free(samples);
    return sound;
}
