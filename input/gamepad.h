// The one active gamepad: hot-plug, button and axis queries, dead zones with
// rescaling, and rumble. Every query answers false, 0, (0, 0) or a fixed text
// ("No controller", "none") when no controller is active.
#pragma once

#include <SDL3/SDL.h>

#include <cstdint>

inline constexpr float GAMEPAD_DEADZONE_MAX = 0.9f;

// Life cycle and hot-plug
bool gamepad_setup();
void gamepad_cleanup();
void gamepad_open(SDL_JoystickID id);
void gamepad_handle_added(SDL_JoystickID id);
void gamepad_handle_removed(SDL_JoystickID id);

// Queries about the active controller
bool gamepad_connected();
const char* gamepad_name();
const char* gamepad_type_name();
float gamepad_deadzone();
bool gamepad_has_button(SDL_GamepadButton button);
bool gamepad_button(SDL_GamepadButton button);
SDL_GamepadButtonLabel gamepad_button_label(SDL_GamepadButton button);
bool gamepad_has_axis(SDL_GamepadAxis axis);
int16_t gamepad_axis_raw(SDL_GamepadAxis axis);
float gamepad_axis(SDL_GamepadAxis axis);
void gamepad_left_stick(float* x, float* y);
void gamepad_right_stick(float* x, float* y);
bool gamepad_rumble(uint16_t low, uint16_t high, uint32_t milliseconds);

// Pure value functions
float gamepad_axis_normalise(int16_t raw);
float gamepad_trigger_normalise(int16_t raw);
float gamepad_axis_deadzone(float value, float deadzone);
void gamepad_stick_deadzone(float x, float y, float deadzone, float* out_x, float* out_y);
void gamepad_stick(SDL_GamepadAxis x_axis, SDL_GamepadAxis y_axis, float* out_x, float* out_y);

// The dead zone that set-up takes from a setting: below 0 (and NaN) gives 0,
// above 0.9 gives 0.9, so no setting can switch the sticks off.
float _gamepad_clamp_deadzone(float setting);
