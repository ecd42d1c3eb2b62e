/*
 * Binds the array templates to event callbacks, supplying the log tag and a release that does
 * nothing, since function pointers need no freeing.
 */
#include "engine/callback_array.h"

namespace {
constexpr const char* TAG = "CALLBACK_ARRAY";
constexpr auto release = array_ops::release_none<event_callback>;
}  // namespace

callback_array* callback_array_new(int32_t initial_capacity, int32_t grow_by) {
    return array_ops::create<callback_array>(initial_capacity, grow_by, TAG, "callback_array_new");
}

event_callback callback_array_get(const callback_array* list, int32_t index) {
    return array_ops::get(list, index);
}

// The last callback fills the gap, so order is not kept: removing index 0 of three leaves the
// third, then the second.
void callback_array_remove(callback_array* list, int32_t index) {
    array_ops::remove(list, index, release);
}

bool callback_array_move(callback_array* source, int32_t index, callback_array* destination) {
    return array_ops::move(source, index, destination, TAG);
}

void callback_array_reset(callback_array* list) { array_ops::reset(list, release); }

void callback_array_cleanup(callback_array* list) { array_ops::cleanup(list, release); }

bool callback_array_add(callback_array* list, event_callback callback) {
    return array_ops::add(list, callback, TAG);
}

// Returns the first match, or -1. callback_array_add does not refuse duplicates, so later copies
// can remain.
int32_t callback_array_index_of(const callback_array* list, event_callback callback) {
    for (int32_t i = 0; i < list->count; i++) {
        if (list->items[i] == callback) return i;
    }
    return -1;
}
