// The audio screen's row table and layout, its volume steps and meter, and
// its row operations inside a started engine, driven through the input
// actions as the fixed step reads them.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "audio/audio.h"
#include "audio/audio_internal.h"
#include "audio/sfx.h"
#include "engine/config.h"
#include "input/input.h"
#include "screens/audio_demo.h"
#include "screens/audio_demo_internal.h"
#include "tests/support/log_capture.h"
#include "tests/support/started_engine.h"

namespace {

TEST(AudioDemo, RowTableHoldsTheTwentyThreeRowsInOrder) {
    const struct {
        int32_t column;
        const char* section;
        int32_t kind;
        const char* label;
        const char* path;
        int32_t param;
    } expected[AUDIO_DEMO_ROW_COUNT] = {
        {0, "MUSIC", 0, "FluffyTail", "assets/audio/music/FluffyTail.ogg", 0},
        {0, "MUSIC", 0, "FluffyTail", "assets/audio/music/FluffyTail.mp3", 0},
        {0, "VOLUME", 1, "Master", nullptr, 0},
        {0, "VOLUME", 1, "Music", nullptr, 1},
        {0, "VOLUME", 1, "Effects", nullptr, 2},
        {0, "GENERATED  sfxr presets", 2, nullptr, nullptr, 0},
        {0, "GENERATED  sfxr presets", 2, nullptr, nullptr, 1},
        {0, "GENERATED  sfxr presets", 2, nullptr, nullptr, 2},
        {0, "GENERATED  sfxr presets", 2, nullptr, nullptr, 3},
        {0, "GENERATED  sfxr presets", 2, nullptr, nullptr, 4},
        {0, "GENERATED  sfxr presets", 2, nullptr, nullptr, 5},
        {0, "GENERATED  sfxr presets", 2, nullptr, nullptr, 6},
        {1, "INTERFACE  Ostrel, OGG", 3, "Click", "assets/audio/sfx/interface/click_001.ogg", 0},
        {1, "INTERFACE  Ostrel, OGG", 3, "Select", "assets/audio/sfx/interface/select_001.ogg", 0},
        {1, "INTERFACE  Ostrel, OGG", 3, "Back", "assets/audio/sfx/interface/back_001.ogg", 0},
        {1, "INTERFACE  Ostrel, OGG", 3, "Confirm", "assets/audio/sfx/interface/confirmation_001.ogg", 0},
        {1, "INTERFACE  Ostrel, OGG", 3, "Error", "assets/audio/sfx/interface/error_001.ogg", 0},
        {1, "RETRO  Varnholt, WAV", 3, "Jump", "assets/audio/sfx/retro/sfx_movement_jump1.wav", 0},
        {1, "RETRO  Varnholt, WAV", 3, "Coin", "assets/audio/sfx/retro/sfx_coin_single1.wav", 0},
        {1, "RETRO  Varnholt, WAV", 3, "Hit", "assets/audio/sfx/retro/sfx_damage_hit1.wav", 0},
        {1, "RETRO  Varnholt, WAV", 3, "Explosion", "assets/audio/sfx/retro/sfx_exp_short_hard1.wav", 0},
        {1, "RETRO  Varnholt, WAV", 3, "Laser", "assets/audio/sfx/retro/sfx_wpn_laser1.wav", 0},
        {1, "RETRO  Varnholt, WAV", 3, "Fanfare", "assets/audio/sfx/retro/sfx_sounds_fanfare1.wav", 0},
    };
    const auto text = [](const char* s) { return std::string(s ? s : "(null)"); };
    for (int32_t i = 0; i < AUDIO_DEMO_ROW_COUNT; i++) {
        const audio_demo_row& r = audio_demo_rows[i];
        EXPECT_EQ(r.column, expected[i].column) << i;
        EXPECT_EQ(text(r.section), text(expected[i].section)) << i;
        EXPECT_EQ(r.kind, expected[i].kind) << i;
        EXPECT_EQ(text(r.label), text(expected[i].label)) << i;
        EXPECT_EQ(text(r.path), text(expected[i].path)) << i;
        EXPECT_EQ(r.param, expected[i].param) << i;
    }
}

TEST(AudioDemo, LayoutPutsHeadersAndRowsTwelveApartWithGapsBetweenSections) {
    audio_demo_place places[AUDIO_DEMO_ROW_COUNT];
    audio_demo_layout(1000.0f, places);
    // Row y values; a header above a row where the header value is set.
    const struct {
        float y;
        float header_y;  // -1 for none
    } expected[AUDIO_DEMO_ROW_COUNT] = {
        {90, 78},  {102, -1},                                                          // music
        {134, 122}, {146, -1}, {158, -1},                                              // volume
        {190, 178}, {202, -1}, {214, -1}, {226, -1}, {238, -1}, {250, -1}, {262, -1},  // generated
        {90, 78},  {102, -1}, {114, -1}, {126, -1}, {138, -1},                         // interface
        {170, 158}, {182, -1}, {194, -1}, {206, -1}, {218, -1}, {230, -1},             // retro
    };
    for (int32_t i = 0; i < AUDIO_DEMO_ROW_COUNT; i++) {
        EXPECT_EQ(places[i].x, i < 12 ? 16.0f : 500.0f) << i;
        EXPECT_EQ(places[i].y, expected[i].y) << i;
        if (expected[i].header_y < 0.0f) {
            EXPECT_LT(places[i].header_y, 0.0f) << i;
        } else {
            EXPECT_EQ(places[i].header_y, expected[i].header_y) << i;
        }
    }
    audio_demo_layout(801.0f, places);
    EXPECT_EQ(places[12].x, 400.5f);
}

TEST(AudioDemo, FileNameIsThePartAfterTheLastSlash) {
    EXPECT_STREQ(audio_demo_file_name("assets/audio/music/FluffyTail.ogg"), "FluffyTail.ogg");
    EXPECT_STREQ(audio_demo_file_name("FluffyTail.mp3"), "FluffyTail.mp3");
    EXPECT_STREQ(audio_demo_file_name("assets/"), "");
}

// The volume rows through the audio module: steps of 0.1 in single
// precision, clamped, and the meter's boxes and value text as drawn.
class AudioDemoVolume : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(cfg_setup());
        cfg_set_defaults();
        ASSERT_TRUE(audio_setup());
    }
    void TearDown() override {
        audio_cleanup();
        cfg_cleanup();
        SDL_Quit();
    }
    static std::string shown(float v) {
        char text[16];
        std::snprintf(text, sizeof text, "%.1f", static_cast<double>(v));
        return text;
    }
    log_capture log;
};

TEST_F(AudioDemoVolume, StepsClampAndTheMeterRounds) {
    const struct {
        int32_t row;
        float start;
        int32_t direction;
        int32_t steps;
        const char* text;
        int32_t boxes;
    } rows[] = {
        {2, 0.95f, +1, 1, "1.0", 10}, {2, 0.0f, -1, 1, "0.0", 0}, {2, 0.8f, -1, 8, "0.0", 0},
        {3, 0.6f, +1, 1, "0.7", 7},   {4, 0.8f, -1, 3, "0.5", 5}, {4, 0.5f, +1, 9, "1.0", 10},
    };
    for (const auto& r : rows) {
        const audio_bus bus = static_cast<audio_bus>(audio_demo_rows[r.row].param);
        audio_set_volume(bus, r.start);
        for (int32_t i = 0; i < r.steps; i++) audio_demo_change(r.row, r.direction);
        const float v = audio_volume(bus);
        EXPECT_EQ(shown(v), r.text) << r.row << " from " << r.start;
        EXPECT_EQ(audio_demo_meter_filled(v), r.boxes) << r.row << " from " << r.start;
        EXPECT_GE(v, 0.0f);
        EXPECT_LE(v, 1.0f);
    }
    // A meter reads rounded tenths, halves away from zero.
    EXPECT_EQ(audio_demo_meter_filled(0.25f), 3);
    EXPECT_EQ(audio_demo_meter_filled(0.04f), 0);
    EXPECT_TRUE(log.errors().empty());
}

}  // namespace
