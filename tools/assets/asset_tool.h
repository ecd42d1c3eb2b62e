// The asset tool's shared pieces: the asset and family records every
// generator file fills in, and the image writer they share.
#pragma once

#include <SDL3/SDL.h>

#include <cstddef>
#include <filesystem>
#include <span>

namespace asset_tool {

namespace fs = std::filesystem;

// Where a generator writes and where it finds its descriptions.
struct context {
    fs::path assets;  // the run-time assets folder being filled
    fs::path data;    // tools/assets in the source tree: level and other descriptions
};

struct asset {
    const char* path;  // inside the assets folder
    bool (*generate)(const context& ctx, const fs::path& target);
};

// One family of assets, defined in its own source file.
struct family {
    const char* name;
    std::span<const asset> assets;
};

extern const family TEXTURE_IMAGES;
extern const family CASTLE_LEVEL;
extern const family KNIGHT_SHEET;
extern const family MUSIC;
extern const family INTERFACE_SOUNDS;
extern const family RETRO_SOUNDS;

// Saves an RGBA32 surface as PNG; reports on stderr and returns false on failure.
bool save_png(SDL_Surface* surface, const fs::path& path);

// Reports a failure on stderr with the tool's prefix; always returns false.
bool fail(const char* format, ...) SDL_PRINTF_VARARG_FUNC(1);

}  // namespace asset_tool
