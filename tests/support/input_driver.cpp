#include "support/input_driver.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>

#include "support/launch.h"
#include "support/program.h"

namespace {

using clock_type = std::chrono::steady_clock;

// Reads what is available on fd until it closes or the deadline passes.
void read_until_closed(int fd, std::string* out, clock_type::time_point deadline) {
    char buffer[256];
    for (;;) {
        // The time left is worked out anew on each pass, so output that trickles in cannot stretch
        // the deadline.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - clock_type::now());
        if (left.count() <= 0) return;
        pollfd p = {fd, POLLIN, 0};
        if (poll(&p, 1, static_cast<int>(left.count())) <= 0) return;
        const ssize_t n = read(fd, buffer, sizeof buffer);
        if (n <= 0) return;
        // Without a destination the bytes are still read and dropped, which keeps the child from
        // blocking on a full pipe.
        if (out) out->append(buffer, static_cast<size_t>(n));
    }
}

}  // namespace

// Pipes are made close-on-exec, so that a program started meanwhile on
// another thread does not keep them open.

private_display::private_display(const char* size) {
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) return;
    // -noreset: the server would otherwise reset whenever its last client
    // leaves (an xdotool run, say), and refuse the program connecting then.
    launch_spec spec;
    spec.argv = {"Xvfb", "-displayfd", "3", "-screen", "0", std::string(size) + "x24", "-nolisten", "tcp", "-noreset"};
    spec.fd3 = fds[1];
    std::string problem;
    server_ = launch_start(spec, &problem);
    close(fds[1]);
    if (server_ < 0) {
        close(fds[0]);
        return;
    }
    // The server writes its display number and a line end once it is ready.
    std::string number;
    const auto deadline = clock_type::now() + std::chrono::seconds(20);
    while (number.find('\n') == std::string::npos && clock_type::now() < deadline) {
        pollfd p = {fds[0], POLLIN, 0};
        if (poll(&p, 1, 100) <= 0) continue;
        char buffer[32];
        const ssize_t n = read(fds[0], buffer, sizeof buffer);
        if (n <= 0) break;
        number.append(buffer, static_cast<size_t>(n));
    }
    close(fds[0]);
    if (number.find('\n') == std::string::npos) return;
    number.erase(number.find('\n'));
    name_ = ":" + number;
}

private_display::~private_display() {
    if (server_ <= 0) return;
    kill(server_, SIGTERM);
    launch_wait(server_, clock_type::now() + std::chrono::seconds(5), false);
}

bool private_display::xdotool(const std::vector<std::string>& args, std::string* output,
                              int timeout_seconds) const {
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) return false;
    launch_spec spec;
    spec.argv = {"xdotool"};
    spec.argv.insert(spec.argv.end(), args.begin(), args.end());
    spec.env["DISPLAY"] = name_;
    spec.output_fd = fds[1];
    std::string problem;
    const pid_t pid = launch_start(spec, &problem);
    close(fds[1]);
    if (pid < 0) {
        close(fds[0]);
        return false;
    }
    const auto deadline = clock_type::now() + std::chrono::seconds(timeout_seconds);
    read_until_closed(fds[0], output, deadline);
    close(fds[0]);
    const launch_end end = launch_wait(pid, deadline, false);
    return !end.timed_out && WIFEXITED(end.status) && WEXITSTATUS(end.status) == 0;
}

bool private_display::focus_window(int timeout_seconds) {
    // A window that goes while xdotool walks the window tree fails its search
    // (Wine makes and drops windows of its own as a program starts): then it
    // searches again while there is time.
    const auto deadline = clock_type::now() + std::chrono::seconds(timeout_seconds);
    std::string found;
    for (;;) {
        // The cast drops fractions: 700 ms left becomes 0, which is raised to 1 below so that the
        // attempt gets some time. The whole wait can therefore run slightly over.
        const auto left = std::chrono::duration_cast<std::chrono::seconds>(deadline - clock_type::now()).count();
        // A failed search may have printed something already, which must not end up in front of
        // the next one's result.
        found.clear();
        if (xdotool({"search", "--sync", "--onlyvisible", "--name", "Halvorn Engine"}, &found,
                    static_cast<int>(std::max<long long>(left, 1)))) {
            break;
        }
        if (clock_type::now() >= deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    // With several matches the first line is taken; without a line end, substr takes the whole
    // text.
    const size_t end = found.find('\n');
    window_ = found.substr(0, end);
    return !window_.empty() && xdotool({"windowfocus", "--sync", window_});
}

bool private_display::keys(const std::vector<std::string>& names) const {
    // One run sends all the names, which keeps their order, with 60 ms as the delay between
    // keystrokes.
    std::vector<std::string> args = {"key", "--delay", "60"};
    args.insert(args.end(), names.begin(), names.end());
    return xdotool(args);
}

bool private_display::move_pointer(int x, int y) const {
    // No --sync: it waits for a motion that never comes when the pointer is
    // already there. The server delivers the motion before a later click.
    return xdotool({"mousemove", "--window", window_, std::to_string(x), std::to_string(y)});
}

bool private_display::click(int x, int y, int button) const {
    // The click goes wherever the pointer is, so it is not sent when the move failed.
    return move_pointer(x, y) && xdotool({"click", std::to_string(button)});
}

// The thread keeps a reference to dir, which must outlive this object, while the options are moved
// into the closure.
running_program::running_program(const program_dir& dir, program_options options)
    : result_(), thread_([this, &dir, options = std::move(options)] {
          result_ = run_program(dir, options);
          // Set after the result is stored, so once done() is true the result is complete.
          done_ = true;
      }) {}

running_program::~running_program() {
    // Destroying a thread that is still joinable would terminate the test, so this blocks until
    // the program ends, unless finish() has already joined it.
    if (thread_.joinable()) thread_.join();
}

const program_result& running_program::finish() {
    if (thread_.joinable()) thread_.join();
    return result_;
}

std::filesystem::path wait_for_new_file(const program_dir& dir, const std::string& folder, size_t known,
                                        int timeout_seconds) {
    const auto deadline = clock_type::now() + std::chrono::seconds(timeout_seconds);
    while (clock_type::now() < deadline) {
        const auto files = dir.list(folder);
        // The caller counts the files before causing a new one: with known = 3, the fourth file
        // ends the wait.
        if (files.size() > known) {
            // The newest name sorts last; wait until it loads as a whole image.
            const image loaded(files.back());
            if (loaded.ok()) return files.back();
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return {};
}

bool wait_for_log_line(const program_dir& dir, const std::string& line, int timeout_seconds) {
    const auto deadline = clock_type::now() + std::chrono::seconds(timeout_seconds);
    while (clock_type::now() < deadline) {
        // The whole log is read on each pass, so a line written before the call counts as well.
        if (contains_line(dir.read_file("halvorn-engine.log"), line)) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
}

bool wait_for_screen(const program_dir& dir, int state, int timeout_seconds) {
    const std::string handled = "[ENGINE] DEBUG: GAME STATE HANDLED: ";
    const std::string wanted = handled + std::to_string(state) + "\n";
    const auto deadline = clock_type::now() + std::chrono::seconds(timeout_seconds);
    while (clock_type::now() < deadline) {
        const std::string log = dir.read_file("halvorn-engine.log");
        // Searching from the end finds the latest state: after 1 and then 4, a wait for 1 goes on.
        // A line still being written fails the comparison and is read again on the next pass.
        const size_t last = log.rfind(handled);
        // Only a whole line counts: "1" may be the start of "13".
        if (last != std::string::npos && log.compare(last, wanted.size(), wanted) == 0) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
}
