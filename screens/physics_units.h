// Physics view units: the physics world in metres with y up, fitted into the
// drawing space with y down. The world's height fills the view's height, the
// world is centred across, and world y = 0 lies on the view's bottom edge.
#pragma once

#include <SDL3/SDL.h>

struct physics_view {
    float pixels_per_metre;  // drawing-space units per metre on both axes
    float origin_x;          // screen x of world x = 0
    float origin_y;          // screen y of world y = 0
};

// Fits a world of world_w x world_h metres into a view of view_w x view_h
// units. A view height of 1 or below (or NaN) counts as 1 and a world height
// of 0.01 m or below (or NaN) as 0.01 m, so the scale is always finite.
physics_view physics_view_fit(float view_w, float view_h, float world_w, float world_h);
SDL_FPoint physics_view_to_screen(const physics_view* view, float x, float y);
// The world point under a screen point, in metres.
SDL_FPoint physics_view_to_world(const physics_view* view, float sx, float sy);
float physics_view_to_pixels(const physics_view* view, float metres);
