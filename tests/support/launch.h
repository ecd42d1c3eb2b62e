// Processes that the tests start and wait for, bounded in time: the program
// under test, natively or under Wine, and the tools around it (Xvfb,
// xdotool, wineserver). Free of GoogleTest: CTest's emulator for the
// cross-built tests (tests/under_wine.cpp) is built from it too.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <vector>

using launch_env = std::map<std::string, std::string>;
using launch_clock = std::chrono::steady_clock;

// The test process's own environment.
launch_env launch_environment();

// A process to start. Its standard input is /dev/null, and it gets none of
// the caller's other descriptors but those named here.
struct launch_spec {
    std::vector<std::string> argv;  // argv[0] is looked up on the PATH when it holds no '/'
    launch_env env = launch_environment();
    std::filesystem::path working_dir;  // empty: the caller's
    // Standard output and error go to this file; without one standard output
    // goes to output_fd (standard error staying the caller's) or, without
    // that either, both to /dev/null.
    std::filesystem::path output;
    int output_fd = -1;
    int fd3 = -1;            // given to the process as its descriptor 3
    bool own_group = false;  // a process group of its own, killed whole at a time-out
    int address_space_mb = 0;  // when above 0, its address space is limited to it once started
};

// Starts the process: its id, or -1 with the reason in *problem.
pid_t launch_start(const launch_spec& spec, std::string* problem);

struct launch_end {
    int status = 0;          // waitpid's
    bool timed_out = false;  // killed at the deadline
    long max_rss_kb = 0;     // its peak resident memory
};
// Waits for the process to end and kills it at the deadline (or once
// launch_stop was called): with its whole group when group is set, waiting
// then up to 10 s for the group to be gone.
launch_end launch_wait(pid_t pid, launch_clock::time_point deadline, bool group);

// Brings the deadline of every wait, now and later, forward to now: for a
// signal handler (it only sets a flag, which the waits read).
void launch_stop();

// One run of a program to its end.
struct launch_result {
    int exit_code = -1;  // -1 when it timed out, was killed, or gave none (see problem)
    int signal = 0;      // the signal that ended it, when one did
    bool timed_out = false;
    std::string output;   // standard output and error, without the Wine runner's report
    std::string problem;  // why the run gave no exit code, when it did not time out
    long max_rss_kb = 0;
    pid_t pid = -1;  // the last start's, and under Wine its process group's
    int starts = 0;
};

// The native form: runs argv[0], its output read from spec.output once it
// has ended.
launch_result launch_native(const launch_spec& spec, launch_clock::time_point deadline);

// Starts of Wine, in all, while it ends without a byte of output.
inline constexpr int WINE_STARTS = 3;

// A command line that starts Wine (spec.output must be set), run to its end
// and started again, up to WINE_STARTS times in all, only while it ends
// without a byte of output: on a busy machine Wine now and then fails to
// start a process at all, and then nothing of the command ran. (The Wine
// runner writes a line before it starts the program, so a start that ran
// the program is never repeated.)
launch_result launch_wine_started(const launch_spec& spec, launch_clock::time_point deadline);

// The Wine form: runs the Windows program argv[0] (a Unix path) with `wine`
// through the runner (wine_run.c), XInput off, in a process group of its
// own. The exit code is the one of the runner's report; a report that the
// program was killed, a missing or malformed report, or output after it
// gives a problem instead. Output after the report is seen only while it
// comes before Wine's first process, the runner, has ended: the output is
// read then, and a process that the program left behind is not waited for.
// Wine is started again as launch_wine_started says.
launch_result launch_wine(const std::string& wine, const std::filesystem::path& runner, launch_spec spec,
                          launch_clock::time_point deadline);

// What a run's outcome says against a pass: empty only for exit code 0.
std::string launch_failure(const launch_result& run);

// The path of a file on Wine's drive Z:, the root.
std::string windows_path(const std::filesystem::path& path);

// The runner's report (wine_report.h) read from a run's output.
enum class wine_report_state {
    exit_code,  // the report of an exit code is the output's last line
    killed,     // the report of a kill is
    missing,    // no line begins as a report
    malformed,  // the last such line holds no decimal number that fits, or no line end
    followed,   // output came after the report
};
struct wine_report {
    wine_report_state state = wine_report_state::missing;
    std::uint32_t exit_code = 0;  // with state exit_code
    int signal = 0;               // with state killed
    // The output without the runner's lines: its line before the program ran,
    // and the report's with the line end before it.
    std::string output;
    std::string line;  // the report's line, or for followed what came after it
};
wine_report wine_report_read(std::string_view output);
