// Capture file names and capture formats.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "engine/capture.h"

namespace {

// The month, day, hour, minute and second all have one digit, so the expected names also prove
// zero padding: 9:5:2 on 3/7 must come out as 20260307-090502.
SDL_DateTime sample_time() {
    SDL_DateTime t = {};
    t.year = 2026;
    t.month = 3;
    t.day = 7;
    t.hour = 9;
    t.minute = 5;
    t.second = 2;
    return t;
}

// Six digits is a minimum width for the frame number, not a limit: 42 gives 000042, while 1234567
// and the twenty digits of UINT64_MAX stay whole. The out-of-range format 7 falls back to .png.
TEST(CapturePath, NameTable) {
    struct row {
        std::string directory;
        uint64_t frame;
        capture_format format;
        const char* expected;  // null: the path must be refused
    };
    // "/capture-20260307-090502-000042.png" is 35 characters, so a directory
    // of 476 characters makes exactly 511, the most that fits.
    const row rows[] = {
        {"captures", 42, CAPTURE_FORMAT_PNG, "captures/capture-20260307-090502-000042.png"},
        {"captures", 1, CAPTURE_FORMAT_JPEG, "captures/capture-20260307-090502-000001.jpg"},
        {"a b/c", 1234567, CAPTURE_FORMAT_PNG, "a b/c/capture-20260307-090502-1234567.png"},
        {"d", UINT64_MAX, CAPTURE_FORMAT_PNG, "d/capture-20260307-090502-18446744073709551615.png"},
        {"d", 0, static_cast<capture_format>(7), "d/capture-20260307-090502-000000.png"},
        {std::string(476, 'x'), 42, CAPTURE_FORMAT_PNG, ""},
        {std::string(477, 'x'), 42, CAPTURE_FORMAT_PNG, nullptr},
        {std::string(1000, 'x'), 42, CAPTURE_FORMAT_PNG, nullptr},
    };
    const SDL_DateTime time = sample_time();
    for (const row& r : rows) {
        char buffer[CAPTURE_PATH_SIZE];
        const bool ok = capture_build_path(buffer, sizeof(buffer), r.directory.c_str(), &time, r.frame, r.format);
        EXPECT_EQ(ok, r.expected != nullptr) << r.directory.size();
        // After a refusal, or when the two sides disagree, there is no name to compare, and a null
        // expectation must not be dereferenced below.
        if (!ok || !r.expected) continue;
        if (*r.expected) {
            EXPECT_STREQ(buffer, r.expected);
        } else {
            EXPECT_EQ(std::string(buffer), r.directory + "/capture-20260307-090502-000042.png");
            EXPECT_EQ(std::string(buffer).size(), 511u);
        }
    }
}

// Each call spoils one argument and keeps the others valid, so a failure points at a single check.
TEST(CapturePath, MissingPartsAreRefused) {
    const SDL_DateTime time = sample_time();
    char buffer[CAPTURE_PATH_SIZE];
    EXPECT_FALSE(capture_build_path(nullptr, sizeof(buffer), "d", &time, 1, CAPTURE_FORMAT_PNG));
    EXPECT_FALSE(capture_build_path(buffer, 0, "d", &time, 1, CAPTURE_FORMAT_PNG));
    EXPECT_FALSE(capture_build_path(buffer, sizeof(buffer), nullptr, &time, 1, CAPTURE_FORMAT_PNG));
    EXPECT_FALSE(capture_build_path(buffer, sizeof(buffer), "d", nullptr, 1, CAPTURE_FORMAT_PNG));
    // The array is big enough, but the size passed is 10, so the 36-character name must be refused
    // by that size.
    EXPECT_FALSE(capture_build_path(buffer, 10, "d", &time, 1, CAPTURE_FORMAT_PNG));
}

TEST(CaptureFormat, TextsBothWays) {
    for (const char* text : {"jpg", "JPG", "Jpg", "jpeg", "JPEG"}) {
        EXPECT_EQ(capture_format_from_string(text), CAPTURE_FORMAT_JPEG) << text;
    }
    // The whole text must match: a trailing x or a leading space gives PNG. The cast lets the list
    // deduce one element type, which a bare nullptr would prevent.
    for (const char* text : {"png", "bmp", "", "jpgx", " jpg", static_cast<const char*>(nullptr)}) {
        EXPECT_EQ(capture_format_from_string(text), CAPTURE_FORMAT_PNG) << (text ? text : "(null)");
    }
    EXPECT_STREQ(capture_format_to_string(CAPTURE_FORMAT_JPEG), "jpg");
    EXPECT_STREQ(capture_format_to_string(CAPTURE_FORMAT_PNG), "png");
    // A value outside the enumerators still yields a usable extension.
    EXPECT_STREQ(capture_format_to_string(static_cast<capture_format>(-1)), "png");
}

}  // namespace
