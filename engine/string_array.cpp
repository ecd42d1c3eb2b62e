/*
 * Fits the shared array_ops templates to strings that the array owns: string_array_add stores a
 * duplicate, and the operations that discard elements are given release to free them.
 */
#include "engine/string_array.h"

#include "engine/engine.h"

namespace {
constexpr const char* TAG = "STRING_ARRAY";

void release(char*& text) {
    SDL_free(text);
    text = nullptr;
}
}  // namespace

string_array* string_array_new(int32_t initial_capacity, int32_t grow_by) {
    return array_ops::create<string_array>(initial_capacity, grow_by, TAG, "string_array_new");
}

char* string_array_get(const string_array* array, int32_t index) {
    return array_ops::get(array, index);
}

void string_array_remove(string_array* array, int32_t index) {
    array_ops::remove(array, index, release);
}

// Passes no release, because the string changes owner instead of being discarded.
bool string_array_move(string_array* source, int32_t index, string_array* destination) {
    return array_ops::move(source, index, destination, TAG);
}

void string_array_reset(string_array* array) { array_ops::reset(array, release); }

void string_array_cleanup(string_array* array) { array_ops::cleanup(array, release); }

bool string_array_add(string_array* array, const char* text) {
    char* copy = SDL_strdup(text);
    if (!copy) {
        return engine_error("[STRING_ARRAY] Memory allocation failed while copying a string, error: %s",
                            SDL_GetError());
    }
    if (!array_ops::add(array, copy, TAG)) {
        // The array did not take the copy, so it is still owned here and would leak.
        SDL_free(copy);
        return false;
    }
    return true;
}
