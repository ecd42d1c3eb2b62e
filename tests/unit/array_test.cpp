// Typed arrays through their two engine instances: the string array (owned
// copies) and the callback list (plain pointers).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/callback_array.h"
#include "engine/string_array.h"
#include "tests/support/failing_realloc.h"
#include "tests/support/log_capture.h"

namespace {

// Reads the fields directly instead of going through string_array_get, so the order seen is that
// of the buffer.
std::vector<std::string> contents(const string_array* array) {
    std::vector<std::string> out;
    for (int32_t i = 0; i < array->count; i++) out.emplace_back(array->items[i]);
    return out;
}

// With the default step of 5, the first add allocates room for five strings. The caller owns the
// array and hands it to destroy().
string_array* make(std::vector<const char*> texts, int32_t capacity = 0, int32_t grow_by = 5) {
    string_array* array = string_array_new(capacity, grow_by);
    for (const char* t : texts) EXPECT_TRUE(string_array_add(array, t));
    return array;
}

// Cleanup releases what the array holds but leaves its header usable, so the header is freed
// separately, and last.
void destroy(string_array* array) {
    string_array_cleanup(array);
    SDL_free(array);
}

TEST(StringArray, GrowsByItsFixedStep) {
    struct row {
        int32_t capacity;
        int32_t grow_by;
        int32_t adds;
        int32_t expected_capacity;
    };
    // Starting capacity, step, number of adds and the capacity expected after them. Growth happens
    // only when an add finds the array full: ten adds to a capacity of 10 leave it at 10, the
    // eleventh makes it 20, and {2, 3} becomes 5 on the third add. A step of 0 or less grows by
    // one element at a time.
    const row rows[] = {
        {0, 5, 1, 5}, {0, 5, 5, 5}, {0, 5, 6, 10}, {0, 5, 11, 15},
        {0, 0, 3, 3}, {0, -4, 3, 3}, {10, 10, 10, 10}, {10, 10, 11, 20}, {2, 3, 3, 5},
    };
    for (const row& r : rows) {
        string_array* array = string_array_new(r.capacity, r.grow_by);
        ASSERT_NE(array, nullptr);
        // The step is stored as given, even where growth treats 0 or -4 as 1.
        EXPECT_EQ(array->grow_by, r.grow_by);
        // With a starting capacity of 0 there is no buffer until the first add.
        EXPECT_EQ(array->items == nullptr, r.capacity == 0);
        for (int32_t i = 0; i < r.adds; i++) ASSERT_TRUE(string_array_add(array, std::to_string(i).c_str()));
        EXPECT_EQ(array->capacity, r.expected_capacity) << r.capacity << " " << r.grow_by << " " << r.adds;
        EXPECT_EQ(array->count, r.adds);
        EXPECT_EQ(std::string(array->items[r.adds - 1]), std::to_string(r.adds - 1));
        destroy(array);
    }
}

TEST(StringArray, RemoveFillsTheHoleWithTheLast) {
    struct row {
        int32_t index;
        std::vector<std::string> expected;
    };
    // Removal does not keep the order: taking index 0 from a, b, c puts c in its place. Taking the
    // last element moves nothing, and an index outside the array is ignored.
    const row rows[] = {
        {1, {"a", "c"}}, {0, {"c", "b"}}, {2, {"a", "b"}}, {-1, {"a", "b", "c"}}, {3, {"a", "b", "c"}},
    };
    for (const row& r : rows) {
        string_array* array = make({"a", "b", "c"});
        string_array_remove(array, r.index);
        EXPECT_EQ(contents(array), r.expected) << r.index;
        destroy(array);
    }
}

TEST(StringArray, GetAddsCopiesAndBounds) {
    std::string text = "same";
    string_array* array = make({text.c_str(), text.c_str()});
    // Changes the caller's text after the adds; the stored strings must not follow it.
    text[0] = 'X';
    EXPECT_STREQ(string_array_get(array, 0), "same");
    EXPECT_STREQ(string_array_get(array, 1), "same");
    EXPECT_NE(string_array_get(array, 0), string_array_get(array, 1));
    EXPECT_EQ(string_array_get(array, -1), nullptr);
    EXPECT_EQ(string_array_get(array, 2), nullptr);
    destroy(array);
}

TEST(StringArray, MoveHandsTheElementOver) {
    string_array* source = make({"a", "b", "c"});
    string_array* destination = string_array_new(0, 1);
    // Kept to show below that the pointer itself changes owner, so exactly one of the two arrays
    // frees the string.
    char* moved = source->items[0];
    EXPECT_TRUE(string_array_move(source, 0, destination));
    EXPECT_EQ(contents(source), (std::vector<std::string>{"c", "b"}));
    EXPECT_EQ(contents(destination), (std::vector<std::string>{"a"}));
    EXPECT_EQ(destination->items[0], moved) << "the same string, not a copy";
    // Index 2 was valid before the move; the source now holds two elements.
    EXPECT_FALSE(string_array_move(source, 2, destination));
    EXPECT_FALSE(string_array_move(source, -1, destination));
    EXPECT_EQ(contents(source), (std::vector<std::string>{"c", "b"}));
    EXPECT_EQ(destination->count, 1);
    destroy(source);
    destroy(destination);
}

TEST(StringArray, ResetKeepsTheBufferAndCleanupStartsAfresh) {
    // Six strings at a step of 5 grow the array twice, to a capacity of 10.
    string_array* array = make({"a", "b", "c", "d", "e", "f"});
    char** buffer = array->items;
    string_array_reset(array);
    EXPECT_EQ(array->count, 0);
    EXPECT_EQ(array->capacity, 10);
    for (int32_t i = 0; i < 10; i++) ASSERT_TRUE(string_array_add(array, "x"));
    EXPECT_EQ(array->items, buffer) << "refilling to the old capacity allocates nothing";
    string_array_cleanup(array);
    EXPECT_EQ(array->items, nullptr);
    EXPECT_EQ(array->count, 0);
    EXPECT_EQ(array->capacity, 0);
    // The step outlives cleanup, which is why the add further down allocates five elements again.
    EXPECT_EQ(array->grow_by, 5);
    string_array_cleanup(array);  // again: nothing to do; a second free would show under the sanitizer
    ASSERT_TRUE(string_array_add(array, "y"));
    EXPECT_EQ(array->capacity, 5);
    destroy(array);
}

TEST(StringArray, FailedGrowthLeavesTheArrayAsItWas) {
    // Created full, with two strings in a capacity of 2, so the very next add has to grow.
    string_array* array = make({"a", "b"}, 2, 10);
    char** buffer = array->items;
    log_capture log;
    {
        failing_realloc allocator;
        failing_realloc::fail = true;
        EXPECT_FALSE(string_array_add(array, "c"));
        // Has room for its one string from the start, so adding "z" needs no growth.
        string_array* other = make({"z"}, 1, 10);
        failing_realloc::fail = true;
        // The destination has to grow before the source gives its element up. If that fails, "z"
        // must still be in the source, or it would be lost.
        EXPECT_FALSE(string_array_move(other, 0, array));
        EXPECT_EQ(contents(other), (std::vector<std::string>{"z"}));
        destroy(other);
    }
    // A failed reallocation leaves the old block valid, so the array has to keep its old pointer
    // and not overwrite it with null.
    EXPECT_EQ(array->items, buffer);
    EXPECT_EQ(array->capacity, 2);
    EXPECT_EQ(contents(array), (std::vector<std::string>{"a", "b"}));
    const auto errors = log.errors();
    // One message from the add and one from the move, each naming the size asked for: 2 + 10 = 12.
    ASSERT_EQ(errors.size(), 2u);
    for (const std::string& e : errors) {
        // Finding the text at position 0 means the message starts with it; the allocator's own
        // error text after it is not compared.
        EXPECT_EQ(e.rfind("ERROR: [STRING_ARRAY] Memory allocation failed while growing the array to 12 elements, error: ", 0), 0u)
            << e;
    }
    destroy(array);
}

// Three separate functions to tell entries apart by address; the tests here do not call them.
bool first(SDL_Event*) { return true; }
bool second(SDL_Event*) { return true; }
bool third(SDL_Event*) { return true; }

TEST(CallbackArray, HoldsPlainPointersInListOrder) {
    callback_array* list = callback_array_new(0, 1);
    ASSERT_NE(list, nullptr);
    for (event_callback f : {first, second, third, first}) ASSERT_TRUE(callback_array_add(list, f));
    EXPECT_EQ(list->count, 4);
    EXPECT_EQ(list->capacity, 4);
    EXPECT_EQ(callback_array_index_of(list, first), 0) << "the first of the two";
    EXPECT_EQ(callback_array_index_of(list, third), 2);
    callback_array_remove(list, 0);  // [first, second, third, first] -> [first, second, third]
    // The entry that filled the hole is also `first`, so this slot reads as before, and the
    // shorter list shows at index 3.
    EXPECT_EQ(callback_array_get(list, 0), first);
    EXPECT_EQ(callback_array_get(list, 2), third);
    EXPECT_EQ(callback_array_get(list, 3), nullptr);
    EXPECT_EQ(callback_array_get(list, -1), nullptr);
    callback_array_remove(list, 0);  // [third, second]
    EXPECT_EQ(callback_array_get(list, 0), third);
    EXPECT_EQ(callback_array_get(list, 1), second);
    EXPECT_EQ(callback_array_index_of(list, first), -1);

    // Has room for two, so the move needs no growth.
    callback_array* other = callback_array_new(2, 0);
    EXPECT_TRUE(callback_array_move(list, 1, other));
    EXPECT_EQ(callback_array_get(other, 0), second);
    EXPECT_EQ(list->count, 1);
    // The move left only `third` in the list, so index 1 is now outside it.
    EXPECT_FALSE(callback_array_move(list, 1, other));
    callback_array_reset(list);
    EXPECT_EQ(list->count, 0);
    // Reset empties the list but keeps its buffer; only cleanup lets go of it.
    EXPECT_NE(list->items, nullptr);
    callback_array_cleanup(list);
    callback_array_cleanup(other);
    EXPECT_EQ(list->items, nullptr);
    EXPECT_EQ(list->grow_by, 1);
    SDL_free(list);
    SDL_free(other);
}

// The engine's lists are zeroed headers with a step of 1 and no buffer.
TEST(CallbackArray, ZeroedHeaderGrowsOneAtATime) {
    callback_array list = {};
    list.grow_by = 1;
    // Cleanup has to cope with a header that never had a buffer.
    callback_array_cleanup(&list);
    EXPECT_EQ(list.items, nullptr);
    for (int32_t n = 1; n <= 3; n++) {
        ASSERT_TRUE(callback_array_add(&list, first));
        EXPECT_EQ(list.capacity, n);
    }
    // Releases the buffer only; the header is a local variable and must not go to SDL_free.
    callback_array_cleanup(&list);
}

}  // namespace
