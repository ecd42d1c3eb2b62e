// The synthesiser: envelope lengths, the pitch floor and jump, equivalent
// parameter sets that must render the same bits, silence, value ranges per
// format, pink noise, the buffer allocator, and parameters far out of range.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <vector>

#include "audio/sfx_gen.h"
#include "audio/sfx_gen_internal.h"

namespace {

// Drives the synthesiser with small parameter sets and checks what comes back, sample for sample.
// Most tests start from the short tone built by tone(), alter some fields, pass the record to
// render() and compare the frame count or the raw bytes it returns. The random state sfx_rng_state
// is global, so a test seeds it right before the call whose result must be repeatable; render()
// does this for its callers. The remaining tests skip the rendering and call the pink noise step,
// the allocator, the recipes or the mutation directly.
constexpr float INF = std::numeric_limits<float>::infinity();
constexpr float NaN = std::numeric_limits<float>::quiet_NaN();

// Lets synth_ptr release the block on each way out of a test, including a failed ASSERT that
// returns early. unique_ptr does not call its deleter on null, so a refused allocation needs no
// special case.
struct free_synth {
    void operator()(sfx_synth* synth) const { std::free(synth); }
};
using synth_ptr = std::unique_ptr<sfx_synth, free_synth>;

// The sample format is not kept here, so the reader of bytes must know which one was asked for.
// When the allocation in render() fails, both members stay empty.
struct rendered {
    int32_t frames = 0;
    std::vector<uint8_t> bytes;  // the frames written, in the format's width
};

// Anything but S16 and F32 counts as one byte per sample, and that covers unknown formats such as
// 7 and 9 as well as U8. The tests size their fills and copies with this, for example 3 x 3
// samples of format 9 as 9 bytes.
size_t width_of(sfx_sample_format format) {
    return format == SFX_FORMAT_S16 ? 2 : format == SFX_FORMAT_F32 ? 4 : 1;
}

// Renders into a fresh block whose storage starts filled with 0xAA bytes.
rendered render(const sfx_params& params, sfx_sample_format format = SFX_FORMAT_F32, int32_t rate = 44100,
                int32_t seconds = 2, uint64_t seed = 7) {
    synth_ptr synth(sfx_allocSynth(format, rate, seconds));
    EXPECT_NE(synth, nullptr);
    if (!synth) return {};
    // The cast comes first so that the whole product is computed in size_t. The default arguments
    // give 44100 * 2 * 4 = 352800 bytes.
    const size_t capacity = static_cast<size_t>(rate) * seconds * width_of(format);
    // Bytes that the generator leaves alone keep this pattern, which lets a test tell "stored
    // silence" from "stored nothing".
    std::memset(synth->samples, 0xAA, capacity);
    // Set after the allocation and directly before the generation, so two renders of equal
    // parameters see the same random sequence whatever ran before them.
    sfx_rng_state = seed;
    rendered out;
    out.frames = sfx_generateWave(synth.get(), &params);
    const auto* first = static_cast<const uint8_t*>(synth->samples);
    // The copy takes the whole storage and is cut to the reported frames afterwards. A reported
    // count above the capacity would then pad the vector with zeros instead of reading past the
    // block.
    out.bytes.assign(first, first + capacity);
    out.bytes.resize(static_cast<size_t>(out.frames) * width_of(format));
    return out;
}

// The first byte at which two renders differ, or -1 when they are the same.
ptrdiff_t first_difference(const rendered& a, const rendered& b) {
    // The four-iterator form stops at the end of the shorter render, so differing lengths are no
    // problem. If a holds 8 bytes and b holds the same 8 plus 4 more, the result is 8, not -1.
    const auto [left, right] = std::mismatch(a.bytes.begin(), a.bytes.end(), b.bytes.begin(), b.bytes.end());
    if (left == a.bytes.end() && right == b.bytes.end()) return -1;
    // The position counts bytes, not frames: in a float render, byte 10 belongs to frame 2.
    return left - a.bytes.begin();
}

// A short square tone: 4000 samples of sustain and 4000 of decay.
sfx_params tone(const std::function<void(sfx_params&)>& change = {}) {
    sfx_params p;
    sfx_resetParams(&p);
    // Each stage is 100000 * 0.2^2 = 4000 samples long and plays one more, which gives the 8002
    // frames that many tests below expect.
    p.sustain_time = 0.2f;
    p.decay_time = 0.2f;
    // Runs last, so a case can override the two times above as well as the defaults. An empty
    // function leaves the plain tone.
    if (change) change(p);
    return p;
}

TEST(SfxGen, DefaultsAreTheDocumentedOnes) {
    sfx_params p;
    // Fills the record with bytes that make no field 0 or any other default, so a field that
    // sfx_resetParams skipped would fail its check.
    std::memset(&p, 0x7f, sizeof p);
    sfx_resetParams(&p);
    EXPECT_EQ(p.wave_type, SFX_WAVE_SQUARE);
    // The loop reaches the float fields through the table of member pointers; wave_type is not a
    // float and is checked on its own above. Four fields have a default other than 0, and
    // comparing the pointers finds them wherever they stand in the table.
    for (int32_t k = 0; k < SFX_PARAM_FLOAT_COUNT; ++k) {
        float expected = 0.0f;
        if (SFX_PARAM_FIELDS[k] == &sfx_params::sustain_time) expected = 0.3f;
        if (SFX_PARAM_FIELDS[k] == &sfx_params::decay_time) expected = 0.4f;
        if (SFX_PARAM_FIELDS[k] == &sfx_params::start_frequency) expected = 0.3f;
        if (SFX_PARAM_FIELDS[k] == &sfx_params::lpf_cutoff) expected = 1.0f;
        EXPECT_EQ(p.*SFX_PARAM_FIELDS[k], expected) << "field " << k;
    }
}

// Stage lengths are 100000 * v^2 samples: the attack covers its length, the
// sustain and the decay one sample more each.
TEST(SfxGen, EnvelopeSampleCounts) {
    // The rate and the seconds set only the capacity. The expected lengths do not scale with the
    // rate, because the stages are counted in samples rather than in time.
    struct row {
        float attack, sustain, decay;
        int32_t rate, seconds;
        int32_t frames;
    };
    // A stage of length 0 adds nothing, not even its extra sample: three zeros give 0 frames, and
    // an attack of 0.25 alone gives 6250. With a decay of 0.25 behind it the sum is 6250 + 6251 =
    // 12501. The last row would need 50002 samples but has room for 1000 * 3.
    const row rows[] = {
        {0, 0, 0, 44100, 2, 0},
        {0, 0.5f, 0.5f, 44100, 2, 50002},
        {0.5f, 0.5f, 0.5f, 44100, 2, 75002},
        {0.25f, 0, 0, 44100, 1, 6250},
        {0, 0.25f, 0, 44100, 1, 6251},
        {0, 0, 0.25f, 44100, 1, 6251},
        {0.25f, 0, 0.25f, 44100, 1, 12501},
        {0, 0.5f, 0.5f, 1000, 3, 3000},  // the storage's capacity ends it
    };
    for (const row& r : rows) {
        const rendered out = render(tone([&](sfx_params& p) {
                                        p.attack_time = r.attack;
                                        p.sustain_time = r.sustain;
                                        p.decay_time = r.decay;
                                    }),
                                    SFX_FORMAT_F32, r.rate, r.seconds);
        EXPECT_EQ(out.frames, r.frames) << r.attack << " " << r.sustain << " " << r.decay;
    }
}

// Start 0.5 with a floor: a jump down by 3.5 (change_amount -0.5) takes the
// period past the floor; change_speed 0 puts the jump at the 20032nd sample.
TEST(SfxGen, PitchFloorEndsTheSoundAtTheJump) {
    // The frames column tells the two outcomes apart: the number of the sample at which the jump
    // ends the sound, or 50002 when the envelope runs to its end.
    struct row {
        const char* name;
        float min_frequency, change_amount, change_speed, repeat_speed;
        int32_t frames;
    };
    // The wait for the jump shrinks with the square of 1 - change_speed: 32 + 20000 * 1 for speed
    // 0 and 32 + 20000 * 0.25 = 5032 for 0.5. The row with both frequencies at 0.5 shows that a
    // period equal to the floor does not end the sound. In the last row the count restarts at 5032
    // and so never gets to 20032.
    const row rows[] = {
        {"floor below the start", 0.4f, -0.5f, 0, 0, 20032},
        {"floor above the start counts as the start", 0.9f, -0.5f, 0, 0, 20032},
        {"no floor: the period stops at its longest", 0, -0.5f, 0, 0, 50002},
        {"jump after 32 + 20000 * 0.25 samples", 0.4f, -0.5f, 0.5f, 0, 5032},
        {"change_speed 1 never jumps", 0.4f, -0.5f, 1, 0, 50002},
        {"a jump by 0 keeps the period at the floor", 0.5f, 0, 0, 0, 50002},
        {"repeats every 5032 samples restart the jump's count", 0.4f, -0.5f, 0, 0.5f, 50002},
    };
    for (const row& r : rows) {
        const rendered out = render(tone([&](sfx_params& p) {
            // Both stages are 25001 samples long, so the jump at sample 20032 falls within the
            // sustain and an end there cannot be confused with the end of the envelope.
            p.sustain_time = 0.5f;
            p.decay_time = 0.5f;
            p.start_frequency = 0.5f;
            p.min_frequency = r.min_frequency;
            p.change_amount = r.change_amount;
            p.change_speed = r.change_speed;
            p.repeat_speed = r.repeat_speed;
        }));
        EXPECT_EQ(out.frames, r.frames) << r.name;
    }
}

// Pairs that differ in their parameters but must render the same bits.
TEST(SfxGen, EquivalentParametersRenderTheSameBits) {
    using change = std::function<void(sfx_params&)>;
    // Each side is a change to the same base tone; an empty function stands for the tone as it is.
    struct row {
        const char* name;
        change a, b;
    };
    // Where a value is clamped, one side lies far beyond the limit and the other at or just past
    // it. The phaser rows, for instance, compare offsets of 1e30 and -1e30 with 1.01, which is
    // already past the ring. The rows about a jump or a repeat that never comes also set a slide
    // or a pitch change, so that a jump or repeat that did come would be heard.
    const row rows[] = {
        {"a negative slide without delta_slide is no slide", [](sfx_params& p) { p.slide = -0.3f; },
         [](sfx_params&) {}},
        {"the larger of slide and delta_slide is the slide",
         [](sfx_params& p) { p.slide = -0.3f, p.delta_slide = 0.1f; },
         [](sfx_params& p) { p.slide = 0.1f, p.delta_slide = 0.1f; }},
        {"the high-pass cutoff has a floor", [](sfx_params& p) { p.hpf_cutoff = 0; },
         [](sfx_params& p) { p.hpf_cutoff = 0.001f; }},
        {"a falling high-pass stops at its floor", [](sfx_params& p) { p.hpf_cutoff_sweep = -1; },
         [](sfx_params&) {}},
        {"a jump by 0 changes nothing", [](sfx_params& p) { p.change_speed = 0.9f; },
         [](sfx_params& p) { p.change_speed = 1; }},
        {"the switched-off low-pass ignores its sweep", [](sfx_params& p) { p.lpf_cutoff_sweep = 0.5f; },
         [](sfx_params&) {}},
        {"periods below 8 play as 8", [](sfx_params& p) { p.start_frequency = 4; },
         [](sfx_params& p) { p.start_frequency = 5; }},
        {"a phaser delay past the ring reads its last place", [](sfx_params& p) { p.phaser_offset = 1e30f; },
         [](sfx_params& p) { p.phaser_offset = 1.01f; }},
        {"so does a negative one", [](sfx_params& p) { p.phaser_offset = -1e30f; },
         [](sfx_params& p) { p.phaser_offset = 1.01f; }},
        {"a repeat too slow to convert never comes",
         [](sfx_params& p) { p.repeat_speed = -1e30f, p.slide = 0.5f; },
         [](sfx_params& p) { p.slide = 0.5f; }},
        {"a jump too slow to convert never comes",
         [](sfx_params& p) { p.change_speed = -1e30f, p.change_amount = -0.5f, p.min_frequency = 0.3f; },
         [](sfx_params& p) { p.change_speed = 1, p.change_amount = -0.5f, p.min_frequency = 0.3f; }},
    };
    for (const row& r : rows) {
        // The noise wave makes the check stricter: its samples depend on the random state, so both
        // sides must also draw the same numbers in the same order.
        for (sfx_wave_type wave : {SFX_WAVE_SQUARE, SFX_WAVE_NOISE}) {
            // Capturing by reference is enough because tone() runs the function before it returns.
            // The wave is set before the change, so a change could still replace it.
            auto with_wave = [&](const change& c) {
                return tone([&](sfx_params& p) {
                    p.wave_type = wave;
                    c(p);
                });
            };
            const rendered a = render(with_wave(r.a));
            const rendered b = render(with_wave(r.b));
            // The length is checked for one side here; the next check covers the other, since
            // renders of different lengths never give -1.
            EXPECT_EQ(a.frames, 8002) << r.name;
            EXPECT_EQ(first_difference(a, b), -1) << r.name << ", wave " << wave;
        }
    }
}

// With no phaser every sub-sample is added to itself; a delay of 1020 reads
// the empty ring for the first 1020 sub-samples, so those are exactly half.
TEST(SfxGen, PhaserWithoutDelayDoublesEverySubSample) {
    const rendered doubled = render(tone());
    // Apart from the phaser offset both tones are the same, so the echo is the one thing that can
    // make their samples differ.
    const rendered single = render(tone([](sfx_params& p) { p.phaser_offset = 1; }));
    const auto* a = reinterpret_cast<const float*>(doubled.bytes.data());
    const auto* b = reinterpret_cast<const float*>(single.bytes.data());
    ASSERT_EQ(doubled.frames, single.frames);
    // A frame is made of 8 sub-samples, so 1020 / 8 = 127 whole frames come from the stretch
    // before the echo. Frame 127 covers sub-samples 1016 to 1023 and would already mix in delayed
    // ones.
    for (int32_t i = 0; i < 1020 / 8; ++i) {
        // Rules out zeros, for which the doubling below would hold without proving anything.
        // Doubling a float is exact, so the next line can ask for equality.
        ASSERT_NE(b[i], 0.0f) << i;
        ASSERT_EQ(a[i], 2 * b[i]) << i;
    }
}

TEST(SfxGen, UnknownWaveTypeIsSilenceInEveryFormat) {
    struct row {
        sfx_sample_format format;
        std::vector<uint8_t> silence;  // one sample
    };
    // Silence is level 0, which the unsigned format stores as its midpoint 128 and the two signed
    // ones as zero bytes. An empty vector means that the fill pattern from render() must still be
    // there.
    const row rows[] = {
        {SFX_FORMAT_U8, {128}},
        {SFX_FORMAT_S16, {0, 0}},
        {SFX_FORMAT_F32, {0, 0, 0, 0}},
        {7, {}},  // an unknown format stores nothing
    };
    for (sfx_wave_type wave : {6, -1, 1000}) {
        for (const row& r : rows) {
            const rendered out = render(tone([&](sfx_params& p) { p.wave_type = wave; }), r.format);
            // The envelope sets the length even when the wave is unknown or the format stores
            // nothing.
            ASSERT_EQ(out.frames, 8002) << "wave " << wave;
            for (size_t i = 0; i < out.bytes.size(); ++i) {
                // The remainder walks through the bytes of one sample again and again, so byte 5
                // of an S16 render is compared with silence[1].
                const uint8_t expected = r.silence.empty() ? 0xAA : r.silence[i % r.silence.size()];
                ASSERT_EQ(out.bytes[i], expected) << "wave " << wave << " format " << r.format << " byte " << i;
            }
        }
    }
}

// Loud noise (punch 1 triples the start of the sustain) clips at both ends.
TEST(SfxGen, ValueRangesPerFormat) {
    const sfx_params loud = tone([](sfx_params& p) {
        p.wave_type = SFX_WAVE_NOISE;
        p.sustain_punch = 1;
    });
    // All three renders use the default seed and so get the same noise, which is what makes the
    // comparison of levels at the end possible.
    const rendered u8 = render(loud, SFX_FORMAT_U8);
    const rendered s16 = render(loud, SFX_FORMAT_S16);
    const rendered f32 = render(loud, SFX_FORMAT_F32);
    ASSERT_EQ(u8.frames, 8002);
    ASSERT_EQ(s16.frames, 8002);
    ASSERT_EQ(f32.frames, 8002);
    std::vector<int16_t> words(s16.frames);
    std::vector<float> floats(f32.frames);
    std::memcpy(words.data(), s16.bytes.data(), s16.bytes.size());
    std::memcpy(floats.data(), f32.bytes.data(), f32.bytes.size());
    const auto [u8_min, u8_max] = std::minmax_element(u8.bytes.begin(), u8.bytes.end());
    const auto [s16_min, s16_max] = std::minmax_element(words.begin(), words.end());
    const auto [f32_min, f32_max] = std::minmax_element(floats.begin(), floats.end());
    // The scale is symmetric around the midpoint: level -1 becomes 128 - 127 = 1 and level 1
    // becomes 128 + 127 = 255. For the same reason the 16-bit minimum is -32767 and not -32768.
    EXPECT_EQ(*u8_min, 1);
    EXPECT_EQ(*u8_max, 255);
    EXPECT_EQ(*s16_min, -32767);
    EXPECT_EQ(*s16_max, 32767);
    EXPECT_EQ(*f32_min, -1.0f);
    EXPECT_EQ(*f32_max, 1.0f);
    // The three formats store the same levels.
    for (int32_t i = 0; i < f32.frames; ++i) {
        // The casts cut off the fraction. Level 0.5 gives 191.5 and is stored as 191; in the
        // 16-bit check below it gives 16383.5 and is stored as 16383. Negative 16-bit levels are
        // cut towards zero, while the 8-bit sum is positive and so is rounded down.
        ASSERT_EQ(u8.bytes[i], static_cast<uint8_t>(128.0f + floats[i] * 127.0f)) << i;
        ASSERT_EQ(words[i], static_cast<int16_t>(32767.0f * floats[i])) << i;
    }
}

// Row k is redrawn when bit k of the five-bit counter changes: every 2^k
// calls, and all five on the wrap from 31 to 0.
TEST(SfxGen, PinkNoiseRedrawSchedule) {
    sfx_rng_state = 3;
    int32_t counter = 0;
    float rows[5];
    int32_t redraws[5] = {};
    for (int32_t call = 1; call <= 64; ++call) {
        // Draws lie between 0 and 1, so a row that is still -1 after the call was not redrawn.
        for (float& row : rows) row = -1;
        const float value = pinkValue(&counter, rows);
        ASSERT_EQ(counter, call % 32) << call;
        int32_t mask = 0;
        for (int32_t k = 0; k < 5; ++k) {
            if (rows[k] == -1) continue;
            ASSERT_GE(rows[k], 0.0f);
            ASSERT_LE(rows[k], 1.0f);
            mask |= 1 << k;
            ++redraws[k];
        }
        // Call 1 takes the counter from 0 to 1 and changes bit 0. Call 2 goes from 01 to 10 in
        // binary and changes bits 0 and 1. Call 32 wraps from 31 to 0 and redraws all five. The
        // value -1 leaves the other calls to the totals below.
        const int32_t expected = call % 32 == 1 ? 0x01 : call % 32 == 2 ? 0x03 : call % 32 == 0 ? 0x1f : -1;
        if (expected >= 0) {
            EXPECT_EQ(mask, expected) << "call " << call;
        }
        // The value is computed from the rows, and the marker -1 in a row would distort it. Its
        // range can therefore be checked only after a call that redrew all five.
        if (mask == 0x1f) {
            EXPECT_GE(value, -1.0f);
            EXPECT_LE(value, 1.0f);
        }
    }
    // In 64 calls row k is redrawn 64 / 2^k times; bit 4, for example, changes at calls 16, 32, 48
    // and 64.
    const int32_t expected[5] = {64, 32, 16, 8, 4};
    for (int32_t k = 0; k < 5; ++k) EXPECT_EQ(redraws[k], expected[k]) << "row " << k;
}

TEST(SfxGen, AllocatorRefusesBadSizes) {
    struct row {
        sfx_sample_format format;
        int32_t rate, seconds;
        bool ok;
    };
    // Checking the product alone would not do: -44100 * -10 is a positive 441000, so each factor
    // must be positive too. 46341 is the smallest number whose square, 2147488281, exceeds the
    // int32_t maximum. An unknown format such as 9 is accepted.
    const row rows[] = {
        {SFX_FORMAT_F32, 44100, 10, true},
        {SFX_FORMAT_S16, 1, 1, true},
        {9, 3, 3, true},
        {SFX_FORMAT_U8, 0, 1, false},
        {SFX_FORMAT_U8, 1, 0, false},
        {SFX_FORMAT_F32, -44100, 10, false},
        {SFX_FORMAT_F32, 44100, -10, false},
        {SFX_FORMAT_F32, -44100, -10, false},  // a positive product
        {SFX_FORMAT_F32, 65536, 32768, false},  // 2^31 samples
        {SFX_FORMAT_U8, 46341, 46341, false},
        {SFX_FORMAT_U8, std::numeric_limits<int32_t>::max(), std::numeric_limits<int32_t>::max(), false},
    };
    for (const row& r : rows) {
        synth_ptr synth(sfx_allocSynth(r.format, r.rate, r.seconds));
        ASSERT_EQ(synth != nullptr, r.ok) << r.format << " " << r.rate << " x " << r.seconds;
        if (!synth) continue;
        EXPECT_EQ(synth->format, r.format);
        EXPECT_EQ(synth->rate, r.rate);
        EXPECT_EQ(synth->seconds, r.seconds);
        // The samples start directly behind the header in the same block, so freeing the header's
        // address releases both.
        EXPECT_EQ(synth->samples, static_cast<void*>(synth.get() + 1));
        // The whole storage is there (the address checker sees a short block).
        std::memset(synth->samples, 0, static_cast<size_t>(r.rate) * r.seconds * width_of(r.format));
    }
}

// Golden records from the second model of the recipes (sfx_reference.py).
TEST(SfxGen, RecipesOutsideThePresetsFillTheGoldenRecords) {
    struct row {
        const char* name;
        // The literals carry up to nine significant digits, enough to name one exact float, which
        // is why the comparison below needs no tolerance.
        sfx_params expected;
    };
    const row rows[] = {
        {"sfx_genSynth, seed 42", {0, 0.0f, 0.925800025f, 0.451099992f, 0.853030026f, 0.136157781f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.517849982f, 0.695800006f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.705600023f, 0.511799991f, 0.0f, 0.478500009f}},
        {"sfx_genRandomize, seed 42, wave 2", {2, -0.255443543f, 0.633456767f, 0.167641118f, 0.705600023f, -0.304876029f, 0.0f, 0.44763428f, -0.000938312965f, -0.14770031f, 0.391600013f, -0.689900041f, -0.416199982f, 0.673400044f, -0.283852428f, 0.844699979f, 0.000218166941f, -0.152187794f, 0.502265394f, -8.00629859e-05f, 0.337200046f, 0.26029557f, -0.351485431f}},
        {"sfx_genSynth then sfx_mutate(0.4, 0x3fffff), seed 42", {0, 0.0f, 0.937840044f, 0.344340026f, 1.0f, 0.136157781f, 0.0f, -0.137999997f, 0.0f, 0.0691599995f, 0.0566800088f, 0.0f, 0.517849982f, 0.814040005f, 0.0f, 0.0f, 0.096479997f, -0.128960013f, 0.895919979f, 0.705600023f, 0.511799991f, 0.0f, 0.478500009f}},
    };
    sfx_params made[3];
    // The seed is set again before each recipe, so the three results do not depend on their order.
    sfx_rng_state = 42;
    sfx_genSynth(&made[0]);
    sfx_rng_state = 42;
    sfx_genRandomize(&made[1], SFX_WAVE_SINE);
    sfx_rng_state = 42;
    sfx_genSynth(&made[2]);
    // Continues with the random state that sfx_genSynth left; seeding again here would give
    // another record. The mask has 22 bits set, as many as the record has float fields. Some
    // fields still keep their value, such as the min_frequency of 0.136157781.
    sfx_mutate(&made[2], 0.4f, 0x3fffff);
    for (int32_t i = 0; i < 3; ++i) {
        EXPECT_EQ(made[i].wave_type, rows[i].expected.wave_type) << rows[i].name;
        for (int32_t k = 0; k < SFX_PARAM_FLOAT_COUNT; ++k) {
            EXPECT_EQ(made[i].*SFX_PARAM_FIELDS[k], rows[i].expected.*SFX_PARAM_FIELDS[k])
                << rows[i].name << ", field " << k;
        }
    }
}

// A mask of 0 changes nothing; range 0 only pulls fields into their limits.
TEST(SfxGen, MutateKeepsFieldsWithinTheirLimits) {
    sfx_params before;
    sfx_resetParams(&before);
    // Puts each field outside its limits, those with an odd index above and those with an even
    // index below.
    for (int32_t k = 0; k < SFX_PARAM_FLOAT_COUNT; ++k) before.*SFX_PARAM_FIELDS[k] = k % 2 ? 3.0f : -3.0f;
    sfx_params untouched = before;
    sfx_rng_state = 5;
    sfx_mutate(&untouched, 1.0f, 0);
    EXPECT_EQ(std::memcmp(&untouched, &before, sizeof before), 0);
    // Which fields a mutation picks depends on the random state, so several seeds are tried. A
    // field may stay as it was, but if it changed it must sit exactly on a limit.
    for (uint64_t seed = 0; seed < 20; ++seed) {
        sfx_params p = before;
        sfx_rng_state = seed;
        sfx_mutate(&p, 0.0f, 0x3fffff);
        for (int32_t k = 0; k < SFX_PARAM_FLOAT_COUNT; ++k) {
            const float value = p.*SFX_PARAM_FIELDS[k];
            const float was = before.*SFX_PARAM_FIELDS[k];
            // Bit k of the mask marks field k as signed. A field that was -3 may become -1 if it
            // is signed and 0 otherwise, and one that was 3 may become 1.
            const float lower = (SFX_PARAM_SIGNED_MASK >> k) & 1 ? -1.0f : 0.0f;
            EXPECT_TRUE(value == was || value == (was > 0 ? 1.0f : lower)) << "seed " << seed << " field " << k;
        }
    }
}

// Parameters far out of their range convert into defined integers: stage
// lengths too long to convert end only at the storage's capacity (10000
// samples here), and nothing leaves the storage or the sample ranges.
TEST(SfxGen, ParametersOutOfRangeStayDefined) {
    using change = std::function<void(sfx_params&)>;
    struct row {
        const char* name;
        change c;
        int32_t frames;
    };
    // The stage length grows with the square of the time, so a decay of -1e30 is as endless as a
    // positive one. A NaN attack counts as no length. The wild values in the other rows leave the
    // envelope alone, hence the 8002 frames of the plain tone.
    const row rows[] = {
        {"endless attack", [](sfx_params& p) { p.attack_time = 1e30f; }, 10000},
        {"endless sustain", [](sfx_params& p) { p.sustain_time = INF; }, 10000},
        {"endless decay", [](sfx_params& p) { p.decay_time = -1e30f; }, 10000},
        {"no length at all", [](sfx_params& p) { p.attack_time = NaN, p.sustain_time = 0, p.decay_time = 0; }, 0},
        {"wild vibrato", [](sfx_params& p) { p.vibrato_depth = 1e9f, p.vibrato_speed = 1; }, 8002},
        {"no start frequency", [](sfx_params& p) { p.start_frequency = NaN; }, 8002},
        {"a slide that flips the period", [](sfx_params& p) { p.slide = 100; }, 8002},
        {"a racing phaser", [](sfx_params& p) { p.phaser_sweep = 1e30f; }, 8002},
        {"a broken low-pass", [](sfx_params& p) { p.lpf_cutoff = 0.5f, p.lpf_resonance = NaN; }, 8002},
        {"a duty far out", [](sfx_params& p) { p.wave_type = SFX_WAVE_SAWTOOTH, p.duty_sweep = 1e30f; }, 8002},
    };
    for (const row& r : rows) {
        const sfx_params p = tone(r.c);
        // The two integer formats are rendered because converting a float that does not fit into
        // an integer is undefined in C++; float output has no such last step.
        const rendered u8 = render(p, SFX_FORMAT_U8, 1000, 10);
        const rendered s16 = render(p, SFX_FORMAT_S16, 1000, 10);
        EXPECT_EQ(u8.frames, r.frames) << r.name;
        EXPECT_EQ(s16.frames, r.frames) << r.name;
        // Level -1 is stored as 1, so a 0 would mean that a level had left the range.
        for (uint8_t sample : u8.bytes) ASSERT_GE(sample, 1) << r.name;
        for (size_t i = 0; i + 1 < s16.bytes.size(); i += 2) {
            int16_t sample;
            std::memcpy(&sample, &s16.bytes[i], 2);
            ASSERT_GE(sample, -32767) << r.name;
        }
    }
}

}  // namespace
