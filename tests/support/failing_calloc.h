// SDL's allocator with zeroed allocations that succeed a given number of
// times and then fail, forwarding to the functions in use otherwise; for
// walking a set-up's allocations one failure at a time. Installed while an
// instance lives.
#pragma once

#include <SDL3/SDL.h>

struct failing_calloc {
    static inline int left = 0;
    static inline SDL_malloc_func malloc_fn;
    static inline SDL_calloc_func calloc_fn;
    static inline SDL_realloc_func realloc_fn;
    static inline SDL_free_func free_fn;
    explicit failing_calloc(int succeeding) {
        left = succeeding;
        SDL_GetMemoryFunctions(&malloc_fn, &calloc_fn, &realloc_fn, &free_fn);
        SDL_SetMemoryFunctions(malloc_fn, zeroed, realloc_fn, free_fn);
    }
    ~failing_calloc() { SDL_SetMemoryFunctions(malloc_fn, calloc_fn, realloc_fn, free_fn); }
    failing_calloc(const failing_calloc&) = delete;
    failing_calloc& operator=(const failing_calloc&) = delete;
    static void* zeroed(size_t count, size_t size) {
        if (left <= 0) return nullptr;
        left--;
        return calloc_fn(count, size);
    }
};
