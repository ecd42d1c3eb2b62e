// Physics demonstration internals: the screen record and its bodies, shared by
// the scene (physics_demo.cpp), its drawing (physics_demo_draw.cpp) and tests.
#pragma once

#include <SDL3/SDL.h>
#include <SDL3_ttf/SDL_ttf.h>
#include <box2d/box2d.h>

#include <cstddef>
#include <cstdint>

#include "engine/array.h"
#include "screens/physics_units.h"

// The world rectangle shown on screen, in metres, origin at the bottom left.
inline constexpr float PHYSICS_DEMO_WORLD_WIDTH = 26.0f;
inline constexpr float PHYSICS_DEMO_WORLD_HEIGHT = 14.0f;
// Cannonballs and debris per built scene.
inline constexpr int32_t PHYSICS_DEMO_SPAWN_LIMIT = 40;
// Outline points of the roundest shape, a circle.
inline constexpr int32_t PHYSICS_DEMO_MAX_POINTS = 22;

enum physics_prop_kind : int32_t { PHYSICS_PROP_BOX = 0, PHYSICS_PROP_CIRCLE = 1 };

// One body of the scene and how to draw it. Plain data: a zeroed prop names no
// body.
struct physics_prop {
    b2BodyId body;  // owned by the world
    int32_t kind;   // physics_prop_kind
    float half_width;
    float half_height;
    float radius;
    bool spoke;  // a line from the centre to the outline shows the rotation
    SDL_FColor color;
    b2Vec2 previous_position;  // the pose before the last fixed step
    b2Rot previous_rotation;
};

// Props in creation order. Clearing the list never destroys bodies.
struct physics_props : array_header<physics_prop> {};

physics_props* physics_props_new(int32_t initial_capacity, int32_t grow_by);
// The prop at index, or an all-zero prop outside the count.
physics_prop physics_props_get(const physics_props* props, int32_t index);
bool physics_props_add(physics_props* props, const physics_prop* element);
void physics_props_remove(physics_props* props, int32_t index);
bool physics_props_move(physics_props* source, int32_t index, physics_props* destination);
void physics_props_reset(physics_props* props);
// Frees the storage; the owner frees the record.
void physics_props_cleanup(physics_props* props);

struct physics_demo_record {
    b2WorldId world;  // null before the first build
    b2BodyId ball;    // the body the swing pushes
    physics_props* props;
    int32_t spawned;  // cannonballs and debris since the last build
    TTF_Text* title;
};

// The screen record; null while the screen is not set up.
extern physics_demo_record* physics_demo;

// Scene

// The record, its props and a built scene, without the title or the event
// callbacks. True at once when the record exists.
bool physics_demo_scene_setup();
// Frees the world, the props and the record; nothing without a record.
void physics_demo_scene_cleanup();
// Destroys the world and builds the scene anew; the ball and the spawn count
// start again. A build that fails keeps what it made.
void physics_demo_rebuild();
// Each does nothing once PHYSICS_DEMO_SPAWN_LIMIT bodies were spawned.
void physics_demo_fire_cannonball();
// At a world point in metres: a box when the spawn count is even, else a circle.
void physics_demo_drop_debris(float x, float y);
// -1 for Left or A held, +1 for Right or D, 0 for both sides or none; keys
// are indexed by scancode.
int32_t physics_demo_swing_direction(const bool* keys);
// The world fitted to the current view size.
physics_view physics_demo_view();

// Event callbacks

bool physics_demo_key_down(SDL_Event* event);
bool physics_demo_mouse_button_down(SDL_Event* event);

// Drawing

// r, g and b times factor, each capped at 1; alpha unchanged.
SDL_FColor physics_demo_scale_color(const SDL_FColor* color, float factor);
// The prop's outline in body coordinates: 4 box corners or 22 circle points;
// returns their number (0 for an unknown kind).
int32_t physics_demo_shape_points(const physics_prop* prop, b2Vec2* points);
// The fan triangles of a convex polygon of count points (3 to 22); returns the
// number of indices written, 0 for a count outside that range.
int32_t physics_demo_fan_indices(int32_t count, int* indices);
// The rotation a prop is drawn at, between the last two steps by alpha; the
// current rotation where the blend of the two cancels out.
b2Rot physics_demo_draw_rotation(b2Rot previous, b2Rot current, float alpha);
void physics_demo_draw_prop(SDL_Renderer* renderer, const physics_view* view, const physics_prop* prop, float alpha);
// The overlay's body count line, "BODIES %d awake of %d    SPAWNED %d/%d".
void physics_demo_format_bodies(char* buffer, size_t size);
