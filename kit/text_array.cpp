/*
 * Keeps a growable list of SDL_ttf text objects by handing the shared array_ops templates the one
 * thing specific to them, how to destroy an element. A successful text_array_add passes ownership
 * of the new text to the list.
 */
#include "kit/text_array.h"

#include "engine/engine.h"

namespace {
constexpr const char* TAG = "TEXT_ARRAY";

// Takes the pointer by reference so that the caller's own copy is nulled, not left dangling.
void release(TTF_Text*& text) {
    TTF_DestroyText(text);
    text = nullptr;
}
}  // namespace

text_array* text_array_new(int32_t initial_capacity, int32_t grow_by) {
    return array_ops::create<text_array>(initial_capacity, grow_by, TAG, "text_array_new");
}

TTF_Text* text_array_get(const text_array* list, int32_t index) { return array_ops::get(list, index); }

bool text_array_add(text_array* list, TTF_TextEngine* engine, TTF_Font* font, const char* string,
                    SDL_Color color) {
    // The string must be null-terminated and not null, since its length is measured here.
    TTF_Text* text = TTF_CreateText(engine, font, string, SDL_strlen(string));
    if (!text) {
        return engine_error("[TEXT_ARRAY] Creating the text element failed, error: %s", SDL_GetError());
    }
    if (!TTF_SetTextColor(text, color.r, color.g, color.b, color.a)) {
        TTF_DestroyText(text);
        return engine_error("[TEXT_ARRAY] Error setting text element color: %s", SDL_GetError());
    }
    // Until this succeeds the text belongs to this function, so both failure paths destroy it.
    if (!array_ops::add(list, text, TAG)) {
        TTF_DestroyText(text);
        return false;
    }
    return true;
}

void text_array_remove(text_array* list, int32_t index) { array_ops::remove(list, index, release); }

bool text_array_move(text_array* source, int32_t index, text_array* destination) {
    // No release function is passed: the text changes lists and is not destroyed.
    return array_ops::move(source, index, destination, TAG);
}

void text_array_reset(text_array* list) { array_ops::reset(list, release); }

void text_array_cleanup(text_array* list) { array_ops::cleanup(list, release); }
