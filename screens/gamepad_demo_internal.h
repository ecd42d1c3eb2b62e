// Test seams of the gamepad screen: the held-button list, the rumble
// confirmation's countdown and its timer.
#pragma once

#include <SDL3/SDL.h>

#include <cstddef>

// Bytes of the held-button list: 159 characters and the terminating NUL.
inline constexpr size_t GAMEPAD_DEMO_HELD_SIZE = 160;

// SDL_GetGamepadStringForButton, or a stand-in that leaves some buttons nameless.
using gamepad_demo_button_name_fn = const char* (*)(SDL_GamepadButton button);

// Writes the names of the held buttons in SDL's order, separated by single
// blanks, skipping nameless ones; stops at the first entry that does not fit
// whole, leaving it cut at 159 characters. Returns the length of the entries
// that fitted, 0 for an empty list.
size_t _gamepad_demo_held_list(char (&list)[GAMEPAD_DEMO_HELD_SIZE],
                               const bool (&held)[SDL_GAMEPAD_BUTTON_COUNT], gamepad_demo_button_name_fn name);
// The rumble confirmation's time left after a frame of the given length:
// counted down while above 0, unclamped.
double _gamepad_demo_count_down(double timer, double frame_seconds);
// The screen's rumble timer; 0 while the screen is not set up.
double _gamepad_demo_rumble_timer();
