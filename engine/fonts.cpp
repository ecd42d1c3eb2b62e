#include "engine/fonts.h"

#include "engine/engine.h"

bool font_file_exists(const char* path) { return SDL_GetPathInfo(path, nullptr); }

TTF_Font* font_open(const char* path, float points) {
    SDL_Log("[FONTS] Setting up font: %s", path);
    if (!font_file_exists(path)) {
        engine_error("[FONTS] Font file not found (%s)", path);
        return nullptr;
    }
    TTF_Font* font = TTF_OpenFont(path, points * static_cast<float>(engine_ui_scale()));
    if (!font) engine_error("[FONTS] Font loading failed, error: %s", SDL_GetError());
    return font;
}

TTF_Font* font_copy(TTF_Font* font) {
    TTF_Font* copy = TTF_CopyFont(font);
    if (!copy) engine_error("[FONTS] Font copying failed, error: %s", SDL_GetError());
    return copy;
}

bool font_set_size(TTF_Font* font, float points) {
    if (!TTF_SetFontSize(font, points * static_cast<float>(engine_ui_scale()))) {
        return engine_error("[FONTS] Unable to change font size, error: %s", SDL_GetError());
    }
    return true;
}

void font_cleanup(TTF_Font* font) {
    if (font) TTF_CloseFont(font);
}
