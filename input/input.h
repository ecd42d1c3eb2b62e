// Eight named input actions bound to keys and gamepad inputs.
#pragma once

#include <SDL3/SDL.h>

#include <cstdint>

enum input_action : int32_t {
    INPUT_ACTION_LEFT = 0,
    INPUT_ACTION_RIGHT,
    INPUT_ACTION_UP,
    INPUT_ACTION_DOWN,
    INPUT_ACTION_JUMP,
    INPUT_ACTION_RUN,
    INPUT_ACTION_ATTACK,
    INPUT_ACTION_PAUSE,
    INPUT_ACTION_COUNT
};

struct input_action_def {
    const char* name;
    const char* default_bindings;
};

extern const input_action_def input_actions[INPUT_ACTION_COUNT];

bool input_setup();
void input_cleanup();
const char* input_action_name(int32_t action);
const char* input_default_bindings_text(int32_t action);
int32_t input_action_from_name(const char* name);

void input_frame_start();
void input_handle_event(const SDL_Event* event);
void input_fixed_step_begin();
void input_fixed_step_end();
void input_clear_presses();
bool input_pressed(int32_t action);
bool input_held(int32_t action);
