// The platformer character's collision body: an upright rectangle standing on
// its feet point, moved whole pixels at a time against solid rectangles, with
// step-up onto low ledges and triangle slopes that lift the feet onto them.
#pragma once

#include <SDL3/SDL.h>

#include <cstdint>

#include "kit/colliders.h"

// World pixels, y growing downwards; velocities in pixels per second.
struct player_body {
    float x;       // feet: horizontal centre
    float y;       // feet: bottom edge
    float prev_x;  // position at the start of the last fixed step
    float prev_y;
    float vel_x;
    float vel_y;
    float w;
    float h;
    float rem_x;  // movement not yet carried out, in pixels
    float rem_y;
    bool on_ground;  // result of the last ground test
    int32_t facing;  // +1 right, -1 left
};

// Life cycle
// Zeroes the body and stands it at feet, facing right.
void player_body_init(player_body* body, SDL_FPoint feet, float w, float h);
// {x - w/2, y - h, w, h}.
SDL_FRect player_body_rect(const player_body* body);

// Movement. The body is blocked when its rectangle overlaps a solid; touching
// one along an edge is not. Triangles never block.
// Moves x by dx pixels, climbing ledges of up to 10 pixels while on the
// ground. True when a solid stopped the move (rem_x is then 0; vel_x stays).
bool player_body_move_x(player_body* body, float dx, const colliders_rects* solids);
// Moves y by dy pixels. True when a solid stopped the move, which also sets
// vel_y to 0 (a landing or a bump of the head).
bool player_body_move_y(player_body* body, float dy, const colliders_rects* solids);

// Slopes
// The topmost crossing of any triangle edge with the column at x, written to
// surface_y; false, surface_y untouched, when no edge reaches the column.
bool player_body_slope_surface_y(const colliders_tris* slopes, float x, float* surface_y);
// Puts the feet on the slope surface when they are below it, or when the
// body is grounded, not rising, and the surface is at most 8 pixels below;
// then backs out of any solid, at most to where the feet were.
void player_body_snap_to_slope(player_body* body, const colliders_rects* solids, const colliders_tris* slopes);

// Ground
// on_ground: a solid right under the feet, else feet within half a pixel of
// (or below) a slope surface.
void player_body_update_ground(player_body* body, const colliders_rects* solids, const colliders_tris* slopes);
