// Random play: a screen, started on its own, takes a seeded stream of real
// key taps, held keys, pointer moves and clicks of both buttons through the X
// server for hundreds of frames, wandering through the menu into the other
// screens, and the program still ends cleanly: exit code 0, no sanitizer
// report, no error in the log, the engine's shut-down line last. Each case
// prints its seed; with HALVORN_RANDOM_PLAY_SEED set, every case plays that
// stream again (the same keys and clicks in the same order; where they fall
// between frames is up to the machine).
#pragma once

#include <string>

#include "support/program.h"
#include "support/screen_names.h"

struct random_play_options {
    program_options base;          // the program and its environment (keyed_run::base)
    int frames = 480;              // every run ends itself after this many (8 seconds at 60 Hz)
    int run_timeout_seconds = 45;
    std::string name = "random play";  // what the printed lines and the failures call the play
};

// Plays the screen run after run with one stream, as long as the runs end
// early through the menu and the play has lasted under a minute, until a run
// reaches its last frame; fails the running test at the first run that did
// not end cleanly.
void random_play(const screen_name_row& screen, const random_play_options& options);
