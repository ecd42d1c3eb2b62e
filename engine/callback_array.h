// List of event callbacks (not owned): one per SDL event type in the engine.
#pragma once

#include "engine/array.h"

using event_callback = bool (*)(SDL_Event* event);

struct callback_array : array_header<event_callback> {};

callback_array* callback_array_new(int32_t initial_capacity, int32_t grow_by);
// Null when index is out of range.
event_callback callback_array_get(const callback_array* list, int32_t index);
void callback_array_remove(callback_array* list, int32_t index);
// On false, neither list has lost or gained a callback.
bool callback_array_move(callback_array* source, int32_t index, callback_array* destination);
void callback_array_reset(callback_array* list);
// Frees the buffer but not the callback_array itself. The list stays usable, as the next add
// allocates a new buffer.
void callback_array_cleanup(callback_array* list);
bool callback_array_add(callback_array* list, event_callback callback);
int32_t callback_array_index_of(const callback_array* list, event_callback callback);
