// Log file: each message one line of halvorn-engine.log in the working
// folder, there as soon as it is logged, for any other program to read.
#include <gtest/gtest.h>

#include <SDL3/SDL.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "engine/log.h"
#include "tests/support/temp_dir.h"

namespace fs = std::filesystem;

namespace {

// What another reader finds in the file, opened and read while the log may
// still be writing it; an empty text with a failure when it cannot open it.
std::string read_log() {
    std::ifstream in(LOG_FILE_NAME, std::ios::binary);
    EXPECT_TRUE(in.is_open()) << "the log cannot be opened by another reader";
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

class LogFile : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = make_temp_dir(fs::temp_directory_path(), "halvorn-log-");
        ASSERT_FALSE(dir_.empty());
        previous_ = fs::current_path();
        fs::current_path(dir_);
    }
    void TearDown() override {
        log_cleanup();
        fs::current_path(previous_);
        std::error_code ignored;
        fs::remove_all(dir_, ignored);
    }
    fs::path dir_;
    fs::path previous_;
};

TEST_F(LogFile, EachMessageIsALineThatOthersCanReadAtOnce) {
    struct row {
        SDL_LogPriority priority;
        const char* message;
        const char* line;
    };
    const row rows[] = {
        {SDL_LOG_PRIORITY_INFO, "[ENGINE] SDL3 shutdown", "[ENGINE] SDL3 shutdown\n"},
        {SDL_LOG_PRIORITY_WARN, "[CONFIG] a warning", "WARNING: [CONFIG] a warning\n"},
        {SDL_LOG_PRIORITY_ERROR, "[ENGINE] an error", "ERROR: [ENGINE] an error\n"},
        {SDL_LOG_PRIORITY_CRITICAL, "[ENGINE] a critical one", "ERROR: [ENGINE] a critical one\n"},
    };
    log_setup();
    std::string expected;
    for (const row& r : rows) {
        SDL_LogMessage(SDL_LOG_CATEGORY_APPLICATION, r.priority, "%s", r.message);
        expected += r.line;
        EXPECT_EQ(read_log(), expected) << r.message;
    }
    log_cleanup();
    SDL_Log("after the log is closed");
    EXPECT_EQ(read_log(), expected);
}

TEST_F(LogFile, EveryStartReplacesTheFile) {
    std::ofstream(LOG_FILE_NAME, std::ios::binary) << "a line of the last run\n";
    log_setup();
    SDL_Log("first line of this run");
    EXPECT_EQ(read_log(), "first line of this run\n");
}

}  // namespace
