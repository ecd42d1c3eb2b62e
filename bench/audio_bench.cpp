// Audio costs: load time of the music in both encodings (kept encoded, as
// the audio screen loads it, and decoded whole), and the audio thread's CPU
// time per second of output while the music and sixteen effects play, next
// to the same mixer with nothing playing. SDL's dummy driver consumes the
// output in real time, so the process's CPU time less the main thread's is
// the audio thread's. Figures only; nothing is asserted.
//
//   halvorn_audio_bench [assets folder] [seconds]
#include <SDL3/SDL.h>

#include <charconv>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "audio/audio.h"
#include "audio/audio_internal.h"
#include "bench/figures.h"
#include "engine/config.h"

namespace {

constexpr int LOAD_REPEATS = 7;

const char* const EFFECTS[] = {
    "audio/sfx/interface/click_001.ogg",       "audio/sfx/interface/select_001.ogg",
    "audio/sfx/interface/back_001.ogg",        "audio/sfx/interface/confirmation_001.ogg",
    "audio/sfx/interface/error_001.ogg",
};

// Median milliseconds of one audio_load of the file.
double load_ms(const std::string& path, bool predecode) {
    std::vector<double> times;
    for (int i = 0; i < LOAD_REPEATS; i++) {
        const Uint64 start = SDL_GetTicksNS();
        MIX_Audio* sound = audio_load(path.c_str(), predecode);
        times.push_back(static_cast<double>(SDL_GetTicksNS() - start) / 1e6);
        if (!sound) return -1.0;
        audio_free(&sound);
    }
    return bench_median(times);
}

// Audio-thread CPU milliseconds per second of output over the run; the
// effects are started again whenever a track falls idle.
double audio_thread_ms_per_second(double seconds, MIX_Audio* const* effects, int effect_count) {
    const double wall_start = bench_seconds(CLOCK_MONOTONIC);
    const double process_start = bench_seconds(CLOCK_PROCESS_CPUTIME_ID);
    const double main_start = bench_seconds(CLOCK_THREAD_CPUTIME_ID);
    int next = 0;
    while (bench_seconds(CLOCK_MONOTONIC) - wall_start < seconds) {
        while (effect_count > 0 && audio_play_sfx(effects[next % effect_count])) next++;
        SDL_Delay(2);
    }
    const double wall = bench_seconds(CLOCK_MONOTONIC) - wall_start;
    const double main_cpu = bench_seconds(CLOCK_THREAD_CPUTIME_ID) - main_start;
    const double audio_cpu = bench_seconds(CLOCK_PROCESS_CPUTIME_ID) - process_start - main_cpu;
    return audio_cpu * 1000.0 / wall;
}

}  // namespace

int main(int argc, char** argv) {
    std::string assets = std::string(SDL_GetBasePath()) + "../bin/assets";
    double seconds = 5.0;
    if (argc > 1) assets = argv[1];
    if (argc > 2) {
        const std::string_view text = argv[2];
        if (std::from_chars(text.data(), text.data() + text.size(), seconds).ec != std::errc() || seconds <= 0) {
            std::fprintf(stderr, "usage: halvorn_audio_bench [assets folder] [seconds]\n");
            return 2;
        }
    }
    SDL_SetHint(SDL_HINT_AUDIO_DRIVER, "dummy");
    SDL_SetLogPriority(SDL_LOG_CATEGORY_APPLICATION, SDL_LOG_PRIORITY_WARN);
    if (!cfg_setup()) return 1;
    cfg_set_defaults();
    if (!audio_setup()) return 1;
    SDL_AudioSpec spec = {};
    MIX_GetMixerFormat(_audio_mixer(), &spec);

    std::printf("Music load, median of %d loads (%s)\n", LOAD_REPEATS, assets.c_str());
    std::printf("%-18s %16s %16s\n", "", "kept encoded ms", "decoded ms");
    for (const char* name : {"FluffyTail.ogg", "FluffyTail.mp3"}) {
        const std::string path = assets + "/audio/music/" + name;
        std::printf("%-18s %16.2f %16.2f\n", name, load_ms(path, false), load_ms(path, true));
    }

    const std::string music_path = assets + "/audio/music/FluffyTail.ogg";
    MIX_Audio* music = audio_load(music_path.c_str(), false);
    std::vector<MIX_Audio*> effects;
    for (const char* effect : EFFECTS) {
        const std::string path = assets + "/" + effect;
        if (MIX_Audio* sound = audio_load(path.c_str(), true)) effects.push_back(sound);
    }
    if (!music || effects.size() != std::size(EFFECTS)) return 1;

    const double idle = audio_thread_ms_per_second(seconds, nullptr, 0);
    audio_play_music(music, 0);
    const double busy = audio_thread_ms_per_second(seconds, effects.data(), static_cast<int>(effects.size()));
    std::printf("\nAudio thread, dummy driver at %d Hz, %d channels, %.1f s each\n", spec.freq, spec.channels, seconds);
    std::printf("%-34s %14s %12s\n", "", "CPU ms per s", "one core");
    std::printf("%-34s %14.3f %11.2f%%\n", "17 tracks, nothing playing", idle, idle / 10.0);
    std::printf("%-34s %14.3f %11.2f%%\n", "music (OGG) + 16 effects playing", busy, busy / 10.0);

    audio_free(&music);
    for (MIX_Audio*& sound : effects) audio_free(&sound);
    audio_cleanup();
    cfg_cleanup();
    SDL_Quit();
    return 0;
}
