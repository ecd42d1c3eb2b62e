// The settings save under faults: with the file-faults library preloaded,
// every write of the save, its flush, its fsync, its close and its rename
// fail in turn, or the process ends there as a kill would. Afterwards the
// settings file is the old one or the complete new one, byte for byte, and a
// failed save never says it saved.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "support/default_settings.h"
#include "support/program.h"

namespace {

const char* const PATH = "config/halvorn-engine.ini";
const char* const TEMP_PATH = "config/halvorn-engine.ini.tmp";
const char* const SAVED = "[CONFIG] Config file saved: config/halvorn-engine.ini";
const char* const WRITE_ERROR = "ERROR: [CONFIG] Error writing config file: config/halvorn-engine.ini";
// What the library's crash gives, as a kill by SIGKILL would.
constexpr int CRASH_STATUS = 137;

// The user's file, written by hand; the exit writes every key, with the
// width read from it ("--window-size" keeps the window's own size out).
const std::string OLD_FILE = "; the user's own\n[window]\nwidth = 640\n";
const std::string NEW_FILE = default_settings_with("width = 800", "width = 640");

struct fault {
    std::string operation;  // open, write, flush, fsync, close, rename
    int nth;
    std::string kind;       // fail, short, crash, crash-after
};

std::string describe(const fault& f) { return f.operation + " " + std::to_string(f.nth) + " " + f.kind; }

struct save_run {
    program_result result;
    std::vector<std::string> record;  // the library's lines, in order
};

// Runs the program for one frame in dir, with the fault (or none); the
// settings file is written unbuffered (one write per print call) or with
// stdio's own buffering.
save_run run_with(const program_dir& dir, const std::optional<fault>& f, bool unbuffered) {
    program_options options = with_args({"--quit-at", "1", "--window-size", "320x200"});
    const char* preload = std::getenv("LD_PRELOAD");
    const std::string own = HALVORN_FILE_FAULTS_PATH;
    const std::string record_path = dir.file("home/faults.txt").string();
    options.env = {{"LD_PRELOAD", preload && *preload ? std::string(preload) + ":" + own : own},
                   {"HALVORN_FAULT_FILE", TEMP_PATH},
                   {"HALVORN_FAULT_RECORD", record_path}};
#if defined(__SANITIZE_ADDRESS__)
    // The sanitizer's runtime is then no longer the first library loaded.
    const char* asan = std::getenv("ASAN_OPTIONS");
    options.env.push_back({"ASAN_OPTIONS", std::string(asan ? asan : "") + ":verify_asan_link_order=0"});
#endif
    if (f) options.env.push_back({"HALVORN_FAULT", describe(*f)});
    if (unbuffered) options.env.push_back({"HALVORN_FAULT_UNBUFFERED", "1"});
    std::remove(record_path.c_str());
    save_run run{run_program(dir, options), {}};
    run.record = split_lines(dir.read_file("home/faults.txt"));
    return run;
}

int index_of(const std::vector<std::string>& lines, const std::string& want) {
    const auto at = std::find(lines.begin(), lines.end(), want);
    return at == lines.end() ? -1 : static_cast<int>(at - lines.begin());
}

// The save of a run that had the fault: it was injected, the file is the
// expected one whole, and no failed save claimed success.
void expect_survived(const program_dir& dir, const save_run& run, const fault& f, const std::string& expected) {
    const std::string name = describe(f);
    EXPECT_GE(index_of(run.record, "fault " + name), 0) << name << ": the fault was never reached";
    ASSERT_FALSE(run.result.timed_out) << name;
    EXPECT_TRUE(dir.exists(PATH)) << name;
    EXPECT_EQ(dir.read_file(PATH), expected) << name;
    const bool crashed = f.kind == "crash" || f.kind == "crash-after";
    if (crashed) {
        EXPECT_EQ(run.result.exit_code, CRASH_STATUS) << name << "\n" << run.result.log;
        if (expected == OLD_FILE) {
            EXPECT_FALSE(contains_line(run.result.log, SAVED)) << name << "\n" << run.result.log;
        }
        return;
    }
    // A failed save at exit is reported, and the run still ends with 0.
    EXPECT_EQ(run.result.exit_code, 0) << name << "\n" << run.result.log;
    EXPECT_TRUE(contains_line(run.result.log, WRITE_ERROR)) << name << "\n" << run.result.log;
    EXPECT_FALSE(contains_line(run.result.log, SAVED)) << name << "\n" << run.result.log;
    EXPECT_FALSE(dir.exists(TEMP_PATH)) << name;
    EXPECT_FALSE(dir.exists("config/halvorn-engine.ini.bak")) << name;
}

// Runs each case on a thread of its own, a few at a time.
template <typename Each>
void in_parallel(int count, Each each) {
    constexpr int AT_ONCE = 4;
    for (int first = 0; first < count; first += AT_ONCE) {
        std::vector<std::thread> threads;
        for (int i = first; i < std::min(count, first + AT_ONCE); i++) threads.emplace_back(each, i);
        for (std::thread& t : threads) t.join();
    }
}

// How many writes an unbuffered save makes, from a save without a fault.
int writes_of_a_save() {
    program_dir dir;
    dir.write_file(PATH, OLD_FILE);
    const save_run run = run_with(dir, std::nullopt, true);
    EXPECT_EQ(dir.read_file(PATH), NEW_FILE);
    return static_cast<int>(std::count_if(run.record.begin(), run.record.end(),
                                          [](const std::string& line) { return line.rfind("write ", 0) == 0; }));
}

// Without a fault: every byte goes out in the writes, which end before the
// fsync, and the fsync comes before the rename: the new file is on the disk
// before it takes the old one's name.
TEST(SettingsSaveFaults, SaveFlushesTheFileToDiskBeforeTheRename) {
    {
        program_dir dir;
        dir.write_file(PATH, OLD_FILE);
        const save_run run = run_with(dir, std::nullopt, false);
        EXPECT_EQ(run.result.exit_code, 0) << run.result.log;
        EXPECT_EQ(dir.read_file(PATH), NEW_FILE);
        EXPECT_TRUE(contains_line(run.result.log, SAVED)) << run.result.log;
        EXPECT_FALSE(dir.exists(TEMP_PATH));
        // stdio's buffer holds the whole file until the flush.
        const std::vector<std::string> expected = {"open",  "flush", "write " + std::to_string(NEW_FILE.size()),
                                                   "fsync", "close", "rename"};
        EXPECT_EQ(run.record, expected);
    }
    program_dir dir;
    dir.write_file(PATH, OLD_FILE);
    const save_run run = run_with(dir, std::nullopt, true);
    EXPECT_EQ(dir.read_file(PATH), NEW_FILE);
    size_t bytes = 0;
    int last_write = -1;
    for (int i = 0; i < static_cast<int>(run.record.size()); i++) {
        if (run.record[i].rfind("write ", 0) != 0) continue;
        bytes += std::stoul(run.record[i].substr(6));
        last_write = i;
    }
    EXPECT_EQ(bytes, NEW_FILE.size());
    const int fsync = index_of(run.record, "fsync");
    EXPECT_GT(last_write, 0);
    EXPECT_GT(fsync, last_write);
    EXPECT_GT(index_of(run.record, "rename"), fsync);
    EXPECT_GT(index_of(run.record, "rename"), index_of(run.record, "close"));
}

// Each write of the save in turn fails, is cut short, or is where the
// process ends: the old file stays as it was.
class EveryWrite : public ::testing::TestWithParam<const char*> {};

TEST_P(EveryWrite, LeavesTheOldFileWhole) {
    const int writes = writes_of_a_save();
    ASSERT_GT(writes, 1);
    in_parallel(writes, [&](int i) {
        const fault f{"write", i + 1, GetParam()};
        program_dir dir;
        dir.write_file(PATH, OLD_FILE);
        expect_survived(dir, run_with(dir, f, true), f, OLD_FILE);
    });
}

INSTANTIATE_TEST_SUITE_P(SettingsSaveFaults, EveryWrite, ::testing::Values("fail", "short", "crash"),
                         [](const ::testing::TestParamInfo<const char*>& info) { return std::string(info.param); });

// The open, the flush, the fsync, the close and the rename, with stdio's own
// buffering.
// Only a crash after the rename leaves the new file; after a crash the next
// run saves the new file whole over whatever the crash left.
TEST(SettingsSaveFaults, EveryOtherStepLeavesTheOldOrTheNewFile) {
    struct row {
        const char* operation;
        const char* kind;
        const std::string& expected;
    };
    const std::vector<row> rows = {
        {"open", "fail", OLD_FILE},   {"open", "crash", OLD_FILE},
        {"flush", "fail", OLD_FILE},  {"flush", "short", OLD_FILE},       {"flush", "crash", OLD_FILE},
        {"fsync", "fail", OLD_FILE},  {"fsync", "crash", OLD_FILE},       {"fsync", "crash-after", OLD_FILE},
        {"close", "fail", OLD_FILE},  {"close", "crash", OLD_FILE},       {"close", "crash-after", OLD_FILE},
        {"rename", "fail", OLD_FILE}, {"rename", "crash", OLD_FILE},      {"rename", "crash-after", NEW_FILE},
    };
    in_parallel(static_cast<int>(rows.size()), [&](int i) {
        const fault f{rows[i].operation, 1, rows[i].kind};
        program_dir dir;
        dir.write_file(PATH, OLD_FILE);
        expect_survived(dir, run_with(dir, f, false), f, rows[i].expected);
        if (f.kind.rfind("crash", 0) != 0) return;
        const save_run next = run_with(dir, std::nullopt, false);
        EXPECT_EQ(next.result.exit_code, 0) << describe(f) << ", the run after it\n" << next.result.log;
        EXPECT_EQ(dir.read_file(PATH), NEW_FILE) << describe(f) << ", the run after it";
        EXPECT_FALSE(dir.exists(TEMP_PATH)) << describe(f) << ", the run after it";
    });
}

// Without a file the start creates one: a failed creation is reported, the
// run goes on with the defaults, and the save at exit writes them; a crash
// during the creation leaves no file, or the whole one.
TEST(SettingsSaveFaults, FailedCreationAtTheStartLeavesNoPartialFile) {
    struct row {
        fault f;
        bool unbuffered;
        bool file_after;
    };
    const std::vector<row> rows = {
        {{"write", 1, "fail"}, true, true},    {{"write", 2, "short"}, true, true},
        {{"rename", 1, "fail"}, false, true},  {{"write", 2, "crash"}, true, false},
        {{"rename", 1, "crash-after"}, false, true},
    };
    in_parallel(static_cast<int>(rows.size()), [&](int i) {
        const fault& f = rows[i].f;
        const std::string name = describe(f);
        program_dir dir;
        const save_run run = run_with(dir, f, rows[i].unbuffered);
        EXPECT_GE(index_of(run.record, "fault " + name), 0) << name << ": the fault was never reached";
        ASSERT_FALSE(run.result.timed_out) << name;
        EXPECT_EQ(dir.exists(PATH), rows[i].file_after) << name;
        if (rows[i].file_after) {
            EXPECT_EQ(dir.read_file(PATH), DEFAULT_SETTINGS_FILE) << name;
        }
        if (f.kind != "fail" && f.kind != "short") {
            EXPECT_EQ(run.result.exit_code, CRASH_STATUS) << name;
            return;
        }
        EXPECT_EQ(run.result.exit_code, 0) << name << "\n" << run.result.log;
        const std::vector<std::string> lines = split_lines(run.result.log);
        const int creating = find_line(lines, "[CONFIG] Creating new config file: config/halvorn-engine.ini");
        ASSERT_GE(creating, 0) << name << "\n" << run.result.log;
        EXPECT_EQ(find_line(lines, WRITE_ERROR), creating + 1) << name << "\n" << run.result.log;
        // Saved once: at exit, after the failed creation.
        const int saved = find_line(lines, SAVED);
        EXPECT_GT(saved, creating + 1) << name << "\n" << run.result.log;
        EXPECT_EQ(find_line(lines, SAVED, saved + 1), -1) << name << "\n" << run.result.log;
    });
}

}  // namespace
