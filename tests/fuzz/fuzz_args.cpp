// The command line: the input is split at NUL bytes into arguments.
#include <vector>

#include "engine/args.h"
#include "fuzz_support.h"

// Builds an argument list from each input, passes it to args_parse and traps on an unexpected
// result code or, after ARGS_CONTINUE, on an out-of-range setting.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::silence_logging();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<char> bytes(data, data + size);
    // Ends the last argument, so the scan for NUL below stops inside the buffer.
    bytes.push_back('\0');
    static char program[] = "HalvornEngine";
    std::vector<char*> argv{program};
    // The limit of 64 includes the program name. Adjacent NULs give empty arguments: "a\0\0b"
    // becomes "a", "" and "b".
    for (size_t start = 0; start < size && argv.size() < 64;) {
        argv.push_back(&bytes[start]);
        while (bytes[start] != '\0') start++;
        start++;
    }
    // As in main, argv ends with a null pointer that argc leaves out.
    argv.push_back(nullptr);
    const int32_t result = args_parse(static_cast<int>(argv.size() - 1), argv.data());
    if (result != ARGS_CONTINUE && result != ARGS_HELP_SHOWN && result != ARGS_INVALID && result != ARGS_HELP_NOT_WRITTEN) {
        __builtin_trap();
    }
    if (result == ARGS_CONTINUE) {
        // Whatever was accepted is in range.
        const int32_t scale = args_ui_scale();
        if (scale != 0 && (scale < 1 || scale > 8)) __builtin_trap();
        int32_t width = 0, height = 0;
        if (args_window_size(&width, &height) && (width < 1 || height < 1)) __builtin_trap();
        if (args_capture_at() < 0 || args_capture_every() < 0 || args_quit_at() < 0) __builtin_trap();
    }
    return 0;
}
