// Whole-program test harness: runs the real executable in a temporary
// working directory with its own HOME, bounded in time.
#pragma once

#include <gtest/gtest.h>
#include <SDL3/SDL.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

// The exit code the sanitizers give a program they found at fault, so that a
// report on a path that exits with 1 anyway cannot pass for that exit.
inline constexpr int SANITIZER_EXIT_CODE = 97;

struct program_result {
    int exit_code = -1;      // the process's exit code; -1 when killed or timed out
    bool timed_out = false;
    bool sanitizer_report = false;  // a sanitizer reported a fault of the program
    std::string output;      // standard output and standard error together
    std::string log;         // halvorn-engine.log, empty when missing
    // Peak resident memory in KiB, as the kernel gives it at the end: the
    // program's, or the test process's when it started the program, if that
    // was larger.
    long max_rss_kb = 0;
    // The process's id; for a Windows program also its process group's.
    int pid = -1;
};

// One temporary working directory; removed on destruction.
class program_dir {
public:
    program_dir();
    ~program_dir();
    program_dir(const program_dir&) = delete;
    program_dir& operator=(const program_dir&) = delete;

    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path file(const std::string& relative) const { return path_ / relative; }
    void write_file(const std::string& relative, const std::string& content) const;
    std::string read_file(const std::string& relative) const;
    bool exists(const std::string& relative) const;
    // Files directly inside a folder of the working directory, sorted.
    std::vector<std::filesystem::path> list(const std::string& relative) const;

private:
    std::filesystem::path path_;
};

struct program_options {
    std::vector<std::string> args;
    std::vector<std::pair<std::string, std::string>> env;  // added to or replacing the defaults
    std::vector<std::string> unset_env;                    // removed from the environment
    int timeout_seconds = 60;
    bool dummy_video = false;  // SDL's dummy video driver: failure boxes return at once
    // When above 0, the program may use at most this much memory: its address
    // space is limited to it, or, under AddressSanitizer (which reserves far
    // more address space than it uses), its resident memory.
    int memory_limit_mb = 0;
    // Shell redirections applied to the program's standard descriptors as it
    // starts, e.g. ">&-" to start it without a standard output. Native only.
    std::string redirections;
    // Runs a link to the executable placed in the working directory, so that
    // title storage (the executable's folder) reads that folder's assets too.
    bool program_in_dir = false;
    // When set, runs the Windows program of this folder under Wine instead
    // (support/wine.h: the prefix comes from WINEPREFIX), with the same
    // environment and SDL's windows video driver, in a process group of its
    // own that a time-out kills whole. Not with memory_limit_mb,
    // program_in_dir or redirections.
    std::filesystem::path windows_program_dir;
};

// Options that only set the arguments.
program_options with_args(std::vector<std::string> args);

// Runs the program to its end. A sanitizer report from it fails the running
// test, whatever the exit code.
program_result run_program(const program_dir& dir, const program_options& options);

// Lines of a text, without their line ends.
std::vector<std::string> split_lines(const std::string& text);
// Index of the first line equal to want at or after from, or -1.
int find_line(const std::vector<std::string>& lines, const std::string& want, int from = 0);
bool contains_line(const std::string& text, const std::string& want);

// A loaded PNG or JPEG capture as RGBA8888 pixels; null on failure.
struct image {
    SDL_Surface* surface = nullptr;
    explicit image(const std::filesystem::path& path);
    ~image();
    image(const image&) = delete;
    image& operator=(const image&) = delete;
    bool ok() const { return surface != nullptr; }
    int width() const { return surface ? surface->w : 0; }
    int height() const { return surface ? surface->h : 0; }
    SDL_Color at(int x, int y) const;
};

bool same_colour(SDL_Color a, SDL_Color b);
// Whether two images have the same size and every pixel the same.
bool same_pixels(const image& a, const image& b);
// Whether the pixel at (x, y) has the colour's r, g and b; a failure names
// the colour found.
::testing::AssertionResult colour_at(const image& shot, int x, int y, SDL_Color want);
// Number of pixels of the colour inside [x0, x1) x [y0, y1).
int count_colour(const image& shot, int x0, int y0, int x1, int y1, SDL_Color colour);

// The paths of the log's "[CAPTURE] Saved: " lines, in order, each with the
// index of its line.
std::vector<std::pair<int, std::string>> saved_captures(const std::vector<std::string>& lines);
