// Command line: parsed once at start, then read through the accessors.
#pragma once

#include <cstdint>

enum args_result : int32_t {
    ARGS_CONTINUE = 0,
    ARGS_HELP_SHOWN = 1,
    ARGS_INVALID = 2,
    ARGS_HELP_NOT_WRITTEN = 3,  // the usage was asked for but could not be written (logged)
};

int32_t args_parse(int argc, char** argv);
bool args_config_save_enabled();
const char* args_start_screen();
int32_t args_capture_at();
int32_t args_capture_every();
int32_t args_quit_at();
int32_t args_ui_scale();
bool args_window_size(int32_t* width, int32_t* height);
// Prints the usage; false, logged, when it could not be written.
bool args_print_usage();

bool args_take_value(const char* option, int argc, char** argv, int32_t* index);
bool args_take_positive_int(const char* option, const char* text, int32_t* out);
