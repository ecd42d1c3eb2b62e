// The gamepad screen's controller picture: shoulders, triggers, back, guide
// and start, the d-pad, four face buttons and two sticks, each drawn absent,
// idle or pressed from live queries of the active gamepad. Only the gamepad
// screen uses it; its colours are the ones that screen draws with.
#pragma once

#include <SDL3/SDL.h>

// Colours
constexpr SDL_Color COLOR_BACKGROUND = {20, 24, 30, 255};
constexpr SDL_Color COLOR_IDLE = {42, 49, 60, 255};
constexpr SDL_Color COLOR_OUTLINE = {74, 85, 100, 255};
constexpr SDL_Color COLOR_ABSENT = {38, 43, 50, 255};
constexpr SDL_Color COLOR_ACTIVE = {120, 216, 254, 255};
constexpr SDL_Color COLOR_TEXT = {208, 220, 230, 255};
constexpr SDL_Color COLOR_TEXT_DIM = {112, 124, 136, 255};
constexpr SDL_Color COLOR_LABEL_ON = {16, 24, 32, 255};

// Draws the whole controller with its origin at (x, y); the picture spans
// x + 20 to x + 420 across and y to y + 252 down.
void draw_diagram(SDL_Renderer* renderer, float x, float y);
