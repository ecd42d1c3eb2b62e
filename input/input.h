// Eight named input actions bound to keys and gamepad inputs by text from
// the settings file's [input] section. Each action has a press flag for the
// frame, a press flag for the fixed step, and a held test.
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

inline constexpr int32_t INPUT_MAX_BINDINGS = 4;
// Items of this many characters or more are never a known name.
inline constexpr int32_t INPUT_ITEM_SIZE = 64;
// An axis counts as pressed past this share of its range.
inline constexpr float INPUT_AXIS_THRESHOLD = 0.5f;

struct input_action_def {
    const char* name;
    const char* default_bindings;
};

extern const input_action_def input_actions[INPUT_ACTION_COUNT];

enum input_binding_kind : uint32_t {
    INPUT_BINDING_KEY = 0,
    INPUT_BINDING_BUTTON = 1,
    INPUT_BINDING_AXIS = 2,
};

struct input_binding {
    uint32_t kind;      // an input_binding_kind
    uint32_t code;      // SDL_Scancode, SDL_GamepadButton or SDL_GamepadAxis
    int32_t direction;  // +1 or -1 for an axis (a trigger is +1), 0 otherwise
};

// Set-up and binding text
bool input_setup();
void input_cleanup();
const char* input_action_name(int32_t action);
const char* input_default_bindings_text(int32_t action);
int32_t input_action_from_name(const char* name);
const char* input_bindings_text(int32_t action);
bool input_bind(int32_t action, const char* text);
int32_t input_parse_bindings(const char* text, input_binding* out, int32_t max);

// Per-frame hooks, called by the engine
void input_frame_start();
void input_handle_event(const SDL_Event* event);
void input_fixed_step_begin();
void input_fixed_step_end();
void input_clear_presses();

// Queries; an action index outside 0 to 7 reads as false
bool input_pressed(int32_t action);
bool input_held(int32_t action);
// The keyboard's held keys by scancode, as SDL_GetKeyboardState gives them
// (or the state a test gave _input_set_keyboard_state); numkeys may be null.
const bool* input_keyboard(int* numkeys);

// Parsing and matching
bool _input_action_valid(int32_t action);
int32_t _input_parse(const char* text, input_binding* out, int32_t max, int32_t* skipped);
bool _input_parse_entry(const char* item, input_binding* out);
bool _input_apply(int32_t action, const char* text);
float _input_axis_value(SDL_GamepadAxis axis, int16_t raw);

// Where input_held reads the keyboard: SDL_GetKeyboardState unless replaced.
// Key events pushed into SDL's queue do not change SDL's keyboard state, so
// tests give a state array of their own here; null restores SDL's.
using input_keyboard_state_fn = const bool* (*)(int* numkeys);
void _input_set_keyboard_state(input_keyboard_state_fn source);
