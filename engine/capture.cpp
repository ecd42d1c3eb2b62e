/*
 * Saves the render output as a PNG or JPEG file. capture_request only raises a flag; capture_tick
 * consumes it, or matches the frame number against the command line, and then calls capture_save,
 * which reads the pixels, builds a path from local time and frame number, and writes the file.
 * Directory, format and quality come from the config, so cfg_setup must have succeeded first.
 */
#include "engine/capture.h"

#include <SDL3_image/SDL_image.h>

#include "engine/args.h"
#include "engine/config.h"
#include "engine/engine.h"

namespace {

struct capture_record {
    bool requested;
};

capture_record capture = {};

}  // namespace

void capture_request() { capture.requested = true; }

// Returns false only when a due capture failed; true also covers a frame with nothing to save.
bool capture_tick() {
    const uint64_t frame = engine_frame_number();
    bool due = capture.requested;
    if (!due && args_capture_at() > 0) due = frame == static_cast<uint64_t>(args_capture_at());
    // The test for > 0 also prevents a remainder by zero when the option is absent. With 30,
    // frames 30, 60 and 90 are due.
    if (!due && args_capture_every() > 0) due = frame % static_cast<uint64_t>(args_capture_every()) == 0;
    if (!due) return true;
    // Cleared before saving, so a failed capture is not retried on the next tick.
    capture.requested = false;
    return capture_save(frame);
}

bool capture_save(uint64_t frame_number) {
    // Owned by this function: the branches below record their outcome in ok instead of returning,
    // so that the surface is always destroyed at the end.
    SDL_Surface* surface = SDL_RenderReadPixels(engine_renderer(), nullptr);
    if (!surface) {
        return engine_error("[CAPTURE] Reading the render output failed, error: %s", SDL_GetError());
    }
    const char* directory = cfg_get_capture_directory();
    bool ok = false;
    SDL_Time now = 0;
    SDL_DateTime local = {};
    char path[CAPTURE_PATH_SIZE];
    if (!SDL_CreateDirectory(directory)) {
        engine_error("[CAPTURE] Unable to create directory: %s, error: %s", directory, SDL_GetError());
    } else if (!SDL_GetCurrentTime(&now) || !SDL_TimeToDateTime(now, &local, true)) {
        engine_error("[CAPTURE] Unable to read the current time, error: %s", SDL_GetError());
    } else if (!capture_build_path(path, sizeof(path), directory, &local, frame_number,
                                   cfg_get_capture_format())) {
        engine_error("[CAPTURE] Path too long for directory: %s", directory);
    } else {
        ok = cfg_get_capture_format() == CAPTURE_FORMAT_JPEG
                 ? IMG_SaveJPG(surface, path, cfg_get_capture_jpeg_quality())
                 : IMG_SavePNG(surface, path);
        if (ok) {
            SDL_Log("[CAPTURE] Saved: %s", path);
        } else {
            engine_error("[CAPTURE] Saving failed: %s, error: %s", path, SDL_GetError());
        }
    }
    SDL_DestroySurface(surface);
    return ok;
}

bool capture_build_path(char* buffer, size_t size, const char* directory, const SDL_DateTime* time,
                        uint64_t frame_number, capture_format format) {
    if (!buffer || size == 0 || !directory || !time) return false;
    const int written = SDL_snprintf(buffer, size, "%s/capture-%04d%02d%02d-%02d%02d%02d-%06" SDL_PRIu64 ".%s",
                                     directory, time->year, time->month, time->day, time->hour,
                                     time->minute, time->second, frame_number,
                                     capture_format_to_string(format));
    // SDL_snprintf returns the length the full text needs, so a result of size or more means the
    // path was cut. With 512 bytes, 511 characters still fit.
    return written > 0 && static_cast<size_t>(written) < size;
}

capture_format capture_format_from_string(const char* text) {
    if (text && (SDL_strcasecmp(text, "jpg") == 0 || SDL_strcasecmp(text, "jpeg") == 0)) {
        return CAPTURE_FORMAT_JPEG;
    }
    return CAPTURE_FORMAT_PNG;
}

const char* capture_format_to_string(capture_format format) {
    return format == CAPTURE_FORMAT_JPEG ? "jpg" : "png";
}
