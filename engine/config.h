// Settings: one record read from and written to config/halvorn-engine.ini.
#pragma once

#include <cstdint>

#include "audio/audio.h"
#include "engine/capture.h"
#include "input/input.h"

inline constexpr const char* CFG_DIRECTORY = "config";
inline constexpr const char* CFG_FILE_PATH = "config/halvorn-engine.ini";
inline constexpr int32_t CFG_CAPTURE_DIRECTORY_SIZE = 256;
inline constexpr int32_t CFG_BINDINGS_SIZE = 128;

// engine_setup_window honours maximized before fullscreen, so a record with both set opens
// maximized. The size is still kept for restoring the window later.
struct cfg_window_props {
    int32_t x;
    int32_t y;
    int32_t width;
    int32_t height;
    bool resizable;
    bool fullscreen;
    bool maximized;
    bool borderless;
};

struct cfg_graphics_props {
    bool show_fps;
    bool show_frame_time_graph;
    bool vsync_enable;
    // Used only while vsync_enable is false. Zero or a negative value means no limit, and 60 gives
    // a frame budget of 16666666 ns in engine_set_target_fps.
    int32_t fps_limit;
    int32_t ui_scale;
};

extern const char* const cfg_audio_volume_keys[AUDIO_BUS_COUNT];

bool cfg_setup();
void cfg_cleanup();
void cfg_set_defaults();
// Runs after cfg_setup and before anything that reads a setting, since the window, renderer and
// fixed step are all built from the loaded values.
bool cfg_load();
bool cfg_save();
int cfg_load_handler(void* user, const char* section, const char* name, const char* value);
int32_t cfg_audio_bus_from_key(const char* key);
int32_t cfg_str_to_long(const char* text);
float cfg_str_to_float(const char* text);

// Returns a copy, so a caller can clear maximized for one run without changing the stored record.
cfg_window_props cfg_get_window_props();
// Takes the full set of fields. A caller that changes only the geometry must pass the stored flags
// back in.
void cfg_set_window_props(int32_t x, int32_t y, int32_t width, int32_t height, bool resizable,
                          bool fullscreen, bool maximized, bool borderless);
cfg_graphics_props cfg_get_graphics_props();
bool cfg_get_vsync_enabled();
void cfg_set_vsync_enabled(bool enabled);
int32_t cfg_get_fps_limit();
void cfg_set_fps_limit(int32_t limit);
bool cfg_get_show_fps();
void cfg_set_show_fps(bool show);
bool cfg_get_show_frame_time_graph();
void cfg_set_show_frame_time_graph(bool show);
int32_t cfg_get_ui_scale();
int32_t cfg_get_fixed_step_hz();
const char* cfg_get_capture_directory();
capture_format cfg_get_capture_format();
int32_t cfg_get_capture_jpeg_quality();
bool cfg_get_capture_include_fps();
float cfg_get_gamepad_deadzone();
const char* cfg_get_input_bindings(int32_t action);
void cfg_set_input_bindings(int32_t action, const char* text);
float cfg_get_audio_volume(int32_t bus);
void cfg_set_audio_volume(int32_t bus, float volume);
