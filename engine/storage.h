// Game-file storage: SDL title storage for game data, and user storage.
#pragma once

#include <SDL3/SDL.h>

#include <cstdint>

#include "engine/string_array.h"

// Opens both storages, hands out their handles and reads files as text that the caller frees with
// SDL_free.
inline constexpr const char* STORAGE_ORGANISATION = "Halvorn";
// SDL derives the user folder from both names, so changing either loses sight of files saved
// earlier.
inline constexpr const char* STORAGE_APPLICATION = "HalvornEngine";

bool storage_setup();
bool storage_setup_game();
bool storage_setup_user();
void storage_cleanup();
SDL_Storage* storage_game();
SDL_Storage* storage_user();
char* storage_read_file(SDL_Storage* storage, const char* path);
char* storage_read_game_file(const char* path);
char* storage_read_user_file(const char* path);
int32_t storage_parse_lines(char* text, string_array* lines);
