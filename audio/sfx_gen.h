// Sound synthesiser: a record of 22 parameters and a wave type rendered by an
// oscillator, a volume envelope, two filters and a phaser at eight sub-samples
// per sample, with the seeded random source and the recipes that fill the
// record. Needs neither the engine nor the mixer (sfx.h reports and loads),
// so the asset tool renders with it too.
#pragma once

#include <cstddef>
#include <cstdint>

#include "audio/sfx.h"

// Waveforms; any other value renders silence.
typedef int32_t sfx_wave_type;
inline constexpr sfx_wave_type SFX_WAVE_SQUARE = 0;
inline constexpr sfx_wave_type SFX_WAVE_SAWTOOTH = 1;  // shaped by the duty
inline constexpr sfx_wave_type SFX_WAVE_SINE = 2;
inline constexpr sfx_wave_type SFX_WAVE_NOISE = 3;
inline constexpr sfx_wave_type SFX_WAVE_TRIANGLE = 4;
inline constexpr sfx_wave_type SFX_WAVE_PINK_NOISE = 5;

// Sample formats of the output; any other value stores nothing.
typedef int32_t sfx_sample_format;
inline constexpr sfx_sample_format SFX_FORMAT_U8 = 0;
inline constexpr sfx_sample_format SFX_FORMAT_S16 = 1;
inline constexpr sfx_sample_format SFX_FORMAT_F32 = 2;

// The parameters, filled by sfx_resetParams and the recipes, read by the
// generator. Signed fields run from -1 to 1, the others from 0 to 1 (the
// generator accepts any value).
struct sfx_params {
    sfx_wave_type wave_type;
    float attack_time;       // envelope stage lengths: 100000 * v^2 samples
    float sustain_time;
    float sustain_punch;     // extra volume at the start of the sustain
    float decay_time;
    float start_frequency;   // period 100 / (v^2 + 0.001) sub-samples
    float min_frequency;     // above 0, a pitch falling below it ends the sound
    float slide;             // signed: pitch slide per sample
    float delta_slide;       // signed: change of the slide per sample
    float vibrato_depth;
    float vibrato_speed;
    float change_amount;     // signed: factor of the one pitch jump
    float change_speed;      // delay before the jump; 1 means never
    float square_duty;
    float duty_sweep;        // signed
    float repeat_speed;      // period of pitch restarts; 0 means none
    float phaser_offset;     // signed
    float phaser_sweep;      // signed
    float lpf_cutoff;        // exactly 1 switches the low-pass off
    float lpf_cutoff_sweep;  // signed
    float lpf_resonance;
    float hpf_cutoff;
    float hpf_cutoff_sweep;  // signed
};

// The 22 float fields in record order, and which of them are signed (bit k
// for field k).
inline constexpr int32_t SFX_PARAM_FLOAT_COUNT = 22;
inline constexpr float sfx_params::* const SFX_PARAM_FIELDS[SFX_PARAM_FLOAT_COUNT] = {
    &sfx_params::attack_time,     &sfx_params::sustain_time,  &sfx_params::sustain_punch,
    &sfx_params::decay_time,      &sfx_params::start_frequency, &sfx_params::min_frequency,
    &sfx_params::slide,           &sfx_params::delta_slide,   &sfx_params::vibrato_depth,
    &sfx_params::vibrato_speed,   &sfx_params::change_amount, &sfx_params::change_speed,
    &sfx_params::square_duty,     &sfx_params::duty_sweep,    &sfx_params::repeat_speed,
    &sfx_params::phaser_offset,   &sfx_params::phaser_sweep,  &sfx_params::lpf_cutoff,
    &sfx_params::lpf_cutoff_sweep, &sfx_params::lpf_resonance, &sfx_params::hpf_cutoff,
    &sfx_params::hpf_cutoff_sweep,
};
inline constexpr uint32_t SFX_PARAM_SIGNED_MASK = 0x25a4c0;

// The output record; its sample storage follows it in the same allocation.
// The caller sets format, rate, seconds and samples; the generator fills the
// working storage itself.
struct sfx_synth {
    sfx_sample_format format;
    int32_t rate;     // Hz; only sets the capacity
    int32_t seconds;  // capacity = rate * seconds samples
    void* samples;
    float noise[32];     // noise table of the noise waveforms
    float pink[5];       // rows of the pink-noise source
    float phaser[1024];  // ring of past sub-samples
};

// Parameters
// Writes the default of every field: square wave, sustain 0.3, decay 0.4,
// start frequency 0.3, low-pass cutoff 1, everything else 0.
void sfx_resetParams(sfx_params* params);

// Rendering
// Renders into synth's storage and returns the samples produced, 0 to
// rate * seconds (0 when every envelope stage has length 0). The parameters
// are not changed; noise waveforms draw from the seeded source.
int32_t sfx_generateWave(sfx_synth* synth, const sfx_params* params);
// One pink-noise value from -1 to 1: advances the five-bit counter and
// redraws the rows whose counter bit changed.
float pinkValue(int32_t* counter, float rows[5]);
// One malloc'd block of the record and rate * seconds samples of the format,
// released with free; null when a value is <= 0, the size overflows or
// memory runs out. Only format, rate, seconds and samples are set.
sfx_synth* sfx_allocSynth(sfx_sample_format format, int32_t rate, int32_t seconds);

// Seeded random source (SDL_rand_r on one shared state)
// An integer from 0 to n - 1 (n at least 1).
int32_t sfx_random(uint32_t n);
// A float from 0 to range in steps of range / 10000.
float frnd(float range);
// A float from -1 to 1 in steps of 1 / 10000.
float rndNP1();

// Presets
struct sfx_preset {
    const char* name;
    void (*generator)(sfx_params* params);
};
extern const sfx_preset sfx_presets[SFX_PRESET_COUNT];

inline constexpr bool sfx_preset_valid(sfx_preset_id preset) {
    return preset >= 0 && preset < SFX_PRESET_COUNT;
}
// Seeds the random source and fills params with the preset's recipe; a
// sfx_generateWave right after continues the same draws, so the two make the
// preset's sound for the seed. False, with params untouched, for an index
// outside the table.
bool sfx_preset_params(sfx_preset_id preset, uint64_t seed, sfx_params* params);

// Recipes: each starts from the defaults and draws from the seeded source.
void sfx_genPickupCoin(sfx_params* params);
void sfx_genLaserShoot(sfx_params* params);
void sfx_genExplosion(sfx_params* params);
void sfx_genPowerup(sfx_params* params);
void sfx_genHitHurt(sfx_params* params);
void sfx_genJump(sfx_params* params);
void sfx_genBlipSelect(sfx_params* params);
void sfx_genSynth(sfx_params* params);
void sfx_genRandomize(sfx_params* params, sfx_wave_type wave_type);
// Jitters the float fields whose bit is set in mask and in one random pick by
// up to half the range, keeping each within its limits.
void sfx_mutate(sfx_params* params, float range, uint32_t mask);
