// Typed arrays: a header {capacity, count, grow_by, items} over a contiguous
// buffer that grows by a fixed step. The operations are written once here as
// templates; each array kind names them with thin wrappers under its own prefix.
#pragma once

#include <SDL3/SDL.h>

#include <cstddef>
#include <cstdint>
#include <type_traits>

template <typename T>
struct array_header {
    int32_t capacity;
    int32_t count;
    int32_t grow_by;
    T* items;
};

// Grows a buffer by grow_by elements (at least 1). On failure the buffer and
// capacity stay as they were and the failure is reported with the owner's tag.
bool _array_grow(void** items, int32_t* capacity, int32_t grow_by, size_t element_size,
                 const char* tag);

// Reports the two creation failures with the owner's tag and function name.
bool _array_report_new_failure(const char* tag, const char* function, bool header);

namespace array_ops {

// No-op release for arrays that do not own their elements.
template <typename T>
inline void release_none(T&) {}

template <typename A>
A* create(int32_t initial_capacity, int32_t grow_by, const char* tag, const char* function) {
    A* array = static_cast<A*>(SDL_calloc(1, sizeof(A)));
    if (!array) {
        _array_report_new_failure(tag, function, true);
        return nullptr;
    }
    if (initial_capacity > 0) {
        array->items = static_cast<decltype(array->items)>(
            SDL_calloc(static_cast<size_t>(initial_capacity), sizeof(*array->items)));
        if (!array->items) {
            SDL_free(array);
            _array_report_new_failure(tag, function, false);
            return nullptr;
        }
        array->capacity = initial_capacity;
    }
    array->grow_by = grow_by;
    return array;
}

template <typename A>
bool in_use(const A* array, int32_t index) {
    return index >= 0 && index < array->count;
}

// The element at index, or a value-initialised element (zero, or null).
template <typename A>
auto get(const A* array, int32_t index) {
    using T = std::remove_cv_t<std::remove_reference_t<decltype(*array->items)>>;
    if (!in_use(array, index)) return T{};
    return array->items[index];
}

template <typename A>
bool ensure_room(A* array, const char* tag) {
    if (array->count < array->capacity) return true;
    return _array_grow(reinterpret_cast<void**>(&array->items), &array->capacity, array->grow_by,
                       sizeof(*array->items), tag);
}

template <typename A, typename T>
bool add(A* array, const T& element, const char* tag) {
    if (!ensure_room(array, tag)) return false;
    array->items[array->count++] = element;
    return true;
}

template <typename A, typename Release>
void remove(A* array, int32_t index, Release release) {
    if (!in_use(array, index)) return;
    release(array->items[index]);
    array->items[index] = array->items[array->count - 1];
    array->count--;
}

template <typename A>
bool move(A* source, int32_t index, A* destination, const char* tag) {
    if (!in_use(source, index)) return false;
    if (!ensure_room(destination, tag)) return false;
    destination->items[destination->count++] = source->items[index];
    source->items[index] = source->items[source->count - 1];
    source->count--;
    return true;
}

template <typename A, typename Release>
void reset(A* array, Release release) {
    for (int32_t i = 0; i < array->count; i++) release(array->items[i]);
    array->count = 0;
}

template <typename A, typename Release>
void cleanup(A* array, Release release) {
    if (!array->items) return;
    reset(array, release);
    SDL_free(array->items);
    array->items = nullptr;
    array->capacity = 0;
}

}  // namespace array_ops
