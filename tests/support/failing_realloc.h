// SDL's allocator with a switch that makes the next reallocation fail (only
// that one: reporting the failure allocates too), or only the next one to a
// given size, forwarding to the original functions otherwise. Installed while
// an instance lives.
#pragma once

#include <SDL3/SDL.h>

struct failing_realloc {
    static inline bool fail = false;
    static inline size_t fail_size = 0;  // 0: any size
    static inline SDL_malloc_func malloc_fn;
    static inline SDL_calloc_func calloc_fn;
    static inline SDL_realloc_func realloc_fn;
    static inline SDL_free_func free_fn;
    failing_realloc() {
        SDL_GetOriginalMemoryFunctions(&malloc_fn, &calloc_fn, &realloc_fn, &free_fn);
        SDL_SetMemoryFunctions(malloc_fn, calloc_fn, grow, free_fn);
    }
    ~failing_realloc() {
        fail = false;
        fail_size = 0;
        SDL_SetMemoryFunctions(malloc_fn, calloc_fn, realloc_fn, free_fn);
    }
    failing_realloc(const failing_realloc&) = delete;
    failing_realloc& operator=(const failing_realloc&) = delete;
    static void* grow(void* mem, size_t size) {
        if (!fail || (fail_size != 0 && size != fail_size)) return realloc_fn(mem, size);
        fail = false;
        fail_size = 0;
        return nullptr;
    }
};
