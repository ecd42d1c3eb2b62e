// Screen captures: F12 and the frames named on the command line.
#pragma once

#include <SDL3/SDL.h>

#include <cstddef>
#include <cstdint>

enum capture_format : int32_t {
    CAPTURE_FORMAT_PNG = 0,
    CAPTURE_FORMAT_JPEG = 1,
};

inline constexpr size_t CAPTURE_PATH_SIZE = 512;

void capture_request();
bool capture_tick();
// Saves at once, due or not; the frame number only goes into the file name.
bool capture_save(uint64_t frame_number);
bool capture_build_path(char* buffer, size_t size, const char* directory, const SDL_DateTime* time,
                        uint64_t frame_number, capture_format format);
capture_format capture_format_from_string(const char* text);
// Serves as file extension and as the saved config value, so capture_format_from_string must
// recognise it.
const char* capture_format_to_string(capture_format format);
