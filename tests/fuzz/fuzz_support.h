// Shared by the fuzz targets: quiet logging and NUL-terminated copies of the
// fuzzer's bytes.
#pragma once

#include <SDL3/SDL.h>

#include <cstddef>
#include <cstdint>
#include <string>

namespace fuzz {

// Messages are part of the behaviour but not of what a fuzz run checks;
// formatting still runs, so a bad format argument is still found.
inline void quiet_log(void*, int, SDL_LogPriority, const char*) {}

inline void silence_logging() {
    SDL_SetLogOutputFunction(quiet_log, nullptr);
    SDL_SetLogPriorities(SDL_LOG_PRIORITY_VERBOSE);
}

// The input as a C string: bytes after an embedded NUL are what a C reader
// would never see, so they are cut off too.
inline std::string text(const uint8_t* data, size_t size) {
    std::string s(reinterpret_cast<const char*>(data), size);
    const size_t nul = s.find('\0');
    if (nul != std::string::npos) s.resize(nul);
    return s;
}

}  // namespace fuzz
