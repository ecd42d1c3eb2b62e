// The fade's state machine: covering, the switch, uncovering.
#include <gtest/gtest.h>

#include "engine/engine.h"
#include "engine/transition.h"

namespace {

constexpr double STEP = 1.0 / 60.0;

// Brings the module back to idle and clear, as an unrelated screen change does.
void idle() { transition_screen_changed(ENGINE_STATE_NONE); }

// Steps at least once before looking, so the result is never 0. With covering true the first
// argument is ignored and the wait is for full cover. The cap of 1000 turns a fade that never ends
// into a wrong count instead of a hang.
int steps_until(int32_t phase_or_cover_goal, bool covering) {
    int steps = 0;
    while (steps < 1000) {
        transition_fixed_update(STEP);
        steps++;
        const transition_record* t = transition_state();
        if (covering ? t->cover >= 1.0 : t->phase == phase_or_cover_goal) break;
    }
    return steps;
}

TEST(Transition, QuarterSecondFadeTakesFifteenStepsEachWay) {
    // The module's state outlives a test, so each test clears it before asking for a fade.
    idle();
    ASSERT_TRUE(transition_fade_to(ENGINE_STATE_MAIN_MENU, 0.25));
    // The pointer is kept across later updates: the checks below read new values through it,
    // without fetching the record again.
    const transition_record* t = transition_state();
    EXPECT_EQ(t->phase, TRANSITION_COVERING);
    EXPECT_EQ(t->target, ENGINE_STATE_MAIN_MENU);
    for (int i = 0; i < 14; i++) transition_fixed_update(STEP);
    EXPECT_LT(t->cover, 1.0) << "not covered after 14 steps";
    // Halfway between two steps, the drawn cover must lie strictly between the previous and the
    // current value.
    EXPECT_GT(transition_cover(0.5), t->prev_cover);
    EXPECT_LT(transition_cover(0.5), t->cover);
    transition_fixed_update(STEP);
    // The comparison is exact, so a cover that rounding leaves just short of 1.0 fails.
    EXPECT_EQ(t->cover, 1.0) << "covered after exactly 15";
    // At 0.0 plain interpolation would give the previous step's cover, which is still below 1.0.
    EXPECT_EQ(transition_cover(0.0), 1.0) << "drawn fully black once covered";
    // Asking again while covering is refused and keeps the first target.
    EXPECT_FALSE(transition_fade_to(ENGINE_STATE_TEXT_DEMO, 0.25));
    EXPECT_EQ(t->target, ENGINE_STATE_MAIN_MENU);

    // Reporting the state that the fade asked for is what starts the uncovering.
    transition_screen_changed(ENGINE_STATE_MAIN_MENU);
    EXPECT_EQ(t->phase, TRANSITION_UNCOVERING);
    EXPECT_EQ(t->prev_cover, 1.0);
    EXPECT_EQ(transition_cover(0.7), 1.0) << "the new screen's first frame is black";
    EXPECT_EQ(steps_until(TRANSITION_IDLE, false), 15);
    EXPECT_EQ(t->cover, 0.0);
}

TEST(Transition, FadeDuringUncoveringDarkensFromWhereItIs) {
    idle();
    ASSERT_TRUE(transition_fade_to(ENGINE_STATE_TEXT_DEMO, 0.25));
    steps_until(0, true);
    transition_screen_changed(ENGINE_STATE_TEXT_DEMO);
    for (int i = 0; i < 5; i++) transition_fixed_update(STEP);
    const transition_record* t = transition_state();
    // Copied by value, because the record changes with the next calls.
    const double cover = t->cover;
    // Five of fifteen steps back from black leave 1 - 5/15, about 0.67.
    EXPECT_GT(cover, 0.5);
    EXPECT_LT(cover, 0.75);
    EXPECT_TRUE(transition_fade_to(ENGINE_STATE_MAIN_MENU, 0.25));
    EXPECT_EQ(t->phase, TRANSITION_COVERING);
    EXPECT_EQ(t->cover, cover);
    // Both values start from the current cover, so the drawn darkness does not jump when the
    // direction turns.
    EXPECT_EQ(t->prev_cover, cover);
    // A third is missing, and at 1/15 a step that takes 5 steps, not 15.
    EXPECT_EQ(steps_until(0, true), 5) << "only the missing part is covered again";
}

TEST(Transition, ChangeNotCausedByTheFadeDropsIt) {
    idle();
    ASSERT_TRUE(transition_fade_to(ENGINE_STATE_TEXT_DEMO, 0.25));
    for (int i = 0; i < 3; i++) transition_fixed_update(STEP);
    transition_screen_changed(ENGINE_STATE_AUDIO_DEMO);
    const transition_record* t = transition_state();
    EXPECT_EQ(t->phase, TRANSITION_IDLE);
    EXPECT_EQ(t->cover, 0.0);
    // A leftover previous cover would still be blended into the next drawn frame.
    EXPECT_EQ(t->prev_cover, 0.0);
    transition_fixed_update(STEP);
    EXPECT_EQ(t->cover, 0.0) << "idle stays clear";
}

// A fade of no length, or of a negative one, covers in one step and clears
// in one, so the next fade (Escape's) is taken again.
TEST(Transition, ZeroAndNegativeDurationsComplete) {
    // Negative zero equals 0.0 but divides to an infinity of the opposite sign, so it gets its own
    // round.
    for (const double seconds : {0.0, -1.0, -0.0}) {
        idle();
        ASSERT_TRUE(transition_fade_to(ENGINE_STATE_MAIN_MENU, seconds)) << seconds;
        transition_fixed_update(STEP);
        const transition_record* t = transition_state();
        EXPECT_EQ(t->cover, 1.0) << seconds;
        EXPECT_EQ(transition_cover(0.3), 1.0);
        transition_screen_changed(ENGINE_STATE_MAIN_MENU);
        transition_fixed_update(STEP);
        EXPECT_EQ(t->phase, TRANSITION_IDLE) << seconds;
        EXPECT_EQ(t->cover, 0.0) << seconds;
        EXPECT_TRUE(transition_fade_to(ENGINE_STATE_TEXT_DEMO, ENGINE_ESCAPE_FADE_SECONDS)) << seconds;
        EXPECT_EQ(steps_until(0, true), 15) << seconds;
    }
}

}  // namespace
