// Cost of one world step of the wrecking-ball scene (4 sub-steps of a 1/60 s
// step), in microseconds: the wall standing before the ball arrives, the
// ball going through it, and the scene after 40 cannonballs.
// Usage: halvorn_physics_bench [runs]
#include <SDL3/SDL.h>

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <vector>

#include "bench/figures.h"
#include "screens/physics_demo_internal.h"

namespace {

constexpr float DT = 1.0f / 60.0f;

// Times steps [first, last) of the current world; the steps before first run untimed.
double time_steps(int first, int last) {
    for (int i = 0; i < first; i++) b2World_Step(physics_demo->world, DT, 4);
    const uint64_t start = SDL_GetTicksNS();
    for (int i = first; i < last; i++) b2World_Step(physics_demo->world, DT, 4);
    return static_cast<double>(SDL_GetTicksNS() - start) / 1000.0 / (last - first);
}

// Fires the 40 cannonballs three steps apart, then times three seconds.
double time_with_cannonballs() {
    for (int i = 0; i < PHYSICS_DEMO_SPAWN_LIMIT; i++) {
        physics_demo_fire_cannonball();
        for (int s = 0; s < 3; s++) b2World_Step(physics_demo->world, DT, 4);
    }
    return time_steps(0, 180);
}

struct figures {
    double median;
    double best;
    double worst;
};

figures summarise(const std::vector<double>& per_run) {
    const auto [best, worst] = std::minmax_element(per_run.begin(), per_run.end());
    return {bench_median(per_run), *best, *worst};
}

}  // namespace

int main(int argc, char** argv) {
    int runs = 20;
    if (argc > 1) {
        const char* end = argv[1] + std::strlen(argv[1]);
        if (std::from_chars(argv[1], end, runs).ptr != end || runs < 1) {
            SDL_Log("Usage: halvorn_physics_bench [runs]");
            return 2;
        }
    }
    if (!physics_demo_scene_setup()) return 1;
    std::vector<double> rest;
    std::vector<double> impact;
    std::vector<double> crowded;
    for (int run = 0; run < runs; run++) {
        physics_demo_rebuild();
        rest.push_back(time_steps(0, 90));  // 0 to 1.5 s: the ball swings down, the wall stands
        impact.push_back(time_steps(0, 120));  // 1.5 to 3.5 s: the ball goes through the wall
        physics_demo_rebuild();
        crowded.push_back(time_with_cannonballs());
    }
    physics_demo_scene_cleanup();

    SDL_Log("One b2World_Step (1/60 s, 4 sub-steps) of the wrecking-ball scene, %d runs", runs);
    SDL_Log("%-34s %10s %10s %10s", "", "median us", "best us", "worst us");
    const struct {
        const char* name;
        figures f;
    } rows[] = {
        {"at rest (56 bodies, 0-1.5 s)", summarise(rest)},
        {"impact (56 bodies, 1.5-3.5 s)", summarise(impact)},
        {"40 cannonballs (96 bodies, 3 s)", summarise(crowded)},
    };
    for (const auto& row : rows) SDL_Log("%-34s %10.1f %10.1f %10.1f", row.name, row.f.median, row.f.best, row.f.worst);
    return 0;
}
