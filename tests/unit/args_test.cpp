/*
 * Tests the command-line parser by giving it argument lists and reading the stored options back
 * through its accessor functions. The parse helper puts a program name in front, turns the strings
 * into an argv and returns the parser's result. The options live in the parser, not in an object,
 * so they carry over from one test to the next until another parse resets them. A test that reads
 * options therefore parses first.
 */
#include "engine/args.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct parse_case {
    std::vector<std::string> args;
    int32_t result;
};

// The parser keeps pointers into the arguments, so they outlive each parse.
std::vector<std::string> held_args;

int32_t parse(std::vector<std::string> args) {
    // Replacing the strings ends the life of those from the parse before, so a pointer such as the
    // one from args_start_screen has to be read before the next call.
    held_args = std::move(args);
    held_args.insert(held_args.begin(), "HalvornEngine");
    // Built after the program name is inserted: the insertion moves the strings, and pointers
    // taken before it could be left dangling.
    std::vector<char*> argv;
    for (auto& a : held_args) argv.push_back(a.data());
    return args_parse(static_cast<int>(argv.size()), argv.data());
}

TEST(Args, NoArgumentsGivesDefaults) {
    ASSERT_EQ(parse({}), ARGS_CONTINUE);
    EXPECT_TRUE(args_config_save_enabled());
    EXPECT_EQ(args_start_screen(), nullptr);
    EXPECT_EQ(args_capture_at(), 0);
    EXPECT_EQ(args_capture_every(), 0);
    EXPECT_EQ(args_quit_at(), 0);
    EXPECT_EQ(args_ui_scale(), 0);
    // Marker values: without an override the function returns false and leaves its outputs as they
    // were.
    int32_t w = -1, h = -1;
    EXPECT_FALSE(args_window_size(&w, &h));
    EXPECT_EQ(w, -1);
}

TEST(Args, ResultTable) {
    // Numbers have to fit a positive 32-bit int: 2147483647 passes and one more fails. The height
    // 4294967746 is 2^32 + 450 and would wrap to a plausible 450. Arguments are taken from left to
    // right and the first help or error decides, so "-h --bogus" shows help while "--bogus -h" is
    // invalid.
    const std::vector<parse_case> cases = {
        {{"--quit-at", "0"}, ARGS_INVALID},
        {{"--quit-at", "-5"}, ARGS_INVALID},
        {{"--quit-at", "abc"}, ARGS_INVALID},
        {{"--quit-at", "4294967297"}, ARGS_INVALID},  // would wrap to 1 in 32 bits
        {{"--quit-at", "2147483648"}, ARGS_INVALID},
        {{"--quit-at", "99999999999999999999999"}, ARGS_INVALID},
        {{"--quit-at", "2147483647"}, ARGS_CONTINUE},
        {{"--quit-at"}, ARGS_INVALID},
        {{"--ui-scale", "0"}, ARGS_INVALID},
        {{"--ui-scale", "9"}, ARGS_INVALID},
        {{"--ui-scale", "8"}, ARGS_CONTINUE},
        {{"--window-size", "800X450"}, ARGS_INVALID},
        {{"--window-size", "800x"}, ARGS_INVALID},
        {{"--window-size", "0x450"}, ARGS_INVALID},
        {{"--window-size", "800x4294967746"}, ARGS_INVALID},
        {{"--screen"}, ARGS_INVALID},
        {{"--Screen", "x"}, ARGS_INVALID},
        {{"--quit-at=5"}, ARGS_INVALID},
        {{"-h", "--bogus"}, ARGS_HELP_SHOWN},
        {{"--bogus", "-h"}, ARGS_INVALID},
        {{"--no-config-save", "--help"}, ARGS_HELP_SHOWN},
    };
    for (const auto& c : cases) {
        std::string joined;
        for (const auto& a : c.args) joined += a + " ";
        EXPECT_EQ(parse(c.args), c.result) << joined;
    }
}

TEST(Args, ValuesAreStored) {
    // Of a repeated option the last value counts, so capture-at is 7. "12abc" is read as 12, its
    // leading digits, whereas "abc" has none and is refused.
    ASSERT_EQ(parse({"--no-config-save", "--screen", "--help", "--capture-at", "5", "--capture-at", "7",
                     "--capture-every", "60", "--quit-at", "12abc", "--window-size", "1280x720",
                     "--ui-scale", "3"}),
              ARGS_CONTINUE);
    EXPECT_FALSE(args_config_save_enabled());
    // An option that takes a value takes the next argument whatever it looks like, so "--help" is
    // a screen name here and shows no help.
    EXPECT_STREQ(args_start_screen(), "--help");
    EXPECT_EQ(args_capture_at(), 7);
    EXPECT_EQ(args_capture_every(), 60);
    EXPECT_EQ(args_quit_at(), 12);
    EXPECT_EQ(args_ui_scale(), 3);
    int32_t w = 0, h = 0;
    ASSERT_TRUE(args_window_size(&w, &h));
    EXPECT_EQ(w, 1280);
    EXPECT_EQ(h, 720);
}

TEST(Args, ParseResetsEarlierValues) {
    ASSERT_EQ(parse({"--quit-at", "3", "--no-config-save"}), ARGS_CONTINUE);
    ASSERT_EQ(parse({}), ARGS_CONTINUE);
    // Neither option is given in the second parse, so both go back to their defaults; values left
    // from the first would be 3 and false.
    EXPECT_EQ(args_quit_at(), 0);
    EXPECT_TRUE(args_config_save_enabled());
}

TEST(Args, UsageText) {
    testing::internal::CaptureStdout();
    EXPECT_TRUE(args_print_usage());
    const std::string usage = testing::internal::GetCapturedStdout();
    // The text is compared whole, spacing included, so a change to an option's help has to be made
    // here too.
    EXPECT_EQ(usage,
              "Usage: HalvornEngine [options]\n"
              "\n"
              "  --no-config-save      Run without writing config/halvorn-engine.ini on exit.\n"
              "  --screen <name>       Open this screen instead of the main menu.\n"
              "  --capture-at <n>      Save a capture of frame n.\n"
              "  --capture-every <n>   Save a capture every n frames.\n"
              "  --quit-at <n>         Exit once frame n has been drawn.\n"
              "  --window-size <WxH>   Override the window size, without saving it.\n"
              "  --ui-scale <n>        Override the UI scale (1 to 8), without saving it.\n"
              "  -h, --help            Show this help and exit.\n");
}

}  // namespace
