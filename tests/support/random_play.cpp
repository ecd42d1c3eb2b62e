#include "support/random_play.h"

#include <gtest/gtest.h>

#include <charconv>
#include <chrono>
#include <cinttypes>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <random>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "support/keyed_run.h"
#include "support/program.h"

namespace {

using clock_type = std::chrono::steady_clock;

constexpr const char* SEED_VARIABLE = "HALVORN_RANDOM_PLAY_SEED";
// The window sits in the corner of the private screen, so that the pointer
// reaches every point of it.
constexpr int WINDOW_WIDTH = 800;
constexpr int WINDOW_HEIGHT = 450;
// Escape and the "Exit" item on the menu end a run before its last frame.
// The case then starts its screen again and plays on with the same stream,
// until one run has gone the whole way, while it has played for less than
// this.
constexpr auto PLAY_BUDGET = std::chrono::seconds(60);
constexpr int MENU_STATE = 3;
// While the menu is shown, one in this many of the Escape steps drawn is
// sent, and one in this many of the Return taps: with "Exit" selected,
// Return quits too. Clicks still open the items as often as elsewhere.
constexpr uint64_t MENU_ESCAPE_ODDS = 20;
constexpr uint64_t MENU_RETURN_ODDS = 3;
// Milliseconds that xdotool gives one key tap or click (its --delay), so
// that a tap falls within one frame or across two.
constexpr const char* TAP_DELAY = "8";
// An Escape on a demonstration screen fades to the menu in a quarter of a
// second; no second Escape comes before that has surely ended.
constexpr auto ESCAPE_SPACING = std::chrono::milliseconds(700);
// Keys held down at once, at most.
constexpr size_t MAX_HELD = 4;

// No screen is expected to log an error under random play: every line with
// the log's error prefix fails the run. (A sanitizer's report fails it in
// run_program.)
constexpr const char* ERROR_PREFIX = "ERROR: ";

struct weighted_key {
    const char* name;  // X key name
    int weight;
};

// Tapped keys, weighted toward what the screens and the engine act on: the
// menu's arrows and Return, the input actions' bindings, the screens' own
// keys, F3, F4 and F12; then the other letters and digits. Escape is a step
// of its own, and Control never goes down, so Ctrl+Q cannot come.
constexpr weighted_key TAPPED_KEYS[] = {
    {"Left", 6},  {"Right", 6}, {"Up", 6},     {"Down", 6},    {"Return", 4},  {"a", 3},       {"d", 3},
    {"w", 3},     {"s", 3},     {"space", 5},  {"z", 3},       {"x", 3},       {"c", 2},       {"j", 3},
    {"p", 3},     {"r", 3},     {"Shift_L", 2}, {"Shift_R", 1}, {"k", 2},      {"l", 2},       {"u", 2},
    {"i", 2},     {"h", 2},     {"f", 2},      {"comma", 2},   {"period", 2},  {"1", 2},       {"2", 2},
    {"F3", 1},    {"F4", 1},    {"F12", 1},    {"b", 1},       {"e", 1},       {"g", 1},       {"m", 1},
    {"n", 1},     {"o", 1},     {"q", 1},      {"t", 1},       {"v", 1},       {"y", 1},       {"0", 1},
    {"3", 1},     {"4", 1},     {"5", 1},      {"6", 1},       {"7", 1},       {"8", 1},       {"9", 1},
};

// Keys that stay down across steps until a later step lets them go.
constexpr const char* HELD_KEYS[] = {"Left", "Right", "Up", "Down", "a", "d", "w", "s",
                                     "space", "z", "x", "c", "j", "Shift_L", "k", "p"};

enum step_kind { STEP_TAP, STEP_ESCAPE, STEP_HOLD, STEP_RELEASE, STEP_MOVE, STEP_CLICK, STEP_DRAG, STEP_PAUSE };

// Per mille, by step_kind.
constexpr int STEP_WEIGHTS[] = {400, 10, 70, 70, 170, 110, 30, 140};

// The seeded input. Each batch is one xdotool command line of a few steps.
class play_stream {
public:
    explicit play_stream(uint64_t seed) : random_(seed) {}

    // The next batch for the window; on_menu says whether the menu is shown.
    // Empty when each of its steps sent nothing (a release with no key held,
    // an Escape or Return held back on the menu).
    std::vector<std::string> next_batch(const std::string& window, bool on_menu) {
        std::vector<std::string> args;
        const uint64_t count = 3 + below(6);
        for (uint64_t i = 0; i < count; i++) add_step(args, window, on_menu);
        return args;
    }

    int steps() const { return steps_; }

private:
    uint64_t below(uint64_t n) { return random_() % n; }

    int pick_step() {
        int left = static_cast<int>(below(1000));
        int kind = 0;
        while (left >= STEP_WEIGHTS[kind]) left -= STEP_WEIGHTS[kind++];
        return kind;
    }

    const char* pick_tapped() {
        int total = 0;
        for (const weighted_key& key : TAPPED_KEYS) total += key.weight;
        int left = static_cast<int>(below(static_cast<uint64_t>(total)));
        for (const weighted_key& key : TAPPED_KEYS) {
            if (left < key.weight) return key.name;
            left -= key.weight;
        }
        return TAPPED_KEYS[0].name;
    }

    void add_pointer_move(std::vector<std::string>& args, const std::string& window) {
        const uint64_t x = below(WINDOW_WIDTH);
        const uint64_t y = below(WINDOW_HEIGHT);
        args.insert(args.end(), {"mousemove", "--window", window, std::to_string(x), std::to_string(y)});
    }

    // Only Escape and Return depend on the program (the screen it shows and
    // the time); they draw the same numbers whatever they send.
    void add_tap(std::vector<std::string>& args, bool on_menu) {
        const std::string_view key = pick_tapped();
        if (key == "Return" && below(MENU_RETURN_ODDS) != 0 && on_menu) return;
        args.insert(args.end(), {"key", "--delay", TAP_DELAY, std::string(key)});
    }

    void add_escape(std::vector<std::string>& args, bool on_menu) {
        const bool lucky = below(MENU_ESCAPE_ODDS) == 0;
        const clock_type::time_point now = clock_type::now();
        const bool send = on_menu ? lucky : now - last_escape_ >= ESCAPE_SPACING;
        if (!send) return;
        args.insert(args.end(), {"key", "--delay", TAP_DELAY, "Escape"});
        last_escape_ = now;
    }

    void add_hold(std::vector<std::string>& args) {
        const std::string key = HELD_KEYS[below(std::size(HELD_KEYS))];
        for (size_t i = 0; i < held_.size(); i++) {
            if (held_[i] == key) {
                args.insert(args.end(), {"keyup", key});
                held_.erase(held_.begin() + static_cast<std::ptrdiff_t>(i));
                return;
            }
        }
        if (held_.size() >= MAX_HELD) {
            args.insert(args.end(), {"key", "--delay", TAP_DELAY, key});
            return;
        }
        args.insert(args.end(), {"keydown", key});
        held_.push_back(key);
    }

    void add_release(std::vector<std::string>& args) {
        if (held_.empty()) return;
        const size_t index = below(held_.size());
        args.insert(args.end(), {"keyup", held_[index]});
        held_.erase(held_.begin() + static_cast<std::ptrdiff_t>(index));
    }

    void add_step(std::vector<std::string>& args, const std::string& window, bool on_menu) {
        steps_++;
        switch (pick_step()) {
            case STEP_TAP:
                add_tap(args, on_menu);
                break;
            case STEP_ESCAPE:
                add_escape(args, on_menu);
                break;
            case STEP_HOLD:
                add_hold(args);
                break;
            case STEP_RELEASE:
                add_release(args);
                break;
            case STEP_MOVE:
                add_pointer_move(args, window);
                break;
            case STEP_CLICK: {
                const char* button = below(2) == 0 ? "1" : "3";
                add_pointer_move(args, window);
                args.insert(args.end(), {"click", "--delay", TAP_DELAY, button});
                break;
            }
            case STEP_DRAG: {
                const char* button = below(2) == 0 ? "1" : "3";
                add_pointer_move(args, window);
                args.insert(args.end(), {"mousedown", button});
                add_pointer_move(args, window);
                args.insert(args.end(), {"mouseup", button});
                break;
            }
            default: {
                char seconds[16];
                std::snprintf(seconds, sizeof seconds, "%.3f", static_cast<double>(10 + below(110)) / 1000.0);
                args.insert(args.end(), {"sleep", seconds});
                break;
            }
        }
    }

    std::mt19937_64 random_;
    std::vector<std::string> held_;
    clock_type::time_point last_escape_{};
    int steps_ = 0;
};

// The state of the last "GAME STATE: a -> b" line, b; -1 before the first.
int logged_state(const std::string& log) {
    const std::string marker = "[ENGINE] DEBUG: GAME STATE: ";
    const size_t line = log.rfind(marker);
    if (line == std::string::npos) return -1;
    const size_t arrow = log.find("-> ", line);
    if (arrow == std::string::npos) return -1;
    int state = -1;
    std::from_chars(log.data() + arrow + 3, log.data() + log.size(), state);
    return state;
}

// The seed from the environment, or a fresh one.
bool play_seed(uint64_t* seed) {
    const char* given = std::getenv(SEED_VARIABLE);
    if (!given || !*given) {
        std::random_device device;
        *seed = (static_cast<uint64_t>(device()) << 32 | device()) ^
                static_cast<uint64_t>(clock_type::now().time_since_epoch().count());
        return true;
    }
    const std::string_view text(given);
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), *seed);
    return error == std::errc() && end == text.data() + text.size();
}

struct run_outcome {
    bool ended_by_menu = false;  // Escape or "Exit" on the menu, before the last frame
    int switches = 0;            // screens set up after the first
    int captures = 0;
};

// One run of the screen under the stream, until the program ends by itself;
// checks how it ended.
void play_one_run(const screen_name_row& screen, const random_play_options& options, play_stream& stream,
                  run_outcome* outcome) {
    keyed_run session;
    session.base = options.base;
    session.dir.write_file("config/halvorn-engine.ini", "[window]\nx = 0\ny = 0\nwidth = " +
                                                            std::to_string(WINDOW_WIDTH) + "\nheight = " +
                                                            std::to_string(WINDOW_HEIGHT) + "\n");
    ASSERT_NO_FATAL_FAILURE(session.start({"--screen", screen.name, "--quit-at", std::to_string(options.frames)},
                                          screen.state, options.run_timeout_seconds));
    const private_display& display = session.display;
    while (!session.program->done()) {
        const bool on_menu = logged_state(session.dir.read_file("halvorn-engine.log")) == MENU_STATE;
        const std::vector<std::string> batch = stream.next_batch(display.window(), on_menu);
        // xdotool without a command prints its usage and fails.
        if (batch.empty() || display.xdotool(batch)) continue;
        // The window goes away as the run ends; otherwise the input stopped
        // reaching the program.
        const auto deadline = clock_type::now() + std::chrono::seconds(20);
        while (!session.program->done() && clock_type::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        EXPECT_TRUE(session.program->done()) << "xdotool failed while the program was running";
        break;
    }
    const program_result& run = session.finish();
    const auto lines = split_lines(run.log);
    std::string errors;
    for (const std::string& line : lines) {
        if (line.rfind(ERROR_PREFIX, 0) == 0) errors += line + "\n";
        if (line.rfind("[ENGINE] DEBUG: GAME STATE HANDLED: ", 0) == 0 &&
            line != "[ENGINE] DEBUG: GAME STATE HANDLED: 2") {
            outcome->switches++;
        }
        if (line.rfind("[CAPTURE] Saved: ", 0) == 0) outcome->captures++;
    }
    outcome->switches--;  // the start screen's own line
    EXPECT_EQ(errors, "") << run.log;
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back(), "[ENGINE] SDL3 shutdown") << run.log;
    // A quit asked for during the event poll is handled like a screen change;
    // the "--quit-at" one ends the loop at once.
    outcome->ended_by_menu = find_line(lines, "[ENGINE] DEBUG: GAME STATE HANDLED: 2") >= 0;
}

}  // namespace

void random_play(const screen_name_row& screen, const random_play_options& options) {
    uint64_t seed = 0;
    ASSERT_TRUE(play_seed(&seed)) << SEED_VARIABLE << " must be a decimal number below 2^64";
    SCOPED_TRACE(options.name + " of " + screen.name + " with seed " + std::to_string(seed) + " (" +
                 SEED_VARIABLE + "=" + std::to_string(seed) + " replays it)");
    std::printf("%s %s: seed %" PRIu64 "\n", options.name.c_str(), screen.name, seed);
    std::fflush(stdout);

    play_stream stream(seed);
    const clock_type::time_point began = clock_type::now();
    int switches = 0;
    int captures = 0;
    for (int runs = 1;; runs++) {
        run_outcome outcome;
        ASSERT_NO_FATAL_FAILURE(play_one_run(screen, options, stream, &outcome));
        if (::testing::Test::HasFailure()) return;
        switches += outcome.switches;
        captures += outcome.captures;
        const clock_type::duration played = clock_type::now() - began;
        if (!outcome.ended_by_menu) {
            std::printf("%s %s: seed %" PRIu64 ", %d run(s), the last of %d frames; %d steps, %d "
                        "screen switches, %d captures; %.1f s\n",
                        options.name.c_str(), screen.name, seed, runs, options.frames, stream.steps(), switches, captures,
                        std::chrono::duration<double>(played).count());
            return;
        }
        ASSERT_LT(played, PLAY_BUDGET) << "all " << runs << " runs were ended early through the menu";
    }
}
