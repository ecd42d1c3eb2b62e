// The video driver of in-process tests that open real windows: SDL's Win32
// driver on Windows (under Wine too), X11 elsewhere.
#pragma once

#include <SDL3/SDL.h>

// Chosen from the platform SDL reports at run time, so every build compiles
// both answers.
inline const char* window_video_driver() {
    return SDL_strcmp(SDL_GetPlatform(), "Windows") == 0 ? "windows" : "x11";
}

// Why no window can be opened here, for GTEST_SKIP, or nullptr when one can:
// X11 needs a display to connect to; Windows always has its desktop.
inline const char* window_video_missing() {
    if (SDL_strcmp(window_video_driver(), "x11") == 0 && !SDL_getenv("DISPLAY")) return "needs an X display";
    return nullptr;
}
