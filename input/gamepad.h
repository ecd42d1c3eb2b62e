// The one active gamepad.
#pragma once

#include <SDL3/SDL.h>

#include <cstdint>

bool gamepad_setup();
void gamepad_cleanup();
void gamepad_handle_added(SDL_JoystickID id);
void gamepad_handle_removed(SDL_JoystickID id);
