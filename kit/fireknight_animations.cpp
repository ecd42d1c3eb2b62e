/*
 * Holds the knight's frame durations, clip table and animation set as constant data. Each clip row
 * points to its duration array, and the set at the end ties the clip table to the sheet image and
 * its grid; the player code picks clips by their index in the table.
 */
#include "kit/fireknight_animations.h"

// Every frame of every clip shows for 100 ms.
constexpr int32_t fireknight_idle_ms[8] = {100, 100, 100, 100, 100, 100, 100, 100};
constexpr int32_t fireknight_run_ms[8] = {100, 100, 100, 100, 100, 100, 100, 100};
constexpr int32_t fireknight_j_up_ms[3] = {100, 100, 100};
constexpr int32_t fireknight_j_down_ms[3] = {100, 100, 100};
// The length must match the frame count in the clip's row below, because the row receives a bare
// pointer that carries no length.
constexpr int32_t fireknight_jump_ms[20] = {100, 100, 100, 100, 100, 100, 100, 100, 100, 100,
                                            100, 100, 100, 100, 100, 100, 100, 100, 100, 100};
constexpr int32_t fireknight_air_atk_ms[8] = {100, 100, 100, 100, 100, 100, 100, 100};
constexpr int32_t fireknight_roll_ms[8] = {100, 100, 100, 100, 100, 100, 100, 100};
constexpr int32_t fireknight_1_atk_ms[11] = {100, 100, 100, 100, 100, 100, 100, 100, 100, 100, 100};
constexpr int32_t fireknight_2_atk_ms[19] = {100, 100, 100, 100, 100, 100, 100, 100, 100, 100,
                                             100, 100, 100, 100, 100, 100, 100, 100, 100};
constexpr int32_t fireknight_3_atk_ms[28] = {100, 100, 100, 100, 100, 100, 100, 100, 100, 100, 100, 100, 100, 100,
                                             100, 100, 100, 100, 100, 100, 100, 100, 100, 100, 100, 100, 100, 100};
constexpr int32_t fireknight_sp_atk_ms[18] = {100, 100, 100, 100, 100, 100, 100, 100, 100,
                                              100, 100, 100, 100, 100, 100, 100, 100, 100};
constexpr int32_t fireknight_defend_ms[10] = {100, 100, 100, 100, 100, 100, 100, 100, 100, 100};
constexpr int32_t fireknight_take_hit_ms[6] = {100, 100, 100, 100, 100, 100};
constexpr int32_t fireknight_death_ms[13] = {100, 100, 100, 100, 100, 100, 100, 100, 100, 100, 100, 100, 100};

// The second value is 28 times the row index, as for "1_atk" at index 7 with 196. The order
// matters, since player_states refers to clips by position. The last flag is false for the attack
// and "take_hit" clips, whose states wait for anim.finished.
const animation_clip_def fireknight_clips[FIREKNIGHT_CLIP_COUNT] = {
    {"idle", 0, 8, fireknight_idle_ms, true},
    {"run", 28, 8, fireknight_run_ms, true},
    {"j_up", 56, 3, fireknight_j_up_ms, true},
    {"j_down", 84, 3, fireknight_j_down_ms, true},
    {"jump", 112, 20, fireknight_jump_ms, false},
    {"air_atk", 140, 8, fireknight_air_atk_ms, false},
    {"roll", 168, 8, fireknight_roll_ms, false},
    {"1_atk", 196, 11, fireknight_1_atk_ms, false},
    {"2_atk", 224, 19, fireknight_2_atk_ms, false},
    {"3_atk", 252, 28, fireknight_3_atk_ms, false},
    {"sp_atk", 280, 18, fireknight_sp_atk_ms, false},
    {"defend", 308, 10, fireknight_defend_ms, true},
    {"take_hit", 336, 6, fireknight_take_hit_ms, false},
    {"death", 364, 13, fireknight_death_ms, false},
};

// At 28 columns of 288 and 14 rows of 128, the grid covers 8064 x 1792 pixels.
const animation_set fireknight_animations = {
    "assets/fireknight/sprites/fireknight_288x128.png", 288, 128, 28, 14, fireknight_clips, FIREKNIGHT_CLIP_COUNT,
};
