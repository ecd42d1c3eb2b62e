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
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "support/launch.h"

int main(int argc, char** argv) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: %s WINE RUNNER PROGRAM [ARGUMENTS...]\n", argv[0]);
        return 2;
    }
    std::string output = (std::filesystem::temp_directory_path() / "halvorn-under-wine-XXXXXX").string();
    const int fd = mkstemp(output.data());
    if (fd < 0) {
        std::perror("halvorn_under_wine: mkstemp");
        return 1;
    }
    close(fd);
    launch_spec spec;
    spec.argv.assign(argv + 3, argv + argc);
    spec.output = output;
    const launch_result run = launch_wine(argv[1], argv[2], spec, launch_clock::time_point::max());
    std::filesystem::remove(output);
    std::fwrite(run.output.data(), 1, run.output.size(), stdout);
    std::fflush(stdout);
    const std::string failure = launch_failure(run);
    if (failure.empty()) return 0;
    std::fprintf(stderr, "halvorn_under_wine: %s: %s\n", argv[3], failure.c_str());
    return 1;
}
