#include "engine/config.h"

#include <SDL3/SDL.h>

#include "engine/engine.h"

// Start-up version: the defaults only; reading and writing the file belong
// to the full settings module.

const char* const cfg_audio_volume_keys[AUDIO_BUS_COUNT] = {"master_volume", "music_volume",
                                                            "sfx_volume"};

namespace {

struct config_record {
    cfg_window_props window;
    cfg_graphics_props graphics;
    int32_t fixed_step_hz;
    char capture_directory[CFG_CAPTURE_DIRECTORY_SIZE];
    capture_format capture_format_value;
    int32_t jpeg_quality;
    bool include_fps;
    float deadzone;
    char bindings[INPUT_ACTION_COUNT][CFG_BINDINGS_SIZE];
    float volumes[AUDIO_BUS_COUNT];
};

config_record* config = nullptr;

}  // namespace

bool cfg_setup() {
    if (config) return true;
    config = static_cast<config_record*>(SDL_calloc(1, sizeof(config_record)));
    if (!config) return engine_error("[CONFIG] Memory allocation failed, error: %s", SDL_GetError());
    return true;
}

void cfg_cleanup() {
    SDL_free(config);
    config = nullptr;
}

void cfg_set_defaults() {
    config->window = {200, 400, 800, 450, true, false, false, false};
    config->graphics = {true, false, true, 0, 0};
    config->fixed_step_hz = 60;
    SDL_strlcpy(config->capture_directory, "captures", sizeof(config->capture_directory));
    config->capture_format_value = CAPTURE_FORMAT_PNG;
    config->jpeg_quality = 90;
    config->include_fps = false;
    config->deadzone = 0.15f;
    for (int32_t i = 0; i < INPUT_ACTION_COUNT; i++) {
        SDL_strlcpy(config->bindings[i], input_default_bindings_text(i), CFG_BINDINGS_SIZE);
    }
    config->volumes[AUDIO_BUS_MASTER] = 0.8f;
    config->volumes[AUDIO_BUS_MUSIC] = 0.6f;
    config->volumes[AUDIO_BUS_SFX] = 0.8f;
}

bool cfg_load() {
    cfg_set_defaults();
    return true;
}

bool cfg_save() { return config != nullptr; }

int cfg_load_handler(void*, const char*, const char*, const char*) { return 0; }

int32_t cfg_audio_bus_from_key(const char* key) {
    for (int32_t i = 0; i < AUDIO_BUS_COUNT; i++) {
        if (SDL_strcmp(cfg_audio_volume_keys[i], key) == 0) return i;
    }
    return -1;
}

int32_t cfg_str_to_long(const char* text) { return static_cast<int32_t>(SDL_strtol(text, nullptr, 10)); }
float cfg_str_to_float(const char* text) { return static_cast<float>(SDL_strtod(text, nullptr)); }

cfg_window_props cfg_get_window_props() { return config->window; }

void cfg_set_window_props(int32_t x, int32_t y, int32_t width, int32_t height, bool resizable,
                          bool fullscreen, bool maximized, bool borderless) {
    if (!config) return;
    config->window = {x, y, width, height, resizable, fullscreen, maximized, borderless};
}

cfg_graphics_props cfg_get_graphics_props() { return config->graphics; }
bool cfg_get_vsync_enabled() { return config->graphics.vsync_enable; }
void cfg_set_vsync_enabled(bool enabled) {
    if (config) config->graphics.vsync_enable = enabled;
}
int32_t cfg_get_fps_limit() { return config->graphics.fps_limit; }
void cfg_set_fps_limit(int32_t limit) {
    if (config) config->graphics.fps_limit = limit;
}
bool cfg_get_show_fps() { return config->graphics.show_fps; }
void cfg_set_show_fps(bool show) {
    if (config) config->graphics.show_fps = show;
}
bool cfg_get_show_frame_time_graph() { return config->graphics.show_frame_time_graph; }
void cfg_set_show_frame_time_graph(bool show) {
    if (config) config->graphics.show_frame_time_graph = show;
}
int32_t cfg_get_ui_scale() { return config->graphics.ui_scale; }
int32_t cfg_get_fixed_step_hz() { return config->fixed_step_hz; }
const char* cfg_get_capture_directory() { return config->capture_directory; }
capture_format cfg_get_capture_format() { return config->capture_format_value; }
int32_t cfg_get_capture_jpeg_quality() { return config->jpeg_quality; }
bool cfg_get_capture_include_fps() { return config->include_fps; }
float cfg_get_gamepad_deadzone() { return config->deadzone; }
const char* cfg_get_input_bindings(int32_t action) {
    if (action < 0 || action >= INPUT_ACTION_COUNT) return "";
    return config->bindings[action];
}
void cfg_set_input_bindings(int32_t action, const char* text) {
    if (!config || action < 0 || action >= INPUT_ACTION_COUNT) return;
    SDL_strlcpy(config->bindings[action], text, CFG_BINDINGS_SIZE);
}
float cfg_get_audio_volume(int32_t bus) {
    if (bus < 0 || bus >= AUDIO_BUS_COUNT) return 0.0f;
    return config->volumes[bus];
}
void cfg_set_audio_volume(int32_t bus, float volume) {
    if (!config || bus < 0 || bus >= AUDIO_BUS_COUNT) return;
    config->volumes[bus] = volume;
}
