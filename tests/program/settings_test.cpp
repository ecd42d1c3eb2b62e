// The settings file as the whole program reads and writes it, and the window
// geometry that it keeps.
#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "support/input_driver.h"
#include "support/program.h"
#include "support/settings_warnings.h"

namespace {

// Each test here runs the whole program in a fresh program_dir, after planting a settings file, a
// folder in its place or nothing at all. The run then ends by itself at the frame given to
// --quit-at. What it leaves behind is judged afterwards: the exit code, the order of the log
// lines, the settings file as saved and, where a window size matters, the size of the one captured
// image. Single cases come first. The hand-written files at the end are rows of a table that share
// one parameterised test.
const char* const PATH = "config/halvorn-engine.ini";
const char* const BACKUP_PATH = "config/halvorn-engine.ini.bak";

// Keeps the log's order and any repeats, so that comparing the result with a row's list also
// catches a warning that is doubled, extra or out of place.
std::vector<std::string> config_warnings(const std::string& log) {
    std::vector<std::string> found;
    for (const std::string& line : split_lines(log)) {
        // rfind with position 0 can match only at the start of the line, so a line that merely
        // quotes this text further in is not counted.
        if (line.rfind("WARNING: [CONFIG] ", 0) == 0) found.push_back(line);
    }
    return found;
}

// With no file at PATH the start must log the missing file, the creation and the first save as
// three neighbouring lines, and still exit with 0.
TEST(SettingsFile, MissingFileIsCreatedWithTheDefaults) {
    program_dir dir;
    const program_result run = run_program(dir, with_args({"--quit-at", "1"}));
    ASSERT_FALSE(run.timed_out) << run.output;
    EXPECT_EQ(run.exit_code, 0) << run.log;
    const auto lines = split_lines(run.log);
    const int missing = find_line(lines, "[CONFIG] Config file not found: config/halvorn-engine.ini");
    // Stops the test here, because the checks below count from this index and would mean nothing
    // with a negative one.
    ASSERT_GE(missing, 0) << run.log;
    EXPECT_EQ(find_line(lines, "[CONFIG] Creating new config file: config/halvorn-engine.ini"), missing + 1);
    EXPECT_EQ(find_line(lines, "[CONFIG] Config file saved: config/halvorn-engine.ini"), missing + 2);
    // Saved once more at exit.
    EXPECT_GE(find_line(lines, "[CONFIG] Config file saved: config/halvorn-engine.ini", missing + 3), 0) << run.log;
    const std::string file = dir.read_file(PATH);
    // A sample of the defaults from several sections, which also pins how values are written:
    // volumes and the deadzone with two decimals, sizes and rates as whole numbers, switches as
    // true or false.
    for (const char* line : {"[graphics]", "show_fps = true", "vsync_enable = true", "[window]", "width = 800",
                             "height = 450", "maximized = false", "fixed_step_hz = 60", "directory = captures",
                             "format = png", "deadzone = 0.15", "jump = Space, Z, pad:a", "music_volume = 0.60"}) {
        EXPECT_TRUE(contains_line(file, line)) << line << "\n" << file;
    }
    EXPECT_FALSE(dir.exists("config/halvorn-engine.ini.tmp"));
}

// Bad numbers warn, naming their keys, and store 0; each line the reader
// could not use is named, and the file is kept beside the one saved at exit.
TEST(SettingsFile, BadValuesWarnAndStoreZero) {
    program_dir dir;
    const std::string original =
        "[graphics]\nshow_fps = True\nfps_limit = 60fps\n"
        "[gamepad]\ndeadzone = abc\n"
        "[audio]\nmaster_volume = nan\nMaster_Volume = 0.1\n"
        "[Window]\nwidth = 5\n"
        "garbage line\n";
    dir.write_file(PATH, original);
    const program_result run = run_program(dir, with_args({"--quit-at", "1"}));
    ASSERT_FALSE(run.timed_out) << run.output;
    EXPECT_EQ(run.exit_code, 0) << run.log;
    const auto lines = split_lines(run.log);
    const int loading = find_line(lines, "[CONFIG] Loading config file: config/halvorn-engine.ini");
    ASSERT_GE(loading, 0) << run.log;
    // The warnings follow the order of the lines in the file. A number with a tail is refused as a
    // whole: 60fps stores 0, not 60. The word nan is refused too, as text without digits.
    const std::vector<std::string> load_warnings = {
        "WARNING: [CONFIG] Value \"True\" of show_fps in [graphics] is neither true nor false, using false",
        "WARNING: [CONFIG] String to long conversion of fps_limit in [graphics]: Non-numeric characters after the "
        "number: fps",
        "WARNING: [CONFIG] String to float conversion of deadzone in [gamepad]: No digits were found in the string.",
        "WARNING: [CONFIG] String to float conversion of master_volume in [audio]: No digits were found in the "
        "string.",
        unused_line(8, "no setting Master_Volume in [audio]"),
        unused_line(10, "no setting width in [Window]"),
        unused_line(11, "no = in it"),
    };
    // Each warning must sit at its own place right after the loading line: the first at loading +
    // 1, the seventh at loading + 7. Any other line between them fails the check.
    for (size_t i = 0; i < load_warnings.size(); i++) {
        EXPECT_EQ(find_line(lines, load_warnings[i]), loading + 1 + static_cast<int>(i)) << load_warnings[i] << "\n" << run.log;
    }
    EXPECT_EQ(run.log.find("ERROR: "), std::string::npos) << run.log;
    const std::string file = dir.read_file(PATH);
    // The width of 800 is the default, so the 5 given under [Window] did not reach [window].
    for (const char* line : {"show_fps = false", "fps_limit = 0", "deadzone = 0.00", "master_volume = 0.00",
                             "width = 800"}) {
        EXPECT_TRUE(contains_line(file, line)) << line << "\n" << file;
    }
    // The save writes only settings the program knows, so lines it could not use vanish from the
    // file. The copy compared below is then the one place that still holds them.
    EXPECT_EQ(file.find("Master_Volume"), std::string::npos);
    EXPECT_EQ(file.find("garbage"), std::string::npos);
    EXPECT_EQ(dir.read_file("config/halvorn-engine.ini.bak"), original);
    // The notice about the kept copy must come straight before the save that replaces the file.
    // Searching from kept on skips any earlier save line.
    const int kept = find_line(lines, SETTINGS_KEPT);
    EXPECT_GT(kept, loading) << run.log;
    EXPECT_EQ(find_line(lines, "[CONFIG] Config file saved: config/halvorn-engine.ini", kept), kept + 1) << run.log;
}

TEST(SettingsFile, UnreadableFileFailsTheStartAndIsKept) {
    // A folder in the file's place: it exists but cannot be read, even by root.
    program_dir dir;
    // Writing a file below PATH turns the settings path itself into a folder.
    dir.write_file("config/halvorn-engine.ini/notes.txt", "keep me\n");
    program_options options = with_args({"--quit-at", "1"});
    // Without a display and with SDL's dummy driver, a failure box cannot hold up the run until
    // its timeout.
    options.dummy_video = true;
    options.unset_env = {"DISPLAY", "WAYLAND_DISPLAY"};
    const program_result run = run_program(dir, options);
    ASSERT_FALSE(run.timed_out) << run.output;
    EXPECT_EQ(run.exit_code, 1) << run.log;
    EXPECT_TRUE(contains_line(run.log, "ERROR: [CONFIG] Error loading/parsing config file: config/halvorn-engine.ini"))
        << run.log;
    // Unlike a missing file, an unreadable one must not be answered with a save of the defaults,
    // neither at the start nor at exit.
    EXPECT_EQ(run.log.find("Config file saved"), std::string::npos) << run.log;
    EXPECT_EQ(run.log.find("[ENGINE] Running dir"), std::string::npos) << "the start must stop there";
    EXPECT_TRUE(std::filesystem::is_directory(dir.file(PATH)));
    EXPECT_EQ(dir.read_file("config/halvorn-engine.ini/notes.txt"), "keep me\n");
    // The shut-down must still be the last thing logged, even though the start failed.
    EXPECT_EQ(split_lines(run.log).back(), "[ENGINE] SDL3 shutdown");
}

// Without a window manager under Xvfb a maximize or fullscreen request
// changes nothing, so the window keeps the size it was made with: the stored
// one, not SDL's 1 x 1.
TEST(SettingsFile, MaximizedOrFullscreenWindowIsMadeAtTheStoredSize) {
    for (const char* flag : {"maximized", "fullscreen"}) {
        program_dir dir;
        // The size of 640 x 360 differs from the default 800 x 450, so neither the image nor the
        // saved lines can match by falling back to the defaults.
        dir.write_file(PATH, std::string("[window]\nx = 20\ny = 30\nwidth = 640\nheight = 360\n") + flag + " = true\n");
        const program_result run = run_program(dir, with_args({"--quit-at", "3", "--capture-at", "2"}));
        ASSERT_FALSE(run.timed_out) << run.output;
        EXPECT_EQ(run.exit_code, 0) << flag << "\n" << run.log << "\n--- program output ---\n" << run.output;
        const std::string file = dir.read_file(PATH);
        // The exit must save the flag together with the stored size, so neither may overwrite the
        // other.
        for (const std::string& line : {std::string(flag) + " = true", std::string("width = 640"), std::string("height = 360")}) {
            EXPECT_TRUE(contains_line(file, line)) << line << "\n" << file;
        }
        const auto captures = dir.list("captures");
        // Exactly one capture is needed before captures[0] may be read, since indexing an empty
        // list is undefined.
        ASSERT_EQ(captures.size(), 1u) << run.log;
        const image shot(captures[0]);
        ASSERT_TRUE(shot.ok());
        EXPECT_EQ(shot.width(), 640) << flag;
        EXPECT_EQ(shot.height(), 360) << flag;
    }
}

TEST(SettingsFile, WindowSizeOptionLeavesTheStoredWindowAlone) {
    program_dir dir;
    // The stored size, the default 800 x 450 and the option's 320 x 200 all differ, so a wrong
    // line in the saved file tells where its value came from.
    dir.write_file(PATH, "[window]\nx = 20\ny = 30\nwidth = 640\nheight = 360\nmaximized = true\n");
    const program_result run =
        run_program(dir, with_args({"--quit-at", "3", "--capture-at", "2", "--window-size", "320x200"}));
    ASSERT_FALSE(run.timed_out) << run.output;
    EXPECT_EQ(run.exit_code, 0) << run.log;
    const std::string file = dir.read_file(PATH);
    for (const char* line : {"x = 20", "y = 30", "width = 640", "height = 360", "maximized = true"}) {
        EXPECT_TRUE(contains_line(file, line)) << line << "\n" << file;
    }
    const auto captures = dir.list("captures");
    ASSERT_EQ(captures.size(), 1u) << run.log;
    const image shot(captures[0]);
    // The option rules this run's window, while the file checked above keeps the stored size,
    // position and maximized flag.
    EXPECT_EQ(shot.width(), 320);
    EXPECT_EQ(shot.height(), 200);
}

// On a 1024 x 768 screen: a stored window size beyond the screen is fitted
// to it when the window is made, and the window's real size is what the
// exit saves; a fixed-step rate beyond 1000 Hz runs at 1000 Hz instead of
// freezing the frames.
TEST(SettingsFile, HugeStoredValuesAreBounded) {
    // The expected 1024 x 768 depends on the size of the screen, so this run gets a display of its
    // own instead of whichever one the tests run under.
    private_display display;
    ASSERT_TRUE(display.ok()) << "Xvfb did not start";
    program_dir dir;
    dir.write_file(PATH, "[window]\nx = 0\ny = 0\nwidth = 32767\nheight = 32767\n"
                         "[simulation]\nfixed_step_hz = 2147483647\n");
    program_options options = with_args({"--quit-at", "3", "--capture-at", "2"});
    options.env.push_back({"DISPLAY", display.name()});
    // If the rate did freeze the frames, the run would end as a timeout, caught by the first check
    // below.
    options.timeout_seconds = 30;
    const program_result run = run_program(dir, options);
    ASSERT_FALSE(run.timed_out) << run.log;
    EXPECT_EQ(run.exit_code, 0) << run.log;
    const auto lines = split_lines(run.log);
    EXPECT_GE(find_line(lines, "WARNING: [ENGINE] Fixed step rate 2147483647 Hz is above 1000 Hz, using 1000 Hz"), 0)
        << run.log;
    EXPECT_GE(find_line(lines, "[ENGINE] Window size 32767x32767 does not fit the display, making it 1024x768"), 0)
        << run.log;
    const auto captures = dir.list("captures");
    ASSERT_EQ(captures.size(), 1u) << run.log;
    const image shot(captures[0]);
    ASSERT_TRUE(shot.ok());
    EXPECT_EQ(shot.width(), 1024);
    EXPECT_EQ(shot.height(), 768);
    const std::string file = dir.read_file(PATH);
    // The two limits are saved differently. The window's fitted size replaces the stored one, but
    // the step rate is bounded only while running, and the file keeps 2147483647 as the user wrote
    // it.
    for (const char* line : {"width = 1024", "height = 768", "fixed_step_hz = 2147483647"}) {
        EXPECT_TRUE(contains_line(file, line)) << line << "\n" << file;
    }
}

// Files as users write them by hand: the window the program opens (its
// first capture's size), what it saves at exit, every settings warning in
// order, and whether the file read is kept beside the saved one.
struct hand_written_row {
    // Becomes part of the test's name, so it must be unique and hold only letters, digits and
    // underscores, as GoogleTest requires.
    const char* name;
    std::string file;
    int width;  // of the window opened
    int height;
    // These lines need only be present, and other lines of the saved file are not checked. The
    // warnings below are compared as a complete list.
    std::vector<std::string> saved;     // lines of the file saved at exit
    std::vector<std::string> warnings;  // every settings warning of the log
    bool kept;                          // the file read kept as the .bak
};

// GoogleTest finds this overload through the row's namespace and prints the name in failure
// messages, instead of the bytes of the struct.
void PrintTo(const hand_written_row& row, std::ostream* out) { *out << row.name; }

const std::vector<hand_written_row> HAND_WRITTEN_ROWS = {
    {"IndentedLines", "[window]\n  width = 1024\n  height = 700\n", 1024, 700, {"width = 1024", "height = 700"}, {},
     false},
    {"IndentedBindingLine", "[input]\njump = Space,\n    Z, pad:a\n", 800, 450, {"jump = Space,"},
     {unused_line(3, "no setting Z, pad in [input]"), SETTINGS_KEPT}, true},
    {"HeightWithUnit", "[window]\nheight = 360px\n", 800, 450, {"height = 450"},
     {"WARNING: [CONFIG] Value \"360px\" of height in [window] is not a positive size, using the default 450", SETTINGS_KEPT},
     true},
    {"HeightZero", "[window]\nheight = 0\n", 800, 450, {"height = 450"},
     {"WARNING: [CONFIG] Value \"0\" of height in [window] is not a positive size, using the default 450", SETTINGS_KEPT}, true},
    {"HeightNegative", "[window]\nheight = -5\n", 800, 450, {"height = 450"},
     {"WARNING: [CONFIG] Value \"-5\" of height in [window] is not a positive size, using the default 450", SETTINGS_KEPT},
     true},
    {"WidthWithLetterO", "[window]\nwidth = 1O24\n", 800, 450, {"width = 800"},
     {"WARNING: [CONFIG] Value \"1O24\" of width in [window] is not a positive size, using the default 800", SETTINGS_KEPT},
     true},
    {"CarriageReturnLineEnds", "[window]\rwidth = 1024\rheight = 700\r[audio]\rsfx_volume = 0.50\r", 1024, 700,
     {"width = 1024", "height = 700", "sfx_volume = 0.50"}, {}, false},
    {"CtrlZAfterAVolume", "[audio]\nsfx_volume = 0.50\x1A", 800, 450, {"sfx_volume = 0.00"},
     {"WARNING: [CONFIG] String to float conversion of sfx_volume in [audio]: Non-numeric characters after the "
      "number: \x1A",
      SETTINGS_KEPT},
     true},
    {"TwoLinesTooLong",
     "[window]\nwidth = 640\n[input]\nleft = A\nright = D\nup = W\ndown = S\n; " + std::string(421, 'c') +
         "\njump = " + std::string(293, 'j') + "\n",
     640, 450, {"width = 640", "left = A", "jump = Space, Z, pad:a"},
     {unused_line(8, LINE_TOO_LONG), unused_line(9, LINE_TOO_LONG), SETTINGS_KEPT}, true},
};

class HandWrittenSettings : public ::testing::TestWithParam<hand_written_row> {};

TEST_P(HandWrittenSettings, OpenTheWindowAndSaveAsRead) {
    const hand_written_row& row = GetParam();
    program_dir dir;
    dir.write_file(PATH, row.file);
    const program_result run = run_program(dir, with_args({"--quit-at", "3", "--capture-at", "2"}));
    ASSERT_FALSE(run.timed_out) << run.output;
    EXPECT_EQ(run.exit_code, 0) << run.log;
    // Compares the complete list, so an empty one demands that the run gave no settings warning at
    // all.
    EXPECT_EQ(config_warnings(run.log), row.warnings) << run.log;
    EXPECT_TRUE(contains_line(run.log, "[CONFIG] Config file saved: config/halvorn-engine.ini")) << run.log;
    const auto captures = dir.list("captures");
    ASSERT_EQ(captures.size(), 1u) << run.log;
    const image shot(captures[0]);
    ASSERT_TRUE(shot.ok());
    EXPECT_EQ(shot.width(), row.width);
    EXPECT_EQ(shot.height(), row.height);
    const std::string saved = dir.read_file(PATH);
    for (const std::string& line : row.saved) EXPECT_TRUE(contains_line(saved, line)) << line << "\n" << saved;
    // Checked in both directions: a file that was read without complaint must not leave a backup
    // either.
    EXPECT_EQ(dir.exists(BACKUP_PATH), row.kept);
    if (row.kept) {
        // The copy must equal the input byte for byte, including the \x1A that ends one of the
        // files.
        EXPECT_EQ(dir.read_file(BACKUP_PATH), row.file);
    }
}

// Names each case after its row, so a failure reads
// Rows/HandWrittenSettings.OpenTheWindowAndSaveAsRead/HeightZero instead of ending in a bare
// index.
INSTANTIATE_TEST_SUITE_P(Rows, HandWrittenSettings, ::testing::ValuesIn(HAND_WRITTEN_ROWS),
                         [](const ::testing::TestParamInfo<hand_written_row>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
