#include "engine/capture.h"

// Start-up version: captures are taken by the full capture module.
void capture_request() {}
bool capture_tick() { return true; }
bool capture_save(uint64_t) { return true; }
bool capture_build_path(char*, size_t, const char*, const SDL_DateTime*, uint64_t, capture_format) {
    return false;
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
