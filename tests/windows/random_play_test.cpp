// Random play of every screen of the Windows program under Wine
// (support/random_play.h). The sanitizers do not exist for the MinGW build:
// this is its check for crashes (a crash ends the program with the
// exception's code), hangs (the run's time-out) and errors at run time.
#include <gtest/gtest.h>

#include "support/random_play.h"
#include "support/screen_names.h"
#include "windows/windows_program.h"

namespace {

class WindowsRandomPlay : public ::testing::TestWithParam<screen_name_row> {};

TEST_P(WindowsRandomPlay, EndsCleanlyAfterHundredsOfFrames) {
    random_play_options options;
    options.base = windows_program();
    options.frames = 360;  // 6 seconds: a Wine start costs a few more
    options.run_timeout_seconds = 60;
    options.name = "random play under Wine";
    random_play(GetParam(), options);
}

INSTANTIATE_TEST_SUITE_P(EveryScreen, WindowsRandomPlay, ::testing::ValuesIn(SCREEN_NAMES), screen_case_name);

}  // namespace
