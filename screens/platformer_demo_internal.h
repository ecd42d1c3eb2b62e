// Test seams of the platformer screen: its record, the camera, the panel's
// lines and the file its collision layer is read from.
#pragma once

#include <SDL3/SDL.h>

#include <cstddef>
#include <cstdint>

#include "kit/colliders.h"
#include "kit/player.h"
#include "kit/render_grid.h"
#include "kit/sprite_sheet.h"
#include "kit/tilemap.h"

struct platformer_demo_record {
    ::tilemap* tilemap;
    render_grid* grid;
    colliders_rects* solids;
    colliders_tris* slopes;
    sprite_sheet* sheet;
    ::player player;
    player_intent intent;  // the last fixed step's, for the panel
    bool jump_pressed;     // latched by key-down events until the next fixed step
    bool roll_pressed;
    SDL_FPoint camera;  // top-left corner of the view, world units
    bool camera_ready;  // placed since the last (re)spawn
    int32_t attack_pressed;
    bool special_pressed;
    bool air_attack_pressed;
    bool hurt_pressed;
};

inline constexpr int32_t PLATFORMER_DEMO_PANEL_LINES = 10;
inline constexpr size_t PLATFORMER_DEMO_LINE_SIZE = 160;

// The screen's record while it is set up, else null.
platformer_demo_record* platformer_demo_state();

// One axis of the dead-zone camera: follows the target once it leaves the
// low to high fractions of the visible size, then keeps the view inside a
// world of the size (at 0 when the view is larger).
float platformer_demo_camera_axis(float camera, float target, float view, float low, float high, float world);
// Both axes, with the screen's dead zone and world.
SDL_FPoint platformer_demo_camera(SDL_FPoint camera, SDL_FPoint target, float visible_w, float visible_h);

// The last states entered, oldest first, joined by " > "; always terminated,
// cut where the buffer is full. Nothing is written when size is 0.
void platformer_demo_history_text(char* buffer, size_t size);
// Line 0 to 9 of the debug panel; an empty text for any other.
void platformer_demo_panel_line(int32_t line, char* buffer, size_t size);

// The collision layer's path in title storage for the next set-up; null
// restores the castle's.
void _platformer_demo_set_collision_path(const char* path);
