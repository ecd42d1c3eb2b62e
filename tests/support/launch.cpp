/*
 * Runs child processes for the tests and turns how they ended into a launch_result. Control passes
 * from launch_start, which spawns, to launch_wait, which reaps or kills at the deadline;
 * launch_native joins the two and reads the output file back. The Wine path wraps this:
 * launch_wine rewrites the command line, launch_wine_started repeats a start that wrote nothing,
 * and wine_report_read separates the runner's lines from the program's output. A flag set by
 * launch_stop is shared with the waiting loop and makes it act as if the deadline had passed.
 */
#include "support/launch.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <thread>
#include <utility>

#include "support/wine_report.h"

extern char** environ;

namespace fs = std::filesystem;

namespace {

// A file that cannot be opened gives an empty string, the same as an empty file, so
// launch_wine_started takes either for a silent run.
std::string read_whole(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The first line of a text, for a message.
std::string_view first_line(std::string_view text) { return text.substr(0, text.find('\n')); }

// Set by launch_stop, from a signal handler.
volatile sig_atomic_t stop_requested = 0;

// Where the first line that begins with the text begins, or npos.
size_t first_line_start(std::string_view text, std::string_view begins) {
    // A match at the very start has no line end before it, so the search below would miss it.
    if (text.starts_with(begins)) return 0;
    const size_t at = text.find("\n" + std::string(begins));
    return at == std::string_view::npos ? at : at + 1;
}

// Where the last line that begins with the text begins, or npos.
size_t last_line_start(std::string_view text, std::string_view begins) {
    // The search runs from the back, because a later line wins; offset 0 counts when no later line
    // matches.
    const size_t at = text.rfind("\n" + std::string(begins));
    if (at != std::string_view::npos) return at + 1;
    return text.starts_with(begins) ? 0 : std::string_view::npos;
}

}  // namespace

// Assigning a volatile sig_atomic_t is allowed in a signal handler, so nothing more is done here.
// The flag is not cleared again: a later launch_wait also kills a child that is still running at
// its first check.
void launch_stop() { stop_requested = 1; }

launch_env launch_environment() {
    launch_env env;
    for (char** e = environ; *e; e++) {
        const char* eq = std::strchr(*e, '=');
        // The split is at the first equals sign, so "A=b=c" gives the name A and the value "b=c".
        // Entries without one are skipped.
        if (eq) env[std::string(*e, static_cast<size_t>(eq - *e))] = eq + 1;
    }
    return env;
}

// Returns the child's pid, or -1 with *problem filled in. The child's environment is exactly
// spec.env, and the caller has to reap the pid, normally through launch_wait.
pid_t launch_start(const launch_spec& spec, std::string* problem) {
    std::vector<std::string> env_strings;
    for (const auto& [name, value] : spec.env) env_strings.push_back(name + "=" + value);
    // Pointers are taken in a second pass, once the strings are complete: a vector that grows
    // moves its strings, and pointers into them would dangle.
    std::vector<char*> envp;
    for (std::string& s : env_strings) envp.push_back(s.data());
    envp.push_back(nullptr);
    std::vector<std::string> arg_strings = spec.argv;
    std::vector<char*> argv;
    for (std::string& s : arg_strings) argv.push_back(s.data());
    argv.push_back(nullptr);
    if (arg_strings.empty()) {
        *problem = "no program to start";
        return -1;
    }

    // The child carries these actions out in the order they are added, before the program is
    // executed.
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    if (!spec.output.empty()) {
        posix_spawn_file_actions_addopen(&actions, 1, spec.output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        // Standard error shares the open file of standard output, and with it the write position,
        // so the two do not overwrite each other.
        posix_spawn_file_actions_adddup2(&actions, 1, 2);
    } else if (spec.output_fd >= 0) {
        // Standard error is left as the caller's here, so that messages do not mix with the output
        // read from the pipe.
        posix_spawn_file_actions_adddup2(&actions, spec.output_fd, 1);
    } else {
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_adddup2(&actions, 1, 2);
    }
    // The duplicate loses the close-on-exec flag, which lets a pipe made with O_CLOEXEC reach the
    // program. It follows the output step, so an output_fd that happens to be 3 is copied before 3
    // is replaced.
    if (spec.fd3 >= 0) posix_spawn_file_actions_adddup2(&actions, spec.fd3, 3);
    // Coming after the output file is opened, this leaves a relative spec.output to the caller's
    // directory, while a relative program path with a slash is looked up from the new one.
    if (!spec.working_dir.empty()) posix_spawn_file_actions_addchdir_np(&actions, spec.working_dir.c_str());
    // Nothing else of the caller's: a pipe that another thread has open at
    // this moment would otherwise stay open in the process until it ends.
    posix_spawn_file_actions_addclosefrom_np(&actions, spec.fd3 >= 0 ? 4 : 3);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    if (spec.own_group) {
        posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
        // Group 0 makes the child the leader of a new group whose id is its own pid; launch_wait
        // depends on that when it signals -pid.
        posix_spawnattr_setpgroup(&attributes, 0);
    }
    pid_t pid = -1;
    const int spawned = posix_spawnp(&pid, argv[0], &actions, &attributes, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    // posix_spawnp returns the error number instead of setting errno.
    if (spawned != 0) {
        *problem = "could not start " + arg_strings[0] + ": " + std::strerror(spawned);
        return -1;
    }
    // posix_spawn has no attribute for resource limits, so the limit is put on the started child:
    // 512 MB becomes 536870912 bytes. If that fails the child is killed and reaped, and no process
    // is left behind.
    if (spec.address_space_mb > 0) {
        const rlim_t bytes = static_cast<rlim_t>(spec.address_space_mb) * 1024 * 1024;
        const rlimit limit = {bytes, bytes};
        if (prlimit(pid, RLIMIT_AS, &limit, nullptr) != 0) {
            *problem = "could not limit the memory of " + arg_strings[0] + ": " + std::strerror(errno);
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
            return -1;
        }
    }
    return pid;
}

// With group set, the pid must lead its own process group, as own_group arranges. The child is
// polled before the clock is read, so one that has ended by then is not reported as timed out.
launch_end launch_wait(pid_t pid, launch_clock::time_point deadline, bool group) {
    launch_end end;
    rusage usage{};
    for (;;) {
        if (wait4(pid, &end.status, WNOHANG, &usage) == pid) break;
        if (launch_clock::now() > deadline || stop_requested) {
            kill(group ? -pid : pid, SIGKILL);
            wait4(pid, &end.status, 0, &usage);
            end.timed_out = true;
            // The group's other processes may still be on their way out.
            const auto gone_by = launch_clock::now() + std::chrono::seconds(10);
            // Signal 0 delivers nothing and just tests whether the group still has a member.
            while (group && kill(-pid, 0) == 0 && launch_clock::now() < gone_by) {
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    end.max_rss_kb = usage.ru_maxrss;
    return end;
}

launch_result launch_native(const launch_spec& spec, launch_clock::time_point deadline) {
    launch_result run;
    run.pid = launch_start(spec, &run.problem);
    if (run.pid < 0) return run;
    run.starts = 1;
    const launch_end end = launch_wait(run.pid, deadline, spec.own_group);
    run.timed_out = end.timed_out;
    run.max_rss_kb = end.max_rss_kb;
    if (!end.timed_out && WIFEXITED(end.status)) run.exit_code = WEXITSTATUS(end.status);
    if (!end.timed_out && WIFSIGNALED(end.status)) run.signal = WTERMSIG(end.status);
    // Read after the wait, also on a time-out, so what was written before the kill is kept.
    if (!spec.output.empty()) run.output = read_whole(spec.output);
    return run;
}

// The tries share one deadline. Output is what tells a real run from a failed start, so
// spec.output must be set; launch_start truncates that file on each start. If the first start is
// silent and the second writes, starts is 2.
launch_result launch_wine_started(const launch_spec& spec, launch_clock::time_point deadline) {
    launch_result run;
    int starts = 1;
    for (;; starts++) {
        run = launch_native(spec, deadline);
        if (run.pid < 0 || run.timed_out || !run.output.empty() || starts == WINE_STARTS) break;
        std::fprintf(stderr, "Wine ended (exit status %d, signal %d) without a byte of output, before the program "
                             "ran; starting it again\n", run.exit_code, run.signal);
    }
    run.starts = starts;
    return run;
}

// Takes spec by value because it edits it; spec.argv must hold at least the program.
launch_result launch_wine(const std::string& wine, const fs::path& runner, launch_spec spec,
                          launch_clock::time_point deadline) {
    launch_result run;
    if (!fs::is_regular_file(runner)) {
        run.problem = "no Wine runner at " + runner.string() + ": build the tests' halvorn_wine_run target";
        return run;
    }
    // Converted before the insertion below, which moves the program from index 0 to index 2.
    spec.argv[0] = windows_path(spec.argv[0]);
    spec.argv.insert(spec.argv.begin(), {wine, runner.string()});
    // Wine 8's XInput unloads while its device thread may still be on the
    // way out of it, which crashes that thread as SDL quits (now and then);
    // no test uses an XInput device.
    spec.env["SDL_XINPUT_ENABLED"] = "0";
    // The runner and the program are two processes at least.
    spec.own_group = true;
    run = launch_wine_started(spec, deadline);
    const int starts = run.starts;
    if (run.pid < 0) return run;
    if (run.timed_out) {
        run.output = wine_report_read(run.output).output;
        return run;
    }
    // Built now, while run still holds Wine's own status; the code below overwrites it with the
    // program's.
    const std::string after = run.signal ? " (Wine was killed by signal " + std::to_string(run.signal) + ")"
                                         : " (Wine's exit status " + std::to_string(run.exit_code) + ")";
    // Taken before the runner's lines are removed, since that can leave an empty output although
    // the runner did start.
    const bool silent = run.output.empty();
    wine_report report = wine_report_read(run.output);
    run.output = std::move(report.output);
    // Stays -1 unless the runner reported an exit code, so a zero status from Wine alone does not
    // pass as success.
    run.exit_code = -1;
    switch (report.state) {
    case wine_report_state::exit_code:
        // Whatever Wine's own status: the wineserver may kill its Unix
        // process after a clean end (see wine_run.c).
        run.exit_code = static_cast<int>(report.exit_code);
        run.signal = 0;
        break;
    case wine_report_state::killed:
        run.signal = report.signal;
        run.problem = "the program was killed by signal " + std::to_string(report.signal) + " (" +
                      strsignal(report.signal) + "): it did not end by itself";
        break;
    case wine_report_state::missing:
        run.problem = silent ? "Wine ended " + std::to_string(starts) +
                                   " times without a byte of output: the program never ran" + after
                             : "no report of the program's exit code from the Wine runner" + after;
        break;
    case wine_report_state::malformed:
        run.problem = "malformed report from the Wine runner: \"" + report.line + "\"" + after;
        break;
    case wine_report_state::followed:
        run.problem = "output after the Wine runner's report, from a process that outlived the program: \"" +
                      std::string(first_line(report.line)) + "\"" + after;
        break;
    }
    return run;
}

// An empty string means success. The order matters: a time-out leaves the other fields unset, and
// a problem text says more than the bare signal or the -1 that may accompany it.
std::string launch_failure(const launch_result& run) {
    if (run.timed_out) return "timed out";
    if (!run.problem.empty()) return run.problem;
    if (run.signal) return "killed by signal " + std::to_string(run.signal);
    if (run.exit_code == 0) return "";
    // Windows exit codes are unsigned: -1073741819 prints as 3221225477 (0xC0000005).
    const auto code = static_cast<std::uint32_t>(run.exit_code);
    char text[64];
    std::snprintf(text, sizeof text, "exit code %" PRIu32 " (0x%08" PRIX32 ")", code, code);
    return text;
}

// Wine maps drive Z: to the root directory by default, so /tmp/a.exe becomes Z:\tmp\a.exe.
std::string windows_path(const fs::path& path) {
    std::string text = "Z:" + fs::absolute(path).string();
    for (char& c : text) c = c == '/' ? '\\' : c;
    return text;
}

wine_report wine_report_read(std::string_view output) {
    constexpr std::string_view START = WINE_RUN_START;
    constexpr std::string_view PREFIX = WINE_REPORT_PREFIX;
    constexpr std::string_view KILLED = WINE_REPORT_KILLED;
    constexpr size_t NONE = std::string_view::npos;
    wine_report report;
    // The last line that begins as a report, of either kind.
    const size_t exit_at = last_line_start(output, PREFIX);
    const size_t killed_at = last_line_start(output, KILLED);
    // npos is the largest value, so a missing exit line needs its own test before the positions
    // are compared.
    const bool killed = killed_at != NONE && (exit_at == NONE || killed_at > exit_at);
    const size_t at = killed ? killed_at : exit_at;
    // The runner's line before the program's output, when it came before the
    // report.
    const size_t start = first_line_start(output.substr(0, at), START);
    report.output = output;
    if (at != NONE) {
        const size_t end = output.find('\n', at);
        report.line = output.substr(at, end == NONE ? end : end - at);
        // With the line end before it, the runner's too.
        const size_t from = at > 0 ? at - 1 : at;
        // For "hi", a line end and a report line, at is 3 and from is 2, which leaves "hi". An
        // unended report is erased to the end of the text.
        report.output.erase(from, end == NONE ? end : end + 1 - from);
        const std::string_view digits = std::string_view(report.line).substr((killed ? KILLED : PREFIX).size());
        // from_chars would accept "12x" as 12, so the digits are checked separately; fits then
        // catches a number too large for its field.
        const bool decimal = !digits.empty() && digits.find_first_not_of("0123456789") == NONE;
        const char* const last = digits.data() + digits.size();
        const bool fits = (killed ? std::from_chars(digits.data(), last, report.signal)
                                  : std::from_chars(digits.data(), last, report.exit_code))
                              .ec == std::errc();
        // Without its line end the number may be cut short, so it is not believed.
        if (end == NONE || !decimal || !fits) {
            report.state = wine_report_state::malformed;
        } else if (end + 1 < output.size()) {
            report.state = wine_report_state::followed;
            // The line now holds the text after the report, which also stays in report.output.
            report.line = output.substr(end + 1);
        } else {
            report.state = killed ? wine_report_state::killed : wine_report_state::exit_code;
        }
    }
    // Erased last: the start line lies before the report, so its offset is still right after the
    // first erase, while the reverse order would shift the report's.
    if (start != NONE) report.output.erase(start, START.size());
    return report;
}
