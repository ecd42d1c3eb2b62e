// Time to load the knight's 8064 x 1792 sheet into a texture: decoding the
// PNG, creating the texture and checking its size, as a screen's set-up
// does, on SDL's software renderer. Figures only.
//
//   halvorn_sprite_bench [loads]     (run from anywhere; reads build/bin/assets)
#include <SDL3/SDL.h>

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "bench/figures.h"
#include "kit/fireknight_animations.h"
#include "kit/sprite_sheet.h"

// Each pass loads the sheet and releases it again before the next, so one sheet at most is alive
// at a time. Returns 2 for a bad argument, 1 when the set-up or a load fails, 0 after the report.
int main(int argc, char** argv) {
    int loads = 20;
    if (argc > 1) {
        const std::string_view text = argv[1];
        const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), loads);
        // Comparing end with the end of the text rejects trailing characters: "20x" parses as 20
        // but stops at the x. A count below 1 would leave ms empty.
        if (error != std::errc() || end != text.data() + text.size() || loads < 1) {
            std::fprintf(stderr, "usage: halvorn_sprite_bench [loads]\n");
            return 2;
        }
    }
    const char* base = SDL_GetBasePath();
    std::error_code error;
    // From build/bench/ this resolves to build/bin. The error_code overload reports a missing
    // folder here instead of throwing.
    std::filesystem::current_path(std::filesystem::path(base ? base : ".") / ".." / "bin", error);
    if (error) {
        std::fprintf(stderr, "cannot reach the program folder: %s\n", error.message().c_str());
        return 1;
    }
    SDL_Surface* target = SDL_CreateSurface(64, 64, SDL_PIXELFORMAT_RGBA32);
    SDL_Renderer* renderer = target ? SDL_CreateSoftwareRenderer(target) : nullptr;
    if (!renderer) {
        std::fprintf(stderr, "no software renderer: %s\n", SDL_GetError());
        return 1;
    }
    std::vector<double> ms;
    for (int i = 0; i < loads; i++) {
        const Uint64 start = SDL_GetTicksNS();
        sprite_sheet* sheet = sprite_sheet_new(renderer, &fireknight_animations);
        // Read before the null check and the clean-up, so releasing the sheet is not timed.
        const Uint64 loaded = SDL_GetTicksNS();
        if (!sheet) return 1;
        sprite_sheet_cleanup(&sheet);
        ms.push_back(static_cast<double>(loaded - start) / 1e6);
    }
    // These are iterators into ms; bench_median sorts its own copy, so they stay valid when
    // dereferenced below.
    const auto [fastest, slowest] = std::minmax_element(ms.begin(), ms.end());
    std::printf("Knight sheet %s (%dx%d), %d loads on the software renderer:\n", fireknight_animations.name,
                fireknight_animations.columns * fireknight_animations.frame_width,
                fireknight_animations.rows * fireknight_animations.frame_height, loads);
    std::printf("  median %.2f ms, fastest %.2f ms, slowest %.2f ms\n", bench_median(ms), *fastest, *slowest);
    // The renderer draws into target, so it goes first.
    SDL_DestroyRenderer(renderer);
    SDL_DestroySurface(target);
    SDL_Quit();
    return 0;
}
