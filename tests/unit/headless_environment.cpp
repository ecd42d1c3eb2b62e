// Unit tests run headless: SDL's dummy video and audio drivers and the
// software renderer, unless the environment already names others.
#include <cstdlib>

namespace {

bool use_headless_drivers() {
    setenv("SDL_VIDEO_DRIVER", "dummy", 0);
    setenv("SDL_AUDIO_DRIVER", "dummy", 0);
    setenv("SDL_RENDER_DRIVER", "software", 0);
    return true;
}

const bool headless = use_headless_drivers();

}  // namespace
