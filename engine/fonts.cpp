/*
 * Opens, copies, resizes and closes fonts, multiplying each point size by engine_ui_scale().
 * font_open looks for the file, lets the font library open it, then checks the table directory
 * itself and turns down a file that was cut short. Failures are reported through engine_error,
 * with SDL's error text where SDL supplied the reason.
 */
#include "engine/fonts.h"

#include "engine/engine.h"

namespace {

constexpr Uint32 SFNT_TRUETYPE = 0x00010000;
constexpr Uint32 SFNT_OPENTYPE = 0x4F54544F;  // "OTTO"
constexpr Uint32 SFNT_APPLE = 0x74727565;     // "true"

// Whether every table that a font file's directory lists lies inside the
// file; false with SDL's error set. The font library opens a file that was
// cut short all the same and then draws its glyphs blank. Collections and
// wrapped formats are left to the library.
bool font_tables_inside(const char* path) {
    SDL_IOStream* io = SDL_IOFromFile(path, "rb");
    if (!io) return false;
    const Sint64 size = SDL_GetIOSize(io);
    Uint32 version = 0;
    if (!SDL_ReadU32BE(io, &version) ||
        (version != SFNT_TRUETYPE && version != SFNT_OPENTYPE && version != SFNT_APPLE)) {
        // Too short to hold a version, or not one of the three known ones: true here means no
        // objection, and the library's own verdict stands.
        SDL_CloseIO(io);
        return true;
    }
    Uint16 tables = 0;
    // The table entries begin at byte 12, so the seek passes over the header fields after the
    // table count.
    bool read = SDL_ReadU16BE(io, &tables) && SDL_SeekIO(io, 12, SDL_IO_SEEK_SET) == 12;
    Uint64 end = 0;
    // Stops at the first table that runs past the file, so that end still holds that table's value
    // for the message below.
    for (Uint16 i = 0; read && end <= static_cast<Uint64>(size) && i < tables; i++) {
        Uint32 tag = 0, checksum = 0, offset = 0, length = 0;
        read = SDL_ReadU32BE(io, &tag) && SDL_ReadU32BE(io, &checksum) && SDL_ReadU32BE(io, &offset) &&
               SDL_ReadU32BE(io, &length);
        // Summed in 64 bits, since offset 0xFFFFFFF0 plus length 0x20 would wrap to 0x10 in 32
        // bits and pass as inside.
        end = static_cast<Uint64>(offset) + length;
    }
    SDL_CloseIO(io);
    if (!read) return SDL_SetError("Font file is cut short inside its table directory");
    if (end > static_cast<Uint64>(size)) {
        return SDL_SetError("Font file is cut short: it ends at byte %" SDL_PRIs64
                            ", inside a table that runs to byte %" SDL_PRIu64,
                            size, end);
    }
    return true;
}

}  // namespace

bool font_file_exists(const char* path) { return SDL_GetPathInfo(path, nullptr); }

TTF_Font* font_open(const char* path, float points) {
    SDL_Log("[FONTS] Setting up font: %s", path);
    if (!font_file_exists(path)) {
        engine_error("[FONTS] Font file not found (%s)", path);
        return nullptr;
    }
    TTF_Font* font = TTF_OpenFont(path, points * static_cast<float>(engine_ui_scale()));
    // A failed check leaves its reason in SDL's error, which the message below then prints.
    if (font && !font_tables_inside(path)) {
        TTF_CloseFont(font);
        font = nullptr;
    }
    if (!font) engine_error("[FONTS] Font loading failed, error: %s", SDL_GetError());
    return font;
}

TTF_Font* font_copy(TTF_Font* font) {
    TTF_Font* copy = TTF_CopyFont(font);
    if (!copy) engine_error("[FONTS] Font copying failed, error: %s", SDL_GetError());
    return copy;
}

// The scale is read at the call, so a font keeps its old size after a scale change until this runs
// again. At scale 2, 32 points are set as 64.
bool font_set_size(TTF_Font* font, float points) {
    if (!TTF_SetFontSize(font, points * static_cast<float>(engine_ui_scale()))) {
        return engine_error("[FONTS] Unable to change font size, error: %s", SDL_GetError());
    }
    return true;
}

void font_cleanup(TTF_Font* font) {
    if (font) TTF_CloseFont(font);
}
