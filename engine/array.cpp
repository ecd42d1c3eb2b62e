/*
 * Holds the parts of the array templates that need no element type: the buffer comes in as an
 * untyped pointer with an element size, so one copy of the growth and error reporting serves every
 * array kind.
 */
#include "engine/array.h"

#include "engine/engine.h"

bool _array_grow(void** items, int32_t* capacity, int32_t grow_by, size_t element_size,
                 const char* tag) {
    const int32_t step = grow_by < 1 ? 1 : grow_by;
    const int32_t new_capacity = *capacity + step;
    // Kept in a local first: when SDL_realloc fails the old block is still valid, and *items must
    // go on pointing at it.
    void* grown = SDL_realloc(*items, static_cast<size_t>(new_capacity) * element_size);
    if (!grown) {
        return engine_error("[%s] Memory allocation failed while growing the array to %d elements, error: %s",
                            tag, new_capacity, SDL_GetError());
    }
    *items = grown;
    *capacity = new_capacity;
    return true;
}

bool _array_report_new_failure(const char* tag, const char* function, bool header) {
    if (header) {
        return engine_error("[%s] Memory allocation failed in %s(), error: %s", tag, function,
                            SDL_GetError());
    }
    return engine_error("[%s] Element memory allocation failed in %s(), error: %s", tag, function,
                        SDL_GetError());
}
