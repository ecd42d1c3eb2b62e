// The retro sound files that the asset tool renders with the synthesiser:
// where they are, their format, and that each holds a short audible sound.
#include <gtest/gtest.h>

#include <SDL3/SDL.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

TEST(RetroSounds, AreShortMonoWavFilesAtTheirPaths) {
    const std::filesystem::path folder =
        std::filesystem::path(SDL_GetBasePath()) / ".." / "bin" / "assets" / "audio" / "sfx" / "retro";
    const char* const names[] = {
        "sfx_movement_jump1.wav", "sfx_coin_single1.wav", "sfx_damage_hit1.wav",
        "sfx_exp_short_hard1.wav", "sfx_wpn_laser1.wav", "sfx_sounds_fanfare1.wav",
    };
    for (const char* name : names) {
        const std::string path = (folder / name).string();
        SDL_AudioSpec spec{};
        Uint8* data = nullptr;
        Uint32 bytes = 0;
        ASSERT_TRUE(SDL_LoadWAV(path.c_str(), &spec, &data, &bytes)) << name << ": " << SDL_GetError();
        EXPECT_EQ(spec.format, SDL_AUDIO_S16LE) << name;
        EXPECT_EQ(spec.channels, 1) << name;
        EXPECT_EQ(spec.freq, 44100) << name;
        const auto* samples = reinterpret_cast<const Sint16*>(data);
        const size_t frames = bytes / sizeof(Sint16);
        EXPECT_GT(frames, 44100u / 20) << name;  // 50 ms to 2 s
        EXPECT_LT(frames, 2u * 44100u) << name;
        int32_t peak = 0;
        for (size_t i = 0; i < frames; ++i) peak = std::max(peak, std::abs(static_cast<int32_t>(samples[i])));
        EXPECT_GT(peak, 8000) << name;
        SDL_free(data);
    }
}

}  // namespace
