// Settings file: defaults, reading every kind of value, and saving.
#include <gtest/gtest.h>

#if !defined(_WIN32)
#include <sys/resource.h>
#endif

#include <algorithm>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/args.h"
#include "engine/config.h"
#include "tests/support/default_settings.h"
#include "tests/support/log_capture.h"
#include "tests/support/settings_warnings.h"
#include "tests/support/temp_dir.h"

namespace fs = std::filesystem;

namespace {

const char* const PATH = "config/halvorn-engine.ini";
const std::string UNSAVABLE_DIRECTORY =
    "WARNING: [CONFIG] Value of directory in [capture] would not read back the same once saved, using the default";
const std::string UNSAVABLE_JUMP =
    "WARNING: [CONFIG] Value of jump in [input] would not read back the same once saved, using the default";
const char* const BACKUP_PATH = "config/halvorn-engine.ini.bak";
const std::string NO_EQUALS = "no = in it";

// Binary mode shows the bytes as they are in the file. A file that cannot be opened gives an empty
// string, the same as an empty file.
std::string read_text(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream buffer;
    buffer << in.rdbuf();
    return buffer.str();
}

void write_text(const fs::path& path, const std::string& text) {
    // A bare name such as "config" has no parent folder to create.
    if (path.has_parent_path()) fs::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
}

std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// Compares whole lines, so "width = 64" is not found in "width = 640".
bool has_line(const std::string& text, const std::string& want) {
    for (const std::string& line : lines_of(text)) {
        if (line == want) return true;
    }
    return false;
}

// The settings file rounds to two decimals. Comparing in that form lets a loaded 0.126 match the
// 0.13 read back after a save. The longest finite float takes 43 characters with sign and
// decimals, so the buffer is large enough.
std::string two_decimals(float value) {
    char text[64];
    std::snprintf(text, sizeof(text), "%.2f", static_cast<double>(value));
    return text;
}

// Every setting in the record, floats with the two decimals the file keeps.
std::string settings_text() {
    // Joins the settings into one string, so that a single comparison shows whether two loads gave
    // the same. The brackets mark where a text starts and ends, which makes an empty one or a
    // blank at its end visible.
    const cfg_window_props w = cfg_get_window_props();
    const cfg_graphics_props g = cfg_get_graphics_props();
    std::ostringstream out;
    out << w.x << ' ' << w.y << ' ' << w.width << ' ' << w.height << ' ' << w.resizable << w.fullscreen
        << w.maximized << w.borderless << ' ' << g.show_fps << g.show_frame_time_graph << g.vsync_enable << ' '
        << g.fps_limit << ' ' << g.ui_scale << ' ' << cfg_get_fixed_step_hz() << " [" << cfg_get_capture_directory()
        << "] " << cfg_get_capture_format() << ' ' << cfg_get_capture_jpeg_quality() << ' '
        << cfg_get_capture_include_fps() << ' ' << two_decimals(cfg_get_gamepad_deadzone());
    for (int32_t i = 0; i < INPUT_ACTION_COUNT; i++) out << " [" << cfg_get_input_bindings(i) << "]";
    for (int32_t i = 0; i < AUDIO_BUS_COUNT; i++) out << ' ' << two_decimals(cfg_get_audio_volume(i));
    return out.str();
}

// Runs each test in a fresh working directory with a fresh settings record.
class Config : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = make_temp_dir(fs::temp_directory_path(), "halvorn-config-");
        ASSERT_FALSE(dir_.empty());
        previous_ = fs::current_path();
        fs::current_path(dir_);
        set_args({});
        ASSERT_TRUE(cfg_setup());
    }
    void TearDown() override {
        cfg_cleanup();
        fs::current_path(previous_);
        std::error_code ignored;
        fs::remove_all(dir_, ignored);
    }
    static void set_args(std::vector<std::string> extra) {
        static std::vector<std::string> held;
        held = std::move(extra);
        held.insert(held.begin(), "HalvornEngine");
        std::vector<char*> argv;
        for (auto& a : held) argv.push_back(a.data());
        args_parse(static_cast<int>(argv.size()), argv.data());
    }
    // Loads a file holding text, saves, and returns what was saved; the log
    // holds what the load logged.
    std::string load_and_save(const std::string& text, log_capture& log) {
        std::error_code ignored;
        fs::remove(BACKUP_PATH, ignored);
        write_text(PATH, text);
        log.clear();
        EXPECT_TRUE(cfg_load());
        const std::vector<std::string> load_lines = log.lines();
        EXPECT_TRUE(cfg_save());
        log.set(load_lines);
        return read_text(PATH);
    }
    fs::path dir_;
    fs::path previous_;
};

TEST_F(Config, MissingFileIsCreatedWithTheDefaults) {
    log_capture log;
    ASSERT_TRUE(cfg_load());
    // The order shows the path taken: the load finds no file, and goes on to save the defaults
    // itself.
    EXPECT_EQ(log.lines(), (std::vector<std::string>{"[CONFIG] Config file not found: config/halvorn-engine.ini",
                                                     "[CONFIG] Creating new config file: config/halvorn-engine.ini",
                                                     "[CONFIG] Config file saved: config/halvorn-engine.ini"}));
    EXPECT_EQ(read_text(PATH), DEFAULT_SETTINGS_FILE);
    // A save writes to this temporary name first; none may remain after it succeeds.
    EXPECT_FALSE(fs::exists("config/halvorn-engine.ini.tmp"));

    const cfg_window_props w = cfg_get_window_props();
    EXPECT_EQ(w.x, 200);
    EXPECT_EQ(w.y, 400);
    EXPECT_EQ(w.width, 800);
    EXPECT_EQ(w.height, 450);
    EXPECT_TRUE(w.resizable);
    EXPECT_FALSE(w.fullscreen || w.maximized || w.borderless);
    const cfg_graphics_props g = cfg_get_graphics_props();
    EXPECT_TRUE(g.show_fps);
    EXPECT_FALSE(g.show_frame_time_graph);
    EXPECT_TRUE(g.vsync_enable);
    EXPECT_EQ(g.fps_limit, 0);
    EXPECT_EQ(g.ui_scale, 0);
    EXPECT_EQ(cfg_get_fixed_step_hz(), 60);
    EXPECT_STREQ(cfg_get_capture_directory(), "captures");
    EXPECT_EQ(cfg_get_capture_format(), CAPTURE_FORMAT_PNG);
    EXPECT_EQ(cfg_get_capture_jpeg_quality(), 90);
    EXPECT_FALSE(cfg_get_capture_include_fps());
    EXPECT_FLOAT_EQ(cfg_get_gamepad_deadzone(), 0.15f);
    EXPECT_STREQ(cfg_get_input_bindings(INPUT_ACTION_JUMP), "Space, Z, pad:a");
    EXPECT_FLOAT_EQ(cfg_get_audio_volume(AUDIO_BUS_MUSIC), 0.6f);
}

TEST_F(Config, NoConfigSaveWritesNothing) {
    // The fixture has already set the settings up by now, so the flag has to take effect at the
    // time of writing.
    set_args({"--no-config-save"});
    log_capture log;
    ASSERT_TRUE(cfg_load());
    EXPECT_TRUE(cfg_save());
    // The refusal appears twice, once from the load that would have created the file and once from
    // the save. Not writing on request counts as success, and not even the folder is created.
    EXPECT_EQ(log.lines(), (std::vector<std::string>{"[CONFIG] Config file not found: config/halvorn-engine.ini",
                                                     "[CONFIG] --no-config-save given, not writing: config/halvorn-engine.ini",
                                                     "[CONFIG] --no-config-save given, not writing: config/halvorn-engine.ini"}));
    EXPECT_FALSE(fs::exists("config"));
    EXPECT_EQ(cfg_get_window_props().width, 800);
}

// Each value and each line of a hand-written file: what is saved in its
// place, the warnings of the load, which name every line and every value
// not used as written once, and, exactly when there is such a warning, the
// file kept as it was beside the saved one.
TEST_F(Config, ValueTable) {
    struct row {
        std::string file;      // the whole settings file
        std::string old_line;  // the default lines that the saved file replaces...
        std::string new_line;  // ...with these
        std::vector<std::string> warnings;
    };
    const std::string a150(150, 'a');
    const std::string b250(250, 'b');
    const std::vector<row> rows = {
        // Booleans: only "true" in lower case is true; a value other than
        // "true" or "false" is false, and named.
        {"[graphics]\nshow_fps = True\n", "show_fps = true", "show_fps = false", {not_a_bool("True", "show_fps in [graphics]")}},
        {"[graphics]\nshow_fps = 1\n", "show_fps = true", "show_fps = false", {not_a_bool("1", "show_fps in [graphics]")}},
        {"[graphics]\nshow_fps = false\n", "show_fps = true", "show_fps = false", {}},
        {"[graphics]\nshow_frame_time_graph = true\n", "show_frame_time_graph = false", "show_frame_time_graph = true", {}},
        {"[window]\nmaximized = yes\nborderless = true\n", "borderless = false", "borderless = true",
         {not_a_bool("yes", "maximized in [window]")}},
        // Integers, read like strtol; a bad one stores 0, beyond 32 bits the
        // nearest limit.
        {"[graphics]\nfps_limit = 60fps\n", "fps_limit = 0", "fps_limit = 0", {text_after("long", "fps_limit in [graphics]", "fps")}},
        {"[window]\nx = -35\n", "x = 200", "x = -35", {}},
        {"[window]\nx = +7\n", "x = 200", "x = 7", {}},
        {"[window]\nx = 007\n", "x = 200", "x = 7", {}},
        {"[window]\nx =\n", "x = 200", "x = 0", {no_digits("long", "x in [window]")}},
        {"[window]\ny = -99999999999\n", "y = 400", "y = -2147483648", {out_of_range("y in [window]", "-2147483648")}},
        {"[simulation]\nfixed_step_hz = 120 ; a comment\n", "fixed_step_hz = 60", "fixed_step_hz = 120", {}},
        {"[simulation]\nfixed_step_hz = 120;x\n", "fixed_step_hz = 60", "fixed_step_hz = 0",
         {text_after("long", "fixed_step_hz in [simulation]", ";x")}},
        {"[capture]\njpeg_quality = 75\n", "jpeg_quality = 90", "jpeg_quality = 75", {}},
        // A width or height that gives no positive size is the default size.
        {"[window]\nwidth = 1024\n", "width = 800", "width = 1024", {}},
        {"[window]\nwidth =\n", "width = 800", "width = 800", {not_a_size("", "width in [window]", "800")}},
        {"[window]\nwidth = 1O24\n", "width = 800", "width = 800", {not_a_size("1O24", "width in [window]", "800")}},
        {"[window]\nwidth = abc\n", "width = 800", "width = 800", {not_a_size("abc", "width in [window]", "800")}},
        {"[window]\nwidth = -\n", "width = 800", "width = 800", {not_a_size("-", "width in [window]", "800")}},
        {"[window]\nwidth = 0x20\n", "width = 800", "width = 800", {not_a_size("0x20", "width in [window]", "800")}},
        {"[window]\nwidth = 12 34\n", "width = 800", "width = 800", {not_a_size("12 34", "width in [window]", "800")}},
        {"[window]\nwidth = 1.5\n", "width = 800", "width = 800", {not_a_size("1.5", "width in [window]", "800")}},
        {"[window]\nheight = 360px\n", "height = 450", "height = 450", {not_a_size("360px", "height in [window]", "450")}},
        {"[window]\nheight = 0\n", "height = 450", "height = 450", {not_a_size("0", "height in [window]", "450")}},
        {"[window]\nheight = -5\n", "height = 450", "height = 450", {not_a_size("-5", "height in [window]", "450")}},
        {"[window]\nheight = 1\n", "height = 450", "height = 1", {}},
        {"[window]\nheight = -2147483649\n", "height = 450", "height = 450",
         {not_a_size("-2147483649", "height in [window]", "450")}},
        {"[window]\nheight = 99999999999\n", "height = 450", "height = 2147483647",
         {out_of_range("height in [window]", "2147483647")}},
        {"[window]\nheight = 999999999999999999999999\n", "height = 450", "height = 2147483647",
         {out_of_range("height in [window]", "2147483647")}},
        // Floats; not-a-number and infinities count as no number.
        {"[gamepad]\ndeadzone = 0.25\n", "deadzone = 0.15", "deadzone = 0.25", {}},
        {"[gamepad]\ndeadzone = abc\n", "deadzone = 0.15", "deadzone = 0.00", {no_digits("float", "deadzone in [gamepad]")}},
        {"[gamepad]\ndeadzone = 0.3x\n", "deadzone = 0.15", "deadzone = 0.00", {text_after("float", "deadzone in [gamepad]", "x")}},
        {"[gamepad]\ndeadzone = nan\n", "deadzone = 0.15", "deadzone = 0.00", {no_digits("float", "deadzone in [gamepad]")}},
        {"[gamepad]\ndeadzone = -NaN\n", "deadzone = 0.15", "deadzone = 0.00", {no_digits("float", "deadzone in [gamepad]")}},
        {"[audio]\nmaster_volume = inf\n", "master_volume = 0.80", "master_volume = 0.00", {no_digits("float", "master_volume in [audio]")}},
        {"[audio]\nmusic_volume = -infinity\n", "music_volume = 0.60", "music_volume = 0.00", {no_digits("float", "music_volume in [audio]")}},
        {"[audio]\nsfx_volume = 1e999\n", "sfx_volume = 0.80", "sfx_volume = 0.00", {no_digits("float", "sfx_volume in [audio]")}},
        {"[audio]\nsfx_volume = 1e39\n", "sfx_volume = 0.80", "sfx_volume = 0.00", {no_digits("float", "sfx_volume in [audio]")}},
        {"[audio]\nmaster_volume = 3\n", "master_volume = 0.80", "master_volume = 3.00", {}},
        {"[audio]\nmusic_volume = -0.5\n", "music_volume = 0.60", "music_volume = -0.50", {}},
        // A Ctrl-Z byte is a byte like any other, not the end of the file.
        {"[audio]\nsfx_volume = 0.50\x1A", "sfx_volume = 0.80", "sfx_volume = 0.00",
         {text_after("float", "sfx_volume in [audio]", "\x1A")}},
        {"; a Ctrl-Z \x1A here\n[window]\nwidth = 640\n", "width = 800", "width = 640", {}},
        // Letter case: sections and plain keys exact, [input] keys any case,
        // [audio] keys exact.
        {"[Graphics]\nshow_fps = false\n", "show_fps = true", "show_fps = true", {unused_line(2, "no setting show_fps in [Graphics]")}},
        {"[graphics]\nShow_FPS = false\n", "show_fps = true", "show_fps = true", {unused_line(2, "no setting Show_FPS in [graphics]")}},
        {"[input]\nJUMP = K\n", "jump = Space, Z, pad:a", "jump = K", {}},
        {"[audio]\nMaster_Volume = 0.1\n", "master_volume = 0.80", "master_volume = 0.80",
         {unused_line(2, "no setting Master_Volume in [audio]")}},
        // Texts: binding texts cut to 127 characters, the format by name.
        {"[input]\nleft = " + a150 + "\n", "left = Left, A, pad:dpleft, pad:leftx-", "left = " + a150.substr(0, 127),
         {"WARNING: [CONFIG] Value of left in [input] is longer than 127 characters, keeping the first 127"}},
        {"[capture]\ndirectory = shots/run one\n", "directory = captures", "directory = shots/run one", {}},
        {"[capture]\nformat = JPEG\n", "format = png", "format = jpg", {}},
        {"[capture]\nformat = Jpg\n", "format = png", "format = jpg", {}},
        {"[capture]\nformat = PNG\n", "format = png", "format = png", {}},
        {"[capture]\nformat = bmp\n", "format = png", "format = png",
         {"WARNING: [CONFIG] Value \"bmp\" of format in [capture] is not png, jpg or jpeg, using png"}},
        // What inih makes of the file: the last of repeated keys, comments,
        // a byte-order mark, line ends, unknown keys and garbage.
        {"[window]\nwidth = 1\nwidth = 2\n", "width = 800", "width = 2", {}},
        {"# comment\n; comment\n[window]\n  ; indented comment\nwidth = 640\n", "width = 800", "width = 640", {}},
        {"\xEF\xBB\xBF[window]\nwidth = 640\n", "width = 800", "width = 640", {}},
        {"[window]\nbogus = 1\ngarbage line\n[nosuch]\nwidth = 5\n[window]\nwidth = 640\n", "width = 800", "width = 640",
         {unused_line(2, "no setting bogus in [window]"), unused_line(3, NO_EQUALS),
          unused_line(5, "no setting width in [nosuch]")}},
        {"[graphics\nshow_fps = false\n", "show_fps = true", "show_fps = true",
         {unused_line(1, "no ] after the section name"), unused_line(2, "no setting show_fps in []")}},
        {"[window] ; the window\nwidth = 640\n", "width = 800", "width = 640", {}},
        {"[window] width = 640\n", "width = 800", "width = 800",
         {"WARNING: [CONFIG] Line 1 of config/halvorn-engine.ini: text after the section name could not be used"}},
        {"[window]\r\nwidth = 640\r\n", "width = 800", "width = 640", {}},
        {"[window]\rwidth = 1024\rheight = 700\r", "width = 800\nheight = 450", "width = 1024\nheight = 700", {}},
        {"[window]\rwidth = 640\rbogus = 1\r\r\nheight = 700", "width = 800\nheight = 450", "width = 640\nheight = 700",
         {unused_line(3, "no setting bogus in [window]")}},
        // Indented lines are lines of their own, not continuations.
        {"[window]\n  width = 1024\n  height = 700\n", "width = 800\nheight = 450", "width = 1024\nheight = 700", {}},
        {"\xEF\xBB\xBF \t[window]\n\twidth = 1024\n", "width = 800", "width = 1024", {}},
        {"[window]\nwidth = 640\n  700\n", "width = 800", "width = 640", {unused_line(3, NO_EQUALS)}},
        {"[input]\njump = Space,\n    Z, pad:a\n", "jump = Space, Z, pad:a", "jump = Space,",
         {unused_line(3, "no setting Z, pad in [input]")}},
        // A line longer than the reader takes whole is not used at all: not
        // a setting behind a long comment, nor the part of a value it holds.
        // Each such line is named.
        {"[window]\n; " + std::string(197, 'x') + "width = 640\n", "width = 800", "width = 800", {unused_line(2, LINE_TOO_LONG)}},
        {"[input]\nleft = " + b250 + "\n", "left = Left, A, pad:dpleft, pad:leftx-", "left = Left, A, pad:dpleft, pad:leftx-",
         {unused_line(2, LINE_TOO_LONG)}},
        {"[input]\nleft = A\n; " + std::string(421, 'c') + "\njump = " + std::string(293, 'j') + "\n",
         "left = Left, A, pad:dpleft, pad:leftx-", "left = A", {unused_line(3, LINE_TOO_LONG), unused_line(4, LINE_TOO_LONG)}},
        {"[window]\n" + std::string(300, ' ') + "\nwidth = 640\n", "width = 800", "width = 640", {}},
        // A NUL byte would end the line for inih: none of it is used.
        {"[window]\nwidth = 640" + std::string(1, '\0') + " junk\nheight = 700\n", "height = 450", "height = 700",
         {unused_line(2, "a NUL byte in it")}},
    };
    for (const row& r : rows) {
        log_capture log;
        const std::string saved = load_and_save(r.file, log);
        EXPECT_EQ(saved, default_settings_with(r.old_line, r.new_line)) << r.file;
        EXPECT_EQ(log.warnings(), r.warnings) << r.file;
        EXPECT_EQ(log.errors(), std::vector<std::string>{}) << r.file;
        if (r.warnings.empty()) {
            EXPECT_FALSE(fs::exists(BACKUP_PATH)) << r.file;
        } else {
            EXPECT_EQ(read_text(BACKUP_PATH), r.file);
        }
    }
}

TEST_F(Config, NumberConversionTable) {
    struct long_row {
        const char* text;
        int32_t value;
        bool warns;
    };
    const long_row longs[] = {
        {"42", 42, false},   {"  \t42", 42, false}, {"-0", 0, false},       {"+2147483647", 2147483647, false},
        {"-2147483648", INT32_MIN, false},          {"2147483648", INT32_MAX, true},
        {"", 0, true},       {"+-5", 0, true},      {"5 ", 0, true},        {"\xC2\xB2", 0, true},
    };
    for (const long_row& r : longs) {
        log_capture log;
        EXPECT_EQ(cfg_str_to_long(r.text), r.value) << r.text;
        EXPECT_EQ(log.warnings().size(), r.warns ? 1u : 0u) << r.text;
    }
    struct float_row {
        const char* text;
        float value;
        bool warns;
    };
    const float_row floats[] = {
        {"0.5", 0.5f, false}, {"  -1.25", -1.25f, false}, {"+2", 2.0f, false}, {"1e-3", 0.001f, false},
        {"1e-60", 0.0f, false}, {"3.4e38", 3.4e38f, false},
        {"", 0.0f, true},     {".", 0.0f, true},          {"nan", 0.0f, true}, {"INF", 0.0f, true},
        {"3.5e38", 0.0f, true},
    };
    for (const float_row& r : floats) {
        log_capture log;
        const float value = cfg_str_to_float(r.text);
        EXPECT_TRUE(std::isfinite(value)) << r.text;
        EXPECT_FLOAT_EQ(value, r.value) << r.text;
        EXPECT_EQ(log.warnings().size(), r.warns ? 1u : 0u) << r.text;
    }
}

TEST_F(Config, AudioKeysAndBindingSetter) {
    // The answer is the index of the bus, as cfg_get_audio_volume takes it. Keys match by exact
    // letter case, and an unknown one gives -1.
    EXPECT_EQ(cfg_audio_bus_from_key("master_volume"), 0);
    EXPECT_EQ(cfg_audio_bus_from_key("music_volume"), 1);
    EXPECT_EQ(cfg_audio_bus_from_key("sfx_volume"), 2);
    EXPECT_EQ(cfg_audio_bus_from_key("Sfx_volume"), -1);
    cfg_set_defaults();
    // The setter cuts at the same 127 characters as the load, so a binding set at run time is no
    // longer than one from the file.
    cfg_set_input_bindings(INPUT_ACTION_PAUSE, std::string(200, 'p').c_str());
    EXPECT_EQ(std::string(cfg_get_input_bindings(INPUT_ACTION_PAUSE)), std::string(127, 'p'));
    // The count is one past the last action. Such an index gives an empty text and not a null
    // pointer, so the result can be used as a string.
    EXPECT_STREQ(cfg_get_input_bindings(INPUT_ACTION_COUNT), "");
}

TEST_F(Config, UnreadableFileFailsTheLoadAndIsNeverOverwritten) {
    // A folder where the file should be: it exists, but cannot be read as a file.
    write_text("config/halvorn-engine.ini/keep.txt", "the user's data\n");
    log_capture log;
    EXPECT_FALSE(cfg_load());
    EXPECT_EQ(log.errors(), std::vector<std::string>{"ERROR: [CONFIG] Error loading/parsing config file: config/halvorn-engine.ini"});
    // After a load that failed, the save refuses as well: writing now would replace settings that
    // were not read.
    EXPECT_FALSE(cfg_save());
    EXPECT_TRUE(fs::is_directory(PATH));
    EXPECT_EQ(read_text("config/halvorn-engine.ini/keep.txt"), "the user's data\n");
    for (const std::string& line : log.lines()) EXPECT_EQ(line.find("Config file saved"), std::string::npos);
}

TEST_F(Config, FailedWriteKeepsTheOldFile) {
#if defined(_WIN32)
    // The skip leaves the test at once; the rest is compiled on Windows but does not run.
    GTEST_SKIP() << "needs /dev/full, a device that is always full, which Windows lacks";
#endif
    write_text(PATH, "[window]\nwidth = 640\n");
    log_capture log;
    ASSERT_TRUE(cfg_load());
    // The temporary file lands on a device that is always full.
    fs::create_symlink("/dev/full", "config/halvorn-engine.ini.tmp");
    // Drops the messages of the load, so that the single line counted below belongs to the save.
    log.clear();
    EXPECT_FALSE(cfg_save());
    // The old file must still have its own two lines, not the full set of settings a save writes.
    EXPECT_EQ(read_text(PATH), "[window]\nwidth = 640\n");
    EXPECT_EQ(log.errors(), std::vector<std::string>{"ERROR: [CONFIG] Error writing config file: config/halvorn-engine.ini"});
    EXPECT_EQ(log.lines().size(), 1u);
    // is_symlink looks at the link itself, while exists would follow it to the device. The failed
    // save has to remove its temporary file, or the next save would write to the full device
    // again.
    EXPECT_FALSE(fs::is_symlink("config/halvorn-engine.ini.tmp"));
    // The next save goes through and replaces the file whole.
    EXPECT_TRUE(cfg_save());
    EXPECT_EQ(read_text(PATH), default_settings_with("width = 800", "width = 640"));
}

TEST_F(Config, MissingFileThatCannotBeCreatedStillLoads) {
    // A plain file takes the name of the folder, so the folder cannot be created.
    write_text("config", "a file where the folder should be");
    log_capture log;
    // Failing to write the new file is reported but does not fail the load, since the defaults are
    // in effect. A file that exists and cannot be read does fail it, as in the test above.
    EXPECT_TRUE(cfg_load());
    ASSERT_EQ(log.errors().size(), 1u);
    // The message ends with the system's own error text, so just its start is compared.
    EXPECT_EQ(log.errors()[0].rfind("ERROR: [CONFIG] Unable to create directory: config, error: ", 0), 0u)
        << log.errors()[0];
    EXPECT_EQ(cfg_get_window_props().width, 800);
}

TEST_F(Config, RunTimeChangesAreSaved) {
    ASSERT_TRUE(cfg_load());
    cfg_set_window_props(10, 20, 1280, 720, false, true, true, true);
    cfg_set_show_frame_time_graph(true);
    cfg_set_vsync_enabled(false);
    cfg_set_fps_limit(144);
    cfg_set_show_fps(false);
    cfg_set_audio_volume(AUDIO_BUS_SFX, 0.25f);
    cfg_set_input_bindings(INPUT_ACTION_ATTACK, "Return");
    // A line break in a text would end its line in the file: the default is
    // saved in its place.
    cfg_set_input_bindings(INPUT_ACTION_RUN, "X\rpad:x");
    cfg_set_input_bindings(INPUT_ACTION_PAUSE, "P\npad:start");
    log_capture log;
    ASSERT_TRUE(cfg_save());
    EXPECT_EQ(log.warnings(),
              (std::vector<std::string>{"WARNING: [CONFIG] Value of run in [input] would not read back the same once "
                                        "saved, using the default",
                                        "WARNING: [CONFIG] Value of pause in [input] would not read back the same "
                                        "once saved, using the default"}));
    EXPECT_FALSE(fs::exists(BACKUP_PATH));
    std::string expected = DEFAULT_SETTINGS_FILE;
    for (const auto& [from, to] : std::vector<std::pair<std::string, std::string>>{
             {"show_fps = true", "show_fps = false"},
             {"fps_limit = 0", "fps_limit = 144"},
             {"show_frame_time_graph = false", "show_frame_time_graph = true"},
             {"vsync_enable = true", "vsync_enable = false"},
             {"x = 200\ny = 400\nwidth = 800\nheight = 450\nresizable = true\nmaximized = false\nfullscreen = false\nborderless = false",
              "x = 10\ny = 20\nwidth = 1280\nheight = 720\nresizable = false\nmaximized = true\nfullscreen = true\nborderless = true"},
             {"attack = J, C, pad:b", "attack = Return"},
             {"sfx_volume = 0.80", "sfx_volume = 0.25"}}) {
        expected.replace(expected.find(from), from.size(), to);
    }
    EXPECT_EQ(read_text(PATH), expected);
}

// Load, save and load again give the settings of the first load, and the
// second save writes the same file: nothing changes at the next start. A
// value that could not be written so that it reads back is replaced by its
// default at the first load, with a warning.
TEST_F(Config, RoundTripIsExact) {
    struct row {
        std::string file;
        std::vector<std::string> saved_lines;  // among the first save's lines
        std::vector<std::string> warnings;     // of the first load
    };
    const std::vector<row> rows = {
        // Written as "directory = " and 188 characters, the line would be 200
        // characters long, more than the reader takes whole.
        {"[capture]\nformat = jpg\njpeg_quality = 50\ninclude_fps = true\ndirectory=" + std::string(186, 'd') + "[]\n",
         {"directory = captures", "format = jpg", "jpeg_quality = 50", "include_fps = true"},
         {UNSAVABLE_DIRECTORY}},
        // A line of exactly 199 characters the reader cannot tell from a
        // longer one: it counts as one it could not use.
        {"[capture]\ndirectory=" + std::string(187, 'd') + "\n", {"directory = captures"}, {UNSAVABLE_DIRECTORY}},
        {"[capture]\ndirectory=" + std::string(186, 'd') + "\n", {"directory = " + std::string(186, 'd')}, {}},
        // A ";" the reader keeps, which after " = " would start a comment.
        {"[capture]\ndirectory=;x\n", {"directory = captures"}, {UNSAVABLE_DIRECTORY}},
        {"[input]\njump=;x\n", {"jump = Space, Z, pad:a"}, {UNSAVABLE_JUMP}},
        {"[input]\njump = a;b, c ;d\n", {"jump = a;b, c"}, {}},
        // A binding cut at 127 characters that would end in a blank.
        {"[input]\njump = " + std::string(126, 'x') + " yz\n", {"jump = Space, Z, pad:a"}, {UNSAVABLE_JUMP}},
        {"[input]\njump = " + std::string(140, 'x') + "\n", {"jump = " + std::string(127, 'x')},
         {"WARNING: [CONFIG] Value of jump in [input] is longer than 127 characters, keeping the first 127"}},
        // An indented line is not the continuation of the one before.
        {"[input]\nleft = A\n  B, C\n", {"left = A"}, {unused_line(3, NO_EQUALS)}},
        {"[capture]\ndirectory=a\n  b ;x\n", {"directory = a"}, {unused_line(3, NO_EQUALS)}},
        {"[capture]\ndirectory = C:/shots=a\tb\n", {"directory = C:/shots=a\tb"}, {}},
        {"[gamepad]\ndeadzone = 0.126\n[audio]\nmaster_volume = 0.125\n", {"deadzone = 0.13", "master_volume = 0.12"}, {}},
        {DEFAULT_SETTINGS_FILE, {}, {}},
    };
    for (const row& r : rows) {
        write_text(PATH, r.file);
        log_capture log;
        ASSERT_TRUE(cfg_load()) << r.file;
        EXPECT_EQ(log.warnings(), r.warnings) << r.file;
        const std::string first = settings_text();
        ASSERT_TRUE(cfg_save());
        const std::string saved = read_text(PATH);
        for (const std::string& line : lines_of(saved)) EXPECT_LE(line.size(), 198u) << line;
        for (const std::string& line : r.saved_lines) EXPECT_TRUE(has_line(saved, line)) << line << "\n" << saved;

        log.clear();
        ASSERT_TRUE(cfg_load());
        EXPECT_EQ(settings_text(), first) << r.file;
        ASSERT_TRUE(cfg_save());
        EXPECT_EQ(read_text(PATH), saved) << r.file;
        EXPECT_EQ(log.warnings(), std::vector<std::string>{}) << r.file;
    }
}

// A hand-edited file with lines or values not used as written: what could
// be used is loaded, and the save keeps the file as it was beside the new
// one, with one warning. A clean file makes no copy.
TEST_F(Config, FileWithUnusableLinesIsKeptBesideTheNewOne) {
    struct row {
        std::string file;
        std::string saved_line;
    };
    const row rows[] = {
        {"[window]\nwidth = 640\n[graphics\nshow_fps = false\n", "show_fps = true"},
        {"[window]\nwidht = 640\nheight = 300\n", "height = 300"},
        {"[window]\nwidth = 640\ngarbage\n", "width = 640"},
        {"[capture]\njpeg_quality = 50\ndirectory=;x\n", "jpeg_quality = 50"},
        // A line longer than the reader's, a comment too, is cut and so unusable.
        {"[window]\nwidth = 640\n; " + std::string(300, 'x') + "\n", "width = 640"},
        {"[window]\nwidth = 640\nheight = 0\n", "height = 450"},
    };
    for (const row& r : rows) {
        std::error_code ignored;
        fs::remove(BACKUP_PATH, ignored);
        write_text(PATH, r.file);
        log_capture log;
        ASSERT_TRUE(cfg_load());
        log.clear();
        ASSERT_TRUE(cfg_save());
        EXPECT_EQ(read_text(BACKUP_PATH), r.file);
        EXPECT_TRUE(has_line(read_text(PATH), r.saved_line)) << r.file;
        EXPECT_EQ(log.warnings(), std::vector<std::string>{SETTINGS_KEPT}) << r.file;
        // A second save of the same run replaces a file it wrote itself.
        log.clear();
        ASSERT_TRUE(cfg_save());
        EXPECT_EQ(read_text(BACKUP_PATH), r.file);
        EXPECT_TRUE(log.warnings().empty());
    }
    fs::remove(BACKUP_PATH);
    write_text(PATH, DEFAULT_SETTINGS_FILE);
    ASSERT_TRUE(cfg_load());
    ASSERT_TRUE(cfg_save());
    EXPECT_FALSE(fs::exists(BACKUP_PATH));
}

// A line is judged by its length in the file without its line end (LF or
// CR LF, or none on the last line; a byte-order mark is not part of it): up
// to 198 characters it is used whole; beyond, the reader would cut it, so
// none of it is used, even where the cut would leave a value short enough to
// save. The file is then kept beside the new one. Each row runs with LF, CR
// LF and CR line ends.
TEST_F(Config, LineTooLongForTheReaderIsNotUsed) {
    const std::string value = "/home/user/" + std::string(155, 'c') + "/my-captures";
    const std::string key = "directory = " + value;  // 190 characters
    const auto blanks = [](size_t n) { return std::string(n, ' '); };
    const auto padded = [&](size_t before, size_t after, size_t trailing) {
        return "directory" + blanks(before) + "=" + blanks(after) + value + blanks(trailing);
    };
    const std::string bom = "\xEF\xBB\xBF";
    struct row {
        std::string before;  // the file up to the line judged...
        std::string line;
        std::string after;   // ...and after it, its line end first
        size_t length;
        bool used;
        int outside = 0;  // the line of a directory left outside [capture], if any
    };
    const row rows[] = {
        {"[capture]\n", blanks(8) + key, "\n", 198, true},
        {"[capture]\n", blanks(9) + key, "\n", 199, false},
        {"[capture]\n", blanks(11) + key, "\n", 201, false},
        {"[capture]\n", padded(3, 4, 3), "\n", 198, true},
        {"[capture]\n", padded(3, 4, 4), "\n", 199, false},
        {"[capture]\n", padded(3, 4, 6), "\n", 201, false},
        // The last line, without a line end.
        {"[capture]\n", blanks(8) + key, "", 198, true},
        {"[capture]\n", blanks(9) + key, "", 199, false},
        // A byte-order mark before the first line, a section with a comment:
        // unused, the directory after it falls outside [capture].
        {bom, "[capture] ; " + std::string(186, 'x'), "\n" + key + "\n", 198, true},
        {bom, "[capture] ; " + std::string(187, 'x'), "\n" + key + "\n", 199, false, 2},
        // A Ctrl-Z byte counts as one character like any other.
        {"[capture]\n", key + " ; \x1A" + std::string(5, 'z'), "\n", 199, false},
    };
    for (const std::string end : {"\n", "\r\n", "\r"}) {
        for (size_t i = 0; i < std::size(rows); i++) {
            const row& r = rows[i];
            SCOPED_TRACE(testing::Message() << "row " << i << ", a line of " << r.length << " characters, "
                                            << (end == "\n" ? "LF" : end == "\r" ? "CR" : "CR LF"));
            ASSERT_EQ(r.line.size(), r.length);
            std::string file = r.before + r.line + r.after;
            for (size_t at = file.find('\n'); at != std::string::npos; at = file.find('\n', at + end.size())) {
                file.replace(at, 1, end);
            }
            const int line_number = static_cast<int>(std::count(r.before.begin(), r.before.end(), '\n')) + 1;
            std::error_code ignored;
            fs::remove(BACKUP_PATH, ignored);
            write_text(PATH, file);
            log_capture log;
            ASSERT_TRUE(cfg_load());
            EXPECT_EQ(cfg_get_capture_directory(), r.used ? value : "captures");
            ASSERT_TRUE(cfg_save());
            EXPECT_EQ(read_text(PATH), default_settings_with("directory = captures", r.used ? key : "directory = captures"));
            std::vector<std::string> warnings;
            if (!r.used) warnings.push_back(unused_line(line_number, LINE_TOO_LONG));
            if (r.outside > 0) warnings.push_back(unused_line(r.outside, "no setting directory in []"));
            if (!r.used) warnings.push_back(SETTINGS_KEPT);
            EXPECT_EQ(log.warnings(), warnings);
            EXPECT_EQ(fs::exists(BACKUP_PATH), !r.used);
            if (!r.used) {
                EXPECT_EQ(read_text(BACKUP_PATH), file);
            }
        }
    }
}

// When the copy cannot be made the user's file is not replaced.
TEST_F(Config, FileThatCannotBeKeptIsNotReplaced) {
    const std::string file = "[window]\nwidth = 640\ngarbage\n";
    write_text(PATH, file);
    // A folder under the name of the copy, so that no file can be put there.
    fs::create_directories(BACKUP_PATH);
    log_capture log;
    // Unusable lines do not fail the load; the width in this file is taken and the problem shows
    // first at the save.
    ASSERT_TRUE(cfg_load());
    log.clear();
    EXPECT_FALSE(cfg_save());
    EXPECT_EQ(read_text(PATH), file);
    // Giving up must also remove the temporary file.
    EXPECT_FALSE(fs::exists("config/halvorn-engine.ini.tmp"));
    ASSERT_EQ(log.errors().size(), 1u);
    EXPECT_EQ(log.errors()[0].rfind("ERROR: [CONFIG] Unable to keep config/halvorn-engine.ini as "
                                    "config/halvorn-engine.ini.bak, error: ",
                                    0),
              0u)
        << log.errors()[0];
    // The warning says that the file is kept as a copy, which would be untrue here.
    EXPECT_TRUE(log.warnings().empty());
}

// A write cut short anywhere (here by a file size limit, as by a full disk)
// fails the save and leaves the old file as it was.
TEST_F(Config, WriteCutShortAnywhereKeepsTheOldFile) {
#if defined(_WIN32)
    // The test body is left out of the build on Windows, not just skipped, since the limit calls
    // do not exist there.
    GTEST_SKIP() << "needs a file size limit (setrlimit), which Windows lacks";
#else
    const std::string old_file = "[window]\nwidth = 640\n";
    write_text(PATH, old_file);
    ASSERT_TRUE(cfg_load());
    // Holds the limits of the process as they are now, whatever they are, to put them back after
    // each round.
    rlimit unlimited{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &unlimited), 0);
    // Writing past the limit raises this signal, which by default ends the process. When it is
    // ignored, the write fails with an error that the save can report.
    const auto previous_handler = std::signal(SIGXFSZ, SIG_IGN);
    // The saved file differs from the defaults by 640 in place of 800, three digits both, so its
    // length is the same. The limit whole - 1 therefore cuts off exactly the last byte.
    const rlim_t whole = std::strlen(DEFAULT_SETTINGS_FILE);
    for (const rlim_t limit : {rlim_t{0}, rlim_t{1}, rlim_t{100}, whole / 2, whole - 1}) {
        rlimit cut = unlimited;
        // Lowers the soft limit alone; with the hard limit untouched, the process may raise it
        // again.
        cut.rlim_cur = limit;
        ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &cut), 0);
        log_capture log;
        // The result is kept and checked later: the limit covers files written by the whole
        // process, so it is lifted before the checks can write output.
        const bool saved = cfg_save();
        ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &unlimited), 0);
        EXPECT_FALSE(saved) << limit;
        // Each round starts from the same old file, so this also shows that no earlier round
        // changed it.
        EXPECT_EQ(read_text(PATH), old_file) << limit;
        EXPECT_FALSE(fs::exists("config/halvorn-engine.ini.tmp")) << limit;
        EXPECT_EQ(log.errors(), std::vector<std::string>{"ERROR: [CONFIG] Error writing config file: config/halvorn-engine.ini"})
            << limit;
        for (const std::string& line : log.lines()) EXPECT_EQ(line.find("Config file saved"), std::string::npos);
    }
    // The handler belongs to the whole process, so later tests get back the one they had.
    std::signal(SIGXFSZ, previous_handler);
    // Without the limit the same settings save normally: the failed attempts did not change what
    // was loaded.
    EXPECT_TRUE(cfg_save());
    EXPECT_EQ(read_text(PATH), default_settings_with("width = 800", "width = 640"));
#endif
}

}  // namespace
