// The settings file's round trip: loading a file, saving it and loading the
// saved file gives the same settings as the first load (floats as saved, to
// two decimals), and the second save writes the same bytes as the first.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "engine/config.h"
#include "fuzz_support.h"

namespace {

std::string two_decimals(float value) {
    char text[64];
    std::snprintf(text, sizeof(text), "%.2f", static_cast<double>(value));
    return text;
}

// Every setting the program reads, as one text.
std::string settings() {
    std::ostringstream out;
    const cfg_window_props w = cfg_get_window_props();
    out << w.x << ' ' << w.y << ' ' << w.width << ' ' << w.height << ' ' << w.resizable << w.fullscreen
        << w.maximized << w.borderless << '\n';
    const cfg_graphics_props g = cfg_get_graphics_props();
    out << g.show_fps << g.show_frame_time_graph << g.vsync_enable << ' ' << g.fps_limit << ' ' << g.ui_scale
        << '\n';
    out << cfg_get_fixed_step_hz() << '\n' << cfg_get_capture_directory() << '\n'
        << static_cast<int>(cfg_get_capture_format()) << ' ' << cfg_get_capture_jpeg_quality() << ' '
        << cfg_get_capture_include_fps() << '\n'
        << two_decimals(cfg_get_gamepad_deadzone()) << '\n';
    for (int32_t action = 0; action < INPUT_ACTION_COUNT; action++) out << cfg_get_input_bindings(action) << '\n';
    for (int32_t bus = 0; bus < AUDIO_BUS_COUNT; bus++) out << two_decimals(cfg_get_audio_volume(bus)) << '\n';
    return out.str();
}

std::filesystem::path working_folder;

void remove_working_folder() {
    std::error_code ignored;
    std::filesystem::remove_all(working_folder, ignored);
}

std::string file_text(const char* path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::silence_logging();
    // A working folder of its own, in memory when the machine has one.
    char folder[] = "/dev/shm/halvorn-fuzz-XXXXXX";
    char fallback[] = "/tmp/halvorn-fuzz-XXXXXX";
    const char* made = mkdtemp(folder);
    if (!made) made = mkdtemp(fallback);
    if (!made || chdir(made) != 0 || !SDL_CreateDirectory(CFG_DIRECTORY)) __builtin_trap();
    working_folder = made;
    std::atexit(remove_working_folder);
    if (!cfg_setup()) __builtin_trap();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    {
        std::ofstream file(CFG_FILE_PATH, std::ios::binary | std::ios::trunc);
        file.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    if (!cfg_load()) return 0;  // unreadable: never saved over
    const std::string first = settings();
    if (!cfg_save()) __builtin_trap();
    const std::string saved = file_text(CFG_FILE_PATH);
    if (!cfg_load()) __builtin_trap();
    if (settings() != first) __builtin_trap();
    if (!cfg_save()) __builtin_trap();
    if (file_text(CFG_FILE_PATH) != saved) __builtin_trap();
    return 0;
}
