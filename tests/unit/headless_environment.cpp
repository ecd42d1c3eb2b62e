// Unit tests run headless: SDL's dummy video and audio drivers and the
// software renderer, unless the environment already names others.
#include <SDL3/SDL.h>

namespace {

bool use_headless_drivers() {
    SDL_setenv_unsafe("SDL_VIDEO_DRIVER", "dummy", 0);
    SDL_setenv_unsafe("SDL_AUDIO_DRIVER", "dummy", 0);
    SDL_setenv_unsafe("SDL_RENDER_DRIVER", "software", 0);
    return true;
}

const bool headless = use_headless_drivers();

}  // namespace
