// Frame animation: the knight's clip table, selecting and finding clips,
// advancing with its loop, one-shot and hold rules, frame steps and the
// frames' sheet rectangles.
#include <gtest/gtest.h>

#include <string>

#include "kit/animation.h"
#include "kit/fireknight_animations.h"
#include "tests/support/log_capture.h"

namespace {

// The expected name of the knight's set. The messages about a clip index outside the table quote
// that name, so their expected strings are built from this constant too.
constexpr const char* SHEET = "assets/fireknight/sprites/fireknight_288x128.png";

TEST(FireknightAnimations, SheetGridAndClipsOfHundredMsFrames) {
    const animation_set& set = fireknight_animations;
    EXPECT_STREQ(set.name, SHEET);
    EXPECT_EQ(set.frame_width, 288);
    EXPECT_EQ(set.frame_height, 128);
    EXPECT_EQ(set.columns, 28);
    EXPECT_EQ(set.rows, 14);
    EXPECT_EQ(set.clips, fireknight_clips);
    // An ASSERT, because the loop below indexes set.clips up to 13; with a shorter table the test
    // has to stop here and not read past its end.
    ASSERT_EQ(set.clip_count, 14);

    struct row {
        const char* name;
        int32_t first_frame;
        int32_t frame_count;
        bool loop;
    };
    // Clip i starts at frame 28 * i, the first column of sheet row i: "roll" is clip 6, so 6 * 28
    // = 168. Other tests here select clips by these positions (9 for "3_atk", 12 for "take_hit"),
    // so a reordered table breaks them as well.
    const row rows[] = {
        {"idle", 0, 8, true},       {"run", 28, 8, true},      {"j_up", 56, 3, true},
        {"j_down", 84, 3, true},    {"jump", 112, 20, false},  {"air_atk", 140, 8, false},
        {"roll", 168, 8, false},    {"1_atk", 196, 11, false}, {"2_atk", 224, 19, false},
        {"3_atk", 252, 28, false},  {"sp_atk", 280, 18, false}, {"defend", 308, 10, true},
        {"take_hit", 336, 6, false}, {"death", 364, 13, false},
    };
    for (int32_t i = 0; i < 14; i++) {
        const animation_clip_def& clip = set.clips[i];
        const row& want = rows[i];
        EXPECT_STREQ(clip.name, want.name) << i;
        EXPECT_EQ(clip.first_frame, want.first_frame) << want.name;
        EXPECT_EQ(clip.frame_count, want.frame_count) << want.name;
        EXPECT_EQ(clip.loop, want.loop) << want.name;
        // Every row fits the sheet, on a sheet row of its own.
        EXPECT_LE(clip.first_frame + clip.frame_count, set.columns * set.rows) << want.name;
        // Together with a start in column 0, this keeps a clip from running into the next sheet
        // row. "3_atk" uses the limit in full: 28 frames, 252 to 279, while the next clip starts
        // at 280.
        EXPECT_LE(clip.frame_count, set.columns) << want.name;
        ASSERT_NE(clip.durations_ms, nullptr) << want.name;
        for (int32_t f = 0; f < clip.frame_count; f++) EXPECT_EQ(clip.durations_ms[f], 100) << want.name << " " << f;
    }
}

TEST(Animation, InitStartsTheClipPlaying) {
    animation anim{};
    // The record is dirtied first, so that the checks below show init clearing the frame, the
    // elapsed time and the finished flag, and not just finding them zero.
    anim.frame = 5;
    anim.elapsed_ms = 40.0;
    anim.finished = true;
    ASSERT_TRUE(animation_init(&anim, &fireknight_animations, 0));
    EXPECT_EQ(anim.set, &fireknight_animations);
    EXPECT_EQ(anim.clip, 0);
    EXPECT_EQ(anim.frame, 0);
    EXPECT_EQ(anim.elapsed_ms, 0.0);
    EXPECT_TRUE(anim.playing);
    EXPECT_FALSE(anim.finished);
    EXPECT_EQ(animation_clip(&anim), &fireknight_clips[0]);
    const SDL_FRect rect = animation_frame_rect(&anim);
    EXPECT_EQ(rect.x, 0.0f);
    EXPECT_EQ(rect.y, 0.0f);
    EXPECT_EQ(rect.w, 288.0f);
    EXPECT_EQ(rect.h, 128.0f);
}

TEST(Animation, InitAndSelectFailuresAndTheirMessages) {
    // The sets differ in what makes them unusable: no clip table at all, a table with a count of
    // 0, a grid without columns, and frames without height. Two have no name, which the messages
    // show as '(unnamed)'.
    const animation_set unnamed_no_clips = {nullptr, 8, 8, 4, 2, nullptr, 0};
    const animation_set zero_clips = {"zero", 8, 8, 4, 2, fireknight_clips, 0};
    const animation_set no_columns = {"flat", 8, 8, 0, 2, fireknight_clips, 1};
    const animation_set no_height = {nullptr, 8, 0, 4, 2, fireknight_clips, 1};
    struct row {
        bool null_anim;
        const animation_set* set;
        std::string message;
    };
    const row rows[] = {
        {true, &fireknight_animations, "[ANIMATION] No animation to initialise"},
        {false, nullptr, "[ANIMATION] No animation set given"},
        {false, &unnamed_no_clips, "[ANIMATION] Set '(unnamed)' holds no clips"},
        {false, &zero_clips, "[ANIMATION] Set 'zero' holds no clips"},
        {false, &no_columns, "[ANIMATION] Set 'flat' has a 0x2 grid of 8x8 frames, which has no cells"},
        {false, &no_height, "[ANIMATION] Set '(unnamed)' has a 4x2 grid of 8x0 frames, which has no cells"},
    };
    for (const row& r : rows) {
        log_capture log;
        animation anim{};
        // A marker value: these failures have to be found before init writes to the record, so the
        // 3 must still be there afterwards.
        anim.frame = 3;
        EXPECT_FALSE(animation_init(r.null_anim ? nullptr : &anim, r.set, 0)) << r.message;
        // Compares the whole list, so a failure that logs a second error fails the test as well as
        // one that logs none.
        EXPECT_EQ(log.errors(), std::vector<std::string>{"ERROR: " + r.message});
        EXPECT_EQ(anim.frame, 3) << "the record was touched: " << r.message;
    }

    // A clip index outside the table: the record is bound and plays clip 0.
    log_capture log;
    animation anim{};
    // Index 14 is the first one past the 14 clips. Unlike the failures above, this one returns
    // false but leaves a record that can be used, so a false from init does not by itself mean
    // that the record was left alone.
    EXPECT_FALSE(animation_init(&anim, &fireknight_animations, 14));
    EXPECT_EQ(anim.set, &fireknight_animations);
    EXPECT_EQ(anim.clip, 0);
    EXPECT_TRUE(anim.playing);

    // Selecting outside the table changes nothing.
    ASSERT_TRUE(animation_select_clip(&anim, 9));
    // Moves to frame 1 and pauses, so that frame and playing both differ from what a fresh
    // selection or init would give; a refused selection that reset either would show in the
    // comparison with the copy.
    animation_next_frame(&anim);
    animation_pause(&anim);
    const animation before = anim;
    // Drops the error logged by the init with index 14, so that the list below holds the two
    // refused selections alone.
    log.clear();
    EXPECT_FALSE(animation_select_clip(&anim, 14));
    EXPECT_FALSE(animation_select_clip(&anim, -1));
    EXPECT_EQ(log.errors(), (std::vector<std::string>{
                                std::string("ERROR: [ANIMATION] Clip 14 is outside the 14 clips of '") + SHEET + "'",
                                std::string("ERROR: [ANIMATION] Clip -1 is outside the 14 clips of '") + SHEET + "'",
                            }));
    EXPECT_EQ(anim.clip, before.clip);
    EXPECT_EQ(anim.frame, before.frame);
    EXPECT_EQ(anim.playing, before.playing);

    log.clear();
    // A record with no set bound is refused like a null pointer, with the same message.
    animation unbound{};
    EXPECT_FALSE(animation_select_clip(&unbound, 0));
    EXPECT_FALSE(animation_select_clip(nullptr, 0));
    EXPECT_EQ(log.errors(), (std::vector<std::string>{"ERROR: [ANIMATION] No animation to select a clip on",
                                                      "ERROR: [ANIMATION] No animation to select a clip on"}));

    // A paused animation stays paused on the clip it switches to.
    ASSERT_TRUE(animation_select_clip(&anim, 2));
    // The frame index belongs to the clip: frame 1 of clip 9 is not carried over to clip 2.
    EXPECT_EQ(anim.frame, 0);
    EXPECT_FALSE(anim.playing);
}

// The whole name has to match, case included: "Roll" and the prefix "rol" both give -1. A null
// name or a null set gives -1 too, with no crash.
TEST(Animation, FindMatchesNamesExactly) {
    EXPECT_EQ(animation_find_clip(&fireknight_animations, "roll"), 6);
    EXPECT_EQ(animation_find_clip(&fireknight_animations, "idle"), 0);
    EXPECT_EQ(animation_find_clip(&fireknight_animations, "death"), 13);
    EXPECT_EQ(animation_find_clip(&fireknight_animations, "Roll"), -1);
    EXPECT_EQ(animation_find_clip(&fireknight_animations, "rol"), -1);
    EXPECT_EQ(animation_find_clip(&fireknight_animations, nullptr), -1);
    EXPECT_EQ(animation_find_clip(nullptr, "roll"), -1);

    // Rows without a name are skipped; the first of two equal names wins.
    const int32_t ms[] = {100};
    const animation_clip_def clips[] = {{nullptr, 0, 1, ms, true}, {"a", 1, 1, ms, true}, {"a", 2, 1, ms, true}};
    const animation_set set = {"s", 8, 8, 4, 1, clips, 3};
    EXPECT_EQ(animation_find_clip(&set, "a"), 1);
}

// The step is in seconds, the frame durations in milliseconds. From frame 0 of "idle", 0.25 s is
// 250 ms: two frames of 100 ms are used up, which leaves frame 2 with 50 ms elapsed. A one-shot
// that reaches its end stays on its last frame with 0 ms, stopped and finished; a step of zero or
// less changes nothing.
TEST(Animation, AdvanceFromFrameZero) {
    struct row {
        const char* clip;
        double dt;
        int32_t frame;
        double elapsed_ms;
        bool playing;
        bool finished;
    };
    const row rows[] = {
        {"idle", 0.25, 2, 50.0, true, false},
        {"idle", 0.1, 1, 0.0, true, false},    // reaching a frame's duration moves on
        {"idle", 0.0999, 0, 99.9, true, false},
        {"idle", 5.0, 0, 0.0, true, false},    // capped at one clip length: wraps once
        {"idle", 0.85, 0, 0.0, true, false},   // 850 capped to 800
        {"run", 0.75, 7, 50.0, true, false},
        {"take_hit", 1.0, 5, 0.0, false, true},
        {"take_hit", 0.6, 5, 0.0, false, true},  // the last frame's end finishes it
        {"take_hit", 0.55, 5, 50.0, true, false},
        {"3_atk", 10.0, 27, 0.0, false, true},
        {"idle", 0.0, 0, 0.0, true, false},
        {"idle", -1.0, 0, 0.0, true, false},
    };
    for (const row& r : rows) {
        animation anim{};
        ASSERT_TRUE(animation_init(&anim, &fireknight_animations, animation_find_clip(&fireknight_animations, r.clip)));
        animation_advance(&anim, r.dt);
        const std::string name = std::string(r.clip) + " + " + std::to_string(r.dt);
        EXPECT_EQ(anim.frame, r.frame) << name;
        // A tolerance, as steps such as 0.0999 s have no exact binary form and their milliseconds
        // may be off in the last digits.
        EXPECT_NEAR(anim.elapsed_ms, r.elapsed_ms, 1e-6) << name;
        EXPECT_EQ(anim.playing, r.playing) << name;
        EXPECT_EQ(anim.finished, r.finished) << name;
    }
}

TEST(Animation, LoopingClipNeverFinishes) {
    animation anim{};
    ASSERT_TRUE(animation_init(&anim, &fireknight_animations, 0));
    for (int i = 0; i < 1000; i++) {
        // Each step adds about 16.7 ms to less than 100 ms left over from before, far below the
        // 800 ms cap on this clip, so no time is lost and the total can be worked out below.
        animation_advance(&anim, 1.0 / 60.0);
        ASSERT_FALSE(anim.finished) << i;
        ASSERT_TRUE(anim.playing) << i;
        ASSERT_GE(anim.frame, 0);
        ASSERT_LT(anim.frame, 8);
    }
    // 1000 steps of 1/60 s: 16666.7 ms, 166 whole frames, so frame 166 mod 8.
    EXPECT_EQ(anim.frame, 6);
    // What remains after 166 frames: 16666.667 - 16600 = 66.667 ms. The tolerance covers the
    // rounding gathered over 1000 additions.
    EXPECT_NEAR(anim.elapsed_ms, 66.667, 0.01);
}

TEST(Animation, FinishedOneShotStaysUntilRestarted) {
    animation anim{};
    ASSERT_TRUE(animation_init(&anim, &fireknight_animations, 12));  // take_hit, 6 frames
    animation_advance(&anim, 1.0);
    ASSERT_TRUE(anim.finished);
    // A finished clip is no longer playing, so this further second adds no time and the elapsed
    // value stays 0.
    animation_advance(&anim, 1.0);
    EXPECT_EQ(anim.frame, 5);
    EXPECT_EQ(anim.elapsed_ms, 0.0);

    // Playing alone leaves it on its last frame, which ends it again.
    animation_play(&anim);
    // The last frame runs its full 100 ms again: 50 ms here leaves it playing, and the next 50 ms
    // reach its duration and finish the clip a second time.
    animation_advance(&anim, 0.05);
    EXPECT_EQ(anim.frame, 5);
    EXPECT_TRUE(anim.playing);
    animation_advance(&anim, 0.05);
    EXPECT_EQ(anim.frame, 5);
    EXPECT_FALSE(anim.playing);
    EXPECT_TRUE(anim.finished);

    // Restart keeps the playing flag; play then plays it again from frame 0.
    animation_restart(&anim);
    EXPECT_EQ(anim.frame, 0);
    EXPECT_FALSE(anim.finished);
    // Finishing had cleared the flag and restart does not set it, so the advance below has no
    // effect until play is called. To replay a finished one-shot, a caller needs both restart and
    // play.
    EXPECT_FALSE(anim.playing);
    animation_advance(&anim, 0.3);
    EXPECT_EQ(anim.frame, 0);
    animation_play(&anim);
    animation_advance(&anim, 0.3);
    EXPECT_EQ(anim.frame, 3);
    EXPECT_TRUE(anim.playing);
}

TEST(Animation, PausedChangesNothing) {
    animation anim{};
    ASSERT_TRUE(animation_init(&anim, &fireknight_animations, 1));
    // 150 ms leaves frame 1 with 50 ms elapsed, a state in the middle of a frame, so a pause that
    // lost the partial time would show as well as one that let the 2 s through.
    animation_advance(&anim, 0.15);
    animation_pause(&anim);
    animation_advance(&anim, 2.0);
    EXPECT_EQ(anim.frame, 1);
    EXPECT_NEAR(anim.elapsed_ms, 50.0, 1e-9);
    EXPECT_FALSE(anim.playing);
}

// A frame without a positive duration holds its clip; stepping still works.
TEST(Animation, ZeroOrNegativeDurationHoldsTheFrame) {
    for (int32_t held : {0, -5}) {
        // The clip points at these durations, the set at the clip and the animation at the set, so
        // all of them have to live as long as anim does.
        const int32_t ms[] = {100, held, 100};
        const animation_clip_def clips[] = {{"hold", 0, 3, ms, true}};
        const animation_set set = {"hold set", 8, 8, 3, 1, clips, 1};
        animation anim{};
        ASSERT_TRUE(animation_init(&anim, &set, 0));
        animation_advance(&anim, 0.15);
        EXPECT_EQ(anim.frame, 1) << held;
        // The first step left 50 ms on frame 1. The time gathered with this one, 10050 ms, is cut
        // to the clip's length: 100 + 0 + 100 = 200. The length is 200 for the -5 case too, so a
        // negative duration counts as 0 and is not subtracted.
        animation_advance(&anim, 10.0);
        EXPECT_EQ(anim.frame, 1) << held;
        EXPECT_EQ(anim.elapsed_ms, 200.0) << "time still gathers up to the clip's length";
        animation_next_frame(&anim);
        EXPECT_EQ(anim.frame, 2) << held;
        // The step also drops the 200 ms gathered during the hold; if they were kept, the next
        // advance would run past frame 2 at once.
        EXPECT_EQ(anim.elapsed_ms, 0.0);
        animation_advance(&anim, 0.1);
        EXPECT_EQ(anim.frame, 0) << held;
    }

    // Nothing but held frames: the clip never moves.
    const int32_t zeros[] = {0, 0};
    const animation_clip_def clips[] = {{"still", 0, 2, zeros, false}};
    const animation_set set = {"still set", 8, 8, 2, 1, clips, 1};
    animation anim{};
    ASSERT_TRUE(animation_init(&anim, &set, 0));
    animation_advance(&anim, 1.0);
    EXPECT_EQ(anim.frame, 0);
    // The clip's length is 0 here, so the cap takes the whole second away. Although it is a
    // one-shot, it does not finish either, as no frame of it comes to an end.
    EXPECT_EQ(anim.elapsed_ms, 0.0);
    EXPECT_FALSE(anim.finished);
}

TEST(Animation, StepsWrapAndClearTheFrameState) {
    animation anim{};
    ASSERT_TRUE(animation_init(&anim, &fireknight_animations, 9));  // 3_atk, 28 frames
    animation_pause(&anim);
    // Set by hand, with the elapsed time below, so that the step has something to clear. The clip
    // is paused, which shows that stepping does not need it to play.
    anim.finished = true;
    anim.elapsed_ms = 30.0;
    animation_prev_frame(&anim);
    // Stepping back from frame 0 wraps to the last frame even though "3_atk" does not loop: the
    // loop flag governs advancing, not stepping.
    EXPECT_EQ(anim.frame, 27);
    EXPECT_FALSE(anim.finished);
    EXPECT_EQ(anim.elapsed_ms, 0.0);
    EXPECT_FALSE(anim.playing);
    // The clip's first frame plus the frame within it: 252 + 27 = 279. On 28 columns that is row
    // 9, column 27, which gives the rectangle checked below.
    EXPECT_EQ(animation_sheet_frame(&anim), 279);
    const SDL_FRect last = animation_frame_rect(&anim);
    EXPECT_EQ(last.x, 27.0f * 288.0f);
    EXPECT_EQ(last.y, 9.0f * 128.0f);
    EXPECT_EQ(last.w, 288.0f);
    EXPECT_EQ(last.h, 128.0f);

    anim.finished = true;
    anim.elapsed_ms = 30.0;
    animation_next_frame(&anim);
    EXPECT_EQ(anim.frame, 0);
    EXPECT_FALSE(anim.finished);
    EXPECT_EQ(anim.elapsed_ms, 0.0);
    EXPECT_EQ(animation_sheet_frame(&anim), 252);

    animation_set_frame(&anim, 12);
    EXPECT_EQ(anim.frame, 12);
    // 28 is the first index past the clip. It and -1 are ignored, not clamped or wrapped, so frame
    // 12 stays.
    animation_set_frame(&anim, 28);
    animation_set_frame(&anim, -1);
    EXPECT_EQ(anim.frame, 12);
}

// A record that cannot be played answers its empty values and is not moved.
TEST(Animation, UnusableAnimationDoesNothing) {
    const int32_t ms[] = {100, 100};
    const animation_clip_def clips[] = {{"a", 0, 2, ms, true}};
    const animation_set no_columns = {"n", 8, 8, 0, 1, clips, 1};
    // All three records have playing set and finished clear, so it is the bad clip index, the grid
    // without columns or the missing set that stops them, not a pause.
    animation bad_clip{&fireknight_animations, 14, 0, 0.0, true, false};
    animation no_grid{&no_columns, 0, 0, 0.0, true, false};
    animation no_set{nullptr, 0, 0, 0.0, true, false};
    for (animation* anim : {&bad_clip, &no_grid, &no_set, static_cast<animation*>(nullptr)}) {
        EXPECT_EQ(animation_clip(anim), nullptr);
        EXPECT_EQ(animation_sheet_frame(anim), -1);
        const SDL_FRect rect = animation_frame_rect(anim);
        EXPECT_EQ(rect.w, 0.0f);
        EXPECT_EQ(rect.h, 0.0f);
        animation_advance(anim, 1.0);
        animation_next_frame(anim);
        animation_prev_frame(anim);
        // Frame 1 exists in the two-frame clip of no_grid, so there the call is refused because of
        // the grid and not because of the index.
        animation_set_frame(anim, 1);
        if (anim) {
            EXPECT_EQ(anim->frame, 0);
        }
    }
    // A frame index outside its clip (set by hand) is not advanced.
    animation outside{&fireknight_animations, 0, 9, 0.0, true, false};
    // Frame 9 lies past the 8 frames of "idle" and so has no duration to go by; the record keeps
    // both its frame and its elapsed time.
    animation_advance(&outside, 1.0);
    EXPECT_EQ(outside.frame, 9);
    EXPECT_EQ(outside.elapsed_ms, 0.0);
}

}  // namespace
