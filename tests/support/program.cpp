#include "support/program.h"

#include <SDL3_image/SDL_image.h>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <thread>

#include "support/wine.h"

extern char** environ;

namespace fs = std::filesystem;

namespace {

// Markers that begin a sanitizer's report.
constexpr const char* SANITIZER_MARKERS[] = {
    "ERROR: AddressSanitizer",        "ERROR: LeakSanitizer", "ERROR: UndefinedBehaviorSanitizer",
    "AddressSanitizer:DEADLYSIGNAL", "runtime error:",        "hard rss limit exhausted",
};

// The sanitizer options of the test's environment with the program's own
// exit code added; a later option overrides an earlier one of the same name.
void add_sanitizer_option(std::map<std::string, std::string>& env, const char* name, const std::string& option) {
    std::string& options = env[name];
    options = options.empty() ? option : options + ":" + option;
}

void give_sanitizer_exit_code(std::map<std::string, std::string>& env) {
    const std::string exit_code = "exitcode=" + std::to_string(SANITIZER_EXIT_CODE);
    for (const char* name : {"ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS"}) add_sanitizer_option(env, name, exit_code);
}

#if defined(__SANITIZE_ADDRESS__)
constexpr bool UNDER_ADDRESS_SANITIZER = true;
#else
constexpr bool UNDER_ADDRESS_SANITIZER = false;
#endif

// AddressSanitizer's own watch kills the program, with a report, once its
// resident memory passes the limit; otherwise the address space is limited
// as soon as the program runs.
void limit_memory_by_option(std::map<std::string, std::string>& env, int limit_mb) {
    if (limit_mb > 0 && UNDER_ADDRESS_SANITIZER) {
        add_sanitizer_option(env, "ASAN_OPTIONS", "hard_rss_limit_mb=" + std::to_string(limit_mb));
    }
}

void limit_address_space(pid_t pid, int limit_mb) {
    if (limit_mb <= 0 || UNDER_ADDRESS_SANITIZER) return;
    const rlim_t bytes = static_cast<rlim_t>(limit_mb) * 1024 * 1024;
    const rlimit limit = {bytes, bytes};
    if (prlimit(pid, RLIMIT_AS, &limit, nullptr) != 0) ADD_FAILURE() << "could not limit the program's memory";
}

bool has_sanitizer_report(const program_result& result) {
    if (result.exit_code == SANITIZER_EXIT_CODE) return true;
    for (const char* marker : SANITIZER_MARKERS) {
        if (result.output.find(marker) != std::string::npos) return true;
    }
    return false;
}

}  // namespace

program_dir::program_dir() {
    std::string pattern = (fs::temp_directory_path() / "halvorn-test-XXXXXX").string();
    char* made = mkdtemp(pattern.data());
    if (!made) std::abort();
    path_ = made;
    fs::create_directories(path_ / "home");
    fs::create_directory_symlink(HALVORN_ASSETS_PATH, path_ / "assets");
}

program_dir::~program_dir() {
    if (std::getenv("HALVORN_KEEP_TEST_DIRS")) return;
    std::error_code ignored;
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
    buffer << in.rdbuf();
    return buffer.str();
}

bool program_dir::exists(const std::string& relative) const { return fs::exists(path_ / relative); }

std::vector<fs::path> program_dir::list(const std::string& relative) const {
    std::vector<fs::path> files;
    std::error_code ignored;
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
    std::map<std::string, std::string> env;
    for (char** e = environ; *e; e++) {
        const char* eq = std::strchr(*e, '=');
        if (eq) env[std::string(*e, static_cast<size_t>(eq - *e))] = eq + 1;
    }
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
    for (const auto& [name, value] : options.env) env[name] = value;
    for (const auto& name : options.unset_env) env.erase(name);
    give_sanitizer_exit_code(env);
    limit_memory_by_option(env, options.memory_limit_mb);

    program_result result;
    // Made before the spawn, so that it stops a Wine prefix of the run's own
    // only once the program has ended.
    wine_launch wine;
    std::vector<std::string> wine_command;
    if (windows) {
        std::string problem;
        if (options.memory_limit_mb > 0 || options.program_in_dir) {
            problem = "memory_limit_mb and program_in_dir are for the native program only";
        }
        if (!problem.empty() || !wine.prepare(options.windows_program_dir, options.args, env, &wine_command, &problem)) {
            ADD_FAILURE() << problem;
            result.output = problem;
            return result;
        }
    }

    std::vector<std::string> env_strings;
    for (const auto& [name, value] : env) env_strings.push_back(name + "=" + value);
    std::vector<char*> envp;
    for (auto& s : env_strings) envp.push_back(s.data());
    envp.push_back(nullptr);

    std::string program = HALVORN_PROGRAM_PATH;
    if (options.program_in_dir) {
        const fs::path placed = dir.path() / fs::path(program).filename();
        std::error_code linked;
        if (!fs::exists(placed)) fs::create_hard_link(program, placed, linked);
        if (linked) fs::copy_file(program, placed);
        program = placed.string();
    }
    std::vector<std::string> arg_strings = {program};
    arg_strings.insert(arg_strings.end(), options.args.begin(), options.args.end());
    if (windows) arg_strings = wine_command;
    std::vector<char*> argv;
    for (auto& s : arg_strings) argv.push_back(s.data());
    argv.push_back(nullptr);

    const fs::path output_path = dir.path() / "home" / "program-output.txt";
    // Under Wine a run that ended without a byte of output is started again:
    // on a busy machine Wine now and then fails to start a process at all,
    // and then the runner never ran, so neither did the program.
    for (int attempt = 1;; attempt++) {
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 1, output_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_adddup2(&actions, 1, 2);
        posix_spawn_file_actions_addchdir_np(&actions, dir.path().c_str());
        // Nothing else of the test's: a pipe that another thread has open at
        // this moment would otherwise stay open in the program until it ends.
        posix_spawn_file_actions_addclosefrom_np(&actions, 3);

        // Wine is found on the PATH, and the Windows program gets a process
        // group of its own.
        posix_spawnattr_t attributes;
        posix_spawnattr_init(&attributes);
        if (windows) {
            posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
            posix_spawnattr_setpgroup(&attributes, 0);
        }
        pid_t pid = 0;
        const int spawned = (windows ? posix_spawnp : posix_spawn)(&pid, argv[0], &actions, &attributes,
                                                                  argv.data(), envp.data());
        posix_spawn_file_actions_destroy(&actions);
        posix_spawnattr_destroy(&attributes);
        if (spawned != 0) {
            result.output = std::string("spawn failed: ") + std::strerror(spawned);
            return result;
        }
        result.pid = pid;
        limit_address_space(pid, options.memory_limit_mb);

        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(options.timeout_seconds);
        int status = 0;
        rusage usage{};
        for (;;) {
            const pid_t done = wait4(pid, &status, WNOHANG, &usage);
            if (done == pid) break;
            if (std::chrono::steady_clock::now() > deadline) {
                kill(windows ? -pid : pid, SIGKILL);
                wait4(pid, &status, 0, &usage);
                result.timed_out = true;
                // The Wine runner and the Windows program are two processes of
                // the group: the program may still be on its way out.
                const auto gone_by = std::chrono::steady_clock::now() + std::chrono::seconds(10);
                while (windows && kill(-pid, 0) == 0 && std::chrono::steady_clock::now() < gone_by) {
                    std::this_thread::sleep_for(std::chrono::milliseconds(10));
                }
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        result.exit_code = !result.timed_out && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        result.max_rss_kb = usage.ru_maxrss;

        std::ifstream out(output_path, std::ios::binary);
        std::stringstream buffer;
        buffer << out.rdbuf();
        result.output = buffer.str();
        if (!windows || result.timed_out || !result.output.empty() || result.exit_code == 0 || attempt == 3) break;
        std::fprintf(stderr, "Wine ended with exit code %d before the program started; starting it again\n",
                     result.exit_code);
    }
    result.log = dir.read_file("halvorn-engine.log");
    // Under Wine the program's exit code is the one its runner reports.
    int reported = 0;
    if (windows && take_wine_run_exit_code(&result.output, &reported) && !result.timed_out) {
        result.exit_code = reported;
    }
    const std::string crash = windows ? wine_crash_report(result.output) : "";
    if (!crash.empty()) ADD_FAILURE() << "the Windows program crashed (exit code " << result.exit_code << "): " << crash;
    result.sanitizer_report = has_sanitizer_report(result);
    if (result.sanitizer_report) {
        std::string command;
        for (const std::string& arg : arg_strings) command += " " + arg;
        ADD_FAILURE() << "sanitizer report from" << command << " (exit code " << result.exit_code
                      << ")\n--- program output ---\n" << result.output;
    }
    return result;
}

std::vector<std::string> split_lines(const std::string& text) {
    std::vector<std::string> lines;
    std::string line;
    std::istringstream in(text);
    while (std::getline(in, line)) lines.push_back(line);
    return lines;
}

int find_line(const std::vector<std::string>& lines, const std::string& want, int from) {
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
    surface = SDL_ConvertSurface(loaded, SDL_PIXELFORMAT_RGBA32);
    SDL_DestroySurface(loaded);
}

image::~image() {
    if (surface) SDL_DestroySurface(surface);
}

SDL_Color image::at(int x, int y) const {
    SDL_Color c = {0, 0, 0, 0};
    if (!surface || x < 0 || y < 0 || x >= surface->w || y >= surface->h) return c;
    const Uint8* p = static_cast<const Uint8*>(surface->pixels) + y * surface->pitch + x * 4;
    c.r = p[0];
    c.g = p[1];
    c.b = p[2];
    c.a = p[3];
    return c;
}

bool same_colour(SDL_Color a, SDL_Color b) { return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a; }

bool same_pixels(const image& a, const image& b) {
    if (!a.ok() || !b.ok() || a.width() != b.width() || a.height() != b.height()) return false;
    for (int y = 0; y < a.height(); y++) {
        const Uint8* row_a = static_cast<const Uint8*>(a.surface->pixels) + y * a.surface->pitch;
        const Uint8* row_b = static_cast<const Uint8*>(b.surface->pixels) + y * b.surface->pitch;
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
