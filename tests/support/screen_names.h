// The program's "--screen" names with their engine states, in the order the
// program lists them.
#pragma once

#include <gtest/gtest.h>

#include <ostream>
#include <string>

struct screen_name_row {
    const char* name;
    int state;
};

inline constexpr screen_name_row SCREEN_NAMES[] = {
    {"main-menu", 3},   {"text-demo", 4},       {"texture-demo", 5}, {"tilemap-demo", 6},
    {"sprite-demo", 7}, {"platformer-demo", 8}, {"gamepad-demo", 9}, {"logical-demo", 10},
    {"input-demo", 11}, {"audio-demo", 12},     {"physics-demo", 13},
};

// Test names show a row by its name.
inline void PrintTo(const screen_name_row& row, std::ostream* out) { *out << row.name; }

// A parameterised test's name for a row: the screen's name with '_' for '-'.
inline std::string screen_case_name(const ::testing::TestParamInfo<screen_name_row>& info) {
    std::string name = info.param.name;
    for (char& c : name) c = c == '-' ? '_' : c;
    return name;
}
