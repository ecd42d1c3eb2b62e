/*
 * Prepares one run of a Windows program under Wine and clears up after it. prepare checks the
 * environment's prefix, then either leaves it in use or copies it and points env at the copy; the
 * path of that copy, kept in the object, tells the destructor whether there is a prefix to stop
 * and remove. Left-over processes are found by scanning /proc for an exact environment entry,
 * which serves both to kill debuggers by HOME and to check that nothing still uses the copied
 * prefix. The object must therefore outlive the program it prepared.
 */
#include "support/wine.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>

namespace fs = std::filesystem;

namespace {

// Reads to the end of the stream instead of asking for a size, because files of /proc report a
// size of 0. A file that cannot be opened gives an empty string, which callers take as "nothing
// found".
std::string read_whole(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Runs "wineserver <flag>" for the prefix and waits for it, at most 30 s.
void run_wineserver(const fs::path& prefix, const char* flag) {
    launch_spec spec;
    spec.argv = {"wineserver", flag};
    spec.env["WINEPREFIX"] = prefix.string();
    std::string problem;
    const pid_t pid = launch_start(spec, &problem);
    if (pid < 0) {
        ADD_FAILURE() << problem;
    } else if (launch_wait(pid, launch_clock::now() + std::chrono::seconds(30), false).timed_out) {
        ADD_FAILURE() << "wineserver " << flag << " did not end in 30 s";
    }
}

// Whether the prefix's user registry turns Wine's crash dialog off. With the
// dialog on, a crashed program waits for it to be answered, in a debugger
// process of its own that outlives the program's process group.
bool crash_dialog_off(const fs::path& prefix) {
    std::istringstream registry(read_whole(prefix / "user.reg"));
    bool in_section = false;
    for (std::string line; std::getline(registry, line);) {
        if (!line.empty() && line[0] == '[') {
            // Only the start of the line is compared, since Wine writes a time stamp after the
            // closing bracket. The file itself doubles each backslash, hence four in the literal.
            in_section = line.rfind("[Software\\\\Wine\\\\WineDbg]", 0) == 0;
        } else if (in_section && line == "\"ShowCrashDialog\"=dword:00000000") {
            return true;
        }
    }
    return false;
}

// The Windows folder, hundreds of megabytes that a run only reads, is hard
// links (or, across file systems, one link to the folder); the registry and
// the rest are copies.
void copy_prefix_entry(const fs::path& from, const fs::path& to, std::error_code& error) {
    constexpr fs::copy_options COPY = fs::copy_options::recursive | fs::copy_options::copy_symlinks;
    if (from.filename() == "windows" && from.parent_path().filename() == "drive_c") {
        // Hard links cannot cross file systems. A failed attempt may leave a partial tree, which
        // has to go before the symlink can take its name.
        fs::copy(from, to, COPY | fs::copy_options::create_hard_links, error);
        if (!error) return;
        std::error_code ignored;
        fs::remove_all(to, ignored);
        error.clear();
        fs::create_directory_symlink(from, to, error);
    } else if (from.filename() == "drive_c") {
        // Walked entry by entry instead of copied whole, so that the recursion reaches "windows"
        // and the branch above can link it.
        fs::create_directory(to, error);
        for (const auto& entry : fs::directory_iterator(from, error)) {
            copy_prefix_entry(entry.path(), to / entry.path().filename(), error);
            if (error) return;
        }
    } else {
        fs::copy(from, to, COPY, error);
    }
}

}  // namespace

wine_launch::~wine_launch() {
    // Wine's debugger, started by a crash, runs in a session of its own and
    // may never end.
    for (const std::string& process : home_.empty() ? std::vector<std::string>()
                                                    : processes_with_environment("HOME=" + home_)) {
        // The list's lines start with the pid, and stoi stops at the blank after it: "412 winedbg
        // --auto 32" gives 412.
        if (process.find(" winedbg ") != std::string::npos) kill(std::stoi(process), SIGKILL);
    }
    if (own_prefix_.empty()) return;
    // -k stops the prefix's wineserver and -w waits until it is gone; only then does a process
    // still found count as left over, and only then are its files removed.
    run_wineserver(own_prefix_, "-k");
    run_wineserver(own_prefix_, "-w");
    const std::vector<std::string> left = processes_with_environment("WINEPREFIX=" + own_prefix_.string());
    std::string listed;
    for (const std::string& process : left) listed += "\n  " + process;
    EXPECT_TRUE(left.empty()) << "processes of the run's Wine prefix outlived its wineserver:" << listed;
    std::error_code ignored;
    fs::remove_all(own_prefix_, ignored);
}

bool wine_launch::prepare(const fs::path& program_folder, launch_env& env, fs::path* program,
                          std::string* problem) {
    *program = program_folder / WINDOWS_PROGRAM_NAME;
    if (!fs::is_regular_file(*program)) {
        *problem = "no Windows program at " + program->string() +
                   ": cross-build it first (halvorn_build_windows in setup/build.sh; test.sh does)";
        return false;
    }
    const auto prefix_entry = env.find("WINEPREFIX");
    if (prefix_entry == env.end() || prefix_entry->second.empty()) {
        *problem = "WINEPREFIX is not set: the Windows program runs under Wine in a prefix made before the tests "
                   "(test.sh makes one; by hand: WINEPREFIX=<empty folder> wineboot -i)";
        return false;
    }
    const fs::path prefix = prefix_entry->second;
    if (!fs::is_regular_file(prefix / "system.reg")) {
        *problem = "WINEPREFIX " + prefix.string() + " is not a Wine prefix (no system.reg): make it with wineboot -i";
        return false;
    }
    if (!crash_dialog_off(prefix)) {
        *problem = "the Wine prefix " + prefix.string() +
                   " shows Wine's crash dialog, which holds a crashed program until the test's time-out; "
                   "turn it off (test.sh does): WINEPREFIX=" + prefix.string() +
                   " wine reg add 'HKCU\\Software\\Wine\\WineDbg' /v ShowCrashDialog /t REG_DWORD /d 0 /f";
        return false;
    }
    // When this is empty, the destructor skips its search for debuggers.
    home_ = env["HOME"];
    const char* test_display = std::getenv("DISPLAY");
    const auto display = env.find("DISPLAY");
    const std::string run_display = display == env.end() ? "" : display->second;
    // An unset DISPLAY and an empty one count as the same. With ":0" for the tests and ":99" for
    // the run, the prefix is copied.
    if (run_display != (test_display ? test_display : "")) {
        std::string pattern = (fs::temp_directory_path() / "halvorn-wine-XXXXXX").string();
        if (!mkdtemp(pattern.data())) {
            *problem = std::string("could not make a folder for a Wine prefix: ") + std::strerror(errno);
            return false;
        }
        // mkdtemp has put the real name into pattern. It is stored before the copying starts, so
        // that the destructor also removes a copy that failed halfway.
        own_prefix_ = pattern;
        std::error_code error;
        for (const auto& entry : fs::directory_iterator(prefix, error)) {
            copy_prefix_entry(entry.path(), own_prefix_ / entry.path().filename(), error);
            if (error) break;
        }
        if (error) {
            *problem = "could not copy the Wine prefix " + prefix.string() + " to " + own_prefix_.string() + ": " +
                       error.message();
            return false;
        }
        env["WINEPREFIX"] = own_prefix_.string();
    }
    return true;
}

std::string wine_crash_report(const std::string& output) {
    const size_t at = output.find("wine: Unhandled ");
    if (at == std::string::npos) return "";
    // Without a line end, find gives npos and substr stops at the end of the output.
    return output.substr(at, output.find('\n', at) - at);
}

std::vector<std::string> processes_with_environment(const std::string& entry) {
    std::vector<std::string> found;
    std::error_code error;
    for (const auto& process : fs::directory_iterator("/proc", error)) {
        const std::string pid = process.path().filename().string();
        // Skips entries that are not processes, and this process itself, which may hold the same
        // entry.
        if (pid.find_first_not_of("0123456789") != std::string::npos || pid == std::to_string(getpid())) continue;
        const std::string environment = read_whole(process.path() / "environ");
        bool holds = false;
        for (size_t at = 0; at < environment.size() && !holds;) {
            const size_t end = std::min(environment.find('\0', at), environment.size());
            // Entries end with a zero byte and are compared whole: in "A=1", "HOME=/x" the second
            // spans 4 to 11 and matches "HOME=/x", while "HOME=/x/home" would not.
            holds = environment.compare(at, end - at, entry) == 0;
            at = end + 1;
        }
        if (!holds) continue;
        std::string command_line = read_whole(process.path() / "cmdline");
        for (char& c : command_line) c = c == '\0' ? ' ' : c;
        found.push_back(pid + " " + command_line);
    }
    return found;
}
