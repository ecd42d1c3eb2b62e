// Fonts opened at point sizes multiplied by the UI scale.
#pragma once

#include <SDL3_ttf/SDL_ttf.h>

#include <cstdint>

inline constexpr int32_t MAX_FONTS = 8;
inline constexpr int32_t SHARED_FONT_UI = 0;
inline constexpr int32_t SHARED_FONT_UI_HEADING = 1;

struct font_list {
    int32_t count;
    TTF_Font* fonts[MAX_FONTS];
};

bool font_file_exists(const char* path);
TTF_Font* font_open(const char* path, float points);
TTF_Font* font_copy(TTF_Font* font);
bool font_set_size(TTF_Font* font, float points);
void font_cleanup(TTF_Font* font);
