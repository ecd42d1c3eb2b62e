#include "input/gamepad.h"

// Start-up version: no controller is ever active.
bool gamepad_setup() { return true; }
void gamepad_cleanup() {}
void gamepad_handle_added(SDL_JoystickID) {}
void gamepad_handle_removed(SDL_JoystickID) {}
