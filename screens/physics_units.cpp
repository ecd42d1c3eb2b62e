/*
 * Converts between a world in metres with y up and a drawing space with y down. The fit derives
 * one scale and origin, which the other functions apply; the two point conversions are inverses of
 * each other.
 */
#include "screens/physics_units.h"

physics_view physics_view_fit(float view_w, float view_h, float world_w, float world_h) {
    // Written as "above the floor, else the floor" so that NaN takes the floor.
    const float h = view_h > 1.0f ? view_h : 1.0f;
    const float world_h_floored = world_h > 0.01f ? world_h : 0.01f;
    physics_view view;
    view.pixels_per_metre = h / world_h_floored;
    // Negative for a narrow view: 1000 x 700 over 26 x 14 gives (1000 - 50 * 26) / 2 = -150.
    view.origin_x = (view_w - view.pixels_per_metre * world_w) / 2.0f;
    view.origin_y = h;
    return view;
}

SDL_FPoint physics_view_to_screen(const physics_view* view, float x, float y) {
    return {view->origin_x + view->pixels_per_metre * x, view->origin_y - view->pixels_per_metre * y};
}

SDL_FPoint physics_view_to_world(const physics_view* view, float sx, float sy) {
    return {(sx - view->origin_x) / view->pixels_per_metre, (view->origin_y - sy) / view->pixels_per_metre};
}

float physics_view_to_pixels(const physics_view* view, float metres) { return view->pixels_per_metre * metres; }
