// The Windows build's program for the whole-program harness: the cross
// build's program folder, run under Wine (support/wine.h).
#pragma once

#include <chrono>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "support/program.h"

inline program_options windows_program(std::vector<std::string> args = {}) {
    program_options options = with_args(std::move(args));
    options.windows_program_dir = HALVORN_WINDOWS_PROGRAM_DIR;
    return options;
}

// The log's "ERROR: " lines, each with its line end; empty when there are none.
inline std::string error_lines(const std::string& log) {
    std::string errors;
    for (const std::string& line : split_lines(log)) {
        if (line.rfind("ERROR: ", 0) == 0) errors += line + "\n";
    }
    return errors;
}

// Waits until the log holds the line at least `count` times.
inline bool wait_for_log_count(const program_dir& dir, const std::string& line, int count, int timeout_seconds = 30) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(timeout_seconds);
    while (std::chrono::steady_clock::now() < deadline) {
        int found = 0;
        for (const std::string& logged : split_lines(dir.read_file("halvorn-engine.log"))) found += logged == line;
        if (found >= count) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
}

// The text with "\r\n" for every "\n": text written through a text-mode
// stream on Windows, such as standard output.
inline std::string windows_line_ends(const std::string& text) {
    std::string out;
    for (char c : text) {
        if (c == '\n') out += '\r';
        out += c;
    }
    return out;
}
