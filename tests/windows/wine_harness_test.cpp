// The harness's runs of the Windows program: a run that cannot be made fails
// its test with the reason, a run passes only on the Wine runner's report of
// exit code 0 from a program that ended by itself, a start that Wine drops
// before the program runs is tried again and no other, and a run that times
// out, in the harness or in CTest, leaves no process.
#include <gtest/gtest.h>
#include <gtest/gtest-spi.h>

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "support/input_driver.h"
#include "support/launch.h"
#include "support/program.h"
#include "support/wine.h"
#include "windows/windows_program.h"

namespace {

struct missing_row {
    const char* name;
    void (*arrange)(const program_dir& dir, program_options* options);
    const char* reason;  // a part of the failure's message
};

void point_wine_at(const program_dir& dir, const char* folder, program_options* options) {
    options->env.push_back({"WINEPREFIX", dir.file(folder).string()});
}

const missing_row MISSING_ROWS[] = {
    {"no_prefix_named", [](const program_dir&, program_options* o) { o->unset_env = {"WINEPREFIX"}; },
     "WINEPREFIX is not set"},
    {"no_program",
     [](const program_dir& dir, program_options* o) {
         std::filesystem::create_directories(dir.file("empty"));
         o->windows_program_dir = dir.file("empty");
     },
     "no Windows program at"},
    {"not_a_prefix",
     [](const program_dir& dir, program_options* o) {
         std::filesystem::create_directories(dir.file("empty"));
         point_wine_at(dir, "empty", o);
     },
     "is not a Wine prefix"},
    {"crash_dialog_on",
     [](const program_dir& dir, program_options* o) {
         dir.write_file("prefix/system.reg", "WINE REGISTRY Version 2\n");
         dir.write_file("prefix/user.reg", "WINE REGISTRY Version 2\n\n[Software\\\\Wine\\\\WineDbg] 1\n");
         point_wine_at(dir, "prefix", o);
     },
     "shows Wine's crash dialog"},
};

void PrintTo(const missing_row& row, std::ostream* out) { *out << row.name; }

class WineRunMissing : public ::testing::TestWithParam<missing_row> {};

TEST_P(WineRunMissing, FailsTheTestWithTheReason) {
    program_dir dir;
    program_options options = windows_program({"--quit-at", "1", "--no-config-save"});
    GetParam().arrange(dir, &options);
    program_result run;
    EXPECT_NONFATAL_FAILURE(run = run_program(dir, options), GetParam().reason);
    EXPECT_EQ(run.exit_code, -1);
    EXPECT_EQ(run.pid, -1) << "nothing may start";
    EXPECT_NE(run.output.find(GetParam().reason), std::string::npos) << run.output;
}

INSTANTIATE_TEST_SUITE_P(EachPiece, WineRunMissing, ::testing::ValuesIn(MISSING_ROWS),
                         [](const auto& info) { return std::string(info.param.name); });

struct time_out_row {
    const char* name;
    bool own_display;  // and so a Wine prefix of its own
};

void PrintTo(const time_out_row& row, std::ostream* out) { *out << row.name; }

// Wine's own processes of a prefix: its wineserver, and the services that the
// first program starts in C:\windows\system32. They serve the prefix's next
// programs and end a few seconds after its last one.
bool serves_the_prefix(const std::string& process) {
    return process.find("wineserver") != std::string::npos ||
           process.find(" C:\\windows\\system32\\") != std::string::npos;
}

class WineTimeOut : public ::testing::TestWithParam<time_out_row> {};

// Started without "--quit-at", the program runs until the harness kills it.
TEST_P(WineTimeOut, LeavesNoProcessBehind) {
    std::unique_ptr<private_display> display;
    program_dir dir;
    program_options options = windows_program({"--no-config-save"});
    options.timeout_seconds = 15;
    if (GetParam().own_display) {
        display = std::make_unique<private_display>();
        ASSERT_TRUE(display->ok()) << "Xvfb did not start";
        options.env.push_back({"DISPLAY", display->name()});
    }
    running_program program(dir, options);
    EXPECT_TRUE(wait_for_log_line(dir, "[ENGINE] DEBUG: GAME STATE HANDLED: 3", 15)) << "the menu did not start";
    const program_result& run = program.finish();
    EXPECT_TRUE(run.timed_out) << run.log;
    ASSERT_GT(run.pid, 0);
    errno = 0;
    EXPECT_EQ(kill(-run.pid, 0), -1) << "the program's process group is still there";
    EXPECT_EQ(errno, ESRCH);
    std::string left;
    for (const std::string& process : processes_with_environment("HOME=" + dir.file("home").string())) {
        if (GetParam().own_display || !serves_the_prefix(process)) left += process + "\n";
    }
    EXPECT_EQ(left, "");
}

INSTANTIATE_TEST_SUITE_P(EachPrefix, WineTimeOut,
                         ::testing::Values(time_out_row{"test_display_shared_prefix", false},
                                           time_out_row{"own_display_own_prefix", true}),
                         [](const auto& info) { return std::string(info.param.name); });

// The runner's lines read from a run's output: only a whole last line of a
// 32-bit decimal code gives an exit code (of a signal number, a kill), and
// neither the runner's line before the program ran nor the line end before
// the report is the program's.
TEST(WineReport, ReadsOnlyAWholeLastLineOf32Bits) {
    const std::string S = "halvorn-wine-run: starting the program\n";
    const std::string R = "halvorn-wine-run: exit code ";
    const std::string K = "halvorn-wine-run: killed by signal ";
    const struct {
        std::string output;
        wine_report_state state;
        std::uint32_t number;  // the exit code, or the signal of a kill
        std::string rest;      // the output without the runner's lines
    } rows[] = {
        {"", wine_report_state::missing, 0, ""},
        {"ran\n", wine_report_state::missing, 0, "ran\n"},
        {"ran " + R + "0\n", wine_report_state::missing, 0, "ran " + R + "0\n"},
        {S + "ran\n", wine_report_state::missing, 0, "ran\n"},
        {R + "0\n", wine_report_state::exit_code, 0, ""},
        {S + "\n" + R + "0\n", wine_report_state::exit_code, 0, ""},
        {S + "ran\n\n" + R + "1\n", wine_report_state::exit_code, 1, "ran\n"},
        {S + "no line end\n" + R + "0\n", wine_report_state::exit_code, 0, "no line end"},
        {"wine: a warning\n" + S + "ran\n\n" + R + "0\n", wine_report_state::exit_code, 0, "wine: a warning\nran\n"},
        {R + "256\n", wine_report_state::exit_code, 256, ""},
        {R + "3221225477\n", wine_report_state::exit_code, 0xC0000005u, ""},
        {R + "4294967295\n", wine_report_state::exit_code, 0xFFFFFFFFu, ""},
        {R + "1\n\n" + R + "0\n", wine_report_state::exit_code, 0, R + "1\n"},
        {R + "4294967296\n", wine_report_state::malformed, 0, ""},
        {R + "-1\n", wine_report_state::malformed, 0, ""},
        {R + "+1\n", wine_report_state::malformed, 0, ""},
        {R + "0x5\n", wine_report_state::malformed, 0, ""},
        {R + "\n", wine_report_state::malformed, 0, ""},
        {R + "0\r\n", wine_report_state::malformed, 0, ""},
        {"ran\n\n" + R + "0", wine_report_state::malformed, 0, "ran\n"},
        {"\n" + R + "0\nlate\n", wine_report_state::followed, 0, "late\n"},
        {S + "ran\n\n" + K + "9\n", wine_report_state::killed, 9, "ran\n"},
        {"\n" + R + "0\n\n" + K + "15\n", wine_report_state::killed, 15, "\n" + R + "0\n"},
        {K + "9 \n", wine_report_state::malformed, 0, ""},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.output);
        const wine_report report = wine_report_read(r.output);
        EXPECT_EQ(report.state, r.state);
        if (r.state == wine_report_state::exit_code) {
            EXPECT_EQ(report.exit_code, r.number);
        }
        if (r.state == wine_report_state::killed) {
            EXPECT_EQ(static_cast<std::uint32_t>(report.signal), r.number);
        }
        EXPECT_EQ(report.output, r.rest);
    }
}

// Stands in for Wine: a shell script that adds a line to "calls" at each
// start, with $n the number of earlier starts and $real the real Wine (found
// on the PATH) to hand over to.
struct stand_in_wine {
    stand_in_wine(const program_dir& dir, const std::string& commands) : path(dir.file("fake/wine")) {
        std::string real;
        const std::string search = std::getenv("PATH");
        for (size_t at = 0; real.empty() && at <= search.size();) {
            const size_t end = std::min(search.find(':', at), search.size());
            const std::filesystem::path candidate = std::filesystem::path(search.substr(at, end - at)) / "wine";
            if (access(candidate.c_str(), X_OK) == 0) real = candidate.string();
            at = end + 1;
        }
        const std::string calls = dir.file("calls").string();
        dir.write_file("fake/wine", "#!/bin/sh\nreal='" + real + "'\nn=$(cat '" + calls + "' 2>/dev/null | wc -l)\n" +
                                        "echo call >>'" + calls + "'\n" + commands + "\n");
        chmod(path.c_str(), 0755);
    }
    std::filesystem::path path;
};

size_t starts(const program_dir& dir) { return split_lines(dir.read_file("calls")).size(); }

// The Wine form's outcome for each way Wine and the runner can end: only a
// report of exit code 0 passes, and only a Wine that printed nothing, not
// even the runner's line before it starts the program, is started again.
TEST(WineRunOutcome, PassesOnlyOnAReportOfExitCodeZero) {
    const std::string REPORT = "printf '\\nhalvorn-wine-run: exit code %s\\n' ";
    const struct {
        const char* name;
        std::string commands;  // the stand-in Wine's
        int starts;
        int exit_code;
        std::string output;
        std::string failure;  // a part of launch_failure's text; empty for a pass
    } rows[] = {
        {"silent every time", "exit 0", 3, -1, "", "Wine ended 3 times without a byte of output"},
        {"silent twice, then a report of 0", "[ \"$n\" -lt 2 ] && exit 5\necho ran\n" + REPORT + "0 >&2", 3, 0,
         "ran\n", ""},
        {"the runner's first line, then silence",
         "printf 'halvorn-wine-run: starting the program\\n'\nexit 1", 1, -1, "",
         "no report of the program's exit code"},
        {"a report of 0", "echo ran\n" + REPORT + "0", 1, 0, "ran\n", ""},
        {"a report of 0 after output without a line end", "printf 'no line end'\n" + REPORT + "0", 1, 0,
         "no line end", ""},
        {"a report of 256", "echo ran\n" + REPORT + "256", 1, 256, "ran\n", "exit code 256 (0x00000100)"},
        {"a report of an access violation", REPORT + "3221225477", 1, static_cast<int>(0xC0000005u), "",
         "exit code 3221225477 (0xC0000005)"},
        {"a report of a kill", "echo ran\nprintf '\\nhalvorn-wine-run: killed by signal 9\\n'", 1, -1, "ran\n",
         "the program was killed by signal 9 (Killed): it did not end by itself"},
        {"exit 0 without a report", "echo ran", 1, -1, "ran\n", "no report of the program's exit code"},
        {"a report Wine's kill cut short", "echo ran\nprintf '\\nhalvorn-wine-run: exit code 0'\nkill -9 $$", 1, -1,
         "ran\n", "malformed report"},
        {"output after the report", REPORT + "0\necho late", 1, -1, "late\n",
         "output after the Wine runner's report, from a process that outlived the program: \"late\""},
        {"a report of 0 and Wine killed", REPORT + "0\nkill -9 $$", 1, 0, "", ""},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        program_dir dir;
        const stand_in_wine wine(dir, r.commands);
        launch_spec spec;
        spec.argv = {(std::filesystem::path(HALVORN_WINDOWS_PROGRAM_DIR) / WINDOWS_PROGRAM_NAME).string()};
        spec.output = dir.file("output");
        const launch_result run =
            launch_wine(wine.path, HALVORN_WINE_RUN_PATH, spec, launch_clock::now() + std::chrono::seconds(30));
        EXPECT_FALSE(run.timed_out);
        EXPECT_EQ(run.starts, r.starts);
        EXPECT_EQ(starts(dir), static_cast<size_t>(r.starts));
        EXPECT_EQ(run.exit_code, r.exit_code);
        EXPECT_EQ(run.output, r.output);
        const std::string failure = launch_failure(run);
        if (r.failure.empty()) {
            EXPECT_EQ(failure, "");
        } else {
            EXPECT_NE(failure.find(r.failure), std::string::npos) << failure;
        }
    }
}

// Through the harness, with the real Wine behind a stand-in that drops its
// first starts (ends at once without a byte of output, as Wine now and then
// does on a busy machine): such a start is tried again, three times in all,
// and a run fails the test when no start ran the program; a program that ran
// and failed (a failed start, whose box the dummy video driver answers at
// once) runs once.
TEST(WineRunStart, OnlyAStartWithoutOutputIsTriedAgain) {
    const struct {
        int drops;
        std::vector<std::string> args;
        bool dummy_video;
        int starts;
        int exit_code;
        const char* failure;  // a part of the harness's failure, or null for none
    } rows[] = {
        {1, {"--quit-at", "1", "--no-config-save"}, false, 2, 0, nullptr},
        {0, {"--frobnicate"}, true, 1, 1, nullptr},
        {5, {"--quit-at", "1", "--no-config-save"}, false, 3, -1, "Wine ended 3 times without a byte of output"},
    };
    const std::string old_path = std::getenv("PATH");
    for (const auto& r : rows) {
        SCOPED_TRACE(r.drops);
        program_dir dir;
        const stand_in_wine wine(dir, "[ \"$n\" -lt " + std::to_string(r.drops) + " ] && exit 5\nexec \"$real\" \"$@\"");
        // The harness finds Wine through its own PATH.
        setenv("PATH", (wine.path.parent_path().string() + ":" + old_path).c_str(), 1);
        program_options options = windows_program(r.args);
        options.dummy_video = r.dummy_video;
        ::testing::TestPartResultArray failures;
        program_result run;
        {
            const ::testing::ScopedFakeTestPartResultReporter reporter(
                ::testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &failures);
            run = run_program(dir, options);
        }
        setenv("PATH", old_path.c_str(), 1);
        EXPECT_FALSE(run.timed_out);
        EXPECT_EQ(run.exit_code, r.exit_code) << run.output;
        EXPECT_EQ(starts(dir), static_cast<size_t>(r.starts));
        ASSERT_EQ(failures.size(), r.failure ? 1 : 0);
        if (r.failure) {
            EXPECT_NE(std::string(failures.GetTestPartResult(0).message()).find(r.failure), std::string::npos);
        }
        if (r.exit_code == 0) {
            EXPECT_NE(run.log.find("[ENGINE] SDL3 shutdown"), std::string::npos) << run.log;
        }
    }
}

// The processes of a run, found by its HOME, whose command line holds the
// text: "<pid> <command line>" each.
std::vector<std::string> run_processes(const std::string& home, const std::string& holding) {
    std::vector<std::string> found;
    for (const std::string& process : processes_with_environment("HOME=" + home)) {
        if (process.find(holding) != std::string::npos) found.push_back(process);
    }
    return found;
}

// The command line of one of run_processes' lines.
std::string command_of(const std::string& process) { return process.substr(process.find(' ') + 1); }

// Waits up to a minute for the file to hold something.
bool wait_for_file(const std::filesystem::path& path) {
    const auto deadline = launch_clock::now() + std::chrono::seconds(60);
    std::error_code error;
    while (!(std::filesystem::exists(path, error) && std::filesystem::file_size(path, error) > 0)) {
        if (launch_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

enum class kill_target { none, program, runner_and_program };

// The real Wine and runner with the stand-in program (support/wine_stand_in.c):
// a program whose Linux process is killed fails and says so, though Wine then
// gives it exit code 0; a start that ran, however silent, is not repeated; and
// output without a final line end passes, however long.
TEST(WineRunEnd, PassesOnlyAProgramThatEndedByItself) {
    const std::string program = windows_path(HALVORN_WINE_STAND_IN_PATH);
    const std::string MARK = "(the file of its starts)";
    const struct {
        const char* name;
        std::vector<std::string> steps;  // the stand-in's
        kill_target kill;  // once it has marked its start
        int signal;
        std::string output;
        const char* failure;  // a part of launch_failure's text, or null for a pass
    } rows[] = {
        {"killed by SIGKILL", {"line", "hello", "mark", MARK, "sleep", "30000"}, kill_target::program, SIGKILL,
         "hello\n", "the program was killed by signal 9 (Killed): it did not end by itself"},
        {"killed by SIGTERM", {"line", "hello", "mark", MARK, "sleep", "30000"}, kill_target::program, SIGTERM,
         "hello\n", "the program was killed by signal 15 (Terminated): it did not end by itself"},
        {"silent, killed with its runner", {"mark", MARK, "sleep", "30000"}, kill_target::runner_and_program, SIGKILL,
         "", "no report of the program's exit code from the Wine runner (Wine was killed by signal 9)"},
        {"no final line end", {"mark", MARK, "text", "no line end"}, kill_target::none, 0, "no line end", nullptr},
        {"100 MB without a final line end", {"mark", MARK, "bytes", "100000000"}, kill_target::none, 0,
         std::string(100000000, 'x'), nullptr},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        program_dir dir;
        const std::string home = dir.file("home").string();
        launch_spec spec;
        spec.argv = {HALVORN_WINE_STAND_IN_PATH};
        for (const std::string& step : r.steps) spec.argv.push_back(step == MARK ? dir.file("starts").string() : step);
        spec.env["HOME"] = home;
        spec.output = dir.file("output");
        std::string killed;
        std::thread killer([&] {
            if (r.kill == kill_target::none || !wait_for_file(dir.file("starts"))) return;
            for (const std::string& process : run_processes(home, program)) {
                const bool the_program = command_of(process).rfind(program, 0) == 0;
                if (!the_program && r.kill != kill_target::runner_and_program) continue;
                kill(std::stoi(process), r.signal);
                killed += process + "\n";
            }
        });
        const launch_result run =
            launch_wine("wine", HALVORN_WINE_RUN_PATH, spec, launch_clock::now() + std::chrono::seconds(60));
        killer.join();
        if (r.kill != kill_target::none) {
            EXPECT_EQ(split_lines(killed).size(), r.kill == kill_target::program ? 1u : 2u) << killed;
        }
        EXPECT_FALSE(run.timed_out);
        EXPECT_EQ(run.starts, 1);
        EXPECT_EQ(dir.read_file("starts"), "ran\n") << "the stand-in did not run once";
        EXPECT_TRUE(run.output == r.output) << run.output.size() << " bytes: " << run.output.substr(0, 200);
        const std::string failure = launch_failure(run);
        if (r.failure) {
            EXPECT_NE(failure.find(r.failure), std::string::npos) << failure;
        } else {
            EXPECT_EQ(failure, "");
        }
    }
}

// A CTest test that runs the stand-in through the emulator of the cross
// build, asleep past CTest's time-out, which ends it: CTest kills the emulator
// and its descendants, among which the runner keeps the program, so that no
// process of the test is left; and the file that takes the program's output
// has no name, so that no end of the emulator can leave it behind.
TEST(WineCTestTimeOut, LeavesNoProcessAndNoFile) {
    program_dir dir;
    const std::string home = dir.file("home").string();
    const std::string program = windows_path(HALVORN_WINE_STAND_IN_PATH);
    dir.write_file("project/CMakeLists.txt",
                   "cmake_minimum_required(VERSION 3.25)\nproject(sleeper NONE)\nenable_testing()\n"
                   "add_test(NAME sleeper COMMAND \"" HALVORN_UNDER_WINE_PATH "\" wine \"" HALVORN_WINE_RUN_PATH
                   "\" \"" HALVORN_WINE_STAND_IN_PATH "\" mark \"" + dir.file("starts").string() +
                   "\" sleep 600000)\n"
                   "set_tests_properties(sleeper PROPERTIES TIMEOUT 15 ENVIRONMENT HOME=" + home + ")\n");
    launch_spec configure;
    configure.argv = {HALVORN_CMAKE_PATH, "-S", dir.file("project").string(), "-B", dir.file("build").string()};
    configure.output = dir.file("configure.txt");
    const launch_result configured = launch_native(configure, launch_clock::now() + std::chrono::seconds(120));
    ASSERT_EQ(configured.exit_code, 0) << configured.output;

    launch_spec ctest;
    ctest.argv = {HALVORN_CTEST_PATH};
    ctest.working_dir = dir.file("build");
    ctest.output = dir.file("ctest.txt");
    std::string problem;
    const pid_t pid = launch_start(ctest, &problem);
    ASSERT_GT(pid, 0) << problem;
    const bool started = wait_for_file(dir.file("starts"));
    std::string output_file;
    for (const std::string& process : run_processes(home, program)) {
        if (command_of(process).rfind(program, 0) != 0) continue;
        char target[4096] = {};
        const std::string link = "/proc/" + std::to_string(std::stoi(process)) + "/fd/1";
        if (readlink(link.c_str(), target, sizeof target - 1) > 0) output_file = target;
    }
    const launch_end end = launch_wait(pid, launch_clock::now() + std::chrono::seconds(120), false);
    const std::string report = dir.read_file("ctest.txt");
    EXPECT_TRUE(started) << "the stand-in did not start before CTest's time-out\n" << report;
    EXPECT_FALSE(end.timed_out);
    EXPECT_NE(report.find("sleeper (Timeout)"), std::string::npos) << report;
    EXPECT_NE(output_file.find("halvorn-under-wine-"), std::string::npos) << output_file;
    EXPECT_NE(output_file.find(" (deleted)"), std::string::npos) << output_file;
    // Killed processes may take a moment to go.
    std::string left;
    const auto gone_by = launch_clock::now() + std::chrono::seconds(10);
    do {
        left.clear();
        for (const std::string& process : processes_with_environment("HOME=" + home)) {
            if (!serves_the_prefix(process)) left += process + "\n";
        }
        if (!left.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    } while (!left.empty() && launch_clock::now() < gone_by);
    EXPECT_EQ(left, "");
}

// The emulator ended by SIGTERM (as timeout(1) ends a command) or SIGINT
// (Ctrl-C, which reaches the emulator but not Wine's process group) kills
// Wine's process group before it ends, and says so.
TEST(WineEmulatorSignal, KillsWinesProcessGroupFirst) {
    for (const int signal : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(strsignal(signal));
        program_dir dir;
        const std::string home = dir.file("home").string();
        launch_spec spec;
        spec.argv = {HALVORN_UNDER_WINE_PATH, "wine", HALVORN_WINE_RUN_PATH, HALVORN_WINE_STAND_IN_PATH, "mark",
                     dir.file("starts").string(), "sleep", "600000"};
        spec.env["HOME"] = home;
        spec.output = dir.file("output");
        std::string problem;
        const pid_t pid = launch_start(spec, &problem);
        ASSERT_GT(pid, 0) << problem;
        EXPECT_TRUE(wait_for_file(dir.file("starts"))) << "the stand-in did not start";
        kill(pid, signal);
        const launch_end end = launch_wait(pid, launch_clock::now() + std::chrono::seconds(60), false);
        const std::string output = dir.read_file("output");
        EXPECT_FALSE(end.timed_out);
        EXPECT_TRUE(WIFEXITED(end.status) && WEXITSTATUS(end.status) == 1) << end.status;
        EXPECT_NE(output.find(": ended by signal " + std::to_string(signal) + " (" + strsignal(signal) +
                              "): killed Wine's process group"),
                  std::string::npos)
            << output;
        std::string left;
        for (const std::string& process : processes_with_environment("HOME=" + home)) {
            if (!serves_the_prefix(process)) left += process + "\n";
        }
        EXPECT_EQ(left, "");
    }
}

}  // namespace
