/*
 * Pans over the castle level by turning elapsed time into two fractions from 0 to 1, one for each
 * axis. Setup builds the tilemap and its grid, the fixed step keeps the last two times, and the
 * tick blends them before it computes the pan. The update and the tick need the record that setup
 * allocates.
 */
#include "screens/tilemap_demo.h"

#include <SDL3/SDL.h>

#include "engine/engine.h"
#include "screens/castle_level.h"

namespace {

constexpr float SCALE = 3.0f;
// The axes differ in rate so that the view does not just run along one diagonal: x returns after 2
// pi / 0.35, about 18 seconds, and y after about 7.
constexpr double PAN_RATE_X = 0.35;
constexpr double PAN_RATE_Y = 0.9;

struct tilemap_demo_record {
    ::tilemap* tilemap;
    render_grid* grid;
    double time;
    double previous_time;
};

tilemap_demo_record* tilemap_demo = nullptr;

// 0 at t = 0, 1 at t x k = pi, back to 0 at t x k = 2 pi.
double tilemap_demo_pan(double t, double k) { return 0.5 - 0.5 * SDL_cos(t * k); }

}  // namespace

bool tilemap_demo_setup() {
    if (tilemap_demo) return true;
    tilemap_demo = static_cast<tilemap_demo_record*>(SDL_calloc(1, sizeof(tilemap_demo_record)));
    if (!tilemap_demo) return engine_error("[TILEMAP_DEMO] Memory allocation failed, error: %s", SDL_GetError());
    return castle_level_build(engine_renderer(), SCALE, &tilemap_demo->tilemap, &tilemap_demo->grid);
}

void tilemap_demo_fixed_update(double dt) {
    // Kept before the step is added, so the tick has two distinct times to blend.
    tilemap_demo->previous_time = tilemap_demo->time;
    tilemap_demo->time += dt;
}

void tilemap_demo_tick() {
    SDL_Renderer* renderer = engine_renderer();
    SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
    SDL_RenderClear(renderer);
    const double t = timestep_lerp(tilemap_demo->previous_time, tilemap_demo->time, engine_fixed_alpha());
    castle_level_draw_panned(renderer, tilemap_demo->tilemap, tilemap_demo->grid, SCALE,
                             tilemap_demo_pan(t, PAN_RATE_X), tilemap_demo_pan(t, PAN_RATE_Y));
}

void tilemap_demo_cleanup() {
    if (!tilemap_demo) return;
    render_grid_cleanup(&tilemap_demo->grid);
    tilemap_cleanup(&tilemap_demo->tilemap);
    SDL_free(tilemap_demo);
    tilemap_demo = nullptr;
}
