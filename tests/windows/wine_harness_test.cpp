// The harness's runs of the Windows program: a run that cannot be made fails
// its test with the reason, a start that Wine drops before the program runs
// is tried again, and a run that times out leaves no process.
#include <gtest/gtest.h>
#include <gtest/gtest-spi.h>

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "support/input_driver.h"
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

// Stands in for Wine on the PATH: ends at once without a byte of output for
// its first `fails` calls, as Wine now and then does on a busy machine, then
// hands over to the real one. Each call adds a line to "calls".
struct failing_wine {
    explicit failing_wine(const program_dir& dir, int fails) : old_path(std::getenv("PATH")) {
        std::string real;
        for (size_t at = 0; real.empty() && at <= old_path.size();) {
            const size_t end = std::min(old_path.find(':', at), old_path.size());
            const std::filesystem::path candidate = std::filesystem::path(old_path.substr(at, end - at)) / "wine";
            if (access(candidate.c_str(), X_OK) == 0) real = candidate.string();
            at = end + 1;
        }
        const std::string calls = dir.file("calls").string();
        dir.write_file("fake/wine", "#!/bin/sh\nn=$(cat '" + calls + "' 2>/dev/null | wc -l)\necho call >>'" + calls +
                                        "'\nif [ \"$n\" -lt " + std::to_string(fails) + " ]; then exit 5; fi\nexec '" +
                                        real + "' \"$@\"\n");
        chmod(dir.file("fake/wine").c_str(), 0755);
        // The harness finds Wine through its own PATH.
        setenv("PATH", (dir.file("fake").string() + ":" + old_path).c_str(), 1);
    }
    ~failing_wine() { setenv("PATH", old_path.c_str(), 1); }
    std::string old_path;
};

// Such a start is tried again, three times in all: the program never ran.
TEST(WineRunStart, AStartWithoutOutputIsTriedAgainThreeTimesInAll) {
    const struct {
        int fails;
        int calls;
        int exit_code;
    } rows[] = {{1, 2, 0}, {5, 3, 5}};
    for (const auto& r : rows) {
        program_dir dir;
        const failing_wine wine(dir, r.fails);
        const program_result run = run_program(dir, windows_program({"--quit-at", "1", "--no-config-save"}));
        EXPECT_FALSE(run.timed_out);
        EXPECT_EQ(run.exit_code, r.exit_code) << r.fails << "\n" << run.output;
        EXPECT_EQ(split_lines(dir.read_file("calls")).size(), static_cast<size_t>(r.calls)) << r.fails;
        if (r.exit_code == 0) {
            EXPECT_NE(run.log.find("[ENGINE] SDL3 shutdown"), std::string::npos) << run.log;
        }
    }
}

}  // namespace
