#include "engine/config.h"

#include <SDL3/SDL.h>
#include <ini.h>

#include <charconv>
#include <cstdarg>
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
    // Set when the file read held a line or a value that is not used as
    // written: the save then keeps that file beside the new one.
    bool keep_file;
};

config_record* config = nullptr;

constexpr const char* CFG_DEFAULT_CAPTURE_DIRECTORY = "captures";
constexpr int32_t CFG_DEFAULT_WIDTH = 800;
constexpr int32_t CFG_DEFAULT_HEIGHT = 450;
constexpr const char* CFG_BOM = "\xEF\xBB\xBF";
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
    // For a window size, what a value that gives no positive size stores.
    int32_t default_size = 0;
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
    {"window", "width", CFG_FIELD(window.width), CFG_DEFAULT_WIDTH},
    {"window", "height", CFG_FIELD(window.height), CFG_DEFAULT_HEIGHT},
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

// Skips the leading blanks that strtol and inih skip.
const char* cfg_skip_blanks(const char* text) {
    while (cfg_is_blank(*text)) text++;
    return text;
}

// Whether the line "name = text" reads back as that text: it fits in what
// the reader takes at once, has no blank at either end (the reader trims
// them), no line break (LF or CR), and no ";" after a blank (the " = "
// included), which would start an inline comment.
bool cfg_text_reads_back(const char* name, std::string_view text) {
    if (SDL_strlen(name) + 3 + text.size() > CFG_LINE_READ) return false;
    if (text.empty()) return true;
    if (cfg_is_blank(text.front()) || cfg_is_blank(text.back())) return false;
    bool after_blank = true;
    for (const char c : text) {
        if (c == '\n' || c == '\r' || (c == ';' && after_blank)) return false;
        after_blank = cfg_is_blank(c);
    }
    return true;
}

// Warns about a line or a value of the file read that is not used as
// written, so that the next save keeps that file beside the new one.
void cfg_warn_unused(SDL_PRINTF_FORMAT_STRING const char* format, ...) SDL_PRINTF_VARARG_FUNC(1);
void cfg_warn_unused(const char* format, ...) {
    va_list args;
    va_start(args, format);
    SDL_LogMessageV(SDL_LOG_CATEGORY_ERROR, SDL_LOG_PRIORITY_WARN, format, args);
    va_end(args);
    if (config) config->keep_file = true;
}

void cfg_warn_unsavable(const char* section, const char* name) {
    SDL_LogWarn(SDL_LOG_CATEGORY_ERROR,
                "[CONFIG] Value of %s in [%s] would not read back the same once saved, using the default",
                name, section);
}

// Keeps a text just read when it can be saved so that it reads back the
// same; otherwise warns and puts the default in its place (false).
bool cfg_keep_text(const char* section, const char* name, char* text, size_t size, const char* fallback) {
    if (cfg_text_reads_back(name, text)) return true;
    cfg_warn_unsavable(section, name);
    SDL_strlcpy(text, fallback, size);
    config->keep_file = true;
    return false;
}

// The text to save for a key: the stored one, or, for one set during the run
// that would not read back the same, the default.
const char* cfg_text_to_save(const char* section, const char* name, const char* text, const char* fallback) {
    if (cfg_text_reads_back(name, text)) return text;
    cfg_warn_unsavable(section, name);
    return fallback;
}

enum class cfg_number_read { whole, no_digits, text_after, out_of_range };

// A number read from a text: its value (0 when none was read whole), how
// the reading went and, for text_after, the text after the number.
template <typename T>
struct cfg_number {
    T value;
    cfg_number_read read;
    const char* after;
};

// A decimal integer read like strtol with base 10 (leading blanks, one sign),
// clamped to the 32-bit range.
cfg_number<int32_t> cfg_parse_long(const char* text) {
    std::string_view rest = cfg_skip_blanks(text ? text : "");
    bool negative = false;
    if (!rest.empty() && (rest.front() == '+' || rest.front() == '-')) {
        negative = rest.front() == '-';
        rest.remove_prefix(1);
    }
    size_t digits = 0;
    while (digits < rest.size() && rest[digits] >= '0' && rest[digits] <= '9') digits++;
    if (digits == 0) return {0, cfg_number_read::no_digits, nullptr};
    if (digits < rest.size()) return {0, cfg_number_read::text_after, rest.data() + digits};
    uint64_t magnitude = 0;
    const std::from_chars_result read = std::from_chars(rest.data(), rest.data() + digits, magnitude);
    const uint64_t limit = negative ? uint64_t{1} << 31 : uint64_t{std::numeric_limits<int32_t>::max()};
    const bool beyond = read.ec != std::errc{} || magnitude > limit;
    if (beyond) magnitude = limit;
    const int32_t value =
        negative ? static_cast<int32_t>(-static_cast<int64_t>(magnitude)) : static_cast<int32_t>(magnitude);
    return {value, beyond ? cfg_number_read::out_of_range : cfg_number_read::whole, nullptr};
}

// A float read with SDL_strtod. A text that reads as not-a-number, as an
// infinity or as a number beyond the float range counts as having no number
// in it: such a value would otherwise reach the dead zone and the mixer.
cfg_number<float> cfg_parse_float(const char* text) {
    if (!text) text = "";
    char* end = nullptr;
    const double read = SDL_strtod(text, &end);
    if (end == text) return {0.0f, cfg_number_read::no_digits, nullptr};
    if (*end != '\0') return {0.0f, cfg_number_read::text_after, end};
    // Checked before narrowing: a double beyond the float range has no float.
    if (!(SDL_fabs(read) <= static_cast<double>(std::numeric_limits<float>::max()))) {
        return {0.0f, cfg_number_read::no_digits, nullptr};
    }
    return {static_cast<float>(read), cfg_number_read::whole, nullptr};
}

// Warns about a number not read as written; kind is "long" or "float", and
// a key's value is named by its key.
template <typename T>
void cfg_warn_number(const cfg_number<T>& number, const char* kind, const char* section, const char* name) {
    char of_key[96] = "";
    if (name) SDL_snprintf(of_key, sizeof(of_key), " of %s in [%s]", name, section);
    switch (number.read) {
        case cfg_number_read::whole:
            break;
        case cfg_number_read::no_digits:
            cfg_warn_unused("[CONFIG] String to %s conversion%s: No digits were found in the string.", kind, of_key);
            break;
        case cfg_number_read::text_after:
            cfg_warn_unused("[CONFIG] String to %s conversion%s: Non-numeric characters after the number: %s", kind,
                            of_key, number.after);
            break;
        case cfg_number_read::out_of_range:
            cfg_warn_unused("[CONFIG] String to %s conversion%s: Number out of range, using %d", kind, of_key,
                            static_cast<int>(number.value));
            break;
    }
}

int32_t cfg_read_long(const char* text, const char* section, const char* name) {
    const cfg_number<int32_t> number = cfg_parse_long(text);
    cfg_warn_number(number, "long", section, name);
    return number.value;
}

float cfg_read_float(const char* text, const char* section, const char* name) {
    const cfg_number<float> number = cfg_parse_float(text);
    cfg_warn_number(number, "float", section, name);
    return number.value;
}

// A window size: a value that gives no positive size stores the default
// instead, since a window cannot be 0 or fewer pixels wide.
int32_t cfg_read_size(const cfg_key& key, const char* value) {
    const cfg_number<int32_t> number = cfg_parse_long(value);
    if ((number.read != cfg_number_read::whole && number.read != cfg_number_read::out_of_range) ||
        number.value < 1) {
        cfg_warn_unused("[CONFIG] Value \"%s\" of %s in [%s] is not a positive size, using the default %d", value,
                        key.name, key.section, static_cast<int>(key.default_size));
        return key.default_size;
    }
    cfg_warn_number(number, "long", key.section, key.name);
    return number.value;
}

// Stores a key's value; one that is not used as written is named in a
// warning.
void cfg_store(const cfg_key& key, const char* value) {
    std::visit(
        overloaded{
            [&](bool& (*f)(config_record&)) {
                f(*config) = SDL_strcmp(value, "true") == 0;
                if (!f(*config) && SDL_strcmp(value, "false") != 0) {
                    cfg_warn_unused("[CONFIG] Value \"%s\" of %s in [%s] is neither true nor false, using false",
                                    value, key.name, key.section);
                }
            },
            [&](int32_t& (*f)(config_record&)) {
                f(*config) = key.default_size > 0 ? cfg_read_size(key, value)
                                                  : cfg_read_long(value, key.section, key.name);
            },
            [&](float& (*f)(config_record&)) { f(*config) = cfg_read_float(value, key.section, key.name); },
            [&](directory_text& (*f)(config_record&)) {
                SDL_strlcpy(f(*config), value, CFG_CAPTURE_DIRECTORY_SIZE);
                cfg_keep_text(key.section, key.name, f(*config), CFG_CAPTURE_DIRECTORY_SIZE,
                              CFG_DEFAULT_CAPTURE_DIRECTORY);
            },
            [&](capture_format& (*f)(config_record&)) {
                f(*config) = capture_format_from_string(value);
                if (f(*config) == CAPTURE_FORMAT_PNG && SDL_strcasecmp(value, "png") != 0) {
                    cfg_warn_unused("[CONFIG] Value \"%s\" of %s in [%s] is not png, jpg or jpeg, using png", value,
                                    key.name, key.section);
                }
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
// found a line or a value in it that is not used as written, which the new
// file would lose.
bool cfg_keep_read_file(const char* path) {
    if (!config->keep_file || !SDL_GetPathInfo(path, nullptr)) return true;
    char backup_path[256];
    SDL_snprintf(backup_path, sizeof(backup_path), "%s.bak", path);
    if (!SDL_CopyFile(path, backup_path)) {
        return engine_error("[CONFIG] Unable to keep %s as %s, error: %s", path, backup_path, SDL_GetError());
    }
    SDL_LogWarn(SDL_LOG_CATEGORY_ERROR, "[CONFIG] Not all of %s could be used as written; the file is kept as %s",
                path, backup_path);
    config->keep_file = false;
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
    if (!cfg_keep_read_file(path)) {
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
    int32_t lines;  // lines handed over so far
};

// Where inih's search of a line for one of chars stops: at one of them, at
// an inline comment (a ";" after a blank) or at the end.
const char* cfg_find_or_comment(const char* text, const char* chars) {
    bool after_blank = false;
    for (; *text != '\0'; text++) {
        if (SDL_strchr(chars, *text) || (after_blank && *text == ';')) break;
        after_blank = cfg_is_blank(*text);
    }
    return text;
}

// Names a line that inih will not use, or not whole, as inih reads it: a
// line that is neither blank, a comment, a "[section]" nor a "key = value"
// pair. The handler judges the pairs.
void cfg_judge_line(const char* line, int32_t number) {
    // inih drops a byte-order mark on the first line as well.
    if (number == 1 && SDL_strncmp(line, CFG_BOM, 3) == 0) line = cfg_skip_blanks(line + 3);
    if (*line == '\0' || *line == ';' || *line == '#') return;
    const char* fault = nullptr;
    if (*line == '[') {
        const char* end = cfg_find_or_comment(line + 1, "]");
        if (*end != ']') {
            fault = "no ] after the section name";
        } else {
            const char* rest = cfg_skip_blanks(end + 1);
            if (*rest != '\0' && !(*rest == ';' && rest > end + 1)) {
                cfg_warn_unused("[CONFIG] Line %d of %s: text after the section name could not be used",
                                static_cast<int>(number), CFG_FILE_PATH);
            }
        }
    } else {
        const char* end = cfg_find_or_comment(line, "=:");
        if (*end != '=' && *end != ':') fault = "no = in it";
    }
    if (fault) {
        cfg_warn_unused("[CONFIG] Line %d of %s could not be used: %s", static_cast<int>(number), CFG_FILE_PATH,
                        fault);
    }
}

// inih's reader (given INI_MAX_LINE bytes): hands over the file's next line
// without its line end ("\n", "\r\n", a "\r" alone or none at the end of the
// file) and without its leading blanks, so that inih never takes an indented
// line for the continuation of the one before. A line is judged by its
// length in the file without its line end and, on the first line, without a
// UTF-8 byte-order mark: a longer one comes over empty, so that no cut part
// of it is used, and so does one holding a NUL byte, which would end it for
// inih. Each line that inih will not use is named.
char* cfg_read_line(char* buffer, int size, void* stream) {
    cfg_line_source& source = *static_cast<cfg_line_source*>(stream);
    const size_t longest = SDL_min(CFG_LINE_READ, static_cast<size_t>(size) - 1);
    bool any = false;
    size_t length = 0;  // of the line in the file
    size_t kept = 0;    // bytes of it in the buffer: all but the leading blanks
    bool nul = false;
    int c = EOF;
    while ((c = std::fgetc(source.file)) != EOF) {
        any = true;
        if (c == '\n') break;
        if (c == '\r') {
            const int next = std::fgetc(source.file);
            if (next != '\n' && next != EOF) std::ungetc(next, source.file);
            break;
        }
        length++;
        nul = nul || c == '\0';
        if (kept == 0 && cfg_is_blank(static_cast<char>(c))) continue;
        if (kept < longest) buffer[kept] = static_cast<char>(c);
        kept++;
        if (source.lines == 0 && length == 3 && kept == 3 && SDL_memcmp(buffer, CFG_BOM, 3) == 0) length = kept = 0;
    }
    if (!any) return nullptr;
    source.lines++;
    // A line of blanks alone is blank, however long.
    if (length > longest && kept > 0) {
        cfg_warn_unused("[CONFIG] Line %d of %s could not be used: longer than %d characters",
                        static_cast<int>(source.lines), CFG_FILE_PATH, static_cast<int>(longest));
        kept = 0;
    } else if (nul) {
        cfg_warn_unused("[CONFIG] Line %d of %s could not be used: a NUL byte in it", static_cast<int>(source.lines),
                        CFG_FILE_PATH);
        kept = 0;
    }
    buffer[kept] = '\0';
    cfg_judge_line(buffer, source.lines);
    return buffer;
}

// inih's handler while loading: the settings' handler, and a line whose key
// it does not know is named.
int cfg_load_pair(void* stream, const char* section, const char* name, const char* value) {
    const int used = cfg_load_handler(nullptr, section, name, value);
    if (!used) {
        cfg_warn_unused("[CONFIG] Line %d of %s could not be used: no setting %s in [%s]",
                        static_cast<int>(static_cast<cfg_line_source*>(stream)->lines), CFG_FILE_PATH, name,
                        section);
    }
    return used;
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
    config->window = {200, 400, CFG_DEFAULT_WIDTH, CFG_DEFAULT_HEIGHT, true, false, false, false};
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
    config->keep_file = false;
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
    // takes CR LF and a CR alone as line ends itself, and a text-mode read on
    // Windows would end the file at its first Ctrl-Z byte.
    FILE* file = std::fopen(CFG_FILE_PATH, "rb");
    cfg_line_source source = {file, 0};
    const int parsed = file ? ini_parse_stream(cfg_read_line, &source, cfg_load_pair, &source) : -1;
    const bool read_failed = !file || std::ferror(file) != 0;
    if (file) std::fclose(file);
    if (parsed < 0 || read_failed) {
        config->file_unreadable = true;
        return engine_error("[CONFIG] Error loading/parsing config file: %s", CFG_FILE_PATH);
    }
    // The reader and the handler have named every line inih counts as bad;
    // should inih count one that they let pass, the file is still kept.
    if (parsed > 0) config->keep_file = true;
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

// A known key's value is stored, and named in a warning where it is not used
// as written; 0 for a key it does not know.
int cfg_load_handler(void*, const char* section, const char* name, const char* value) {
    for (const cfg_key& key : CFG_KEYS) {
        if (SDL_strcmp(key.section, section) == 0 && SDL_strcmp(key.name, name) == 0) {
            cfg_store(key, value);
            return 1;
        }
    }
    if (SDL_strcmp(section, "input") == 0) {
        const int32_t action = input_action_from_name(name);
        if (action >= 0) {
            const char* action_name = input_action_name(action);
            char* text = config->bindings[action];
            const bool cut = SDL_strlcpy(text, value, CFG_BINDINGS_SIZE) >= static_cast<size_t>(CFG_BINDINGS_SIZE);
            if (cfg_keep_text("input", action_name, text, CFG_BINDINGS_SIZE, input_default_bindings_text(action)) &&
                cut) {
                cfg_warn_unused("[CONFIG] Value of %s in [input] is longer than %d characters, keeping the first %d",
                                action_name, static_cast<int>(CFG_BINDINGS_SIZE - 1),
                                static_cast<int>(CFG_BINDINGS_SIZE - 1));
            }
            return 1;
        }
    } else if (SDL_strcmp(section, "audio") == 0) {
        const int32_t bus = cfg_audio_bus_from_key(name);
        if (bus >= 0) {
            config->volumes[bus] = cfg_read_float(value, section, name);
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

int32_t cfg_str_to_long(const char* text) { return cfg_read_long(text, nullptr, nullptr); }

float cfg_str_to_float(const char* text) { return cfg_read_float(text, nullptr, nullptr); }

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
