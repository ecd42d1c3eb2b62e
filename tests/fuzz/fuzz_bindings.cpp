// Binding text of the [input] section, as the settings file gives it.
#include "fuzz_support.h"
#include "input/input.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::silence_logging();
    return 0;
}

// Traps when the parser reports a count outside the array or a negative number of skipped entries,
// which also keeps the loop below within bounds.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text = fuzz::text(data, size);
    input_binding bindings[INPUT_MAX_BINDINGS];
    int32_t skipped = 0;
    const int32_t stored = _input_parse(text.c_str(), bindings, INPUT_MAX_BINDINGS, &skipped);
    if (stored < 0 || stored > INPUT_MAX_BINDINGS || skipped < 0) __builtin_trap();
    for (int32_t i = 0; i < stored; i++) {
        // Just axis bindings are held to a direction of 1 or -1; other kinds may carry any value.
        if (bindings[i].kind == INPUT_BINDING_AXIS && bindings[i].direction != 1 && bindings[i].direction != -1) {
            __builtin_trap();
        }
    }
    return 0;
}
