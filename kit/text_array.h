// List of renderer text objects that the list owns.
#pragma once

#include <SDL3_ttf/SDL_ttf.h>

#include "engine/array.h"

struct text_array : array_header<TTF_Text*> {};

text_array* text_array_new(int32_t initial_capacity, int32_t grow_by);
TTF_Text* text_array_get(const text_array* list, int32_t index);
// Creates a text object of the whole string in the colour and appends it.
bool text_array_add(text_array* list, TTF_TextEngine* engine, TTF_Font* font, const char* string,
                    SDL_Color color);
void text_array_remove(text_array* list, int32_t index);
// Hands the text over to the destination without destroying it.
bool text_array_move(text_array* source, int32_t index, text_array* destination);
void text_array_reset(text_array* list);
void text_array_cleanup(text_array* list);
