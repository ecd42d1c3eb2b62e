// Generates the program's own run-time assets into the assets folder named
// on the command line. Each family of assets lives in its own source file;
// the table below lists the families in the order they are made.
//
//   asset_tool <assets folder> <description folder>
#include "asset_tool.h"

#include <SDL3_image/SDL_image.h>

#include <cstdarg>
#include <cstdio>

namespace asset_tool {

bool fail(const char* format, ...) {
    std::fputs("asset_tool: ", stderr);
    va_list args;
    va_start(args, format);
    std::vfprintf(stderr, format, args);
    va_end(args);
    std::fputc('\n', stderr);
    return false;
}

bool save_png(SDL_Surface* surface, const fs::path& path) {
    if (!IMG_SavePNG(surface, path.string().c_str())) {
        return fail("saving %s failed: %s", path.string().c_str(), SDL_GetError());
    }
    return true;
}

}  // namespace asset_tool

namespace {

const asset_tool::family* const FAMILIES[] = {
    &asset_tool::TEXTURE_IMAGES, &asset_tool::CASTLE_LEVEL,     &asset_tool::KNIGHT_SHEET,
    &asset_tool::MUSIC,          &asset_tool::INTERFACE_SOUNDS, &asset_tool::RETRO_SOUNDS,
};

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "Usage: asset_tool <assets folder> <description folder>\n");
        return 2;
    }
    const asset_tool::context ctx{argv[1], argv[2]};
    for (const asset_tool::family* family : FAMILIES) {
        for (const asset_tool::asset& a : family->assets) {
            const asset_tool::fs::path target = ctx.assets / a.path;
            std::error_code error;
            asset_tool::fs::create_directories(target.parent_path(), error);
            if (error) {
                asset_tool::fail("cannot create %s: %s", target.parent_path().string().c_str(),
                                 error.message().c_str());
                return 1;
            }
            if (!a.generate(ctx, target)) {
                asset_tool::fail("%s: generating %s failed", family->name, a.path);
                return 1;
            }
        }
    }
    return 0;
}
