// Platform entry point: SDL's main handling supplies the GUI entry point
// where the platform has one and hands the real command line to main.
#include <SDL3/SDL_main.h>

#include "engine/main.h"

int main(int argc, char* argv[]) { return main_run(argc, argv); }
