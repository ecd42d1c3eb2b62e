// The line splitter that game files read through storage go through.
#include <cstring>

#include "engine/storage.h"
#include "engine/string_array.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::silence_logging();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string text = fuzz::text(data, size);
    string_array* lines = string_array_new(4, 4);
    if (!lines) return 0;
    const int32_t count = storage_parse_lines(text.data(), lines);
    // Every line is non-empty and holds no line break.
    for (int32_t i = 0; i < count; i++) {
        const char* line = string_array_get(lines, i);
        if (!line || !*line || std::strchr(line, '\n')) __builtin_trap();
    }
    string_array_cleanup(lines);
    SDL_free(lines);
    return 0;
}
