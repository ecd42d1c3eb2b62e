// The Windows program under Wine, for the whole-program harness: its command
// line, the Wine prefix it runs in, and the processes a run leaves.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "support/launch.h"

inline constexpr const char* WINDOWS_PROGRAM_NAME = "HalvornEngine.exe";

// One run's Wine set-up. Every program of one Wine prefix draws on the X
// display that the prefix's first program opened (the prefix's desktop
// window lives there; a program on another display fails on its first
// window). So a run on a display other than the test environment's gets a
// prefix of its own for that run alone: a copy of the environment's
// WINEPREFIX whose Windows folder is hard links, stopped with its wineserver
// and removed when the run ends.
class wine_launch {
public:
    wine_launch() = default;
    ~wine_launch();  // stops and removes the run's own prefix, if it made one
    wine_launch(const wine_launch&) = delete;
    wine_launch& operator=(const wine_launch&) = delete;

    // Prepares the run of the program in program_folder, which launch_wine
    // then starts: its path in *program, and the prefix in env's WINEPREFIX.
    // env is the run's environment, DISPLAY included. False, with the reason
    // in *problem, when the run cannot be made.
    bool prepare(const std::filesystem::path& program_folder, launch_env& env, std::filesystem::path* program,
                 std::string* problem);

private:
    std::filesystem::path own_prefix_;
    std::string home_;  // the run's HOME, which Wine's debugger inherits
};

// Wine's report of an exception that the Windows program did not handle
// ("wine: Unhandled page fault ..."), from the run's output; empty when there
// is none. A crash in a thread other than the main one can leave the exit
// code at 0.
std::string wine_crash_report(const std::string& output);

// Processes whose environment holds the entry (e.g. "HOME=/tmp/x/home"),
// one line each: "<pid> <command line>".
std::vector<std::string> processes_with_environment(const std::string& entry);
