// Test seams of the input actions screen: its record, the arena and the
// marker's movement.
#pragma once

#include <SDL3/SDL.h>
#include <SDL3_ttf/SDL_ttf.h>

#include <cstdint>

#include "input/input.h"

inline constexpr float INPUT_DEMO_MARKER_SIZE = 16.0f;

struct input_demo_record {
    TTF_Text* title;
    int32_t step_counts[INPUT_ACTION_COUNT];  // presses seen by fixed updates
    int32_t tick_counts[INPUT_ACTION_COUNT];  // presses seen by ticks
    SDL_FPoint position;                      // the marker's top-left, relative to the arena's
    SDL_FPoint previous_position;             // before the last fixed update
    double flash_timer;                       // seconds of jump flash left
    bool paused;
};

// The screen's record; null while it is not set up.
const input_demo_record* _input_demo_state();
// The arena in a view of w x h: x 16, y 202, w - 32 by h - 242, each at least 16.
SDL_FRect _input_demo_arena_for(float w, float h);
// The marker's position after dt seconds of the held actions (indexed by
// input_action) in an arena, clamped inside it.
SDL_FPoint _input_demo_move(SDL_FPoint position, double dt, const bool (&held)[INPUT_ACTION_COUNT],
                            const SDL_FRect& arena);
