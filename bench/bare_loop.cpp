// The least an SDL3 program does per frame: poll events, clear, present.
// Usage: halvorn_bare_loop <frames> [<width>x<height>]
#include <SDL3/SDL.h>

#include <charconv>
#include <cstdint>
#include <string_view>

namespace {

// Succeeds only when the whole text is one number above zero. from_chars stops at the first
// character it can't use, so "60x" leaves end short of the text's end and is refused, as are an
// empty text and a number too large for 64 bits.
bool parse_int(std::string_view text, int64_t* out) {
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), *out);
    return error == std::errc() && end == text.data() + text.size() && *out > 0;
}

// Splits at the first x, so "800x450" gives 800 and 450, while "800x450x2" fails because "450x2"
// is not a whole number. Width may already be written when height fails, so the results count only
// on true.
bool parse_size(std::string_view text, int64_t* width, int64_t* height) {
    const size_t x = text.find('x');
    return x != std::string_view::npos && parse_int(text.substr(0, x), width) &&
           parse_int(text.substr(x + 1), height);
}

}  // namespace

int main(int argc, char** argv) {
    int64_t frames = 0;
    int64_t width = 800;
    int64_t height = 450;
    if (argc < 2 || !parse_int(argv[1], &frames) ||
        (argc > 2 && !parse_size(argv[2], &width, &height))) {
        SDL_Log("Usage: halvorn_bare_loop <frames> [<width>x<height>]");
        return 2;
    }
    if (!SDL_Init(SDL_INIT_VIDEO)) {
        SDL_Log("SDL_Init failed: %s", SDL_GetError());
        return 1;
    }
    SDL_Window* window = SDL_CreateWindow("bare loop", static_cast<int>(width), static_cast<int>(height),
                                          SDL_WINDOW_RESIZABLE | SDL_WINDOW_HIGH_PIXEL_DENSITY);
    // A null window skips the renderer, so the one check below covers both failures.
    SDL_Renderer* renderer = window ? SDL_CreateRenderer(window, nullptr) : nullptr;
    if (!renderer) {
        SDL_Log("Window or renderer failed: %s", SDL_GetError());
        SDL_Quit();
        return 1;
    }
    // Without vsync a present does not wait for the display, which would otherwise set the pace of
    // the loop.
    SDL_SetRenderVSync(renderer, 0);
    bool running = true;
    for (int64_t frame = 0; running && frame < frames; frame++) {
        SDL_Event event;
        while (SDL_PollEvent(&event)) {
            // Only clears the flag: the rest of the queue is still drained and this frame still
            // presented before the loop ends.
            if (event.type == SDL_EVENT_QUIT) running = false;
        }
        SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
        SDL_RenderClear(renderer);
        SDL_RenderPresent(renderer);
    }
    SDL_DestroyRenderer(renderer);
    SDL_DestroyWindow(window);
    SDL_Quit();
    return 0;
}
