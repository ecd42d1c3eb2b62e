// The demo palette's colours as the screens that use it must draw them:
// expected values for tests, written out here rather than taken from the
// screens' own constants.
#pragma once

#include <SDL3/SDL.h>

namespace demo_palette {
constexpr SDL_Color BACKGROUND = {20, 24, 30, 255};
constexpr SDL_Color IDLE = {42, 49, 60, 255};
constexpr SDL_Color OUTLINE = {74, 85, 100, 255};
constexpr SDL_Color ABSENT = {38, 43, 50, 255};
constexpr SDL_Color ACTIVE = {120, 216, 254, 255};
constexpr SDL_Color TEXT = {208, 220, 230, 255};
constexpr SDL_Color TEXT_DIM = {112, 124, 136, 255};
constexpr SDL_Color LABEL_ON = {16, 24, 32, 255};
constexpr SDL_Color FLASH = {255, 193, 7, 255};
}  // namespace demo_palette
