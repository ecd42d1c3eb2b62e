/*
 * Sets up a run of the Windows program under Wine, reads the run's result out of its output, and
 * clears up the processes and files it leaves. wine_launch::prepare checks what the run needs,
 * adjusts the caller's environment and builds the command; its destructor relies on the HOME and
 * private prefix stored there, so the object has to outlive the run. The two output functions keep
 * no state and work on text the caller has collected. Leftover processes are found through /proc
 * by an exact environment entry, which ties the clean-up to one run.
 */
#include "support/wine.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>
#include <thread>

extern char** environ;

namespace fs = std::filesystem;

namespace {

// Reads to the end of the stream instead of asking for a size, since files under /proc report a
// size of 0. A file that cannot be opened gives an empty string, which the callers here treat as
// nothing found.
std::string read_whole(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Runs "wineserver <flag>" for the prefix and waits for it, at most 30 s.
void run_wineserver(const fs::path& prefix, const char* flag) {
    // The list is filled completely before envp takes pointers into it: a later push_back could
    // move the strings and leave those pointers dangling. The inherited WINEPREFIX is dropped so
    // that the child sees one entry, the given prefix.
    std::vector<std::string> env_strings;
    for (char** e = environ; *e; e++) {
        if (std::strncmp(*e, "WINEPREFIX=", 11) != 0) env_strings.emplace_back(*e);
    }
    env_strings.push_back("WINEPREFIX=" + prefix.string());
    std::vector<char*> envp;
    for (std::string& s : env_strings) envp.push_back(s.data());
    envp.push_back(nullptr);
    std::string name = "wineserver";
    std::string option = flag;
    char* argv[] = {name.data(), option.data(), nullptr};

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    // The actions run in the order they were added, so stderr copies a stdout that already leads
    // to /dev/null.
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    pid_t pid = 0;
    // Returns the error number itself and does not report through errno, hence strerror(spawned)
    // below.
    const int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv, envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) {
        ADD_FAILURE() << "could not run wineserver " << flag << ": " << std::strerror(spawned);
        return;
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    int status = 0;
    // Polls every 20 ms, because waitpid has no time limit of its own. The exit status is
    // collected but not judged: only a failed start or an overrun fails the test.
    while (waitpid(pid, &status, WNOHANG) != pid) {
        if (std::chrono::steady_clock::now() > deadline) {
            kill(pid, SIGKILL);
            // Reaps the killed child, which would otherwise stay behind as a zombie.
            waitpid(pid, &status, 0);
            ADD_FAILURE() << "wineserver " << flag << " did not end in 30 s";
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

// Whether the prefix's user registry turns Wine's crash dialog off. With the
// dialog on, a crashed program waits for it to be answered, in a debugger
// process of its own that outlives the program's process group.
bool crash_dialog_off(const fs::path& prefix) {
    // A missing file, section or value all end in false, so the dialog counts as on unless it is
    // explicitly set to 0.
    std::istringstream registry(read_whole(prefix / "user.reg"));
    bool in_section = false;
    for (std::string line; std::getline(registry, line);) {
        if (!line.empty() && line[0] == '[') {
            // Only the start of the line is compared, as more text may follow the closing bracket.
            // The registry file itself doubles its backslashes, so each pair in it takes four
            // here.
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
    // Symbolic links are copied as links. A prefix's drive letters are such links, and following
    // Z: would copy the whole root file system.
    constexpr fs::copy_options COPY = fs::copy_options::recursive | fs::copy_options::copy_symlinks;
    if (from.filename() == "windows" && from.parent_path().filename() == "drive_c") {
        fs::copy(from, to, COPY | fs::copy_options::create_hard_links, error);
        if (!error) return;
        // The failed attempt may have left part of the tree, and the link below can only be made
        // where nothing has that name.
        std::error_code ignored;
        fs::remove_all(to, ignored);
        error.clear();
        fs::create_directory_symlink(from, to, error);
    } else if (from.filename() == "drive_c") {
        // Made by hand and filled entry by entry, so that the recursion meets drive_c/windows as
        // an entry of its own and takes the branch above.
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

std::string windows_path(const fs::path& path) {
    std::string text = "Z:" + fs::absolute(path).string();
    for (char& c : text) c = c == '/' ? '\\' : c;
    return text;
}

wine_launch::~wine_launch() {
    // Wine's debugger, started by a crash, runs in a session of its own and
    // may never end.
    for (const std::string& process : home_.empty() ? std::vector<std::string>()
                                                    : processes_with_environment("HOME=" + home_)) {
        // stoi stops at the space after the pid that starts each line.
        if (process.find(" winedbg ") != std::string::npos) kill(std::stoi(process), SIGKILL);
    }
    // Empty when the run used the environment's prefix, which other runs may share: its server and
    // files are left alone.
    if (own_prefix_.empty()) return;
    // First the server is told to end, then its end is awaited; only after that does a process
    // still holding this prefix count as left over, and only then is the folder removed.
    run_wineserver(own_prefix_, "-k");
    run_wineserver(own_prefix_, "-w");
    const std::vector<std::string> left = processes_with_environment("WINEPREFIX=" + own_prefix_.string());
    std::string listed;
    for (const std::string& process : left) listed += "\n  " + process;
    EXPECT_TRUE(left.empty()) << "processes of the run's Wine prefix outlived its wineserver:" << listed;
    std::error_code ignored;
    fs::remove_all(own_prefix_, ignored);
}

bool wine_launch::prepare(const fs::path& program_folder, const std::vector<std::string>& args,
                          std::map<std::string, std::string>& env, std::vector<std::string>* command,
                          std::string* problem) {
    const fs::path program = program_folder / WINDOWS_PROGRAM_NAME;
    if (!fs::is_regular_file(program)) {
        *problem = "no Windows program at " + program.string() +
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
    // Wine 8's XInput unloads while its device thread may still be on the
    // way out of it, which crashes that thread as SDL quits (now and then);
    // no gamepad is tested under Wine.
    env.emplace("SDL_XINPUT_ENABLED", "0");
    // A missing HOME becomes an empty entry, and the destructor then skips its search for
    // debuggers.
    home_ = env["HOME"];
    const char* test_display = std::getenv("DISPLAY");
    const auto display = env.find("DISPLAY");
    const std::string run_display = display == env.end() ? "" : display->second;
    // An unset DISPLAY equals an empty one. With ":0" for the tests and ":99" for the run, the
    // prefix is copied; with both unset it is shared.
    if (run_display != (test_display ? test_display : "")) {
        std::string pattern = (fs::temp_directory_path() / "halvorn-wine-XXXXXX").string();
        if (!mkdtemp(pattern.data())) {
            *problem = std::string("could not make a folder for a Wine prefix: ") + std::strerror(errno);
            return false;
        }
        // Stored before the copying starts, so the destructor also removes a half-made copy when
        // this function returns false.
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
    // Through the runner, which reports the program's exit code (see
    // wine_run.c); Windows paths of drive Z:, the root.
    const fs::path runner = HALVORN_WINE_RUN_PATH;
    if (!fs::is_regular_file(runner)) {
        *problem = "no Wine runner at " + runner.string() + ": build the tests' halvorn_wine_run target";
        return false;
    }
    *command = {"wine", runner.string(), windows_path(program)};
    command->insert(command->end(), args.begin(), args.end());
    return true;
}

bool take_wine_run_exit_code(std::string* output, int* exit_code) {
    static const std::string MARK = "halvorn-wine-run: exit code ";
    // The last mark counts, and it has to begin a line. From "done\nhalvorn-wine-run: exit code
    // 3\n", at is 5, the digits are "3" and "done\n" remains.
    const size_t at = output->rfind(MARK);
    if (at == std::string::npos || (at > 0 && (*output)[at - 1] != '\n')) return false;
    const size_t end = output->find('\n', at);
    const std::string digits = output->substr(at + MARK.size(), end == std::string::npos ? end : end - at - MARK.size());
    unsigned long code = 0;
    // Everything after the mark must be digits; an empty text, a sign or a trailing character
    // gives false and leaves the output untouched. A code above the int range wraps: 3221225477
    // becomes -1073741819.
    const auto [last, error] = std::from_chars(digits.data(), digits.data() + digits.size(), code);
    if (error != std::errc() || last != digits.data() + digits.size()) return false;
    *exit_code = static_cast<int>(code);
    output->erase(at, end == std::string::npos ? end : end - at + 1);
    return true;
}

std::string wine_crash_report(const std::string& output) {
    const size_t at = output.find("wine: Unhandled ");
    if (at == std::string::npos) return "";
    // Without a closing newline the count is huge and substr cuts it at the end of the text.
    return output.substr(at, output.find('\n', at) - at);
}

std::vector<std::string> processes_with_environment(const std::string& entry) {
    std::vector<std::string> found;
    std::error_code error;
    for (const auto& process : fs::directory_iterator("/proc", error)) {
        const std::string pid = process.path().filename().string();
        // Skips entries of /proc that are not processes, and the calling process itself.
        if (pid.find_first_not_of("0123456789") != std::string::npos || pid == std::to_string(getpid())) continue;
        const std::string environment = read_whole(process.path() / "environ");
        bool holds = false;
        for (size_t at = 0; at < environment.size() && !holds;) {
            // Entries are separated by null characters and compared whole, so "HOME=/tmp/a" does
            // not match "HOME=/tmp/ab". The min covers a last entry with no terminator.
            const size_t end = std::min(environment.find('\0', at), environment.size());
            holds = environment.compare(at, end - at, entry) == 0;
            at = end + 1;
        }
        if (!holds) continue;
        std::string command_line = read_whole(process.path() / "cmdline");
        // Each argument's terminator becomes a space, the last one's too, which lets the
        // destructor find " winedbg " even at the end of the line.
        for (char& c : command_line) c = c == '\0' ? ' ' : c;
        found.push_back(pid + " " + command_line);
    }
    return found;
}
