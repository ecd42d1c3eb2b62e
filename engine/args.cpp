#include "engine/args.h"

#include <SDL3/SDL.h>

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <limits>

#include "engine/ui_scale.h"

#if defined(_WIN32)
#define WIN32_LEAN_AND_MEAN
#include <io.h>
#include <windows.h>
#endif

namespace {

// Zero in a number, or null in start_screen, means the option was not given. That works because
// args_parse accepts only 1 and up for the numeric options.
struct args_record {
    bool config_save;
    // Borrowed from argv, not copied, so argv must outlive its use.
    const char* start_screen;
    int32_t capture_at;
    int32_t capture_every;
    int32_t quit_at;
    int32_t window_width;
    int32_t window_height;
    int32_t ui_scale;
};

args_record args = {true, nullptr, 0, 0, 0, 0, 0, 0};

// Reads a leading decimal integer the way "%d" would (leading blanks, an
// optional sign), but in 64 bits and without wrapping: a value outside the
// 32-bit range is refused. Returns where the number ended, or null.
const char* read_int(const char* text, int32_t* out) {
    const char* p = text;
    while (SDL_isspace(static_cast<unsigned char>(*p))) p++;
    bool negative = false;
    if (*p == '+' || *p == '-') {
        negative = *p == '-';
        p++;
    }
    const char* end = p;
    while (*end >= '0' && *end <= '9') end++;
    // Blanks or a sign with no digit behind them, such as "-", are not a number.
    if (end == p) return nullptr;
    uint64_t magnitude = 0;
    // More digits than 64 bits can hold make from_chars report an error, so the magnitude compared
    // below has never wrapped.
    const auto [stop, error] = std::from_chars(p, end, magnitude);
    if (error != std::errc{} || stop != end) return nullptr;
    // The negative side reaches one further: "-2147483648" passes with magnitude 2147483648, while
    // "2147483648" is refused.
    const uint64_t limit = negative ? uint64_t{1} << 31 : uint64_t{std::numeric_limits<int32_t>::max()};
    if (magnitude > limit) return nullptr;
    *out = negative ? static_cast<int32_t>(-static_cast<int64_t>(magnitude))
                    : static_cast<int32_t>(magnitude);
    return end;
}

// Where the usage goes: standard output, as the program was given it. A
// Windows GUI program started from a console has none; there the usage goes
// into that console, which SDL's log may have attached already, opened as a
// stream of its own. Null when there is neither.
FILE* args_usage_output() {
#if defined(_WIN32)
    const int fd = _fileno(stdout);
    const intptr_t handle = fd >= 0 ? _get_osfhandle(fd) : -1;
    // The C library marks a standard stream without a handle with -2.
    if (handle != -1 && handle != -2) return stdout;
    AttachConsole(ATTACH_PARENT_PROCESS);
    return std::fopen("CONOUT$", "w");
#else
    return stdout;
#endif
}

// Logs why the usage could not be written; always false.
bool args_print_usage_failed(const char* reason) {
    SDL_LogError(SDL_LOG_CATEGORY_APPLICATION, "[ARGS] The usage could not be written: %s", reason);
    return false;
}

// A bad command line: the usage follows the message, if it can be written
// (that it could not is logged too; the run fails either way).
int32_t invalid() {
    args_print_usage();
    return ARGS_INVALID;
}

}  // namespace

bool args_print_usage() {
    FILE* out = args_usage_output();
    if (!out) return args_print_usage_failed("there is no standard output and no console");
    errno = 0;
    std::fputs("Usage: HalvornEngine [options]\n", out);
    std::fputs("\n", out);
    std::fputs("  --no-config-save      Run without writing config/halvorn-engine.ini on exit.\n", out);
    std::fputs("  --screen <name>       Open this screen instead of the main menu.\n", out);
    std::fputs("  --capture-at <n>      Save a capture of frame n.\n", out);
    std::fputs("  --capture-every <n>   Save a capture every n frames.\n", out);
    std::fputs("  --quit-at <n>         Exit once frame n has been drawn.\n", out);
    std::fputs("  --window-size <WxH>   Override the window size, without saving it.\n", out);
    std::fprintf(out, "  --ui-scale <n>        Override the UI scale (%d to %d), without saving it.\n",
                 UI_SCALE_MIN, UI_SCALE_MAX);
    std::fputs("  -h, --help            Show this help and exit.\n", out);
    // A write that failed may only have marked the stream, so its error flag
    // is checked once everything is flushed.
    const bool written = std::fflush(out) == 0 && !std::ferror(out);
    const int error = errno != 0 ? errno : EIO;
    if (out != stdout) std::fclose(out);
    return written || args_print_usage_failed(std::strerror(error));
}

// Moves *index from the option to the argument after it. With argc 3, an option at index 1 gets
// argv[2], while one at index 2 has nothing left and fails. The next argument is taken whatever it
// looks like, so "--screen --help" names a screen "--help".
bool args_take_value(const char* option, int argc, char** argv, int32_t* index) {
    if (*index + 1 >= argc) {
        SDL_LogError(SDL_LOG_CATEGORY_APPLICATION, "[ARGS] Missing value for: %s", option);
        return false;
    }
    (*index)++;
    (void)argv;
    return true;
}

// Writes *out only on success. Refusing zero keeps 0 free to mean "not given" in the record.
bool args_take_positive_int(const char* option, const char* text, int32_t* out) {
    int32_t value = 0;
    if (!read_int(text, &value) || value <= 0) {
        SDL_LogError(SDL_LOG_CATEGORY_APPLICATION, "[ARGS] %s expects a positive number: %s", option,
                     text);
        return false;
    }
    *out = value;
    return true;
}

int32_t args_parse(int argc, char** argv) {
    args = {true, nullptr, 0, 0, 0, 0, 0, 0};
    for (int32_t i = 1; i < argc; i++) {
        const char* arg = argv[i];
        if (SDL_strcmp(arg, "--no-config-save") == 0) {
            args.config_save = false;
            continue;
        }
        int32_t* number = nullptr;
        if (SDL_strcmp(arg, "--capture-at") == 0) {
            number = &args.capture_at;
        } else if (SDL_strcmp(arg, "--capture-every") == 0) {
            number = &args.capture_every;
        } else if (SDL_strcmp(arg, "--quit-at") == 0) {
            number = &args.quit_at;
        }
        const bool takes_value = number || SDL_strcmp(arg, "--screen") == 0 ||
                                 SDL_strcmp(arg, "--window-size") == 0 ||
                                 SDL_strcmp(arg, "--ui-scale") == 0;
        if (takes_value && !args_take_value(arg, argc, argv, &i)) return invalid();
        const char* value = takes_value ? argv[i] : nullptr;

        if (SDL_strcmp(arg, "--screen") == 0) {
            args.start_screen = value;
        } else if (number) {
            if (!args_take_positive_int(arg, value, number)) return invalid();
        } else if (SDL_strcmp(arg, "--window-size") == 0) {
            int32_t width = 0;
            int32_t height = 0;
            const char* rest = read_int(value, &width);
            const bool ok = rest && *rest == 'x' && read_int(rest + 1, &height) && width >= 1 &&
                            height >= 1;
            if (!ok) {
                SDL_LogError(SDL_LOG_CATEGORY_APPLICATION, "[ARGS] %s expects WxH, e.g. 800x450: %s",
                             arg, value);
                return invalid();
            }
            args.window_width = width;
            args.window_height = height;
        } else if (SDL_strcmp(arg, "--ui-scale") == 0) {
            if (!args_take_positive_int(arg, value, &args.ui_scale)) return invalid();
            if (args.ui_scale > UI_SCALE_MAX) {
                SDL_LogError(SDL_LOG_CATEGORY_APPLICATION, "[ARGS] %s expects %d to %d: %s", arg,
                             UI_SCALE_MIN, UI_SCALE_MAX, value);
                return invalid();
            }
        } else if (SDL_strcmp(arg, "--help") == 0 || SDL_strcmp(arg, "-h") == 0) {
            return args_print_usage() ? ARGS_HELP_SHOWN : ARGS_HELP_NOT_WRITTEN;
        } else {
            SDL_LogError(SDL_LOG_CATEGORY_APPLICATION, "[ARGS] Unknown argument: %s", arg);
            return invalid();
        }
    }
    return ARGS_CONTINUE;
}

bool args_config_save_enabled() { return args.config_save; }
const char* args_start_screen() { return args.start_screen; }
int32_t args_capture_at() { return args.capture_at; }
int32_t args_capture_every() { return args.capture_every; }
int32_t args_quit_at() { return args.quit_at; }
int32_t args_ui_scale() { return args.ui_scale; }

bool args_window_size(int32_t* width, int32_t* height) {
    if (args.window_width < 1 || args.window_height < 1) return false;
    *width = args.window_width;
    *height = args.window_height;
    return true;
}
