/*
 * Runs the program under test in a temporary working directory and gives tests the means to judge
 * the run. run_program builds an environment and a command line, has launch_native or launch_wine
 * carry them out up to the deadline, and only then reads the log from the directory. A launch
 * problem, a Windows crash or a sanitizer report fails the running test on the spot, yet the
 * result is still returned. The log text then goes through split_lines to find_line and
 * saved_captures, while image loads captures for the pixel comparisons.
 */
#include "support/program.h"

#include <SDL3_image/SDL_image.h>
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

#include "support/launch.h"
#include "support/wine.h"

namespace fs = std::filesystem;

namespace {

// Markers that begin a sanitizer's report.
constexpr const char* SANITIZER_MARKERS[] = {
    "ERROR: AddressSanitizer",        "ERROR: LeakSanitizer", "ERROR: UndefinedBehaviorSanitizer",
    "AddressSanitizer:DEADLYSIGNAL", "runtime error:",        "hard rss limit exhausted",
};

// The sanitizer options of the test's environment with the program's own
// exit code added; a later option overrides an earlier one of the same name.
void add_sanitizer_option(launch_env& env, const char* name, const std::string& option) {
    std::string& options = env[name];
    // Appended last so that it wins: "detect_leaks=0" becomes "detect_leaks=0:exitcode=97". An
    // unset or empty variable gets the option alone, without a leading colon.
    options = options.empty() ? option : options + ":" + option;
}

void give_sanitizer_exit_code(launch_env& env) {
    const std::string exit_code = "exitcode=" + std::to_string(SANITIZER_EXIT_CODE);
    for (const char* name : {"ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS"}) add_sanitizer_option(env, name, exit_code);
}

#if defined(__SANITIZE_ADDRESS__)
// Tells how this test code was compiled; run_program takes the program to be built the same way
// when it chooses between the two memory limits.
constexpr bool UNDER_ADDRESS_SANITIZER = true;
#else
constexpr bool UNDER_ADDRESS_SANITIZER = false;
#endif

// AddressSanitizer's own watch kills the program, with a report, once its
// resident memory passes the limit; otherwise the address space is limited
// as soon as the program runs.
void limit_memory_by_option(launch_env& env, int limit_mb) {
    if (limit_mb > 0 && UNDER_ADDRESS_SANITIZER) {
        add_sanitizer_option(env, "ASAN_OPTIONS", "hard_rss_limit_mb=" + std::to_string(limit_mb));
    }
}

// Two signs are needed: UndefinedBehaviorSanitizer by default prints "runtime error:" and lets the
// program go on, so a faulty run can still exit with 0. Reads exit_code and output, which must be
// filled in before the call.
bool has_sanitizer_report(const program_result& result) {
    if (result.exit_code == SANITIZER_EXIT_CODE) return true;
    for (const char* marker : SANITIZER_MARKERS) {
        if (result.output.find(marker) != std::string::npos) return true;
    }
    return false;
}

}  // namespace

program_dir::program_dir() {
    // mkdtemp overwrites the six X's in place, so it needs a writable string; the result points
    // into pattern and is copied to path_ before pattern goes.
    std::string pattern = (fs::temp_directory_path() / "halvorn-test-XXXXXX").string();
    char* made = mkdtemp(pattern.data());
    if (!made) std::abort();
    path_ = made;
    fs::create_directories(path_ / "home");
    // A link rather than a copy: remove_all in the destructor removes the link itself and leaves
    // the real assets alone.
    fs::create_directory_symlink(HALVORN_ASSETS_PATH, path_ / "assets");
}

program_dir::~program_dir() {
    if (std::getenv("HALVORN_KEEP_TEST_DIRS")) return;
    std::error_code ignored;
    // A test may have taken away write permission on the directory, and then its entries could not
    // be deleted. Errors are dropped here and below, since a destructor must not throw.
    fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add, ignored);
    fs::remove_all(path_, ignored);
}

void program_dir::write_file(const std::string& relative, const std::string& content) const {
    const fs::path target = path_ / relative;
    fs::create_directories(target.parent_path());
    std::ofstream out(target, std::ios::binary | std::ios::trunc);
    out << content;
}

std::string program_dir::read_file(const std::string& relative) const {
    std::ifstream in(path_ / relative, std::ios::binary);
    std::stringstream buffer;
    // A missing file inserts nothing, so the caller gets an empty string, the same as for an empty
    // file.
    buffer << in.rdbuf();
    return buffer.str();
}

bool program_dir::exists(const std::string& relative) const { return fs::exists(path_ / relative); }

std::vector<fs::path> program_dir::list(const std::string& relative) const {
    std::vector<fs::path> files;
    std::error_code ignored;
    // With the error code, a missing folder gives an end iterator and so an empty list instead of
    // an exception. The iteration order is unspecified, hence the sort.
    for (const auto& entry : fs::directory_iterator(path_ / relative, ignored)) {
        files.push_back(entry.path());
    }
    std::sort(files.begin(), files.end());
    return files;
}

program_options with_args(std::vector<std::string> args) {
    program_options options;
    options.args = std::move(args);
    return options;
}

program_result run_program(const program_dir& dir, const program_options& options) {
    // Environment: the test's own, minus what would leak the user's setup,
    // plus the drivers that make runs headless and exact.
    launch_spec spec;
    launch_env& env = spec.env;
    for (const char* name : {"XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_RUNTIME_DIR"}) {
        env.erase(name);
    }
    env["HOME"] = (dir.path() / "home").string();
    env["SDL_RENDER_DRIVER"] = "software";
    // The software renderer then presents through the window's plain X11
    // framebuffer. Otherwise SDL shows each frame through an OpenGL texture
    // on Mesa's software rasteriser, whose worker threads may still be
    // winding down when the leak checker stops the process at exit, which
    // then crashes the checker now and then.
    env["SDL_FRAMEBUFFER_ACCELERATION"] = "0";
    env["SDL_AUDIO_DRIVER"] = "dummy";
    const bool windows = !options.windows_program_dir.empty();
    env["SDL_VIDEO_DRIVER"] = options.dummy_video ? "dummy" : windows ? "windows" : "x11";
    // Applied after the defaults, so a test can replace any of them; a name given in both env and
    // unset_env ends up unset. The sanitizer options come last, so the exit code is set even when
    // a test replaces or unsets those variables.
    for (const auto& [name, value] : options.env) env[name] = value;
    for (const auto& name : options.unset_env) env.erase(name);
    give_sanitizer_exit_code(env);
    limit_memory_by_option(env, options.memory_limit_mb);
    spec.working_dir = dir.path();
    spec.output = dir.path() / "home" / "program-output.txt";
    // Taken before Wine is prepared, so that preparation uses up part of the timeout too.
    const auto deadline = launch_clock::now() + std::chrono::seconds(options.timeout_seconds);

    program_result result;
    // Made before the start, so that it stops a Wine prefix of the run's own
    // only once the program has ended.
    wine_launch wine;
    launch_result run;
    if (windows) {
        std::string problem;
        // Refused rather than ignored, so that a test cannot pass without the limit or set-up it
        // asked for. The result returned early keeps exit code -1 and pid -1.
        if (options.memory_limit_mb > 0 || options.program_in_dir || !options.redirections.empty()) {
            problem = "memory_limit_mb, program_in_dir and redirections are for the native program only";
        }
        fs::path program;
        if (!problem.empty() || !wine.prepare(options.windows_program_dir, env, &program, &problem)) {
            ADD_FAILURE() << problem;
            result.output = problem;
            return result;
        }
        spec.argv = {program.string()};
        spec.argv.insert(spec.argv.end(), options.args.begin(), options.args.end());
        run = launch_wine("wine", HALVORN_WINE_RUN_PATH, spec, deadline);
    } else {
        std::string program = HALVORN_PROGRAM_PATH;
        if (options.program_in_dir) {
            const fs::path placed = dir.path() / fs::path(program).filename();
            std::error_code linked;
            // A hard link has no target to resolve to, so the executable's folder is the working
            // directory itself. It cannot cross file systems; the copy below covers that. A second
            // run in the same directory uses the file already there.
            if (!fs::exists(placed)) fs::create_hard_link(program, placed, linked);
            if (linked) fs::copy_file(program, placed);
            program = placed.string();
        }
        spec.argv = {program};
        // The word after the script becomes $0 and the later ones "$@", so the shell parses only
        // the redirections and passes arguments with spaces or quotes on unchanged. With ">&-" the
        // script is: exec "$0" "$@" >&-
        if (!options.redirections.empty()) {
            // The shell replaces itself by the program, whose process it then is.
            spec.argv = {"/bin/sh", "-c", "exec \"$0\" \"$@\" " + options.redirections, program};
        }
        spec.argv.insert(spec.argv.end(), options.args.begin(), options.args.end());
        if (!UNDER_ADDRESS_SANITIZER) spec.address_space_mb = options.memory_limit_mb;
        run = launch_native(spec, deadline);
    }
    // A time-out alone leaves problem empty and does not fail the test here; the caller checks
    // timed_out.
    if (!run.problem.empty()) ADD_FAILURE() << run.problem << "\n--- program output ---\n" << run.output;
    result.exit_code = run.exit_code;
    result.timed_out = run.timed_out;
    // A negative pid means that nothing was started, so the reason stands in for the output.
    result.output = run.pid < 0 ? run.problem : run.output;
    result.max_rss_kb = run.max_rss_kb;
    result.pid = run.pid;
    result.log = dir.read_file("halvorn-engine.log");
    const std::string crash = windows ? wine_crash_report(result.output) : "";
    if (!crash.empty()) ADD_FAILURE() << "the Windows program crashed (exit code " << result.exit_code << "): " << crash;
    result.sanitizer_report = has_sanitizer_report(result);
    if (result.sanitizer_report) {
        std::string command;
        for (const std::string& arg : spec.argv) command += " " + arg;
        ADD_FAILURE() << "sanitizer report from" << command << " (exit code " << result.exit_code
                      << ")\n--- program output ---\n" << result.output;
    }
    return result;
}

// A final line end adds no empty line, but empty lines inside stay: "a\n\nb\n" gives "a", "" and
// "b". A carriage return before the line end is kept.
std::vector<std::string> split_lines(const std::string& text) {
    std::vector<std::string> lines;
    std::string line;
    std::istringstream in(text);
    while (std::getline(in, line)) lines.push_back(line);
    return lines;
}

int find_line(const std::vector<std::string>& lines, const std::string& want, int from) {
    // A negative from searches from the start, and one past the end finds nothing.
    for (int i = std::max(from, 0); i < static_cast<int>(lines.size()); i++) {
        if (lines[i] == want) return i;
    }
    return -1;
}

bool contains_line(const std::string& text, const std::string& want) {
    return find_line(split_lines(text), want) >= 0;
}

image::image(const fs::path& path) {
    SDL_Surface* loaded = IMG_Load(path.c_str());
    if (!loaded) return;
    // RGBA32 names a byte order, not a packed integer, so at() can read r, g, b, a from
    // consecutive bytes on any machine. If the conversion fails, surface stays null and ok() is
    // false.
    surface = SDL_ConvertSurface(loaded, SDL_PIXELFORMAT_RGBA32);
    SDL_DestroySurface(loaded);
}

image::~image() {
    if (surface) SDL_DestroySurface(surface);
}

SDL_Color image::at(int x, int y) const {
    SDL_Color c = {0, 0, 0, 0};
    // A point outside the image, or an image that failed to load, reads as transparent black
    // instead of touching memory.
    if (!surface || x < 0 || y < 0 || x >= surface->w || y >= surface->h) return c;
    // Rows are pitch bytes apart, which may be more than width * 4: with a pitch of 48, pixel (2,
    // 1) starts at byte 48 + 8 = 56.
    const Uint8* p = static_cast<const Uint8*>(surface->pixels) + y * surface->pitch + x * 4;
    c.r = p[0];
    c.g = p[1];
    c.b = p[2];
    c.a = p[3];
    return c;
}

bool same_colour(SDL_Color a, SDL_Color b) { return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a; }

bool same_pixels(const image& a, const image& b) {
    // An image that failed to load equals nothing, not even another failed one.
    if (!a.ok() || !b.ok() || a.width() != b.width() || a.height() != b.height()) return false;
    for (int y = 0; y < a.height(); y++) {
        const Uint8* row_a = static_cast<const Uint8*>(a.surface->pixels) + y * a.surface->pitch;
        const Uint8* row_b = static_cast<const Uint8*>(b.surface->pixels) + y * b.surface->pitch;
        // Compares only the width * 4 bytes of pixels, since padding at the end of a row may
        // differ between equal images.
        if (std::memcmp(row_a, row_b, static_cast<size_t>(a.width()) * 4) != 0) return false;
    }
    return true;
}

::testing::AssertionResult colour_at(const image& shot, int x, int y, SDL_Color want) {
    const SDL_Color c = shot.at(x, y);
    if (c.r == want.r && c.g == want.g && c.b == want.b) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << x << ", " << y << ") is " << int(c.r) << "," << int(c.g) << ","
                                         << int(c.b) << ", not " << int(want.r) << "," << int(want.g) << ","
                                         << int(want.b);
}

int count_colour(const image& shot, int x0, int y0, int x1, int y1, SDL_Color colour) {
    int n = 0;
    for (int y = y0; y < y1; y++) {
        // Alpha counts here, unlike in colour_at. Points outside the image are read as transparent
        // black, so they count only when that is the colour sought.
        for (int x = x0; x < x1; x++) n += same_colour(shot.at(x, y), colour) ? 1 : 0;
    }
    return n;
}

std::vector<std::pair<int, std::string>> saved_captures(const std::vector<std::string>& lines) {
    std::vector<std::pair<int, std::string>> found;
    const std::string prefix = "[CAPTURE] Saved: ";
    for (int i = 0; i < static_cast<int>(lines.size()); i++) {
        if (lines[i].rfind(prefix, 0) == 0) found.emplace_back(i, lines[i].substr(prefix.size()));
    }
    return found;
}
