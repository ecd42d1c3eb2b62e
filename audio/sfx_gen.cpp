/*
 * Makes sound effects from a set of parameters. sfx_preset_params seeds the shared random state
 * and runs one recipe, which resets the parameters and overwrites some with random draws;
 * sfx_generateWave then picks a compiled variant of the renderer, which writes samples into the
 * synth's buffer. For each output sample the renderer moves pitch, envelope and filters on and
 * averages eight sub-samples. Noise waves go on drawing from the same state, so the result depends
 * on the number and order of draws and on nothing else drawing in between.
 */
#include "audio/sfx_gen.h"

#include <SDL3/SDL_stdinc.h>

#include <cmath>
#include <cstdlib>
#include <limits>

// Every value below is rounded to its own precision before the next operation
// uses it: the build compiles this file without fused multiply-adds and with
// the maths library's pow, powf and sinf, so a preset and seed always give
// the same bits on one toolchain.

// The shared random state: seeded by sfx_preset_params, advanced by every draw.
uint64_t sfx_rng_state = 0;

namespace {

constexpr int32_t SFX_INT32_MAX = std::numeric_limits<int32_t>::max();

// Truncates toward zero after clamping to lo..hi, NaN giving lo. Within the
// bounds this is the plain conversion; outside them (parameters far out of
// their range) it keeps the conversion defined.
int32_t sfx_truncate(double value, int32_t lo, int32_t hi) {
    if (!(value >= lo)) return lo;
    if (value >= hi) return hi;
    return static_cast<int32_t>(value);
}

// The longest period a sample may use; a period in range stays below 150000.
constexpr int32_t SFX_MAX_PERIOD = 1 << 24;

}  // namespace

// ---------------------------------------------------------------------------
// Random source

int32_t sfx_random(uint32_t n) { return SDL_rand_r(&sfx_rng_state, static_cast<Sint32>(n)); }

// sfx_random(10001) gives 0 to 10000, so both 0 and range itself can come up: 2500 with a range of
// 0.4 gives 0.1.
float frnd(float range) {
    const float unit = static_cast<float>(sfx_random(10001)) / 10000.0f;
    return unit * range;
}

float rndNP1() { return static_cast<float>(sfx_random(20001)) / 10000.0f - 1.0f; }

// ---------------------------------------------------------------------------
// Parameters

void sfx_resetParams(sfx_params* params) {
    *params = sfx_params{};
    params->wave_type = SFX_WAVE_SQUARE;
    params->sustain_time = 0.3f;
    params->decay_time = 0.4f;
    params->start_frequency = 0.3f;
    params->lpf_cutoff = 1.0f;
}

// ---------------------------------------------------------------------------
// Generator

float pinkValue(int32_t* counter, float rows[5]) {
    const int32_t last = *counter;
    int32_t next = last + 1;
    if (next > 31) next = 0;
    *counter = next;
    // The bits that flip as the counter steps choose the rows to redraw, so row k changes every
    // 2^k calls: 0 to 1 redraws row 0, 1 to 2 redraws rows 0 and 1, and the wrap from 31 to 0
    // redraws all five.
    const int32_t changed = last ^ next;
    float sum = 0.0f;
    for (int32_t k = 0; k < 5; ++k) {
        if (changed & (1 << k)) rows[k] = frnd(1.0f);
        sum = sum + rows[k];
    }
    const float mean = sum / 5.0f;
    return (mean + mean) - 1.0f;
}

namespace {

// The pitch values that a repeat restarts.
struct sfx_pitch {
    // Length of one wave cycle in sub-samples, eight to an output sample; longer means lower.
    double period;
    double maxPeriod;
    double slideFactor;
    double slideDelta;
    double arpFactor;
    int32_t arpTime;
    int32_t arpLimit;
    float duty;
    float dutyStep;
};

void sfx_reset_pitch(sfx_pitch* pitch, const sfx_params* p, float minFreq, float slideValue) {
    // A start frequency of 0.3 gives 100 / 0.091, about 1099 sub-samples, or about 321 Hz at a
    // rate of 44100. The 0.001 keeps the division defined at 0, where the period is 100000.
    pitch->period = 100.0 / (static_cast<double>(p->start_frequency * p->start_frequency) + 0.001);
    pitch->maxPeriod = 100.0 / (static_cast<double>(minFreq * minFreq) + 0.001);
    // Multiplied into the period at each sample. The cube keeps the sign: 0.3 gives 0.99973, a
    // shrinking period and a rising pitch, while a negative value gives more than 1.
    pitch->slideFactor = 1.0 - 0.01 * std::pow(static_cast<double>(slideValue), 3.0);
    pitch->slideDelta = 0.000001 * -std::pow(static_cast<double>(p->delta_slide), 3.0);
    // Runs against the parameter: a square_duty of 0 gives 0.5, and 1 gives 0.
    pitch->duty = 0.5f - p->square_duty * 0.5f;
    pitch->dutyStep = 0.00005f * -p->duty_sweep;
    // Squaring drops the sign, so each direction has its own formula: 0.5 gives 0.775, a jump up
    // in pitch, and -0.5 gives 3.5, a jump down.
    if (p->change_amount >= 0.0f) {
        pitch->arpFactor = 1.0 - 0.9 * std::pow(static_cast<double>(p->change_amount), 2.0);
    } else {
        pitch->arpFactor = 1.0 + 10.0 * std::pow(static_cast<double>(p->change_amount), 2.0);
    }
    pitch->arpTime = 0;
    // A limit of 0 means no jump is due, so a change_speed of exactly 1 turns it off. Below that,
    // higher is sooner: 0 waits 20032 samples, 0.5 waits 5032.
    if (p->change_speed == 1.0f) {
        pitch->arpLimit = 0;
    } else {
        const float slow = powf(1.0f - p->change_speed, 2.0f);
        pitch->arpLimit = sfx_truncate(32.0f + 20000.0f * slow, 0, SFX_INT32_MAX);
    }
}

template <sfx_wave_type Wave>
void sfx_fill_noise(sfx_synth* synth, int32_t* pinkCounter) {
    if constexpr (Wave == SFX_WAVE_NOISE) {
        for (float& value : synth->noise) value = rndNP1();
    } else if constexpr (Wave == SFX_WAVE_PINK_NOISE) {
        for (float& value : synth->noise) value = pinkValue(pinkCounter, synth->pink);
    }
}

// One render, written once and compiled for each wave type and for the
// low-pass on and off, so that the sub-sample loop tests neither. It works on
// its own copy of the parameters: the phaser's stores cannot alias it.
template <sfx_wave_type Wave, bool LowPass>
int32_t sfx_render_wave(sfx_synth* synth, const sfx_params params) {
    const sfx_params* const p = &params;
    // A floor above the start would put maxPeriod below the first period and end the render at its
    // first sample, so it is held down to the start.
    const float minFreq = p->min_frequency > p->start_frequency ? p->start_frequency : p->min_frequency;
    // The larger of the two, not the slide itself: with delta_slide 0 a
    // negative slide counts as 0.
    const float slideValue = p->delta_slide > p->slide ? p->delta_slide : p->slide;

    int32_t phase = 0;
    sfx_pitch pitch;
    sfx_reset_pitch(&pitch, p, minFreq, slideValue);

    float lpPos = 0.0f;
    float lpVel = 0.0f;
    float lpCutoff = powf(p->lpf_cutoff, 3.0f) * 0.1f;
    const float lpCutoffStep = 1.0f + p->lpf_cutoff_sweep * 0.0001f;
    // More resonance means less damping: at a cutoff of 1, resonance 0 gives 0.55 and resonance 1
    // about 0.026. It is set once and does not follow the cutoff sweep.
    float lpDamping = (0.01f + lpCutoff) * (5.0f / (20.0f * powf(p->lpf_resonance, 2.0f) + 1.0f));
    if (lpDamping > 0.8f) lpDamping = 0.8f;

    float hpPos = 0.0f;
    float hpCutoff = powf(p->hpf_cutoff, 2.0f) * 0.1f;
    const float hpCutoffStep = 1.0f + p->hpf_cutoff_sweep * 0.0003f;

    float vibPhase = 0.0f;
    const float vibStep = powf(p->vibrato_speed, 2.0f) * 0.01f;
    const float vibDepth = 0.5f * p->vibrato_depth;

    float envVolume = 0.0f;
    int32_t envStage = 0;
    int32_t envTime = 0;
    const float envTimes[3] = {p->attack_time, p->sustain_time, p->decay_time};
    int32_t envLength[3];
    for (int32_t k = 0; k < 3; ++k) {
        // The squared time becomes a sample count: 0.3 is about 9000 samples, twice the time lasts
        // four times as long, and a negative time counts like a positive one.
        envLength[k] = sfx_truncate(100000.0f * (envTimes[k] * envTimes[k]), 0, SFX_INT32_MAX);
    }

    // A delay in sub-samples: an offset of 0.2 gives 40.8, and 1 gives 1020, which still fits the
    // ring of 1024. powf drops the sign, so it is put back, here and for the sweep.
    float phaserPos = powf(p->phaser_offset, 2.0f) * 1020.0f;
    if (p->phaser_offset < 0.0f) phaserPos = -phaserPos;
    float phaserStep = powf(p->phaser_sweep, 2.0f);
    if (p->phaser_sweep < 0.0f) phaserStep = -phaserStep;
    int32_t phaserIndex = 0;
    for (float& value : synth->phaser) value = 0.0f;

    int32_t pinkCounter = 0;
    if constexpr (Wave == SFX_WAVE_PINK_NOISE) {
        // pinkValue sums all five rows but seldom redraws them all, so each needs a value before
        // the first fill.
        for (float& row : synth->pink) row = frnd(1.0f);
    }
    sfx_fill_noise<Wave>(synth, &pinkCounter);

    int32_t repeatTime = 0;
    const float repeatSlow = powf(1.0f - p->repeat_speed, 2.0f);
    int32_t repeatLimit = sfx_truncate(32.0f + 20000.0f * repeatSlow, 0, SFX_INT32_MAX);
    if (p->repeat_speed == 0.0f) repeatLimit = 0;

    const sfx_sample_format format = synth->format;
    void* const samples = synth->samples;
    const int64_t capacity = static_cast<int64_t>(synth->rate) * synth->seconds;
    int32_t total = static_cast<int32_t>(capacity < 0 ? 0 : capacity > SFX_INT32_MAX ? SFX_INT32_MAX : capacity);

    int32_t i = 0;
    while (i < total) {
        ++repeatTime;
        if (repeatLimit != 0 && repeatTime >= repeatLimit) {
            repeatTime = 0;
            // Brings back the period, slide, duty and a spent pitch jump; phase, envelope,
            // vibrato, phaser and filters run on, so the sound is not cut.
            sfx_reset_pitch(&pitch, p, minFreq, slideValue);
        }

        ++pitch.arpTime;
        if (pitch.arpLimit != 0 && pitch.arpTime >= pitch.arpLimit) {
            // Cleared so that the factor is applied once, until sfx_reset_pitch sets the limit
            // again.
            pitch.arpLimit = 0;
            pitch.period = pitch.period * pitch.arpFactor;
        }

        pitch.slideFactor = pitch.slideFactor + pitch.slideDelta;
        pitch.period = pitch.period * pitch.slideFactor;

        // Past the floor: this sample is the last one when a floor is set.
        if (pitch.period > pitch.maxPeriod) {
            pitch.period = pitch.maxPeriod;
            if (minFreq > 0.0f) total = i;
        }

        float periodFloat = static_cast<float>(pitch.period);
        if (vibDepth > 0.0f) {
            // The wobble goes into periodFloat and leaves pitch.period alone, so it does not build
            // up. A vibrato_depth of 0.5 swings the period by up to a quarter.
            vibPhase = vibPhase + vibStep;
            const float wobble = sinf(vibPhase) * vibDepth;
            periodFloat = static_cast<float>((1.0 + static_cast<double>(wobble)) * pitch.period);
        }
        // At least 8 sub-samples, one output sample per cycle, which also keeps the divisions by
        // periodInt defined.
        const int32_t periodInt = sfx_truncate(periodFloat, 8, SFX_MAX_PERIOD);

        pitch.duty = pitch.duty + pitch.dutyStep;
        if (0.0f > pitch.duty) {
            pitch.duty = 0.0f;
        } else if (pitch.duty > 0.5f) {
            pitch.duty = 0.5f;
        }
        const float duty = pitch.duty;

        // Envelope: stages of length 0 are skipped; past the decay the
        // render ends without this sample.
        ++envTime;
        // An attack of length 0 is left at the first sample, because 1 exceeds 0, and the loop
        // passes over a sustain of 0, so stageLength is above 0 in the divisions below. With all
        // three at 0 the render returns 0 frames.
        if (envTime > envLength[envStage]) {
            envTime = 0;
            do {
                ++envStage;
            } while (envStage < 3 && envLength[envStage] == 0);
            if (envStage == 3) return i;
        }
        const float stageTime = static_cast<float>(envTime);
        const float stageLength = static_cast<float>(envLength[envStage]);
        if (envStage == 0) {
            envVolume = stageTime / stageLength;
        } else if (envStage == 1) {
            // The punch is strongest at the start of the sustain and fades to nothing at its end:
            // 0.5 goes from 2 down to 1.
            envVolume = 1.0f + (2.0f * (1.0f - stageTime / stageLength)) * p->sustain_punch;
        } else {
            envVolume = 1.0f - stageTime / stageLength;
        }

        phaserPos = phaserPos + phaserStep;
        // The delay is the absolute value, so a sweep that carries phaserPos through 0 shortens it
        // and then lengthens it again.
        int32_t phaserDelay = std::abs(sfx_truncate(phaserPos, -1024, 1024));
        if (phaserDelay > 1023) phaserDelay = 1023;

        // The step is 1 plus a small number, so the clamp runs every sample:
        // a cutoff of 0 becomes the floor at once.
        if (hpCutoffStep != 0.0f) {
            hpCutoff = hpCutoff * hpCutoffStep;
            if (0.00001f > hpCutoff) {
                hpCutoff = 0.00001f;
            } else if (hpCutoff > 0.1f) {
                hpCutoff = 0.1f;
            }
        }

        float sum = 0.0f;
        for (int32_t sub = 0; sub < 8; ++sub) {
            ++phase;
            if (phase >= periodInt) {
                // The remainder, not 0, keeps the place in the cycle. A sliding period can also
                // shrink far below the phase: 50 with a new period of 8 becomes 2.
                phase = phase % periodInt;
                sfx_fill_noise<Wave>(synth, &pinkCounter);
            }
            const float fp = static_cast<float>(phase) / static_cast<float>(periodInt);

            float s = 0.0f;
            if constexpr (Wave == SFX_WAVE_SQUARE) {
                s = duty > fp ? 0.5f : -0.5f;
            } else if constexpr (Wave == SFX_WAVE_SAWTOOTH) {
                // A duty of 0 does not enter this branch, so the division is defined and the wave
                // is a plain falling ramp; 0.5 gives a rise and a fall of equal length.
                if (duty > fp) {
                    s = (fp + fp) / duty - 1.0f;
                } else {
                    const float past = fp - duty;
                    s = 1.0f - (past + past) / (1.0f - duty);
                }
            } else if constexpr (Wave == SFX_WAVE_SINE) {
                s = sinf((fp + fp) * 3.1415927f);
            } else if constexpr (Wave == SFX_WAVE_NOISE || Wave == SFX_WAVE_PINK_NOISE) {
                // Phase is below periodInt, so the index is 0 to 31, 32 random levels per cycle.
                // The period cap of 1 << 24 keeps phase * 32 within int32.
                s = synth->noise[(phase * 32) / periodInt];
            } else if constexpr (Wave == SFX_WAVE_TRIANGLE) {
                if (0.5f > fp) {
                    const float rise = fp / 0.5f;
                    s = (rise + rise) - 1.0f;
                } else {
                    s = 1.0f + ((fp - 0.5f) / 0.5f) * -2.0f;
                }
            }

            const float prev = lpPos;
            lpCutoff = lpCutoff * lpCutoffStep;
            if (0.0f > lpCutoff) {
                lpCutoff = 0.0f;
            } else if (lpCutoff > 0.1f) {
                lpCutoff = 0.1f;
            }
            if constexpr (LowPass) {
                // Works like a damped spring: the input pulls on the velocity in proportion to the
                // cutoff, and light damping lets lpPos overshoot and ring.
                lpVel = lpVel + (s - lpPos) * lpCutoff;
                lpVel = lpVel - lpVel * lpDamping;
            } else {
                lpPos = s;
                lpVel = 0.0f;
            }
            lpPos = lpPos + lpVel;

            // Adds the change in lpPos and leaks a share of the total, so a steady level fades out
            // while quick changes pass.
            hpPos = hpPos + (lpPos - prev);
            hpPos = hpPos - hpPos * hpCutoff;
            s = hpPos;

            // With a delay of 0 the value read is the one just written, so
            // without a phaser every sub-sample is doubled.
            synth->phaser[phaserIndex] = s;
            // Adding 1024 keeps the difference positive: index 0 with a delay of 1023 reads slot
            // 1.
            s = s + synth->phaser[(phaserIndex - phaserDelay + 1024) & 1023];
            phaserIndex = (phaserIndex + 1) & 1023;

            sum = sum + s * envVolume;
        }

        // The mean is scaled to a fifth, which leaves headroom for the phaser's doubling and the
        // punch: 2 becomes 0.4.
        float out = sum / 8.0f * 0.2f;
        if (out > 1.0f) {
            out = 1.0f;
        } else if (-1.0f > out) {
            out = -1.0f;
        }

        // Only parameters far out of range make a NaN; the integer formats
        // store it as silence.
        const float level = std::isnan(out) ? 0.0f : out;
        switch (format) {
        case SFX_FORMAT_U8:
            static_cast<uint8_t*>(samples)[i] =
                static_cast<uint8_t>(sfx_truncate(128.0f + level * 127.0f, 1, 255));
            break;
        case SFX_FORMAT_S16:
            static_cast<int16_t*>(samples)[i] =
                static_cast<int16_t>(sfx_truncate(32767.0f * level, -32767, 32767));
            break;
        case SFX_FORMAT_F32:
            static_cast<float*>(samples)[i] = out;
            break;
        default:
            break;
        }
        ++i;
    }
    return i;
}

template <bool LowPass>
int32_t sfx_render_with(sfx_synth* synth, const sfx_params& params) {
    switch (params.wave_type) {
    case SFX_WAVE_SQUARE: return sfx_render_wave<SFX_WAVE_SQUARE, LowPass>(synth, params);
    case SFX_WAVE_SAWTOOTH: return sfx_render_wave<SFX_WAVE_SAWTOOTH, LowPass>(synth, params);
    case SFX_WAVE_SINE: return sfx_render_wave<SFX_WAVE_SINE, LowPass>(synth, params);
    case SFX_WAVE_NOISE: return sfx_render_wave<SFX_WAVE_NOISE, LowPass>(synth, params);
    case SFX_WAVE_TRIANGLE: return sfx_render_wave<SFX_WAVE_TRIANGLE, LowPass>(synth, params);
    case SFX_WAVE_PINK_NOISE: return sfx_render_wave<SFX_WAVE_PINK_NOISE, LowPass>(synth, params);
    default: return sfx_render_wave<-1, LowPass>(synth, params);  // silence
    }
}

}  // namespace

int32_t sfx_generateWave(sfx_synth* synth, const sfx_params* params) {
    // The low-pass is off for a cutoff of exactly 1.
    if (params->lpf_cutoff != 1.0f) return sfx_render_with<true>(synth, *params);
    return sfx_render_with<false>(synth, *params);
}

// The synth and its samples share one malloc block, so the caller releases both with one
// std::free. The checks keep the frame count within int32 and the byte count within size_t; null
// means bad sizes or no memory. The noise and phaser arrays are left for the render to fill.
sfx_synth* sfx_allocSynth(sfx_sample_format format, int32_t rate, int32_t seconds) {
    if (rate <= 0 || seconds <= 0 || rate > SFX_INT32_MAX / seconds) return nullptr;
    const size_t count = static_cast<size_t>(rate) * static_cast<size_t>(seconds);
    const size_t width = format == SFX_FORMAT_S16 ? 2 : format == SFX_FORMAT_F32 ? 4 : 1;
    if (count > (std::numeric_limits<size_t>::max() - sizeof(sfx_synth)) / width) return nullptr;
    auto* synth = static_cast<sfx_synth*>(std::malloc(sizeof(sfx_synth) + count * width));
    if (!synth) return nullptr;
    synth->format = format;
    synth->rate = rate;
    synth->seconds = seconds;
    synth->samples = synth + 1;
    return synth;
}

// ---------------------------------------------------------------------------
// Presets. Each step draws exactly where the recipe says; where a value
// needs two draws they are taken into locals first, in order.

void sfx_genPickupCoin(sfx_params* p) {
    // Every recipe resets first, so fields it skips hold no values from an earlier sound. Adding,
    // dropping or moving a draw changes what the later fields get from the same seed.
    sfx_resetParams(p);
    p->start_frequency = 0.4f + frnd(0.5f);
    p->attack_time = 0.0f;
    p->sustain_time = frnd(0.1f);
    p->decay_time = 0.1f + frnd(0.4f);
    p->sustain_punch = 0.3f + frnd(0.3f);
    if (sfx_random(2) != 0) {
        p->change_speed = 0.5f + frnd(0.2f);
        p->change_amount = 0.2f + frnd(0.4f);
    }
}

void sfx_genLaserShoot(sfx_params* p) {
    sfx_resetParams(p);
    p->wave_type = sfx_random(3);
    if (p->wave_type == SFX_WAVE_SINE && sfx_random(2) != 0) p->wave_type = sfx_random(2);
    p->start_frequency = 0.5f + frnd(0.5f);
    p->min_frequency = p->start_frequency - 0.2f - frnd(0.6f);
    if (0.2f > p->min_frequency) p->min_frequency = 0.2f;
    p->slide = -0.15f - frnd(0.2f);
    if (sfx_random(3) == 0) {
        p->start_frequency = 0.3f + frnd(0.6f);
        p->min_frequency = frnd(0.1f);
        p->slide = -0.35f - frnd(0.3f);
    }
    // Both choices leave room for the sweep: a wide duty of 0.25 to 0.5 narrows, a thin one of
    // 0.05 to 0.3 widens.
    if (sfx_random(2) != 0) {
        p->square_duty = frnd(0.5f);
        p->duty_sweep = frnd(0.2f);
    } else {
        p->square_duty = 0.4f + frnd(0.5f);
        p->duty_sweep = -frnd(0.7f);
    }
    p->attack_time = 0.0f;
    p->sustain_time = 0.1f + frnd(0.2f);
    p->decay_time = frnd(0.4f);
    if (sfx_random(2) != 0) p->sustain_punch = frnd(0.3f);
    if (sfx_random(3) == 0) {
        // At the largest values the delay starts at 40.8 and loses 0.04 per sample, so it reaches
        // 0 after about 1020 samples and then grows.
        p->phaser_offset = frnd(0.2f);
        p->phaser_sweep = -frnd(0.2f);
    }
    if (sfx_random(2) != 0) p->hpf_cutoff = frnd(0.3f);
}

void sfx_genExplosion(sfx_params* p) {
    sfx_resetParams(p);
    p->wave_type = SFX_WAVE_NOISE;
    if (sfx_random(2) != 0) {
        p->start_frequency = 0.1f + frnd(0.4f);
        p->slide = frnd(0.4f) - 0.1f;
    } else {
        p->start_frequency = 0.2f + frnd(0.7f);
        p->slide = -0.2f - frnd(0.2f);
    }
    p->start_frequency = p->start_frequency * p->start_frequency;
    if (sfx_random(5) == 0) p->slide = 0.0f;
    if (sfx_random(3) == 0) p->repeat_speed = 0.3f + frnd(0.5f);
    p->attack_time = 0.0f;
    p->sustain_time = 0.1f + frnd(0.3f);
    p->decay_time = frnd(0.5f);
    if (sfx_random(2) == 0) {
        p->phaser_offset = frnd(0.9f) - 0.3f;
        p->phaser_sweep = -frnd(0.3f);
    }
    p->sustain_punch = 0.2f + frnd(0.6f);
    if (sfx_random(2) != 0) {
        p->vibrato_depth = frnd(0.7f);
        p->vibrato_speed = frnd(0.6f);
    }
    if (sfx_random(3) == 0) {
        p->change_speed = 0.6f + frnd(0.3f);
        p->change_amount = 0.8f - frnd(1.6f);
    }
}

void sfx_genPowerup(sfx_params* p) {
    sfx_resetParams(p);
    if (sfx_random(2) != 0) {
        p->wave_type = SFX_WAVE_SAWTOOTH;
        p->square_duty = 1.0f;
    } else {
        p->square_duty = frnd(0.6f);
    }
    // Either a rise that restarts every 832 to 7232 samples, or one unbroken rise that half the
    // time gets vibrato.
    if (sfx_random(2) != 0) {
        p->start_frequency = 0.2f + frnd(0.3f);
        p->slide = 0.1f + frnd(0.4f);
        p->repeat_speed = 0.4f + frnd(0.4f);
    } else {
        p->start_frequency = 0.2f + frnd(0.3f);
        p->slide = 0.05f + frnd(0.2f);
        if (sfx_random(2) != 0) {
            p->vibrato_depth = frnd(0.7f);
            p->vibrato_speed = frnd(0.6f);
        }
    }
    p->attack_time = 0.0f;
    p->sustain_time = frnd(0.4f);
    p->decay_time = 0.1f + frnd(0.4f);
}

void sfx_genHitHurt(sfx_params* p) {
    sfx_resetParams(p);
    p->wave_type = sfx_random(3);
    if (p->wave_type == SFX_WAVE_SINE) {
        p->wave_type = SFX_WAVE_NOISE;
    } else if (p->wave_type == SFX_WAVE_SQUARE) {
        p->square_duty = frnd(0.6f);
    } else {
        p->square_duty = 1.0f;
    }
    p->start_frequency = 0.2f + frnd(0.6f);
    p->slide = -0.3f - frnd(0.4f);
    p->attack_time = 0.0f;
    p->sustain_time = frnd(0.1f);
    p->decay_time = 0.1f + frnd(0.2f);
    if (sfx_random(2) != 0) p->hpf_cutoff = frnd(0.3f);
}

void sfx_genJump(sfx_params* p) {
    sfx_resetParams(p);
    p->wave_type = SFX_WAVE_SQUARE;
    p->square_duty = frnd(0.6f);
    p->start_frequency = 0.3f + frnd(0.3f);
    p->slide = 0.1f + frnd(0.2f);
    p->attack_time = 0.0f;
    p->sustain_time = 0.1f + frnd(0.3f);
    p->decay_time = 0.1f + frnd(0.2f);
    if (sfx_random(2) != 0) p->hpf_cutoff = frnd(0.3f);
    if (sfx_random(2) != 0) p->lpf_cutoff = 1.0f - frnd(0.6f);
}

void sfx_genBlipSelect(sfx_params* p) {
    sfx_resetParams(p);
    p->wave_type = sfx_random(2);
    // The draw is made for the square alone; another type gets 1 without advancing the random
    // state.
    p->square_duty = p->wave_type == SFX_WAVE_SQUARE ? frnd(0.6f) : 1.0f;
    p->start_frequency = 0.2f + frnd(0.4f);
    p->attack_time = 0.0f;
    p->sustain_time = 0.1f + frnd(0.1f);
    p->decay_time = frnd(0.2f);
    p->hpf_cutoff = 0.1f;
}

// The position is the preset id, so reordering entries changes which sound an id plays.
const sfx_preset sfx_presets[SFX_PRESET_COUNT] = {
    {"Coin", sfx_genPickupCoin}, {"Laser", sfx_genLaserShoot}, {"Explosion", sfx_genExplosion},
    {"Powerup", sfx_genPowerup}, {"Hit", sfx_genHitHurt},      {"Jump", sfx_genJump},
    {"Blip", sfx_genBlipSelect},
};

bool sfx_preset_params(sfx_preset_id preset, uint64_t seed, sfx_params* params) {
    if (!sfx_preset_valid(preset)) return false;
    // Seeding right before the recipe makes the parameters depend on preset and seed alone. The
    // state then stays where the recipe left it, and a noise render continues from there. An
    // unknown id changes neither state nor params.
    sfx_rng_state = seed;
    sfx_presets[preset].generator(params);
    return true;
}

// ---------------------------------------------------------------------------
// Recipes outside the preset table

void sfx_genSynth(sfx_params* p) {
    // Pitch follows the square of these, so each step of about 1 / sqrt(2) nearly halves it: about
    // 265, 134 and 69 Hz at 44100.
    static constexpr float synthFreq[3] = {0.27231714f, 0.19255693f, 0.13615778f};
    // Four of the seven entries make no jump. 0.7454 gives a factor of about 0.5, an octave up,
    // and -0.3162 about 2, an octave down.
    static constexpr float arpeggioMod[7] = {0.0f, 0.0f, 0.0f, 0.0f, -0.3162f, 0.7454f, 0.7454f};
    sfx_resetParams(p);
    p->wave_type = sfx_random(2);
    p->start_frequency = synthFreq[sfx_random(3)];
    p->attack_time = sfx_random(5) > 3 ? frnd(0.5f) : 0.0f;
    p->sustain_time = frnd(1.0f);
    p->sustain_punch = frnd(1.0f);
    p->decay_time = 0.1f + frnd(0.9f);
    p->change_amount = arpeggioMod[sfx_random(7)];
    p->change_speed = 0.4f + frnd(0.5f);
    p->square_duty = frnd(1.0f);
    p->duty_sweep = sfx_random(3) == 2 ? frnd(1.0f) : 0.0f;
    if (sfx_random(2) == 1) {
        p->lpf_cutoff = 1.0f;
    } else {
        const float first = frnd(1.0f) * 0.9f;
        const float second = frnd(1.0f);
        p->lpf_cutoff = 0.1f + first * second;
    }
    p->lpf_cutoff_sweep = rndNP1();
    p->lpf_resonance = frnd(1.0f);
    p->hpf_cutoff = sfx_random(4) == 3 ? frnd(1.0f) : 0.0f;
    p->hpf_cutoff_sweep = sfx_random(4) == 3 ? frnd(1.0f) : 0.0f;
}

void sfx_genRandomize(sfx_params* p, sfx_wave_type wave_type) {
    sfx_resetParams(p);
    p->wave_type = wave_type;
    p->start_frequency = powf(rndNP1(), 2.0f);
    if (sfx_random(2) != 0) p->start_frequency = powf(rndNP1(), 3.0f) + 0.5f;
    p->min_frequency = 0.0f;
    // Odd powers keep the sign and crowd the values toward 0, so strong settings are rare: 0.5 to
    // the fifth is about 0.031.
    p->slide = powf(rndNP1(), 5.0f);
    if (p->start_frequency > 0.7f && p->slide > 0.2f) p->slide = -p->slide;
    if (0.2f > p->start_frequency && -0.05f > p->slide) p->slide = -p->slide;
    p->delta_slide = powf(rndNP1(), 3.0f);
    p->square_duty = rndNP1();
    p->duty_sweep = powf(rndNP1(), 3.0f);
    p->vibrato_depth = powf(rndNP1(), 3.0f);
    p->vibrato_speed = rndNP1();
    p->attack_time = powf(rndNP1(), 3.0f);
    p->sustain_time = powf(rndNP1(), 2.0f);
    p->decay_time = rndNP1();
    p->sustain_punch = powf(frnd(0.8f), 2.0f);
    // Such short times could end the sound almost at once, so sustain and decay each get 0.2 to
    // 0.5 more.
    if (0.2f > (p->attack_time + p->sustain_time) + p->decay_time) {
        p->sustain_time = p->sustain_time + (0.2f + frnd(0.3f));
        p->decay_time = p->decay_time + (0.2f + frnd(0.3f));
    }
    p->lpf_resonance = rndNP1();
    p->lpf_cutoff = 1.0f - powf(frnd(1.0f), 3.0f);
    p->lpf_cutoff_sweep = powf(rndNP1(), 3.0f);
    if (0.1f > p->lpf_cutoff && -0.05f > p->lpf_cutoff_sweep) p->lpf_cutoff_sweep = -p->lpf_cutoff_sweep;
    p->hpf_cutoff = powf(frnd(1.0f), 5.0f);
    p->hpf_cutoff_sweep = powf(rndNP1(), 5.0f);
    p->phaser_offset = powf(rndNP1(), 3.0f);
    p->phaser_sweep = powf(rndNP1(), 3.0f);
    p->repeat_speed = rndNP1();
    p->change_speed = rndNP1();
    p->change_amount = rndNP1();
}

void sfx_mutate(sfx_params* p, float range, uint32_t mask) {
    const float half = 0.5f * range;
    // 1 to 16777215, so one or more of the low 24 bits is set. A field changes when pick and mask
    // both have its bit, so a narrow mask can leave every field as it was.
    const uint32_t pick = static_cast<uint32_t>(sfx_random(16777215)) + 1;
    for (int32_t k = 0; k < SFX_PARAM_FLOAT_COUNT; ++k) {
        const uint32_t bit = 1u << k;
        if (!(pick & mask & bit)) continue;
        float& field = p->*SFX_PARAM_FIELDS[k];
        const float lower = (SFX_PARAM_SIGNED_MASK & bit) ? -1.0f : 0.0f;
        // Moves the field by up to half the range either way: with a range of 0.1, 0.98 lands in
        // 0.93 to 1.03 and is then capped at 1.
        float v = (frnd(range) + field) - half;
        if (v > 1.0f) {
            v = 1.0f;
        } else if (lower > v) {
            v = lower;
        }
        field = v;
    }
}
