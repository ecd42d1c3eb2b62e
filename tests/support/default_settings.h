// The settings file as the program writes it with every default, and that
// file with one line changed.
#pragma once

#include <string>

// Keeps the complete default settings text as one constant and makes variants of it by exact line
// replacement, so a test states just the line it changes. Spacing, order and blank lines are part
// of the value.
inline constexpr const char* DEFAULT_SETTINGS_FILE =
    "[graphics]\n"
    "show_fps = true\n"
    "fps_limit = 0\n"
    "show_frame_time_graph = false\n"
    "vsync_enable = true\n"
    "ui_scale = 0\n"
    "\n"
    "[window]\n"
    "x = 200\n"
    "y = 400\n"
    "width = 800\n"
    "height = 450\n"
    "resizable = true\n"
    "maximized = false\n"
    "fullscreen = false\n"
    "borderless = false\n"
    "\n"
    "[simulation]\n"
    "fixed_step_hz = 60\n"
    "\n"
    "[capture]\n"
    "directory = captures\n"
    "format = png\n"
    "jpeg_quality = 90\n"
    "include_fps = false\n"
    "\n"
    "[gamepad]\n"
    "deadzone = 0.15\n"
    "\n"
    "[input]\n"
    "left = Left, A, pad:dpleft, pad:leftx-\n"
    "right = Right, D, pad:dpright, pad:leftx+\n"
    "up = Up, W, pad:dpup, pad:lefty-\n"
    "down = Down, S, pad:dpdown, pad:lefty+\n"
    "jump = Space, Z, pad:a\n"
    "run = Left Shift, X, pad:x\n"
    "attack = J, C, pad:b\n"
    "pause = P, pad:start\n"
    "\n"
    "[audio]\n"
    "master_volume = 0.80\n"
    "music_volume = 0.60\n"
    "sfx_volume = 0.80\n"
    "\n";

// The default file with the line old_line replaced by new_line.
inline std::string default_settings_with(const std::string& old_line, const std::string& new_line) {
    std::string text = DEFAULT_SETTINGS_FILE;
    // The appended line end makes the match run to the end of a line: "x = 20" does not match "x =
    // 200".
    const size_t at = text.find(old_line + "\n");
    if (at == std::string::npos) return "missing line: " + old_line;
    // The line end stays, since only old_line's own characters go: "fps_limit = 0" gives up 13
    // characters for the 15 of "fps_limit = 144".
    text.replace(at, old_line.size(), new_line);
    return text;
}
