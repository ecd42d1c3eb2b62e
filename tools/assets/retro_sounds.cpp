// Asset family: retro sound effects, rendered by the program's own
// synthesiser from fixed presets and seeds and written as 16-bit mono WAV.
// The fanfare is four notes of one Blip record, each at its own pitch.
#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <utility>
#include <vector>

#include "asset_tool.h"
#include "audio/sfx_gen.h"

namespace asset_tool {
namespace {

constexpr int32_t RATE = 44100;
constexpr int32_t MAX_SECONDS = 10;

// Renders a parameter record; noise waveforms go on drawing from wherever
// the random source stands. Empty on failure.
std::vector<float> render(const sfx_params& params) {
    sfx_synth* synth = sfx_allocSynth(SFX_FORMAT_F32, RATE, MAX_SECONDS);
    if (!synth) return {};
    const int32_t frames = sfx_generateWave(synth, &params);
    const auto* first = static_cast<const float*>(synth->samples);
    std::vector<float> samples(first, first + frames);
    std::free(synth);
    return samples;
}

// Writes the samples scaled to one peak level, so that every effect of the
// family plays equally loud (the synthesiser's own level depends on the
// waveform and the envelope).
bool write_wav(const fs::path& target, std::vector<float> samples) {
    constexpr float PEAK = 0.5f;
    float peak = 0.0f;
    for (float sample : samples) peak = std::max(peak, std::fabs(sample));
    if (peak == 0.0f) return fail("%s: the synthesiser rendered nothing audible", target.string().c_str());
    for (float& sample : samples) sample *= PEAK / peak;
    SF_INFO info{};
    info.samplerate = RATE;
    info.channels = 1;
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    SNDFILE* file = sf_open(target.string().c_str(), SFM_WRITE, &info);
    if (!file) return fail("cannot write %s: %s", target.string().c_str(), sf_strerror(nullptr));
    sf_command(file, SFC_SET_CLIPPING, nullptr, SF_TRUE);
    const sf_count_t written = sf_write_float(file, samples.data(), static_cast<sf_count_t>(samples.size()));
    const bool complete = written == static_cast<sf_count_t>(samples.size());
    if (!complete) fail("writing %s failed: %s", target.string().c_str(), sf_strerror(file));
    if (sf_close(file) != 0) return fail("closing %s failed", target.string().c_str());
    return complete;
}

struct preset_sound {
    sfx_preset_id preset;
    uint64_t seed;
};

// Chosen by their records: a short jump with the low-pass on, a coin with
// its pitch jump, a square hit, a short explosion with a hard punch, a
// laser with a falling duty.
constexpr preset_sound PRESET_SOUNDS[] = {
    {5, 0},   // Jump
    {0, 0},   // Coin
    {4, 42},  // Hit
    {2, 42},  // Explosion
    {1, 0},   // Laser
};

template <size_t N>
bool generate_preset(const context&, const fs::path& target) {
    sfx_params params;
    if (!sfx_preset_params(PRESET_SOUNDS[N].preset, PRESET_SOUNDS[N].seed, &params)) {
        return fail("%s: unknown preset", target.string().c_str());
    }
    return write_wav(target, render(params));
}

// The start_frequency that plays a square wave at the given pitch: eight
// sub-samples per sample make the pitch 3528 * (v^2 + 0.001) Hz.
float start_frequency_for(double hz) { return static_cast<float>(std::sqrt(hz / 3528.0 - 0.001)); }

bool generate_fanfare(const context&, const fs::path& target) {
    struct note {
        double hz;
        double start_seconds;
        float sustain_time;
        float decay_time;
    };
    // C5, E5, G5 and a held C6.
    constexpr note notes[] = {
        {523.25, 0.00, 0.12f, 0.15f},
        {659.26, 0.12, 0.12f, 0.15f},
        {783.99, 0.24, 0.12f, 0.15f},
        {1046.50, 0.36, 0.35f, 0.45f},
    };
    sfx_params blip;
    if (!sfx_preset_params(6, 0, &blip)) return fail("%s: unknown preset", target.string().c_str());
    std::vector<float> mix;
    for (const note& n : notes) {
        sfx_params params = blip;
        params.start_frequency = start_frequency_for(n.hz);
        params.sustain_time = n.sustain_time;
        params.decay_time = n.decay_time;
        const std::vector<float> samples = render(params);
        if (samples.empty()) return fail("%s: a note rendered nothing", target.string().c_str());
        const size_t offset = static_cast<size_t>(n.start_seconds * RATE);
        mix.resize(std::max(mix.size(), offset + samples.size()), 0.0f);
        for (size_t i = 0; i < samples.size(); ++i) mix[offset + i] += samples[i];
    }
    return write_wav(target, std::move(mix));
}

constexpr asset ASSETS[] = {
    {"audio/sfx/retro/sfx_movement_jump1.wav", generate_preset<0>},
    {"audio/sfx/retro/sfx_coin_single1.wav", generate_preset<1>},
    {"audio/sfx/retro/sfx_damage_hit1.wav", generate_preset<2>},
    {"audio/sfx/retro/sfx_exp_short_hard1.wav", generate_preset<3>},
    {"audio/sfx/retro/sfx_wpn_laser1.wav", generate_preset<4>},
    {"audio/sfx/retro/sfx_sounds_fanfare1.wav", generate_fanfare},
};

}  // namespace

const family RETRO_SOUNDS = {"retro_sounds", ASSETS};

}  // namespace asset_tool
