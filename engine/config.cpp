#include "engine/config.h"

#include <SDL3/SDL.h>
#include <ini.h>

#include <charconv>
#include <cstdio>
#include <limits>
#include <string_view>
#include <variant>

#if defined(_WIN32)
#include <io.h>
#else
#include <unistd.h>
#endif

#include "engine/args.h"
#include "engine/engine.h"

const char* const cfg_audio_volume_keys[AUDIO_BUS_COUNT] = {"master_volume", "music_volume",
                                                            "sfx_volume"};

namespace {

struct config_record {
    cfg_window_props window;
    cfg_graphics_props graphics;
    int32_t fixed_step_hz;
    char capture_directory[CFG_CAPTURE_DIRECTORY_SIZE];
    capture_format capture_format_value;
    int32_t jpeg_quality;
    bool include_fps;
    float deadzone;
    char bindings[INPUT_ACTION_COUNT][CFG_BINDINGS_SIZE];
    float volumes[AUDIO_BUS_COUNT];
    // Set when an existing file could not be read: the save then leaves the
    // user's file alone instead of replacing it with defaults.
    bool file_unreadable;
    // The first line of the file read that could not be used (as inih counts
    // it), or 0: the save then keeps that file beside the new one.
    int32_t first_unusable_line;
};

config_record* config = nullptr;

constexpr const char* CFG_DEFAULT_CAPTURE_DIRECTORY = "captures";
// The longest line inih takes whole, without its line end. It reads
// INI_MAX_LINE - 1 bytes at a time and cuts a longer line there; a line of
// exactly that length it cannot tell from a longer one.
constexpr size_t CFG_LINE_READ = INI_MAX_LINE - 2;

using directory_text = char[CFG_CAPTURE_DIRECTORY_SIZE];
// Each key reaches its field through a small accessor of the record.
using field = std::variant<bool& (*)(config_record&), int32_t& (*)(config_record&),
                           float& (*)(config_record&), directory_text& (*)(config_record&),
                           capture_format& (*)(config_record&)>;
#define CFG_FIELD(member) +[](config_record& c) -> auto& { return c.member; }

struct cfg_key {
    const char* section;
    const char* name;
    field target;
};

// The plain keys, in the order the file lists them. [input] and [audio]
// follow them in the file and are handled on their own.
constexpr cfg_key CFG_KEYS[] = {
    {"graphics", "show_fps", CFG_FIELD(graphics.show_fps)},
    {"graphics", "fps_limit", CFG_FIELD(graphics.fps_limit)},
    {"graphics", "show_frame_time_graph", CFG_FIELD(graphics.show_frame_time_graph)},
    {"graphics", "vsync_enable", CFG_FIELD(graphics.vsync_enable)},
    {"graphics", "ui_scale", CFG_FIELD(graphics.ui_scale)},
    {"window", "x", CFG_FIELD(window.x)},
    {"window", "y", CFG_FIELD(window.y)},
    {"window", "width", CFG_FIELD(window.width)},
    {"window", "height", CFG_FIELD(window.height)},
    {"window", "resizable", CFG_FIELD(window.resizable)},
    {"window", "maximized", CFG_FIELD(window.maximized)},
    {"window", "fullscreen", CFG_FIELD(window.fullscreen)},
    {"window", "borderless", CFG_FIELD(window.borderless)},
    {"simulation", "fixed_step_hz", CFG_FIELD(fixed_step_hz)},
    {"capture", "directory", CFG_FIELD(capture_directory)},
    {"capture", "format", CFG_FIELD(capture_format_value)},
    {"capture", "jpeg_quality", CFG_FIELD(jpeg_quality)},
    {"capture", "include_fps", CFG_FIELD(include_fps)},
    {"gamepad", "deadzone", CFG_FIELD(deadzone)},
};
#undef CFG_FIELD

template <typename... F>
struct overloaded : F... {
    using F::operator()...;
};
template <typename... F>
overloaded(F...) -> overloaded<F...>;

constexpr bool cfg_is_blank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// Whether the line "name = text" reads back as that text: it fits in what
// the reader takes at once, has no blank at either end (the reader trims
// them), no line break, and no ";" after a blank (the " = " included), which
// would start an inline comment.
bool cfg_text_reads_back(const char* name, std::string_view text) {
    if (SDL_strlen(name) + 3 + text.size() > CFG_LINE_READ) return false;
    if (text.empty()) return true;
    if (cfg_is_blank(text.front()) || cfg_is_blank(text.back())) return false;
    bool after_blank = true;
    for (const char c : text) {
        if (c == '\n' || (c == ';' && after_blank)) return false;
        after_blank = cfg_is_blank(c);
    }
    return true;
}

void cfg_warn_unsavable(const char* section, const char* name) {
    SDL_LogWarn(SDL_LOG_CATEGORY_ERROR,
                "[CONFIG] Value of %s in [%s] would not read back the same once saved, using the default",
                name, section);
}

// Keeps a text just stored when it can be saved so that it reads back the
// same; otherwise warns and puts the default in its place (false).
bool cfg_keep_text(const char* section, const char* name, char* text, size_t size, const char* fallback) {
    if (cfg_text_reads_back(name, text)) return true;
    cfg_warn_unsavable(section, name);
    SDL_strlcpy(text, fallback, size);
    return false;
}

// The text to save for a key: the stored one, or, for one set during the run
// that would not read back the same, the default.
const char* cfg_text_to_save(const char* section, const char* name, const char* text, const char* fallback) {
    if (cfg_text_reads_back(name, text)) return text;
    cfg_warn_unsavable(section, name);
    return fallback;
}

// Stores a key's value; false when the value could not be kept.
bool cfg_store(const cfg_key& key, const char* value) {
    return std::visit(
        overloaded{
            [&](bool& (*f)(config_record&)) {
                f(*config) = SDL_strcmp(value, "true") == 0;
                return true;
            },
            [&](int32_t& (*f)(config_record&)) {
                f(*config) = cfg_str_to_long(value);
                return true;
            },
            [&](float& (*f)(config_record&)) {
                f(*config) = cfg_str_to_float(value);
                return true;
            },
            [&](directory_text& (*f)(config_record&)) {
                SDL_strlcpy(f(*config), value, CFG_CAPTURE_DIRECTORY_SIZE);
                return cfg_keep_text(key.section, key.name, f(*config), CFG_CAPTURE_DIRECTORY_SIZE,
                                     CFG_DEFAULT_CAPTURE_DIRECTORY);
            },
            [&](capture_format& (*f)(config_record&)) {
                f(*config) = capture_format_from_string(value);
                return true;
            },
        },
        key.target);
}

const char* cfg_bool_text(bool value) { return value ? "true" : "false"; }

bool cfg_write_key(FILE* file, const cfg_key& key) {
    return std::visit(
        overloaded{
            [&](bool& (*f)(config_record&)) {
                return std::fprintf(file, "%s = %s\n", key.name, cfg_bool_text(f(*config))) >= 0;
            },
            [&](int32_t& (*f)(config_record&)) {
                return std::fprintf(file, "%s = %d\n", key.name, f(*config)) >= 0;
            },
            [&](float& (*f)(config_record&)) {
                return std::fprintf(file, "%s = %.2f\n", key.name, static_cast<double>(f(*config))) >= 0;
            },
            [&](directory_text& (*f)(config_record&)) {
                const char* text = cfg_text_to_save(key.section, key.name, f(*config), CFG_DEFAULT_CAPTURE_DIRECTORY);
                return std::fprintf(file, "%s = %s\n", key.name, text) >= 0;
            },
            [&](capture_format& (*f)(config_record&)) {
                return std::fprintf(file, "%s = %s\n", key.name, capture_format_to_string(f(*config))) >= 0;
            },
        },
        key.target);
}

// Writes every section in the file's order; false at the first failed write.
bool cfg_write_all(FILE* file) {
    const char* section = nullptr;
    for (const cfg_key& key : CFG_KEYS) {
        if (!section || SDL_strcmp(section, key.section) != 0) {
            if (section && std::fputs("\n", file) < 0) return false;
            section = key.section;
            if (std::fprintf(file, "[%s]\n", section) < 0) return false;
        }
        if (!cfg_write_key(file, key)) return false;
    }
    if (std::fputs("\n[input]\n", file) < 0) return false;
    for (int32_t i = 0; i < INPUT_ACTION_COUNT; i++) {
        const char* name = input_action_name(i);
        const char* text = cfg_text_to_save("input", name, config->bindings[i], input_default_bindings_text(i));
        if (std::fprintf(file, "%s = %s\n", name, text) < 0) return false;
    }
    if (std::fputs("\n[audio]\n", file) < 0) return false;
    for (int32_t i = 0; i < AUDIO_BUS_COUNT; i++) {
        if (std::fprintf(file, "%s = %.2f\n", cfg_audio_volume_keys[i],
                         static_cast<double>(config->volumes[i])) < 0) {
            return false;
        }
    }
    return std::fputs("\n", file) >= 0;
}

// Pushes the written bytes to the disk before the file replaces the old one.
bool cfg_flush_to_disk(FILE* file) {
    if (std::fflush(file) != 0) return false;
#if defined(_WIN32)
    return _commit(_fileno(file)) == 0;
#else
    return fsync(fileno(file)) == 0;
#endif
}

// Keeps the file about to be replaced as "<path>.bak" when the last load
// found lines in it that it could not use, which the new file drops.
bool cfg_keep_unusable_file(const char* path) {
    if (config->first_unusable_line <= 0 || !SDL_GetPathInfo(path, nullptr)) return true;
    char backup_path[256];
    SDL_snprintf(backup_path, sizeof(backup_path), "%s.bak", path);
    if (!SDL_CopyFile(path, backup_path)) {
        return engine_error("[CONFIG] Unable to keep %s as %s, error: %s", path, backup_path, SDL_GetError());
    }
    SDL_LogWarn(SDL_LOG_CATEGORY_ERROR, "[CONFIG] Line %d of %s could not be used; the file is kept as %s",
                static_cast<int>(config->first_unusable_line), path, backup_path);
    config->first_unusable_line = 0;
    return true;
}

// Writes the settings into a temporary file beside the real one and renames
// it over the real one, so that a failed write leaves the old file whole.
// fprintf can report success for a write that failed and only mark the
// stream, so the stream's error flag and the close are checked too.
bool cfg_write_file(const char* path) {
    char temp_path[256];
    SDL_snprintf(temp_path, sizeof(temp_path), "%s.tmp", path);
    // Binary: the same bytes, line ends included, on every platform.
    FILE* file = std::fopen(temp_path, "wb");
    if (!file) return engine_error("[CONFIG] Error writing config file: %s", path);
    const bool written = cfg_write_all(file) && cfg_flush_to_disk(file) && std::ferror(file) == 0;
    const bool closed = std::fclose(file) == 0;
    if (!written || !closed) {
        SDL_RemovePath(temp_path);
        return engine_error("[CONFIG] Error writing config file: %s", path);
    }
    if (!cfg_keep_unusable_file(path)) {
        SDL_RemovePath(temp_path);
        return false;
    }
    if (!SDL_RenamePath(temp_path, path)) {
        SDL_RemovePath(temp_path);
        return engine_error("[CONFIG] Error writing config file: %s", path);
    }
    return true;
}

// The settings file as handed to inih, a line at a time.
struct cfg_line_source {
    FILE* file;
    int32_t lines;           // lines handed over so far
    int32_t first_too_long;  // the first line longer than CFG_LINE_READ, or 0
};

// inih's reader (given INI_MAX_LINE bytes): hands over the file's next line
// as fgets would, judged first by its length in the file without its line
// end ("\n", "\r\n" or none at the end of the file) and, on the first line,
// without a UTF-8 byte-order mark. A longer line comes over empty, so that
// no cut part of it is used, and is noted; a CR LF comes over as LF, which
// inih trims alike.
char* cfg_read_line(char* buffer, int size, void* stream) {
    cfg_line_source& source = *static_cast<cfg_line_source*>(stream);
    // The buffer keeps one byte beyond the longest line: a CR before the LF.
    const size_t longest = SDL_min(CFG_LINE_READ, static_cast<size_t>(size) - 2);
    size_t read = 0;    // bytes taken from the file, the LF included
    size_t length = 0;  // of the line
    int c = EOF;
    while ((c = std::fgetc(source.file)) != EOF) {
        read++;
        if (c == '\n') break;
        if (length <= longest) buffer[length] = static_cast<char>(c);
        length++;
        if (source.lines == 0 && read == 3 && SDL_memcmp(buffer, "\xEF\xBB\xBF", 3) == 0) length = 0;
    }
    if (read == 0) return nullptr;
    source.lines++;
    const bool ended = c == '\n';
    if (ended && length > 0 && length <= longest + 1 && buffer[length - 1] == '\r') length--;
    if (length > longest) {
        if (source.first_too_long == 0) source.first_too_long = source.lines;
        length = 0;
    }
    if (ended) buffer[length++] = '\n';
    buffer[length] = '\0';
    return buffer;
}

// Skips the leading blanks that strtol skips.
std::string_view cfg_skip_blanks(std::string_view text) {
    while (!text.empty() && cfg_is_blank(text.front())) text.remove_prefix(1);
    return text;
}

}  // namespace

bool cfg_setup() {
    if (config) return true;
    config = static_cast<config_record*>(SDL_calloc(1, sizeof(config_record)));
    if (!config) return engine_error("[CONFIG] Memory allocation failed, error: %s", SDL_GetError());
    return true;
}

void cfg_cleanup() {
    SDL_free(config);
    config = nullptr;
}

void cfg_set_defaults() {
    config->window = {200, 400, 800, 450, true, false, false, false};
    config->graphics = {true, false, true, 0, 0};
    config->fixed_step_hz = 60;
    SDL_strlcpy(config->capture_directory, CFG_DEFAULT_CAPTURE_DIRECTORY, sizeof(config->capture_directory));
    config->capture_format_value = CAPTURE_FORMAT_PNG;
    config->jpeg_quality = 90;
    config->include_fps = false;
    config->deadzone = 0.15f;
    for (int32_t i = 0; i < INPUT_ACTION_COUNT; i++) {
        SDL_strlcpy(config->bindings[i], input_default_bindings_text(i), CFG_BINDINGS_SIZE);
    }
    config->volumes[AUDIO_BUS_MASTER] = 0.8f;
    config->volumes[AUDIO_BUS_MUSIC] = 0.6f;
    config->volumes[AUDIO_BUS_SFX] = 0.8f;
}

bool cfg_load() {
    cfg_set_defaults();
    config->file_unreadable = false;
    config->first_unusable_line = 0;
    if (!SDL_GetPathInfo(CFG_FILE_PATH, nullptr)) {
        SDL_Log("[CONFIG] Config file not found: %s", CFG_FILE_PATH);
        if (args_config_save_enabled()) SDL_Log("[CONFIG] Creating new config file: %s", CFG_FILE_PATH);
        cfg_save();
        return true;
    }
    SDL_Log("[CONFIG] Loading config file: %s", CFG_FILE_PATH);
    // Opened here rather than by ini_parse so that a read that fails part way
    // (a directory in the file's place, an I/O error) counts as unreadable
    // instead of as a short file. Binary, as it is written: the line reader
    // drops the CR of a CR LF line itself, and a text-mode read on Windows
    // would end the file at its first Ctrl-Z byte.
    FILE* file = std::fopen(CFG_FILE_PATH, "rb");
    cfg_line_source source = {file, 0, 0};
    const int parsed = file ? ini_parse_stream(cfg_read_line, &source, cfg_load_handler, nullptr) : -1;
    const bool read_failed = !file || std::ferror(file) != 0;
    if (file) std::fclose(file);
    if (parsed < 0 || read_failed) {
        config->file_unreadable = true;
        return engine_error("[CONFIG] Error loading/parsing config file: %s", CFG_FILE_PATH);
    }
    const int32_t too_long = source.first_too_long;
    config->first_unusable_line = parsed > 0 && (too_long == 0 || parsed < too_long) ? parsed : too_long;
    return true;
}

bool cfg_save() {
    if (!config) return false;
    if (!args_config_save_enabled()) {
        SDL_Log("[CONFIG] --no-config-save given, not writing: %s", CFG_FILE_PATH);
        return true;
    }
    if (config->file_unreadable) {
        SDL_Log("[CONFIG] Config file could not be read, not writing: %s", CFG_FILE_PATH);
        return false;
    }
    if (!SDL_CreateDirectory(CFG_DIRECTORY)) {
        return engine_error("[CONFIG] Unable to create directory: %s, error: %s", CFG_DIRECTORY,
                            SDL_GetError());
    }
    if (!cfg_write_file(CFG_FILE_PATH)) return false;
    SDL_Log("[CONFIG] Config file saved: %s", CFG_FILE_PATH);
    return true;
}

// A value that could not be kept counts as a line the reader could not use.
int cfg_load_handler(void*, const char* section, const char* name, const char* value) {
    for (const cfg_key& key : CFG_KEYS) {
        if (SDL_strcmp(key.section, section) == 0 && SDL_strcmp(key.name, name) == 0) {
            return cfg_store(key, value) ? 1 : 0;
        }
    }
    if (SDL_strcmp(section, "input") == 0) {
        const int32_t action = input_action_from_name(name);
        if (action >= 0) {
            SDL_strlcpy(config->bindings[action], value, CFG_BINDINGS_SIZE);
            return cfg_keep_text("input", input_action_name(action), config->bindings[action], CFG_BINDINGS_SIZE,
                                 input_default_bindings_text(action))
                       ? 1
                       : 0;
        }
    } else if (SDL_strcmp(section, "audio") == 0) {
        const int32_t bus = cfg_audio_bus_from_key(name);
        if (bus >= 0) {
            config->volumes[bus] = cfg_str_to_float(value);
            return 1;
        }
    }
    return 0;
}

int32_t cfg_audio_bus_from_key(const char* key) {
    for (int32_t i = 0; i < AUDIO_BUS_COUNT; i++) {
        if (SDL_strcmp(cfg_audio_volume_keys[i], key) == 0) return i;
    }
    return -1;
}

// A decimal integer read like strtol with base 10 (leading blanks, one sign),
// clamped to the 32-bit range.
int32_t cfg_str_to_long(const char* text) {
    const std::string_view all = text ? text : "";
    std::string_view rest = cfg_skip_blanks(all);
    bool negative = false;
    if (!rest.empty() && (rest.front() == '+' || rest.front() == '-')) {
        negative = rest.front() == '-';
        rest.remove_prefix(1);
    }
    size_t digits = 0;
    while (digits < rest.size() && rest[digits] >= '0' && rest[digits] <= '9') digits++;
    if (digits == 0) {
        SDL_LogWarn(SDL_LOG_CATEGORY_ERROR, "[CONFIG] String to long conversion: No digits were found in the string.");
        return 0;
    }
    if (digits < rest.size()) {
        SDL_LogWarn(SDL_LOG_CATEGORY_ERROR,
                    "[CONFIG] String to long conversion: Non-numeric characters after the number: %s",
                    rest.data() + digits);
        return 0;
    }
    uint64_t magnitude = 0;
    const std::from_chars_result read = std::from_chars(rest.data(), rest.data() + digits, magnitude);
    const uint64_t limit = negative ? uint64_t{1} << 31 : uint64_t{std::numeric_limits<int32_t>::max()};
    if (read.ec != std::errc{} || magnitude > limit) magnitude = limit;
    return negative ? static_cast<int32_t>(-static_cast<int64_t>(magnitude)) : static_cast<int32_t>(magnitude);
}

// A float read with SDL_strtod. A text that reads as not-a-number, as an
// infinity or as a number beyond the float range counts as having no number
// in it: such a value would otherwise reach the dead zone and the mixer.
float cfg_str_to_float(const char* text) {
    if (!text) text = "";
    char* end = nullptr;
    const double read = SDL_strtod(text, &end);
    if (end == text) {
        SDL_LogWarn(SDL_LOG_CATEGORY_ERROR, "[CONFIG] String to float conversion: No digits were found in the string.");
        return 0.0f;
    }
    if (*end != '\0') {
        SDL_LogWarn(SDL_LOG_CATEGORY_ERROR,
                    "[CONFIG] String to float conversion: Non-numeric characters after the number: %s", end);
        return 0.0f;
    }
    // Checked before narrowing: a double beyond the float range has no float.
    if (!(SDL_fabs(read) <= static_cast<double>(std::numeric_limits<float>::max()))) {
        SDL_LogWarn(SDL_LOG_CATEGORY_ERROR, "[CONFIG] String to float conversion: No digits were found in the string.");
        return 0.0f;
    }
    return static_cast<float>(read);
}

cfg_window_props cfg_get_window_props() { return config->window; }

void cfg_set_window_props(int32_t x, int32_t y, int32_t width, int32_t height, bool resizable,
                          bool fullscreen, bool maximized, bool borderless) {
    if (!config) return;
    config->window = {x, y, width, height, resizable, fullscreen, maximized, borderless};
}

cfg_graphics_props cfg_get_graphics_props() { return config->graphics; }

bool cfg_get_vsync_enabled() { return config->graphics.vsync_enable; }
void cfg_set_vsync_enabled(bool enabled) {
    if (config) config->graphics.vsync_enable = enabled;
}
int32_t cfg_get_fps_limit() { return config->graphics.fps_limit; }
void cfg_set_fps_limit(int32_t limit) {
    if (config) config->graphics.fps_limit = limit;
}
bool cfg_get_show_fps() { return config->graphics.show_fps; }
void cfg_set_show_fps(bool show) {
    if (config) config->graphics.show_fps = show;
}
bool cfg_get_show_frame_time_graph() { return config->graphics.show_frame_time_graph; }
void cfg_set_show_frame_time_graph(bool show) {
    if (config) config->graphics.show_frame_time_graph = show;
}
int32_t cfg_get_ui_scale() { return config->graphics.ui_scale; }
int32_t cfg_get_fixed_step_hz() { return config->fixed_step_hz; }
const char* cfg_get_capture_directory() { return config->capture_directory; }
capture_format cfg_get_capture_format() { return config->capture_format_value; }
int32_t cfg_get_capture_jpeg_quality() { return config->jpeg_quality; }
bool cfg_get_capture_include_fps() { return config->include_fps; }
// The gamepad's set-up may run before the settings exist.
float cfg_get_gamepad_deadzone() { return config ? config->deadzone : 0.0f; }

const char* cfg_get_input_bindings(int32_t action) {
    // The input module's queries answer before the settings exist too.
    if (!config || action < 0 || action >= INPUT_ACTION_COUNT) return "";
    return config->bindings[action];
}

void cfg_set_input_bindings(int32_t action, const char* text) {
    if (!config || action < 0 || action >= INPUT_ACTION_COUNT) return;
    SDL_strlcpy(config->bindings[action], text, CFG_BINDINGS_SIZE);
}

float cfg_get_audio_volume(int32_t bus) {
    if (bus < 0 || bus >= AUDIO_BUS_COUNT) return 0.0f;
    return config->volumes[bus];
}

void cfg_set_audio_volume(int32_t bus, float volume) {
    if (!config || bus < 0 || bus >= AUDIO_BUS_COUNT) return;
    config->volumes[bus] = volume;
}
