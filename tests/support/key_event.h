// A key press handed to the engine's event poll the way SDL reports a real
// one: the key code (the layout's character) and the scancode (the physical
// key) both filled in, for the window of the started engine; a repeat is
// what SDL sends while a key is held.
#pragma once

#include <gtest/gtest.h>
#include <SDL3/SDL.h>

#include "engine/engine.h"

inline void deliver_key_down(SDL_Keycode code, SDL_Scancode scancode, bool repeat = false) {
    SDL_Event event{};
    event.type = SDL_EVENT_KEY_DOWN;
    event.key.key = code;
    event.key.scancode = scancode;
    event.key.down = true;
    event.key.repeat = repeat;
    event.key.windowID = SDL_GetWindowID(engine_window());
    EXPECT_TRUE(SDL_PushEvent(&event)) << SDL_GetError();
    engine_event_poll();
}
