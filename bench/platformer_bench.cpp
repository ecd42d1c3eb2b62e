// Cost of one fixed step of the platformer character on the castle level:
// player_fixed_update with its body moves against the level's solids and
// slopes, standing at the spawn and running right while hopping from floor
// to floor (back to the spawn at the right end or below the world).
// Figures only.
//
//   halvorn_platformer_bench [steps]     (reads build/bin/assets through title storage)
#include <SDL3/SDL.h>

#include <charconv>
#include <cstdio>
#include <string_view>
#include <vector>

#include "bench/figures.h"
#include "engine/storage.h"
#include "kit/colliders.h"
#include "kit/player.h"

namespace {

constexpr double DT = 1.0 / 60.0;
constexpr SDL_FPoint SPAWN = {100.0f, 416.0f};
constexpr int REPEATS = 7;

struct level {
    colliders_rects* solids;
    colliders_tris* slopes;
};

// Nanoseconds per step, the median of the repeats.
template <typename Intent>
double ns_per_step(const level& world, int steps, Intent intent_for) {
    std::vector<double> runs;
    for (int r = 0; r < REPEATS; r++) {
        player p;
        player_init(&p, SPAWN, world.solids, world.slopes);
        const Uint64 start = SDL_GetTicksNS();
        for (int i = 0; i < steps; i++) {
            const player_intent intent = intent_for(p);
            player_fixed_update(&p, &intent, world.solids, world.slopes, DT);
            if (p.body.x > 1800.0f || p.body.y > 544.0f) player_init(&p, SPAWN, world.solids, world.slopes);
        }
        runs.push_back(static_cast<double>(SDL_GetTicksNS() - start) / steps);
    }
    return bench_median(runs);
}

}  // namespace

int main(int argc, char** argv) {
    int steps = 200000;
    if (argc > 1) {
        const std::string_view text = argv[1];
        const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), steps);
        if (error != std::errc() || end != text.data() + text.size() || steps < 1) {
            std::fprintf(stderr, "usage: halvorn_platformer_bench [steps]\n");
            return 2;
        }
    }
    if (!storage_setup()) return 1;
    level world = {colliders_new_rects(), colliders_new_tris()};
    if (!world.solids || !world.slopes ||
        !colliders_load_csv(world.solids, world.slopes, nullptr, nullptr,
                            "assets/fireknight/tilemaps/castle-tilemap-collisions.csv", 1.0f)) {
        return 1;
    }
    const double standing = ns_per_step(world, steps, [](const player&) { return player_intent{}; });
    const double running = ns_per_step(world, steps, [](const player& p) {
        player_intent intent{};
        intent.move_x = 1.0f;
        intent.jump = p.body.on_ground;
        return intent;
    });
    std::printf("player_fixed_update on the castle level (%d solids, %d slopes), %d steps, median of %d runs:\n",
                world.solids->count, world.slopes->count, steps, REPEATS);
    std::printf("  standing at the spawn        %8.1f ns per step\n", standing);
    std::printf("  running right and hopping    %8.1f ns per step\n", running);
    colliders_rects_cleanup(world.solids);
    colliders_tris_cleanup(world.slopes);
    SDL_free(world.solids);
    SDL_free(world.slopes);
    storage_cleanup();
    SDL_Quit();
    return 0;
}
