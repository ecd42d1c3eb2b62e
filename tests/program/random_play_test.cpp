// Random play of every screen of the program (support/random_play.h).
#include <gtest/gtest.h>

#include "support/random_play.h"
#include "support/screen_names.h"

namespace {

class RandomPlay : public ::testing::TestWithParam<screen_name_row> {};

TEST_P(RandomPlay, EndsCleanlyAfterHundredsOfFrames) { random_play(GetParam(), {}); }

INSTANTIATE_TEST_SUITE_P(EveryScreen, RandomPlay, ::testing::ValuesIn(SCREEN_NAMES), screen_case_name);

}  // namespace
