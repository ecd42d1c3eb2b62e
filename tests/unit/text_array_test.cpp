// The list of owned text objects: growth, removal order and hand-over.
#include <gtest/gtest.h>

#include <string>

#include "kit/text_array.h"
#include "tests/support/failing_realloc.h"
#include "tests/support/log_capture.h"

namespace {

// Checks a growable list that owns SDL_ttf texts: how its capacity steps up, how removal reorders
// it, and who destroys a text after a move, a reset or a failed add. Each test gets a real font
// and a surface text engine, builds its lists through shared helpers that label the texts t0, t1
// and so on, and must destroy those lists before the engine and font are torn down.
class TextArray : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(TTF_Init()) << SDL_GetError();
        // Built from the program's own folder, so the tests find the font whatever the working
        // directory is.
        const std::string font_path =
            std::string(SDL_GetBasePath()) + "../bin/assets/fonts/Perfect DOS VGA 437 Win.ttf";
        font = TTF_OpenFont(font_path.c_str(), 12.0f);
        ASSERT_NE(font, nullptr) << SDL_GetError();
        engine = TTF_CreateSurfaceTextEngine();
        ASSERT_NE(engine, nullptr) << SDL_GetError();
    }
    // The engine and the font go before TTF_Quit, which ends the library they belong to. Either is
    // null if SetUp stopped early.
    void TearDown() override {
        if (engine) TTF_DestroySurfaceTextEngine(engine);
        if (font) TTF_CloseFont(font);
        TTF_Quit();
    }

    text_array* make(int32_t capacity, int32_t grow_by, int32_t texts) {
        text_array* list = text_array_new(capacity, grow_by);
        for (int32_t i = 0; i < texts; i++) {
            const std::string label = "t" + std::to_string(i);
            // EXPECT rather than ASSERT, because a fatal assertion needs a function that returns
            // void.
            EXPECT_TRUE(text_array_add(list, engine, font, label.c_str(), {1, 2, 3, 255}));
        }
        return list;
    }
    // Cleanup releases what the list holds, while the struct is a separate allocation freed last.
    static void destroy(text_array* list) {
        text_array_cleanup(list);
        SDL_free(list);
    }
    // An index outside the list gives "(null)", so a wrong count shows up as a failed comparison
    // rather than a crash.
    static std::string label(const text_array* list, int32_t index) {
        TTF_Text* text = text_array_get(list, index);
        return text ? text->text : "(null)";
    }

    TTF_Font* font = nullptr;
    TTF_TextEngine* engine = nullptr;
};

TEST_F(TextArray, GrowsByItsStep) {
    text_array* empty = make(0, 5, 0);
    // A capacity of 0 allocates nothing until the first add.
    EXPECT_EQ(empty->items, nullptr);
    EXPECT_EQ(empty->capacity, 0);
    destroy(empty);  // never had slots: nothing to do

    text_array* list = make(0, 5, 1);
    EXPECT_EQ(list->capacity, 5);
    ASSERT_TRUE(text_array_add(list, engine, font, "a", {0, 0, 0, 255}));
    for (int i = 0; i < 4; i++) text_array_add(list, engine, font, "b", {0, 0, 0, 255});
    // One text from make, one "a" and four "b" make 6. The sixth finds 5 slots full and adds
    // another 5.
    EXPECT_EQ(list->capacity, 10);
    EXPECT_EQ(list->count, 6);
    destroy(list);

    text_array* menu = make(11, 5, 11);
    EXPECT_EQ(menu->capacity, 11);
    ASSERT_TRUE(text_array_add(menu, engine, font, "twelfth", {0, 0, 0, 255}));
    // All 11 slots were taken, so the twelfth text grows the list by its step: 11 + 5 = 16.
    EXPECT_EQ(menu->capacity, 16);
    destroy(menu);
}

TEST_F(TextArray, TextKeepsStringAndColour) {
    text_array* list = make(1, 1, 0);
    // Four different channel values, so that swapped channels would be noticed.
    ASSERT_TRUE(text_array_add(list, engine, font, "Exit", {10, 20, 30, 40}));
    Uint8 r = 0, g = 0, b = 0, a = 0;
    ASSERT_TRUE(TTF_GetTextColor(text_array_get(list, 0), &r, &g, &b, &a));
    EXPECT_EQ(r, 10);
    EXPECT_EQ(g, 20);
    EXPECT_EQ(b, 30);
    EXPECT_EQ(a, 40);
    EXPECT_EQ(label(list, 0), "Exit");
    EXPECT_EQ(text_array_get(list, 1), nullptr);
    EXPECT_EQ(text_array_get(list, -1), nullptr);
    destroy(list);
}

TEST_F(TextArray, RemoveFillsTheHoleWithTheLast) {
    text_array* list = make(3, 3, 3);
    text_array_remove(list, 0);
    EXPECT_EQ(list->count, 2);
    // The last text, t2, moves into the freed slot 0 and t1 stays put. Order is therefore not
    // kept, and an index held across a removal may name another text.
    EXPECT_EQ(label(list, 0), "t2");
    EXPECT_EQ(label(list, 1), "t1");
    text_array_remove(list, 1);  // the last: just destroyed
    EXPECT_EQ(list->count, 1);
    EXPECT_EQ(label(list, 0), "t2");
    // An index past the end is ignored.
    text_array_remove(list, 5);
    EXPECT_EQ(list->count, 1);
    destroy(list);
}

// The sanitizer build catches a text destroyed twice or never.
TEST_F(TextArray, MoveHandsOwnershipOverAndResetKeepsSlots) {
    text_array* source = make(3, 3, 3);
    text_array* destination = make(0, 0, 0);
    // Index 3 equals the count, so nothing is there to move and the destination stays empty.
    EXPECT_FALSE(text_array_move(source, 3, destination));
    EXPECT_EQ(destination->count, 0);
    ASSERT_TRUE(text_array_move(source, 0, destination));
    EXPECT_EQ(label(destination, 0), "t0");
    // A growth step of 0 still makes room for the one text moved in.
    EXPECT_EQ(destination->capacity, 1);
    // The source closes the gap as a removal does, with its last text.
    EXPECT_EQ(label(source, 0), "t2");
    EXPECT_EQ(source->count, 2);

    text_array_reset(source);
    EXPECT_EQ(source->count, 0);
    EXPECT_EQ(source->capacity, 3);
    // Three adds fit the three slots kept by the reset, so an unchanged address shows that no
    // reallocation took place.
    TTF_Text** slots = source->items;
    for (int i = 0; i < 3; i++) text_array_add(source, engine, font, "again", {0, 0, 0, 255});
    EXPECT_EQ(source->items, slots);
    destroy(source);
    destroy(destination);
}

// The text made for a row that cannot be stored is destroyed (a leak under
// the sanitizers otherwise).
TEST_F(TextArray, FailedGrowthDestroysTheNewText) {
    // Full at 1 of 1, so the next add has to grow the array. It is built before reallocation is
    // made to fail.
    text_array* list = make(1, 1, 1);
    log_capture log;
    {
        // The allocator object lives only in this block and is gone before the checks and the
        // clean-up.
        failing_realloc allocator;
        failing_realloc::fail = true;
        EXPECT_FALSE(text_array_add(list, engine, font, "lost", {0, 0, 0, 255}));
    }
    EXPECT_EQ(list->count, 1);
    EXPECT_EQ(list->capacity, 1);
    EXPECT_EQ(label(list, 0), "t0");
    const auto errors = log.errors();
    ASSERT_EQ(errors.size(), 1u);
    // rfind from position 0 tests for a prefix, since the error text at the end may vary.
    EXPECT_EQ(errors[0].rfind("ERROR: [TEXT_ARRAY] Memory allocation failed while growing the array to 2 elements, error: ", 0),
              0u)
        << errors[0];
    destroy(list);
}

}  // namespace
