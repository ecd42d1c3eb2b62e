// The presets: the filled parameter records, the frame counts and a hash of
// the samples per preset and seed, repeat renders, and the reports of a bad
// preset and of failed allocations.
//
// The golden values come from a second model of the recipes and of the
// synthesiser (sfx_reference.py beside this file), not from this code. The
// hashes (64-bit FNV-1a over the little-endian float samples) are pinned per
// maths library: they hold for the plain and the sanitizer builds alike, and
// the Windows build, whose MinGW-w64 pow, powf and sinf round some results
// differently, has a hash of its own where its samples differ.
#include <gtest/gtest.h>

#include <SDL3/SDL.h>

#include <cstring>
#include <string>
#include <vector>

#include "audio/sfx.h"
#include "audio/sfx_gen.h"
#include "tests/support/log_capture.h"

namespace {

// Owns one rendered sound. The constructor renders it and the destructor hands the buffer to
// SDL_free, so a failed ASSERT that leaves the test early still releases it. Copying is deleted
// because two copies would free the same buffer twice. After a failed render frames is 0 and data
// is null, which SDL_free accepts.
struct sfx_samples {
    int32_t frames = 0;
    float* data = nullptr;
    sfx_samples(sfx_preset_id preset, uint64_t seed) { frames = sfx_render(preset, seed, &data); }
    ~sfx_samples() { SDL_free(data); }
    sfx_samples(const sfx_samples&) = delete;
    sfx_samples& operator=(const sfx_samples&) = delete;
    // Copies the samples so that two renders can be compared with the vector's ==, which checks
    // the length first and then each sample exactly. A failed render gives an empty vector.
    std::vector<float> values() const { return std::vector<float>(data, data + frames); }
};

// Hashes the exact bits of the samples, so a change in the last bit of a single sample changes the
// result, and even 0.0 and -0.0 count as different. With no frames it returns the starting value
// unchanged.
uint64_t fnv1a(const float* samples, int32_t frames) {
    uint64_t hash = 0xcbf29ce484222325u;
    for (int32_t i = 0; i < frames; ++i) {
        uint32_t bits;
        // The bits are copied because reading a float through an integer pointer would break the
        // aliasing rules.
        std::memcpy(&bits, &samples[i], sizeof bits);
        for (int32_t byte = 0; byte < 4; ++byte) {
            // Shifting takes the lowest byte first whatever the byte order of the machine: 1.0f is
            // 0x3f800000 and feeds in 00, 00, 80, 3f. The xor comes before the multiplication,
            // which is what makes this the 1a variant, and the unsigned product wraps modulo 2^64
            // as the hash requires.
            hash = (hash ^ ((bits >> (8 * byte)) & 0xffu)) * 0x100000001b3u;
        }
    }
    return hash;
}

TEST(Sfx, PresetNames) {
    // The position in the list is the preset id, so the order matters: Coin is 0 and Blip is 6.
    // The array takes its size from SFX_PRESET_COUNT: a surplus name does not compile, and a
    // missing one is a null pointer that fails the comparison with a real name.
    const char* const names[SFX_PRESET_COUNT] = {"Coin", "Laser", "Explosion", "Powerup", "Hit", "Jump", "Blip"};
    for (sfx_preset_id preset = 0; preset < SFX_PRESET_COUNT; ++preset) {
        EXPECT_STREQ(sfx_preset_name(preset), names[preset]);
    }
}

// Fields in record order: wave_type, attack_time, sustain_time, sustain_punch,
// decay_time, start_frequency, min_frequency, slide, delta_slide,
// vibrato_depth, vibrato_speed, change_amount, change_speed, square_duty,
// duty_sweep, repeat_speed, phaser_offset, phaser_sweep, lpf_cutoff,
// lpf_cutoff_sweep, lpf_resonance, hpf_cutoff, hpf_cutoff_sweep.
TEST(Sfx, RecipesFillTheGoldenRecords) {
    struct row {
        sfx_preset_id preset;
        uint64_t seed;
        sfx_params expected;
    };
    // Each of the seven presets is run with the seeds 0, 1, 42 and UINT64_MAX, so both ends of the
    // seed range are covered. The values are positional and must stay in record order. Nine
    // significant digits are enough to restore a float exactly, which the comparison without
    // tolerance below relies on.
    const row rows[] = {
        {0, 0u, {0, 0.0f, 0.0f, 0.370650023f, 0.48615998f, 0.400000006f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.532559991f, 0.547219992f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f}},
        {0, 1u, {0, 0.0f, 0.0993100032f, 0.532739997f, 0.267760009f, 0.400000006f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.412f, 0.531019986f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f}},
        {0, 42u, {0, 0.0f, 0.0709299967f, 0.577740073f, 0.113959998f, 0.400000006f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f}},
        {0, UINT64_MAX, {0, 0.0f, 0.000690000015f, 0.508620024f, 0.304560006f, 0.899999976f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.253120005f, 0.56340003f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f}},
        {1, 0u, {0, 0.0f, 0.177020013f, 0.0f, 0.349840015f, 0.5f, 0.200000003f, -0.197100013f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.815699995f, -0.226940006f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.19938001f, 0.0f}},
        {1, 1u, {0, 0.0f, 0.116599999f, 0.0f, 0.0670000017f, 0.996549964f, 0.544909954f, -0.305159986f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.664999962f, -0.375479996f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f}},
        {1, 42u, {0, 0.0f, 0.239160001f, 0.255840003f, 0.0730799958f, 0.854650021f, 0.633710027f, -0.335160017f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0856999978f, 0.0471399985f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.237750009f, 0.0f}},
        {1, UINT64_MAX, {2, 0.0f, 0.264899999f, 0.0f, 0.0086400006f, 0.379680008f, 0.0112100001f, -0.556190014f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.127499998f, 0.0379600003f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.22251001f, 0.0f}},
        {2, 0u, {3, 0.0f, 0.170830011f, 0.40388f, 0.415699989f, 0.0400000028f, 0.0f, -0.393079996f, 0.0f, 0.441839993f, 0.398760021f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0465899706f, -0.262380004f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f}},
        {2, 1u, {3, 0.0f, 0.146530002f, 0.249799997f, 0.264999986f, 0.801329255f, 0.0f, -0.283879995f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f}},
        {2, 42u, {3, 0.0f, 0.351010025f, 0.738799989f, 0.0856999978f, 0.485126108f, 0.0f, -0.206980005f, 0.0f, 0.358259976f, 0.401160032f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.326219976f, -0.0548099987f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f}},
        {2, UINT64_MAX, {3, 0.0f, 0.195100009f, 0.352999985f, 0.066399999f, 0.0105596185f, 0.0f, 0.104559995f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.318570018f, -0.17445001f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f}},
        {3, 0u, {0, 0.0f, 0.332560003f, 0.0f, 0.229680002f, 0.270649999f, 0.0f, 0.474720001f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.494440019f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f}},
        {3, 1u, {0, 0.0f, 0.211999997f, 0.0f, 0.314560026f, 0.432740003f, 0.0f, 0.249339998f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.595860004f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f}},
        {3, 42u, {0, 0.0f, 0.278320014f, 0.0f, 0.173079997f, 0.477740049f, 0.0f, 0.140220001f, 0.0f, 0.119979993f, 0.141420007f, 0.0f, 0.0f, 0.425579995f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f}},
        {3, UINT64_MAX, {1, 0.0f, 0.0448400006f, 0.0f, 0.374920011f, 0.353420019f, 0.0f, 0.18908f, 0.0f, 0.221900001f, 0.0796800032f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f}},
        {4, 0u, {0, 0.0f, 0.0936800018f, 0.0f, 0.147220001f, 0.779240012f, 0.0f, -0.394200027f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0972600058f, 0.0f}},
        {4, 1u, {0, 0.0f, 0.0996700004f, 0.0f, 0.13102001f, 0.45164001f, 0.0f, -0.610319972f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.595860004f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.160920009f, 0.0f}},
        {4, 42u, {0, 0.0f, 0.0451099984f, 0.0f, 0.267340004f, 0.220940009f, 0.0f, -0.670320034f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.425579995f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f}},
        {4, UINT64_MAX, {3, 0.0f, 0.0695400015f, 0.0f, 0.275400013f, 0.204140007f, 0.0f, -0.504559994f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f}},
        {5, 0u, {0, 0.0f, 0.170650005f, 0.0f, 0.287360013f, 0.300000012f, 0.0f, 0.293080002f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.805480003f, 0.0f, 0.0f, 0.0f, 0.0f}},
        {5, 1u, {0, 0.0f, 0.332740009f, 0.0f, 0.29934001f, 0.597930014f, 0.0f, 0.183880001f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.678159952f, 0.0f, 0.0f, 0.0f, 0.0f}},
        {5, 42u, {0, 0.0f, 0.377740026f, 0.0f, 0.190219998f, 0.512790024f, 0.0f, 0.106980003f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0514199995f, 0.0f}},
        {5, UINT64_MAX, {0, 0.0f, 0.308620006f, 0.0f, 0.275400013f, 0.302070022f, 0.0f, 0.20228f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.600000024f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f}},
        {6, 0u, {0, 0.0f, 0.123549998f, 0.0f, 0.187360004f, 0.586160004f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.100000001f, 0.0f}},
        {6, 1u, {0, 0.0f, 0.177579999f, 0.0f, 0.199340001f, 0.367760003f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.595860004f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.100000001f, 0.0f}},
        {6, 42u, {0, 0.0f, 0.192580014f, 0.0f, 0.0902199969f, 0.213960007f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.425579995f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.100000001f, 0.0f}},
        {6, UINT64_MAX, {1, 0.0f, 0.151140004f, 0.0f, 0.139080003f, 0.202759996f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.100000001f, 0.0f}},
    };
    for (const row& r : rows) {
        sfx_params p;
        // Fills the record with junk first. A float that the preset fails to set then reads as
        // about 1.5e16 instead of happening to match the many expected zeros.
        std::memset(&p, 0x5a, sizeof p);
        ASSERT_TRUE(sfx_preset_params(r.preset, r.seed, &p));
        EXPECT_EQ(p.wave_type, r.expected.wave_type) << "preset " << r.preset << " seed " << r.seed;
        for (int32_t k = 0; k < SFX_PARAM_FLOAT_COUNT; ++k) {
            // The member pointers let one loop compare the float fields. The field number in a
            // failure message is the index into SFX_PARAM_FIELDS.
            EXPECT_EQ(p.*SFX_PARAM_FIELDS[k], r.expected.*SFX_PARAM_FIELDS[k])
                << "preset " << r.preset << " seed " << r.seed << " field " << k;
        }
    }
}

TEST(Sfx, RendersMatchTheGoldenFramesAndHashes) {
    struct row {
        sfx_preset_id preset;
        uint64_t seed;
        int32_t frames;
        uint64_t hash;
        // Zero means that the Windows build shares the common hash. Rows with four values get this
        // default; only preset 1 with seed UINT64_MAX sets its own.
        uint64_t windows_hash = 0;  // from runs of the Windows build itself, where it differs
    };
    const row rows[] = {
        {0, 0u, 23636, 0x3746348974be5a02u},
        {0, 1u, 8157, 0x81bb953e4b9e570du},
        {0, 42u, 1803, 0xde8d405c8260ef04u},
        {0, UINT64_MAX, 9276, 0x69ed10d96b770092u},
        {1, 0u, 15373, 0x75fa01c9522afdf1u},
        {1, 1u, 1809, 0x0a6fe781c2263129u},
        {1, 42u, 6255, 0x50f878afbf94f6b9u},
        {1, UINT64_MAX, 7026, 0x5d7ada8c76121508u, 0xec498087dacb1ffdu},
        {2, 0u, 20200, 0x771dfb9e18cdbf92u},
        {2, 1u, 9171, 0xc55d80a3ee1fa359u},
        {2, 42u, 13056, 0x319a391c07cf1b11u},
        {2, UINT64_MAX, 4248, 0x56aea2a48930f50au},
        {3, 0u, 16336, 0x3b805dbe06421225u},
        {3, 1u, 14390, 0x318268925338b795u},
        {3, 42u, 10743, 0x330cc7b6705f6146u},
        {3, UINT64_MAX, 14259, 0xd10ce764fa4fd9a4u},
        {4, 0u, 3046, 0x07bb3fc14d1c0e41u},
        {4, 1u, 2711, 0x2deabc247cf6a1beu},
        {4, 42u, 7352, 0x66b2221f98a24417u},
        {4, UINT64_MAX, 8069, 0x994fb0ce007697f8u},
        {5, 0u, 11171, 0x26a7d951a83912e4u},
        {5, 1u, 20033, 0xe424b51c24a55f69u},
        {5, 42u, 17888, 0x2757698b0a159191u},
        {5, UINT64_MAX, 17110, 0xbda14ca3cbf2028du},
        {6, 0u, 5038, 0x13780a0c1ef08656u},
        {6, 1u, 7128, 0x421e87be6812b463u},
        {6, 42u, 4523, 0xb72537bf507ba994u},
        {6, UINT64_MAX, 4220, 0x40845192b6dac808u},
    };
    // The platform is asked at run time, so the same table serves every build.
    const bool windows = SDL_strcmp(SDL_GetPlatform(), "Windows") == 0;
    for (const row& r : rows) {
        const sfx_samples samples(r.preset, r.seed);
        // A wrong length ends the test here, since the hash would then differ anyway and say
        // nothing more about the cause.
        ASSERT_EQ(samples.frames, r.frames) << "preset " << r.preset << " seed " << r.seed;
        // The && binds tighter than the ?:, so the Windows hash is chosen only on Windows and only
        // when it is not zero. Preset 1 with seed UINT64_MAX expects 0xec498087dacb1ffd there and
        // 0x5d7ada8c76121508 elsewhere; preset 0 with seed 0 expects 0x3746348974be5a02 on both.
        EXPECT_EQ(fnv1a(samples.data, samples.frames), windows && r.windows_hash ? r.windows_hash : r.hash)
            << "preset " << r.preset << " seed " << r.seed;
    }
}

// Two renders of other presets and seeds run between the equal ones, so random or synthesiser
// state carried over from one render to the next would show as a difference. The four buffers are
// alive together, so each render must return memory of its own.
TEST(Sfx, SamePresetAndSeedRenderTheSameFramesAfterOtherRenders) {
    const sfx_samples first(2, 42);
    const sfx_samples laser(1, 7);
    const sfx_samples hit(4, UINT64_MAX);
    const sfx_samples again(2, 42);
    // Two failed renders would compare equal as empty vectors, so the first must hold something.
    ASSERT_GT(first.frames, 0);
    EXPECT_EQ(first.values(), again.values());
}

TEST(Sfx, BadPresetIsReported) {
    // The ids on either side of the valid range, -1 and SFX_PRESET_COUNT, and one far outside it.
    for (sfx_preset_id preset : {-1, SFX_PRESET_COUNT, 1000}) {
        // A new capture for each id, so that the messages counted below belong to this id alone.
        log_capture log;
        // Starts as a pointer that is not null, so the check below proves that sfx_render clears
        // it on failure. It is only compared, never read through.
        float* out = reinterpret_cast<float*>(&log);
        EXPECT_EQ(sfx_render(preset, 1, &out), 0);
        EXPECT_EQ(out, nullptr);
        EXPECT_EQ(sfx_generate(preset, 1), nullptr);
        EXPECT_STREQ(sfx_preset_name(preset), "");
        const std::string expected = "ERROR: [SFX] Unknown preset " + std::to_string(preset);
        // Three calls with a bad id must leave exactly three equal messages; for -1 each reads
        // "ERROR: [SFX] Unknown preset -1".
        EXPECT_EQ(log.errors(), std::vector<std::string>(3, expected));
    }
}

// SDL's allocator failing the one allocation of a given size.
struct failing_malloc {
    // The state is static because SDL's allocator callbacks receive no context argument. Only one
    // instance may therefore be alive at a time.
    static inline size_t size = 0;
    static inline SDL_malloc_func malloc_fn;
    static inline SDL_calloc_func calloc_fn;
    static inline SDL_realloc_func realloc_fn;
    static inline SDL_free_func free_fn;
    explicit failing_malloc(size_t refused) {
        size = refused;
        SDL_GetOriginalMemoryFunctions(&malloc_fn, &calloc_fn, &realloc_fn, &free_fn);
        // The size and the original functions must be stored before this call, because allocate
        // uses them as soon as it is installed. Only malloc is replaced, and free stays the
        // original, so blocks obtained before, during or after the switch can be released at any
        // time.
        SDL_SetMemoryFunctions(allocate, calloc_fn, realloc_fn, free_fn);
    }
    ~failing_malloc() { SDL_SetMemoryFunctions(malloc_fn, calloc_fn, realloc_fn, free_fn); }
    failing_malloc(const failing_malloc&) = delete;
    failing_malloc& operator=(const failing_malloc&) = delete;
    // The match is on the exact byte count: every SDL_malloc of that size fails while the object
    // lives, and other sizes pass through. Returning null is enough, as SDL_malloc itself then
    // sets the "Out of memory" error that the messages quote.
    static void* allocate(size_t bytes) { return bytes == size ? nullptr : malloc_fn(bytes); }
};

TEST(Sfx, FailedAllocationsAreReportedAndLeaveNothing) {
    // Coin from seed 0 is 23636 frames long.
    struct row {
        size_t refused;
        const char* message;
    };
    // The first row refuses the synthesiser's block, the struct plus 441000 floats; the second
    // refuses the output buffer, 23636 * 4 = 94544 bytes. Both sizes must follow the code under
    // test: if one no longer matches, nothing is refused, the render succeeds and the test fails.
    const row rows[] = {
        {sizeof(sfx_synth) + 441000 * sizeof(float), "ERROR: [SFX] Memory allocation failed, error: Out of memory"},
        {23636 * sizeof(float), "ERROR: [SFX] Unable to render Coin (23636 frames), error: Out of memory"},
    };
    for (const row& r : rows) {
        log_capture log;
        // Declared after the log, so it is destroyed first and the original allocator is back
        // before the capture ends.
        failing_malloc allocator(r.refused);
        float* out = nullptr;
        EXPECT_EQ(sfx_render(0, 0, &out), 0);
        EXPECT_EQ(out, nullptr);
        // Exactly one message is allowed, so a failure reported again further up the call chain
        // would fail here.
        EXPECT_EQ(log.errors(), std::vector<std::string>{r.message});
    }
}

}  // namespace
