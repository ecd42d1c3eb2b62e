// Test seam of the sprite animation demonstration: its layout, its record
// and the two text lines that describe the clip.
#pragma once

#include <SDL3/SDL.h>

#include <cstddef>

#include "kit/animation.h"
#include "kit/sprite_sheet.h"

struct sprite_demo_record {
    sprite_sheet* sheet;
    animation anim;
    double cycle_timer;  // seconds since the last clip change while auto-cycling
    bool auto_cycle;
    bool flipped;
    bool show_outline;
    bool show_sheet;
};

// Where the sprite, the text lines and the sheet view go in a view, in UI units.
struct sprite_demo_placement {
    float frame_scale;  // whole number, at least 1
    SDL_FPoint frame_position;
    float text_y;  // first of the three lines
    SDL_FPoint sheet_position;
    float sheet_scale;
};

sprite_demo_placement sprite_demo_layout(float view_width, float view_height);

// The screen's record while it is set up, else null.
const sprite_demo_record* sprite_demo_state();

// The first two text lines: the clip and frame, then the playback state.
void sprite_demo_clip_line(char* buffer, size_t size);
void sprite_demo_state_line(char* buffer, size_t size);
