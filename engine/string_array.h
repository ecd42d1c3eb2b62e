// Array of owned copies of NUL-terminated strings.
#pragma once

#include "engine/array.h"

// An array that owns its strings: adding copies the text, so the caller keeps its own, and
// removing, resetting or cleaning up frees the stored copies.
struct string_array : array_header<char*> {};

string_array* string_array_new(int32_t initial_capacity, int32_t grow_by);
char* string_array_get(const string_array* array, int32_t index);
void string_array_remove(string_array* array, int32_t index);
bool string_array_move(string_array* source, int32_t index, string_array* destination);
void string_array_reset(string_array* array);
void string_array_cleanup(string_array* array);
bool string_array_add(string_array* array, const char* text);
