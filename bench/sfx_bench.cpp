// Render time of each sound preset against the length of the sound it makes,
// over a range of seeds: the median and the slowest seed's speed as a
// multiple of real time (the goal is 1000x for every preset). Figures only.
//
//   build/bench/halvorn_sfx_bench [seeds per preset, default 200]
#include <SDL3/SDL.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "audio/sfx.h"
#include "bench/figures.h"

int main(int argc, char** argv) {
    const int32_t seeds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 200;
    constexpr double RATE = 44100.0;
    std::printf("%-10s %10s %10s %12s %12s %12s\n", "preset", "seeds", "frames", "render us", "median x", "slowest x");
    bool met = true;
    for (sfx_preset_id preset = 0; preset < SFX_PRESET_COUNT; ++preset) {
        std::vector<double> speed;
        double frames = 0;
        double nanoseconds = 0;
        for (int32_t seed = 0; seed < seeds; ++seed) {
            float* samples = nullptr;
            // The best of three runs: the render's own cost, not the machine's noise.
            uint64_t best = UINT64_MAX;
            int32_t n = 0;
            for (int32_t run = 0; run < 3; ++run) {
                const uint64_t start = SDL_GetTicksNS();
                n = sfx_render(preset, static_cast<uint64_t>(seed), &samples);
                best = std::min(best, SDL_GetTicksNS() - start);
                SDL_free(samples);
            }
            if (n == 0) {
                std::fprintf(stderr, "%s seed %d rendered nothing\n", sfx_preset_name(preset), seed);
                return 1;
            }
            frames += n;
            nanoseconds += static_cast<double>(best);
            speed.push_back((n / RATE) / (static_cast<double>(best) / 1e9));
        }
        const double slowest = *std::min_element(speed.begin(), speed.end());
        met = met && slowest >= 1000.0;
        std::printf("%-10s %10d %10.0f %12.1f %12.0f %12.0f\n", sfx_preset_name(preset), seeds, frames / seeds,
                    nanoseconds / seeds / 1000.0, bench_median(speed), slowest);
    }
    std::printf("goal (every seed of every preset at least 1000x real time): %s\n", met ? "met" : "not met");
    return 0;
}
