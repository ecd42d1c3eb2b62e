// Start-up, command line, log file and shut-down of the whole program.
#include <gtest/gtest.h>

#include <filesystem>

#include "support/program.h"
#include "support/screen_names.h"

namespace {

// Runs where a failure box must not block: no display and SDL's dummy driver.
program_options failing(std::vector<std::string> args) {
    program_options options;
    options.args = std::move(args);
    options.dummy_video = true;
    // Both variables are removed, as either of them could lead the run to a real display.
    options.unset_env = {"DISPLAY", "WAYLAND_DISPLAY"};
    return options;
}

TEST(Startup, OneFrameRunsAndShutsDownInOrder) {
    program_dir dir;
    const program_result run = run_program(dir, with_args({"--quit-at", "1", "--no-config-save"}));
    ASSERT_FALSE(run.timed_out) << run.output;
    EXPECT_EQ(run.exit_code, 0) << run.log << "\n--- program output ---\n" << run.output;
    const auto lines = split_lines(run.log);
    ASSERT_FALSE(lines.empty());
    // Prefixes instead of whole lines, because several of these lines go on with text that depends
    // on the machine, such as versions and paths. The state changes at the end must run from 1 to
    // 3 and then to 2.
    const char* ordered_prefixes[] = {
        "[ENGINE] SDL3 initialization...", "[ENGINE] SDL3 TTF version: ", "[ENGINE] Base path: ",
        "[ENGINE] Running dir: ",          "[ENGINE] Display scale: ",   "[ENGINE] Window title: Halvorn Engine v0.0.1",
        "[ENGINE] Video driver: x11, renderer: software", "[FONTS] Setting up font: assets/fonts/EuroStyle Normal.ttf",
        "[ENGINE] DEBUG: GAME STATE: 1 -> 3", "[ENGINE] DEBUG: GAME STATE HANDLED: 3",
        "[ENGINE] DEBUG: GAME STATE: 3 -> 2",
    };
    // The index only moves forward, so the prefixes must appear in this order, though other lines
    // may stand between them. If the base path were logged before the TTF version, the search
    // would already have passed it, run to the end of the log and fail with that prefix named.
    size_t at = 0;
    for (const char* prefix : ordered_prefixes) {
        while (at < lines.size() && lines[at].rfind(prefix, 0) != 0) at++;
        ASSERT_LT(at, lines.size()) << "missing or out of order: " << prefix << "\n" << run.log;
    }
    EXPECT_EQ(lines.back(), "[ENGINE] SDL3 shutdown");
    EXPECT_EQ(run.log.find("ERROR: "), std::string::npos) << run.log;
    // With --no-config-save a missing settings file is not created, neither at the start nor at
    // exit.
    EXPECT_FALSE(dir.exists("config/halvorn-engine.ini"));
}

TEST(Startup, HelpPrintsUsageAndExitsZero) {
    for (const char* flag : {"-h", "--help"}) {
        program_dir dir;
        // The unknown --bogus after the flag shows that help wins: the run still exits with 0.
        const program_result run = run_program(dir, failing({flag, "--bogus"}));
        EXPECT_EQ(run.exit_code, 0) << flag;
        EXPECT_NE(run.output.find("Usage: HalvornEngine [options]\n\n  --no-config-save"), std::string::npos)
            << run.output;
        EXPECT_TRUE(dir.exists("halvorn-engine.log"));
        // The log file is there but empty, so --bogus was not even reported.
        EXPECT_EQ(run.log, "");
    }
}

// Started without some standard descriptors, or with a full standard
// output: the log never takes a descriptor's place (it would then hold the
// usage, or every line twice), and a usage that could not be written fails
// the run with the reason in the log; after a bad argument the run fails
// anyway.
TEST(Startup, UsageThatCannotBeWrittenFailsAndStaysOutOfTheLog) {
    const std::string not_written = "ERROR: [ARGS] The usage could not be written: ";
    const std::string unknown = "ERROR: [ARGS] Unknown argument: --frobnicate";
    struct row {
        const char* name;
        const char* arg;
        // Shell syntax: >&- closes standard output and 2>&- standard error, while /dev/full opens
        // normally but fails every write with "No space left on device".
        const char* redirections;
        int exit_code;
        bool usage_shown;  // in the output that is left
        std::vector<std::string> log;
    };
    // The usage goes to standard output even after a bad argument, so only the last row, which
    // closes just standard error, still shows it. Where both messages are expected, the bad
    // argument is logged before the failed write.
    const row rows[] = {
        {"help, output closed", "--help", ">&-", 1, false, {not_written + "Bad file descriptor"}},
        {"help, output and error closed", "--help", ">&- 2>&-", 1, false, {not_written + "Bad file descriptor"}},
        {"help, output full", "--help", ">/dev/full", 1, false, {not_written + "No space left on device"}},
        {"bad argument, output closed", "--frobnicate", ">&-", 1, false,
         {unknown, not_written + "Bad file descriptor"}},
        {"bad argument, output full", "--frobnicate", ">/dev/full", 1, false,
         {unknown, not_written + "No space left on device"}},
        {"bad argument, error closed", "--frobnicate", "2>&-", 1, true, {unknown}},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        program_dir dir;
        program_options options = failing({r.arg});
        options.redirections = r.redirections;
        const program_result run = run_program(dir, options);
        ASSERT_FALSE(run.timed_out);
        EXPECT_EQ(run.exit_code, r.exit_code) << run.output;
        EXPECT_EQ(run.output.find("Usage: HalvornEngine [options]\n\n  --no-config-save") != std::string::npos,
                  r.usage_shown)
            << run.output;
        ASSERT_TRUE(dir.exists("halvorn-engine.log"));
        // Compares the whole log, so usage text that strayed into it or a line written twice fails
        // the row.
        EXPECT_EQ(split_lines(run.log), r.log) << run.log;
    }
}

// A whole run started without any standard descriptor: the log holds each
// line once, and the run ends. Before, the log took descriptor 0 and the X
// server's connection descriptor 2, which then received SDL's own output
// and hung the shut-down.
TEST(Startup, RunsWithoutStandardDescriptors) {
    program_dir dir;
    program_options options = with_args({"--quit-at", "1", "--no-config-save"});
    // Closes descriptors 0, 1 and 2. A newly opened file gets the lowest free number, so without
    // care the program's own files and connections would land on them.
    options.redirections = "<&- >&- 2>&-";
    options.timeout_seconds = 30;
    const program_result run = run_program(dir, options);
    ASSERT_FALSE(run.timed_out) << run.log;
    EXPECT_EQ(run.exit_code, 0) << run.log;
    const auto lines = split_lines(run.log);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.front(), "[ENGINE] SDL3 initialization...");
    EXPECT_EQ(lines.back(), "[ENGINE] SDL3 shutdown");
    int starts = 0;
    // The first line counts itself, so 1 means that it was logged once. A log written twice would
    // give 2.
    for (const std::string& line : lines) starts += line == lines.front();
    EXPECT_EQ(starts, 1) << run.log;
}

TEST(Startup, UnknownScreenListsTheNames) {
    program_dir dir;
    const program_result run = run_program(dir, failing({"--screen", "Main-Menu"}));
    EXPECT_EQ(run.exit_code, 1);
    const auto lines = split_lines(run.log);
    const int error = find_line(lines, "ERROR: [MAIN] Unknown screen: Main-Menu");
    ASSERT_GE(error, 0) << run.log;
    // The list must follow the error directly: its heading at error + 1 and the first name at
    // error + 2.
    ASSERT_EQ(find_line(lines, "Valid --screen names:", error), error + 1) << run.log;
    for (int i = 0; i < 11; i++) {
        // Stops before reading past the end when the log holds fewer names than expected.
        ASSERT_LT(static_cast<size_t>(error + 2 + i), lines.size());
        EXPECT_EQ(lines[error + 2 + i], std::string("  ") + SCREEN_NAMES[i].name);
    }
    EXPECT_EQ(run.log.find("[ENGINE]"), std::string::npos) << "the engine must not start";
}

TEST(Startup, BadCommandLineFailsWithTheArgsMessage) {
    struct row {
        std::vector<std::string> args;
        const char* line;
    };
    // Each row breaks one rule. 4294967297 is 2^32 + 1 and would turn into an acceptable 1 if it
    // were cut to 32 bits, so it must be refused and quoted in full. The size is wrong only in its
    // capital X, the scale of 9 lies just above the range, and --screen ends the command line
    // without its value.
    const row rows[] = {
        {{"--quit-at", "4294967297"}, "ERROR: [ARGS] --quit-at expects a positive number: 4294967297"},
        {{"--window-size", "800X450"}, "ERROR: [ARGS] --window-size expects WxH, e.g. 800x450: 800X450"},
        {{"--ui-scale", "9"}, "ERROR: [ARGS] --ui-scale expects 1 to 8: 9"},
        {{"--screen"}, "ERROR: [ARGS] Missing value for: --screen"},
        {{"--frobnicate"}, "ERROR: [ARGS] Unknown argument: --frobnicate"},
    };
    for (const row& r : rows) {
        program_dir dir;
        const program_result run = run_program(dir, failing(r.args));
        EXPECT_EQ(run.exit_code, 1) << r.line;
        EXPECT_TRUE(contains_line(run.log, r.line)) << run.log;
        // Besides the reason in the log, the usage must appear in the program's output.
        EXPECT_NE(run.output.find("Usage: HalvornEngine [options]"), std::string::npos);
    }
}

TEST(Startup, BadVideoDriverFailsStartup) {
    program_dir dir;
    program_options options = failing({"--quit-at", "1", "--no-config-save"});
    options.env.push_back({"SDL_VIDEO_DRIVER", "no-such-driver"});
    const program_result run = run_program(dir, options);
    ASSERT_FALSE(run.timed_out);
    EXPECT_EQ(run.exit_code, 1);
    const auto lines = split_lines(run.log);
    bool found = false;
    for (const auto& line : lines) {
        // Only the start of the line is compared, because the reason after it is SDL's own text.
        found = found || line.rfind("ERROR: [ENGINE] SDL3 initialization failed, error: ", 0) == 0;
    }
    EXPECT_TRUE(found) << run.log;
    // A start that fails in SDL's initialization must still go through the shut-down and log it
    // last.
    EXPECT_EQ(lines.back(), "[ENGINE] SDL3 shutdown");
}

TEST(Startup, LogFileIsReplacedOnEveryStart) {
    program_dir dir;
    dir.write_file("halvorn-engine.log", "stale line from an earlier run\n");
    // A bad argument is enough here, as it ends the run early and still writes a line to the log.
    const program_result run = run_program(dir, failing({"--frobnicate"}));
    EXPECT_EQ(run.log.find("stale line"), std::string::npos);
    // Without this check an empty log would pass too. The new run's own line shows that the file
    // was written afresh.
    EXPECT_TRUE(contains_line(run.log, "ERROR: [ARGS] Unknown argument: --frobnicate"));
}

// Without a log file (a folder in its place) the run goes on, and a bad
// setting's warning still reaches SDL's own output.
TEST(Startup, WithoutALogFileWarningsStillReachTheOutput) {
    program_dir dir;
    // A folder with the log's name keeps the program from opening its log file there.
    std::filesystem::create_directory(dir.file("halvorn-engine.log"));
    dir.write_file("config/halvorn-engine.ini", "[graphics]\nfps_limit = 60fps\n");
    const program_result run = run_program(dir, with_args({"--quit-at", "1", "--no-config-save"}));
    ASSERT_FALSE(run.timed_out) << run.output;
    EXPECT_EQ(run.exit_code, 0) << run.output;
    // Looks in the captured output instead of run.log, since this run has no log file to read.
    EXPECT_TRUE(contains_line(
        run.output,
        "WARNING: [CONFIG] String to long conversion of fps_limit in [graphics]: Non-numeric characters after the number: fps"))
        << run.output;
    // The program must leave the folder in place and not replace it with a file.
    EXPECT_TRUE(std::filesystem::is_directory(dir.file("halvorn-engine.log")));
}

}  // namespace
