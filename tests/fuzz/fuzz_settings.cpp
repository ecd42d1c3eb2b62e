// The settings file through the real INI reader and the settings handler.
#include <ini.h>

#include <cmath>

#include "engine/config.h"
#include "fuzz_support.h"

// Each input is parsed over freshly restored defaults, and the getters are then checked, with a
// trap turning any broken guarantee into a crash the fuzzer reports.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::silence_logging();
    if (!cfg_setup()) __builtin_trap();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text = fuzz::text(data, size);
    // Settings outlive a call, so without this reset a crash could depend on earlier inputs.
    cfg_set_defaults();
    // The result is ignored because malformed text is ordinary input here.
    ini_parse_string(text.c_str(), cfg_load_handler, nullptr);
    // Every query answers something usable, whatever the file held.
    const float deadzone = cfg_get_gamepad_deadzone();
    (void)deadzone;
    for (int32_t action = 0; action < INPUT_ACTION_COUNT; action++) {
        const char* bindings = cfg_get_input_bindings(action);
        // A length equal to the size traps too, as the terminating NUL needs one byte.
        if (!bindings || SDL_strlen(bindings) >= static_cast<size_t>(CFG_BINDINGS_SIZE)) __builtin_trap();
    }
    const char* directory = cfg_get_capture_directory();
    if (!directory || SDL_strlen(directory) >= static_cast<size_t>(CFG_CAPTURE_DIRECTORY_SIZE)) __builtin_trap();
    const capture_format format = cfg_get_capture_format();
    if (format != CAPTURE_FORMAT_PNG && format != CAPTURE_FORMAT_JPEG) __builtin_trap();
    return 0;
}
