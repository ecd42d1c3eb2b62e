// Texture demonstration: two small images drawn four times their size, one
// sliding on a sine wave, one turning about its centre.
#pragma once

#include <SDL3/SDL.h>

bool texture_demo_setup();
void texture_demo_fixed_update(double dt);
void texture_demo_tick();
void texture_demo_cleanup();

// x of the sliding image at a phase in radians: 50 to 100, not rounded.
double texture_demo_oscillate_x(double phase);
// The same, rounded as drawn (halves away from zero).
float texture_demo_slide_x(double phase);

// Plain loader: 0 on success, 1 on failure (logged in SDL's error category).
int load_texture(const char* path, SDL_Texture** texture, SDL_Renderer* renderer);
