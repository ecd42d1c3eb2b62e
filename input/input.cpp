#include "input/input.h"

// Start-up version: the action table; bindings are matched by the full
// input module.

const input_action_def input_actions[INPUT_ACTION_COUNT] = {
    {"left", "Left, A, pad:dpleft, pad:leftx-"},
    {"right", "Right, D, pad:dpright, pad:leftx+"},
    {"up", "Up, W, pad:dpup, pad:lefty-"},
    {"down", "Down, S, pad:dpdown, pad:lefty+"},
    {"jump", "Space, Z, pad:a"},
    {"run", "Left Shift, X, pad:x"},
    {"attack", "J, C, pad:b"},
    {"pause", "P, pad:start"},
};

namespace {
bool valid(int32_t action) { return action >= 0 && action < INPUT_ACTION_COUNT; }
}  // namespace

bool input_setup() { return true; }
void input_cleanup() {}
const char* input_action_name(int32_t action) { return valid(action) ? input_actions[action].name : ""; }
const char* input_default_bindings_text(int32_t action) {
    return valid(action) ? input_actions[action].default_bindings : "";
}
int32_t input_action_from_name(const char* name) {
    for (int32_t i = 0; i < INPUT_ACTION_COUNT; i++) {
        if (SDL_strcasecmp(input_actions[i].name, name) == 0) return i;
    }
    return -1;
}
void input_frame_start() {}
void input_handle_event(const SDL_Event*) {}
void input_fixed_step_begin() {}
void input_fixed_step_end() {}
void input_clear_presses() {}
bool input_pressed(int32_t) { return false; }
bool input_held(int32_t) { return false; }
