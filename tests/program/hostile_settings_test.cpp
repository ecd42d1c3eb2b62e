// Every key of the settings file at its extremes (the 32-bit limits, 0,
// negative numbers, not-a-number and infinities, texts far longer than a
// line, text where a number belongs and numbers where text belongs), each
// row run on a screen where its keys matter: the program starts, runs and
// quits in bounded time and memory, with exit code 0, and logs the warnings
// and errors the values call for, and no others.
#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "support/keyed_run.h"
#include "support/program.h"
#include "support/settings_warnings.h"

namespace {

const char* const PATH = "config/halvorn-engine.ini";

// Generous: a run takes 20 to 190 MB in the plain build and 60 to 390 MB
// under the sanitizers (the sprite and platformer screens most). Beyond the
// limit the run is stopped.
constexpr long MEMORY_BOUND_KB = 768 * 1024;
constexpr int MEMORY_LIMIT_MB = 1536;
constexpr int TIMEOUT_SECONDS = 90;

std::string too_long(int line) { return unused_line(line, LINE_TOO_LONG); }

std::string repeated(char c, size_t n) { return std::string(n, c); }

struct hostile_row {
    const char* name;
    const char* screen;
    std::string file;
    std::vector<std::string> warnings;  // every warning of the log, in order
    std::vector<std::string> errors;    // every error of the log, in order, each by its start
    std::vector<std::string> logged;    // further lines the log holds, each by its start
    std::vector<std::string> saved;     // lines of the file saved at exit
    // Keys sent once the screen (of state ready_state) is set up, before
    // Ctrl+Q; without keys the run captures frame 20 and quits at frame 30.
    std::vector<std::string> keys = {};
    int ready_state = 0;
    int capture_width = 0;  // the capture's size, where the row fixes it
    int capture_height = 0;
    // Whether each key changes what the screen shows until the next. The
    // keys then go one at a time, each once a capture shows the one before:
    // the audio screen's fixed step takes one press of an action, however
    // many came since the step before, and Ctrl+Q in the frame of a press
    // ends the run before any step takes it.
    bool keys_show = false;
};

// Rows are named by their name alone in the test list and in failures.
void PrintTo(const hostile_row& row, std::ostream* out) { *out << row.name; }

const std::string LONG_BINDING = "Left, " + repeated('X', 150);

const std::vector<hostile_row> ROWS = {
    // [graphics] on the menu, the frame-time panel shown: the UI scale
    // clamps to 8, or below 1 is picked from the display (scale 1 here); an
    // unpaced frame budget of 1 / 2147483647 s.
    {"GraphicsHighLimits", "main-menu",
     "[graphics]\nshow_fps = 2147483647\nfps_limit = 2147483647\nshow_frame_time_graph = true\n"
     "vsync_enable = false\nui_scale = 2147483647\n",
     {not_a_bool("2147483647", "show_fps in [graphics]"), SETTINGS_KEPT}, {}, {"[ENGINE] Display scale: 1.00, UI scale: 8"},
     {"show_fps = false", "fps_limit = 2147483647", "show_frame_time_graph = true", "vsync_enable = false",
      "ui_scale = 2147483647"},
     {}, 0, 800, 450},
    {"GraphicsLowLimits", "main-menu",
     "[graphics]\nshow_fps = true\nfps_limit = -2147483648\nshow_frame_time_graph = TRUE\n"
     "vsync_enable = 0\nui_scale = -2147483648\n",
     {not_a_bool("TRUE", "show_frame_time_graph in [graphics]"), not_a_bool("0", "vsync_enable in [graphics]"), SETTINGS_KEPT},
     {}, {"[ENGINE] Display scale: 1.00, UI scale: 1"},
     {"fps_limit = -2147483648", "show_frame_time_graph = false", "vsync_enable = false", "ui_scale = -2147483648"}},
    // Numbers beyond 32 bits take the nearest limit, each with a warning.
    {"GraphicsBeyond32Bits", "text-demo",
     "[graphics]\nfps_limit = 99999999999999999999\nshow_frame_time_graph = true\nvsync_enable = false\n"
     "ui_scale = -99999999999999999999\n",
     {out_of_range("fps_limit in [graphics]", "2147483647"), out_of_range("ui_scale in [graphics]", "-2147483648"),
      SETTINGS_KEPT},
     {}, {"[ENGINE] Display scale: 1.00, UI scale: 1"}, {"fps_limit = 2147483647", "ui_scale = -2147483648"}},
    {"GraphicsTextForNumbers", "main-menu",
     "[graphics]\nshow_fps = yes\nfps_limit = sixty\nshow_frame_time_graph = true\nvsync_enable = false\n"
     "ui_scale = 2x\n",
     {not_a_bool("yes", "show_fps in [graphics]"), no_digits("long", "fps_limit in [graphics]"),
      text_after("long", "ui_scale in [graphics]", "x"), SETTINGS_KEPT},
     {}, {"[ENGINE] Display scale: 1.00, UI scale: 1"},
     {"show_fps = false", "fps_limit = 0", "ui_scale = 0"}},
    // A megabyte on one line, far beyond what the reader takes whole: none
    // of it is used, the UI scale stays to be picked from the display, and
    // the user's file is kept at exit.
    {"GraphicsMegabyteLine", "main-menu", "[graphics]\nui_scale = " + repeated('9', 1 << 20) + "\n",
     {too_long(2), SETTINGS_KEPT},
     {}, {"[ENGINE] Display scale: 1.00, UI scale: 1"}, {"ui_scale = 0"}},

    // [window] on the private 1024 x 768 display.
    {"WindowHighLimits", "main-menu",
     "[window]\nx = 2147483647\ny = 2147483647\nwidth = 2147483647\nheight = 2147483647\nresizable = false\n"
     "borderless = true\n",
     {}, {}, {"[ENGINE] Window size 2147483647x2147483647 does not fit the display, making it 1024x768"},
     {"width = 1024", "height = 768", "resizable = false", "borderless = true"}, {}, 0, 1024, 768},
    // A size that is not positive is the default size.
    {"WindowLowLimits", "text-demo",
     "[window]\nx = -2147483648\ny = -2147483648\nwidth = -2147483648\nheight = -2147483648\n",
     {not_a_size("-2147483648", "width in [window]", "800"), not_a_size("-2147483648", "height in [window]", "450"),
      SETTINGS_KEPT},
     {}, {}, {"width = 800", "height = 450"}, {}, 0, 800, 450},
    {"WindowZeroSizeMaximizedFullscreen", "texture-demo",
     "[window]\nx = 0\ny = 0\nwidth = 0\nheight = 0\nmaximized = true\nfullscreen = true\n",
     {not_a_size("0", "width in [window]", "800"), not_a_size("0", "height in [window]", "450"), SETTINGS_KEPT}, {}, {},
     {"maximized = true", "fullscreen = true"}},
    {"WindowTextForNumbers", "main-menu",
     "[window]\nx = left\ny = 1e9\nwidth = 640px\nheight =\nresizable = TRUE\nfullscreen = 1\n",
     {no_digits("long", "x in [window]"), text_after("long", "y in [window]", "e9"),
      not_a_size("640px", "width in [window]", "800"), not_a_size("", "height in [window]", "450"),
      not_a_bool("TRUE", "resizable in [window]"), not_a_bool("1", "fullscreen in [window]"), SETTINGS_KEPT},
     {}, {}, {"width = 800", "height = 450", "resizable = false", "fullscreen = false"}, {}, 0, 800, 450},

    // [simulation] on screens that do work in every fixed step.
    {"FixedStepHighLimit", "physics-demo", "[simulation]\nfixed_step_hz = 2147483647\n",
     {"WARNING: [ENGINE] Fixed step rate 2147483647 Hz is above 1000 Hz, using 1000 Hz"}, {}, {},
     {"fixed_step_hz = 2147483647"}},
    {"FixedStepLowLimit", "sprite-demo", "[simulation]\nfixed_step_hz = -2147483648\n", {}, {}, {},
     {"fixed_step_hz = -2147483648"}},
    {"FixedStepZero", "platformer-demo", "[simulation]\nfixed_step_hz = 0\n", {}, {}, {}, {"fixed_step_hz = 0"}},
    {"FixedStepText", "logical-demo", "[simulation]\nfixed_step_hz = 60Hz\n",
     {text_after("long", "fixed_step_hz in [simulation]", "Hz"), SETTINGS_KEPT}, {}, {},
     {"fixed_step_hz = 0"}},

    // [capture], each row capturing frame 20.
    {"CaptureHighLimits", "texture-demo",
     "[capture]\ndirectory = %s%n%x%p\nformat = JPEG\njpeg_quality = 2147483647\ninclude_fps = true\n", {}, {},
     {"[CAPTURE] Saved: %s%n%x%p/capture-"},
     {"directory = %s%n%x%p", "format = jpg", "jpeg_quality = 2147483647", "include_fps = true"}},
    {"CaptureLowLimits", "text-demo",
     "[capture]\ndirectory = 2147483647\nformat = jpg\njpeg_quality = -2147483648\ninclude_fps = -1\n",
     {not_a_bool("-1", "include_fps in [capture]"), SETTINGS_KEPT}, {},
     {"[CAPTURE] Saved: 2147483647/capture-"},
     {"directory = 2147483647", "format = jpg", "jpeg_quality = -2147483648", "include_fps = false"}},
    {"CaptureTextAndNumbersSwapped", "main-menu",
     "[capture]\nformat = 2147483647\njpeg_quality = best\ninclude_fps = 0\n",
     {"WARNING: [CONFIG] Value \"2147483647\" of format in [capture] is not png, jpg or jpeg, using png",
      no_digits("long", "jpeg_quality in [capture]"), not_a_bool("0", "include_fps in [capture]"), SETTINGS_KEPT},
     {},
     {"[CAPTURE] Saved: captures/capture-"}, {"format = png", "jpeg_quality = 0"}},
    // 300 characters: a line the reader would cut is not used, so the
    // captures go to the default folder and no cut directory is saved.
    {"CaptureDirectoryBeyondTheLine", "main-menu", "[capture]\ndirectory = " + repeated('d', 300) + "\n",
     {too_long(2), SETTINGS_KEPT},
     {}, {"[CAPTURE] Saved: captures/capture-"}, {"directory = captures"}},
    {"CaptureEmptyDirectory", "main-menu", "[capture]\ndirectory =\n", {},
     {"ERROR: [CAPTURE] Unable to create directory: , error: "}, {}, {"directory = "}},

    // [gamepad]: a key given again and again keeps its last value, but each
    // bad one warns; the dead zone is clamped where it is used.
    {"DeadZoneNotNumbers", "gamepad-demo",
     "[gamepad]\ndeadzone = nan\ndeadzone = inf\ndeadzone = -inf\ndeadzone = 1e39\ndeadzone = 0.5.5\n"
     "deadzone = 3.4e38\n",
     {no_digits("float", "deadzone in [gamepad]"), no_digits("float", "deadzone in [gamepad]"),
      no_digits("float", "deadzone in [gamepad]"), no_digits("float", "deadzone in [gamepad]"),
      text_after("float", "deadzone in [gamepad]", ".5"), SETTINGS_KEPT},
     {}, {},
     {"deadzone = 339999995214436424907732413799364296704.00"}},
    {"DeadZoneLowLimit", "gamepad-demo", "[gamepad]\ndeadzone = -2147483648\n", {}, {}, {},
     {"deadzone = -2147483648.00"}},

    // [audio] on the audio screen, its music playing: Down twice selects the
    // master volume, three times the music volume, Right raises it by 0.1
    // from what is used (the stored volume clamped to 0 to 1).
    {"VolumesNotNumbers", "audio-demo", "[audio]\nmaster_volume = nan\nmusic_volume = inf\nsfx_volume = -inf\n",
     {no_digits("float", "master_volume in [audio]"), no_digits("float", "music_volume in [audio]"),
      no_digits("float", "sfx_volume in [audio]"), SETTINGS_KEPT},
     {}, {},
     {"master_volume = 0.10", "music_volume = 0.00", "sfx_volume = 0.00"},
     {"Down", "Down", "Right"}, 12, 0, 0, true},
    {"VolumesLimits", "audio-demo",
     "[audio]\nmaster_volume = 2147483647\nmusic_volume = -2147483648\nsfx_volume = 1e39\n",
     {no_digits("float", "sfx_volume in [audio]"), SETTINGS_KEPT}, {}, {},
     {"master_volume = 2147483648.00", "music_volume = 0.10", "sfx_volume = 0.00"},
     // Then three rows further down a generated sound is played: Space held
     // with Up (an xdotool chord), whose move up shows that a fixed step took
     // the press (in one step Up comes first, and the row above plays).
     {"Down", "Down", "Down", "Right", "Down", "Down", "Down", "space+Up"}, 12, 0, 0, true},

    // [input] on the input screen, with keys pressed under those bindings.
    {"BindingsHostile", "input-demo",
     "[input]\nleft = " + LONG_BINDING + "\nright = 2147483647\nup = %s%n%x%p\ndown = nan\njump = ,,,,,,\n"
     "run = pad:button2147483647, pad:lefty+++, pad:\nattack = A, A, A, A, A, A\npause = \xff\xfe\xc3\x28\n",
     {"WARNING: [CONFIG] Value of left in [input] is longer than 127 characters, keeping the first 127", SETTINGS_KEPT}, {},
     {"[INPUT] Unknown binding \"" + repeated('X', 63) + "\", skipped", "[INPUT] Some bindings for \"left\" were not recognised",
      "[INPUT] Unknown binding \"2147483647\", skipped", "[INPUT] Unknown binding \"%s%n%x%p\", skipped",
      "[INPUT] Unknown binding \"pad:button2147483647\", skipped", "[INPUT] More than 4 bindings, \"A\" skipped",
      "[INPUT] Some bindings for \"pause\" were not recognised"},
     {"left = " + LONG_BINDING.substr(0, 127), "right = 2147483647", "up = %s%n%x%p", "down = nan",
      "jump = ,,,,,,", "run = pad:button2147483647, pad:lefty+++, pad:", "attack = A, A, A, A, A, A",
      "pause = \xff\xfe\xc3\x28"},
     {"Left", "Right", "Up", "Down", "space", "a", "p", "p", "x", "Return"}, 11},
};

std::vector<std::string> lines_starting(const std::string& log, const std::string& prefix) {
    std::vector<std::string> found;
    for (const std::string& line : split_lines(log)) {
        if (line.rfind(prefix, 0) == 0) found.push_back(line);
    }
    return found;
}

bool has_line_starting(const std::string& log, const std::string& start) {
    return !lines_starting(log, start).empty();
}

// Sends the row's keys. Where they show, one at a time: each key waits until
// a capture differs from the one taken before the key before it.
void send_keys(keyed_run& session, const hostile_row& row) {
    if (!row.keys_show) {
        EXPECT_TRUE(session.display.keys(row.keys));
        return;
    }
    std::filesystem::path last = session.capture();
    ASSERT_FALSE(last.empty());
    for (const std::string& key : row.keys) {
        const image before(last);
        ASSERT_TRUE(session.display.keys({key}));
        last = session.capture_until([&](const image& shot) { return !same_pixels(shot, before); },
                                     "what " + key + " changes");
        ASSERT_FALSE(last.empty());
    }
}

class HostileSettings : public ::testing::TestWithParam<hostile_row> {};

TEST_P(HostileSettings, StartsRunsAndQuitsWithinBounds) {
    const hostile_row& row = GetParam();
    keyed_run session;
    ASSERT_TRUE(session.display.ok()) << "Xvfb did not start";
    const program_dir& dir = session.dir;
    dir.write_file(PATH, row.file);
    const bool keyed = !row.keys.empty();
    program_options options = with_args({"--screen", row.screen});
    if (!keyed) options.args.insert(options.args.end(), {"--capture-at", "20", "--quit-at", "30"});
    options.timeout_seconds = TIMEOUT_SECONDS;
    options.memory_limit_mb = MEMORY_LIMIT_MB;

    program_result run;
    if (keyed) {
        ASSERT_NO_FATAL_FAILURE(session.start(options, row.ready_state, TIMEOUT_SECONDS));
        ASSERT_NO_FATAL_FAILURE(send_keys(session, row));
        EXPECT_TRUE(session.display.keys({"ctrl+q"}));
        run = session.program->finish();
    } else {
        options.env.push_back({"DISPLAY", session.display.name()});
        run = run_program(dir, options);
    }
    ASSERT_FALSE(run.timed_out) << run.log;
    EXPECT_EQ(run.exit_code, 0) << run.log << "\n--- program output ---\n" << run.output;
    EXPECT_GT(run.max_rss_kb, 0);
    EXPECT_LE(run.max_rss_kb, MEMORY_BOUND_KB);
    RecordProperty("max_rss_kb", std::to_string(run.max_rss_kb));

    EXPECT_EQ(lines_starting(run.log, "WARNING: "), row.warnings) << run.log;
    const std::vector<std::string> errors = lines_starting(run.log, "ERROR: ");
    EXPECT_EQ(errors.size(), row.errors.size()) << run.log;
    for (size_t i = 0; i < errors.size() && i < row.errors.size(); i++) {
        EXPECT_EQ(errors[i].rfind(row.errors[i], 0), 0u) << errors[i];
    }
    for (const std::string& line : row.logged) EXPECT_TRUE(has_line_starting(run.log, line)) << line << "\n" << run.log;
    EXPECT_TRUE(has_line_starting(run.log, "[CONFIG] Config file saved: config/halvorn-engine.ini")) << run.log;
    const std::string saved = dir.read_file(PATH);
    for (const std::string& line : row.saved) EXPECT_TRUE(contains_line(saved, line)) << line << "\n" << saved;

    if (keyed) return;
    const auto captures = lines_starting(run.log, "[CAPTURE] Saved: ");
    if (!row.errors.empty()) {
        EXPECT_TRUE(captures.empty()) << run.log;
        return;
    }
    ASSERT_EQ(captures.size(), 1u) << run.log;
    const image shot(dir.file(captures[0].substr(std::string("[CAPTURE] Saved: ").size())));
    ASSERT_TRUE(shot.ok()) << captures[0];
    if (row.capture_width > 0) {
        EXPECT_EQ(shot.width(), row.capture_width);
        EXPECT_EQ(shot.height(), row.capture_height);
    }
}

INSTANTIATE_TEST_SUITE_P(EveryKey, HostileSettings, ::testing::ValuesIn(ROWS),
                         [](const ::testing::TestParamInfo<hostile_row>& info) { return std::string(info.param.name); });

}  // namespace
