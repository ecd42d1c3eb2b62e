// Game-file storage: whole-file reads and the split into lines.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/storage.h"
#include "tests/support/log_capture.h"
#include "tests/support/temp_dir.h"

namespace fs = std::filesystem;

namespace {

// Checks the two halves of the storage module: cutting a text into lines, and reading whole files.
// The line checks go through a helper that parses a private copy, because the parser takes a
// mutable buffer, and hands back plain strings to compare. The read checks work on a real
// temporary folder opened as SDL storage, made before each test and removed after it.
std::vector<std::string> split(const std::string& text, string_array* lines) {
    std::string buffer = text;
    const int32_t count = storage_parse_lines(buffer.data(), lines);
    std::vector<std::string> out;
    // Copied into strings of their own, so the result outlives the local buffer and the array's
    // next fill.
    for (int32_t i = 0; i < lines->count; i++) out.emplace_back(string_array_get(lines, i));
    EXPECT_EQ(count, lines->count);
    return out;
}

TEST(StorageLines, SplitTable) {
    struct row {
        std::string text;
        std::vector<std::string> lines;
    };
    // Only \n separates lines, and empty lines are dropped. A \r stays in its line, so "\r\n"
    // gives one line holding "\r" while "\n\n" gives none.
    const std::vector<row> rows = {
        {"a\n\nb\n", {"a", "b"}},
        {"a\nb", {"a", "b"}},
        {"1,2\r\n3,4\r\n", {"1,2\r", "3,4\r"}},
        {"\n\n\nx", {"x"}},
        {"", {}},
        {"\n\n", {}},
        {"\r\n", {"\r"}},
        {" \n\t\n", {" ", "\t"}},
    };
    string_array* lines = string_array_new(10, 10);
    for (const row& r : rows) EXPECT_EQ(split(r.text, lines), r.lines) << r.text;
    // A second split replaces what the array held.
    split("old1\nold2\nold3\n", lines);
    EXPECT_EQ(split("new\n", lines), std::vector<std::string>{"new"});
    // Cleanup leaves the struct itself allocated, so it is freed separately.
    string_array_cleanup(lines);
    SDL_free(lines);
}

class StorageRead : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = make_temp_dir(fs::temp_directory_path(), "halvorn-storage-");
        ASSERT_FALSE(dir_.empty());
        store_ = SDL_OpenFileStorage(dir_.string().c_str());
        ASSERT_NE(store_, nullptr) << SDL_GetError();
    }
    void TearDown() override {
        // TearDown also runs when an assertion in SetUp failed, so the storage may still be null.
        if (store_) SDL_CloseStorage(store_);
        // With an error code, remove_all reports a failure there instead of throwing out of
        // TearDown.
        std::error_code ignored;
        fs::remove_all(dir_, ignored);
    }
    // Binary mode keeps the bytes as given. The stream closes on return, so the file is complete
    // before a test reads it.
    void write(const std::string& name, const std::string& bytes) {
        std::ofstream out(dir_ / name, std::ios::binary);
        out << bytes;
    }
    fs::path dir_;
    SDL_Storage* store_ = nullptr;
};

TEST_F(StorageRead, WholeFileWithATerminatingNul) {
    write("three.csv", "1,2");
    // The explicit length is needed: built from the literal alone, the string would end at the
    // zero and hold 2 bytes, not 5.
    write("zero-inside.bin", std::string("ab\0cd", 5));
    char* text = storage_read_file(store_, "three.csv");
    ASSERT_NE(text, nullptr);
    // Three bytes of content plus the terminator that the read appends.
    EXPECT_EQ(std::string(text, 4), std::string("1,2\0", 4));
    SDL_free(text);
    char* binary = storage_read_file(store_, "zero-inside.bin");
    ASSERT_NE(binary, nullptr);
    EXPECT_EQ(std::string(binary, 6), std::string("ab\0cd\0", 6));
    EXPECT_STREQ(binary, "ab");
    SDL_free(binary);
}

TEST_F(StorageRead, FailuresAreReportedWithThePath) {
    write("empty.csv", "");
    log_capture log;
    EXPECT_EQ(storage_read_file(store_, "missing.csv"), nullptr);
    EXPECT_EQ(storage_read_file(store_, "empty.csv"), nullptr);
    EXPECT_EQ(storage_read_file(nullptr, "any.csv"), nullptr);
    // One message per failed read, in call order. An empty file counts as a failure, not as an
    // empty text.
    EXPECT_EQ(log.errors(), (std::vector<std::string>{
                                "ERROR: [STORAGE] Error reading file: missing.csv, file not found or permission error.",
                                "ERROR: [STORAGE] Error determining file size or file is empty: empty.csv",
                                "ERROR: [STORAGE] Storage is NULL, can't read file: any.csv"}));
    // Before the module is set up there is no title storage.
    EXPECT_EQ(storage_game(), nullptr);
    // The log was compared above, so only the null result is checked here.
    EXPECT_EQ(storage_read_game_file("any.csv"), nullptr);
}

}  // namespace
