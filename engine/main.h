// The program's spine: screen table, start-up, main loop and shut-down.
#pragma once

#include <cstdint>

struct screen {
    bool (*setup)();
    void (*fixed_update)(double dt);
    void (*tick)();
    void (*cleanup)();
    int32_t logical_width;
    int32_t logical_height;
};

struct screen_name {
    const char* name;
    int32_t state;
};

inline constexpr int32_t SCREEN_NAME_COUNT = 11;

extern const screen screens[];
extern const screen_name screen_names[SCREEN_NAME_COUNT];

inline constexpr const char* MAIN_FAILURE_TEXT =
    "Halvorn Engine could not start. See halvorn-engine.log in this folder for the reason.";

int32_t resolve_start_screen();
const screen* screen_for(uint32_t state);
bool screen_setup(int32_t state);
void screen_fixed_update(int32_t state, double dt);
void screen_tick(int32_t state);
void screen_cleanup();
bool shared_fonts_setup();
int32_t startup_failed();

// The main function's body; the platform entry point hands over to it.
int32_t main_run(int argc, char** argv);
