// CTest's emulator for the cross-built test programs, a native program:
//
//   halvorn_under_wine WINE RUNNER PROGRAM [ARGUMENTS...]
//
// runs PROGRAM under Wine through the launcher's Wine form (support/launch.h)
// and ends with 0 only on the runner's report of exit code 0; otherwise it
// says why on its standard error and ends with 1. The program's output goes
// through a file and reaches CTest once the program has ended: Wine starts
// its background processes (its services, the desktop) from the first
// program that needs them, and they keep that program's standard output and
// error open for as long as Wine runs; given CTest's pipe, they would make
// CTest wait for the test long after it ended.
//
// The file has no name from the start, so that no end of this program
// leaves it behind. Ended by SIGTERM, SIGINT or SIGHUP, this program kills
// Wine's process group first. At a time-out CTest kills this program and
// its descendants at once (SIGKILL); the runner keeps the program among them.
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "support/launch.h"

namespace {

volatile sig_atomic_t stopped_by = 0;

void stop(int signal) {
    stopped_by = signal;
    launch_stop();
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: %s WINE RUNNER PROGRAM [ARGUMENTS...]\n", argv[0]);
        return 2;
    }
    std::string output = (std::filesystem::temp_directory_path() / "halvorn-under-wine-XXXXXX").string();
    const int fd = mkstemp(output.data());
    if (fd < 0 || unlink(output.c_str()) != 0) {
        std::perror("halvorn_under_wine: a temporary file");
        return 1;
    }
    struct sigaction action = {};
    action.sa_handler = stop;
    for (const int signal : {SIGTERM, SIGINT, SIGHUP}) sigaction(signal, &action, nullptr);
    launch_spec spec;
    spec.argv.assign(argv + 3, argv + argc);
    // Opened again by Wine's start, and read back, through the descriptor.
    spec.output = "/proc/self/fd/" + std::to_string(fd);
    const launch_result run = launch_wine(argv[1], argv[2], spec, launch_clock::time_point::max());
    std::fwrite(run.output.data(), 1, run.output.size(), stdout);
    std::fflush(stdout);
    if (stopped_by) {
        std::fprintf(stderr, "halvorn_under_wine: %s: ended by signal %d (%s): killed Wine's process group\n", argv[3],
                     static_cast<int>(stopped_by), strsignal(stopped_by));
        return 1;
    }
    const std::string failure = launch_failure(run);
    if (failure.empty()) return 0;
    std::fprintf(stderr, "halvorn_under_wine: %s: %s\n", argv[3], failure.c_str());
    return 1;
}
