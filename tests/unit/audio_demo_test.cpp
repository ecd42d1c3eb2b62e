// The audio screen's row table and layout, its volume steps and meter, and
// its row operations inside a started engine, driven through the input
// actions as the fixed step reads them.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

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

// The expected table is a full copy, so a moved, renamed or added row fails here first. The later
// tests address rows by plain index (2 to 4 for the volumes, 5 for the first synth preset, 22 for
// the fanfare), so their numbers must move along with the table.
TEST(AudioDemo, RowTableHoldsTheTwentyThreeRowsInOrder) {
    const struct {
        int32_t column;
        const char* section;
        int32_t kind;
        const char* label;
        const char* path;
        // On a volume row this is the audio bus, as the volume test casts it; the synth rows count
        // from 0 to 6, and the rows with a path carry 0.
        int32_t param;
    } expected[AUDIO_DEMO_ROW_COUNT] = {
        {0, "MUSIC", 0, "FluffyTail", "assets/audio/music/FluffyTail.ogg", 0},
        {0, "MUSIC", 0, "FluffyTail", "assets/audio/music/FluffyTail.mp3", 0},
        {0, "VOLUME", 1, "Master", nullptr, 0},
        {0, "VOLUME", 1, "Music", nullptr, 1},
        {0, "VOLUME", 1, "Effects", nullptr, 2},
        {0, "GENERATED  synth presets", 2, nullptr, nullptr, 0},
        {0, "GENERATED  synth presets", 2, nullptr, nullptr, 1},
        {0, "GENERATED  synth presets", 2, nullptr, nullptr, 2},
        {0, "GENERATED  synth presets", 2, nullptr, nullptr, 3},
        {0, "GENERATED  synth presets", 2, nullptr, nullptr, 4},
        {0, "GENERATED  synth presets", 2, nullptr, nullptr, 5},
        {0, "GENERATED  synth presets", 2, nullptr, nullptr, 6},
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
    // Building a std::string from a null pointer is undefined, and labels and paths may be null.
    // Mapping null to a visible word also compares the texts by content instead of by address.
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

// Each column starts with a header at 78 and its first row at 90. A new section puts its header 20
// below the last row and its own first row 12 below that: music ends at 102, so the volume header
// is at 122 and Master at 134.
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
        // Rows 0 to 11 form the left column at a fixed 16; rows 12 to 22 form the right one, which
        // starts at half the width, 1000 / 2 = 500.
        EXPECT_EQ(places[i].x, i < 12 ? 16.0f : 500.0f) << i;
        EXPECT_EQ(places[i].y, expected[i].y) << i;
        // Only the sign counts for a row without a header, so the layout may use a negative value
        // other than -1.
        if (expected[i].header_y < 0.0f) {
            EXPECT_LT(places[i].header_y, 0.0f) << i;
        } else {
            EXPECT_EQ(places[i].header_y, expected[i].header_y) << i;
        }
    }
    audio_demo_layout(801.0f, places);
    // An odd width keeps its half pixel: 801 / 2 is 400.5, not rounded to a whole pixel.
    EXPECT_EQ(places[12].x, 400.5f);
}

TEST(AudioDemo, FileNameIsThePartAfterTheLastSlash) {
    EXPECT_STREQ(audio_demo_file_name("assets/audio/music/FluffyTail.ogg"), "FluffyTail.ogg");
    EXPECT_STREQ(audio_demo_file_name("FluffyTail.mp3"), "FluffyTail.mp3");
    // A path that ends in a slash gives an empty string, not a null pointer and not the folder's
    // name.
    EXPECT_STREQ(audio_demo_file_name("assets/"), "");
}

// The volume rows through the audio module: steps of 0.1 in single
// precision, clamped, and the meter's boxes and value text as drawn.
class AudioDemoVolume : public ::testing::Test {
protected:
    // The audio module reads and stores its volumes in the settings, so these come first, at their
    // defaults. When an ASSERT fails here, the test body is skipped but TearDown still runs.
    void SetUp() override {
        ASSERT_TRUE(cfg_setup());
        cfg_set_defaults();
        ASSERT_TRUE(audio_setup());
    }
    // Takes things down in the reverse order of SetUp: audio before the settings it uses, and SDL
    // last.
    void TearDown() override {
        audio_cleanup();
        cfg_cleanup();
        SDL_Quit();
    }
    // One decimal hides the small errors that repeated steps of 0.1 leave in a float, so the test
    // compares what a reader would see.
    static std::string shown(float v) {
        char text[16];
        std::snprintf(text, sizeof text, "%.1f", static_cast<double>(v));
        return text;
    }
    log_capture log;
};

// Each row starts its bus at a value and steps it in one direction. From 0.95 one step up would
// give 1.05 and is held at 1.0; from 0.5 five steps up reach 1.0 and the other four change
// nothing.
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
        // The raw value is checked as well because the text would hide a small overshoot: 1.04
        // also prints as "1.0".
        EXPECT_GE(v, 0.0f);
        EXPECT_LE(v, 1.0f);
    }
    // A meter reads rounded tenths, halves away from zero.
    EXPECT_EQ(audio_demo_meter_filled(0.25f), 3);
    // 0.04 is 0.4 tenths and rounds down to no box, while the 2.5 tenths above round up to three.
    EXPECT_EQ(audio_demo_meter_filled(0.04f), 0);
    EXPECT_TRUE(log.errors().empty());
}

// The screen inside a started engine (dummy audio driver), its input
// actions pressed for one fixed step at a time.
class AudioDemoScreen : public started_engine {
protected:
    void SetUp() override {
        started_engine::SetUp();
        // Returning here doesn't skip the test body, which is why each test asks ready() again
        // before it touches the screen.
        if (!ready()) return;
        ASSERT_TRUE(audio_demo_setup());
        // Set-up errors are put aside before the log is cleared, so a test can check them apart
        // from the lines it causes itself.
        errors_at_setup = log.errors();
        log.clear();
    }
    void TearDown() override {
        // The screen goes before the engine it was set up in. The music test has already cleaned
        // up by then, so audio_demo_cleanup has to bear a second call.
        if (started) audio_demo_cleanup();
        started_engine::TearDown();
    }

    // Runs one fixed step, with a key press first if a key is given. The event is zeroed, so it
    // isn't marked as a repeat, and no key-up follows; the tests rely on each such event counting
    // as a new press, even for the same key.
    static void step(SDL_Scancode key = SDL_SCANCODE_UNKNOWN) {
        if (key != SDL_SCANCODE_UNKNOWN) {
            SDL_Event event = {};
            event.type = SDL_EVENT_KEY_DOWN;
            event.key.scancode = key;
            event.key.key = SDL_GetKeyFromScancode(key, SDL_KMOD_NONE, false);
            event.key.down = true;
            input_handle_event(&event);
        }
        // The event must be handed in before the step begins, and the screen must update between
        // begin and end, where the press is visible. A bare step afterwards moves nothing.
        input_fixed_step_begin();
        audio_demo_fixed_update(STEP);
        input_fixed_step_end();
    }
    // Walks down until the row is reached, wrapping past the last one, so any start works. A row
    // outside the table would loop forever. The steps taken on the way also run down flashes.
    static void select(int32_t row) {
        while (_audio_demo_selected() != row) step(SDL_SCANCODE_DOWN);
    }
    // Counts effect tracks only; the music has its own track and doesn't show up here.
    static int32_t busy_effect_tracks() {
        int32_t busy = 0;
        for (int32_t i = 0; i < AUDIO_SFX_TRACKS; i++) busy += MIX_TrackPlaying(_audio_sfx_track(i)) ? 1 : 0;
        return busy;
    }

    static constexpr double STEP = 1.0 / 60.0;
    log_capture log;
    std::vector<std::string> errors_at_setup;
};

TEST_F(AudioDemoScreen, SetUpLoadsEveryRowAndStartsTheOggMusic) {
    if (!ready()) return;
    EXPECT_EQ(_audio_demo_selected(), 0);
    EXPECT_EQ(_audio_demo_music_row(), 0);
    EXPECT_TRUE(audio_demo_music_is(0));
    EXPECT_FALSE(audio_demo_music_is(1));
    for (int32_t row = 0; row < AUDIO_DEMO_ROW_COUNT; row++) {
        const int32_t kind = audio_demo_rows[row].kind;
        // Volume rows are the only ones without a sound; music, generated and file rows must all
        // have loaded one.
        EXPECT_EQ(_audio_demo_sound(row) != nullptr, kind != AUDIO_DEMO_VOLUME) << row;
        if (kind == AUDIO_DEMO_GENERATED) {
            EXPECT_EQ(_audio_demo_seed(row), 1u) << row;
        }
    }
    EXPECT_EQ(audio_demo_setup(), true);  // a second set-up changes nothing
    EXPECT_EQ(_audio_demo_music_row(), 0);
    EXPECT_TRUE(errors_at_setup.empty());
    EXPECT_TRUE(log.lines().empty());
}

TEST_F(AudioDemoScreen, UpAndDownWrapAroundTheTwentyThreeRows) {
    if (!ready()) return;
    step(SDL_SCANCODE_UP);
    EXPECT_EQ(_audio_demo_selected(), 22);
    step(SDL_SCANCODE_DOWN);
    EXPECT_EQ(_audio_demo_selected(), 0);
    step(SDL_SCANCODE_S);  // the second binding of down
    EXPECT_EQ(_audio_demo_selected(), 1);
    // No key-up was sent for S, yet a step without a new press leaves the selection alone: a held
    // key doesn't repeat.
    step();
    EXPECT_EQ(_audio_demo_selected(), 1);
}

TEST_F(AudioDemoScreen, SeedStepsRenderAndPlayButNotBelowZero) {
    if (!ready()) return;
    select(5);
    step(SDL_SCANCODE_LEFT);
    EXPECT_EQ(_audio_demo_seed(5), 0u);
    // Exactly 0.2, so the step that starts the flash doesn't also take time from it.
    EXPECT_EQ(_audio_demo_flash(5), 0.2);
    EXPECT_EQ(busy_effect_tracks(), 1);
    // Kept to show that a refused step doesn't render again: the row must still hold this same
    // sound afterwards.
    MIX_Audio* at_zero = _audio_demo_sound(5);
    step();
    step(SDL_SCANCODE_LEFT);  // at seed 0: nothing
    EXPECT_EQ(_audio_demo_seed(5), 0u);
    EXPECT_EQ(_audio_demo_sound(5), at_zero);
    // Two steps have passed since the flash began, the empty one and the refused press, leaving
    // about 0.167 s. A refused press doesn't restart it. The tolerance allows for rounding in the
    // repeated subtraction.
    EXPECT_NEAR(_audio_demo_flash(5), 0.2 - 2 * STEP, 1e-12);
    step(SDL_SCANCODE_RIGHT);
    EXPECT_EQ(_audio_demo_seed(5), 1u);
    EXPECT_EQ(_audio_demo_flash(5), 0.2);
    EXPECT_NE(_audio_demo_sound(5), nullptr);
    // The flash runs out after 0.2 s of steps and stays just below 0.
    for (int i = 0; i < 13; i++) step();
    EXPECT_LE(_audio_demo_flash(5), 0.0);
    // Twelve steps use up the 0.2 s, but rounding may leave a trace above 0, which the thirteenth
    // then takes below by less than one STEP.
    EXPECT_GT(_audio_demo_flash(5), -STEP);
    // Other rows' seeds are untouched.
    EXPECT_EQ(_audio_demo_seed(6), 1u);
    EXPECT_TRUE(log.errors().empty());
}

TEST_F(AudioDemoScreen, JumpOnAVolumeRowDoesNothingAndSurplusEffectsStillFlash) {
    if (!ready()) return;
    select(2);
    step(SDL_SCANCODE_SPACE);
    EXPECT_EQ(_audio_demo_flash(2), 0.0);
    // The music started at set-up is playing, but an effect must not have been.
    EXPECT_EQ(busy_effect_tracks(), 0);
    select(22);  // the fanfare, longer than the twenty steps below
    for (int i = 0; i < 20; i++) {
        step(SDL_SCANCODE_SPACE);
        // The flash restarts on each press, also once all effect tracks are busy and the play
        // itself is dropped.
        EXPECT_EQ(_audio_demo_flash(22), 0.2) << i;
    }
    EXPECT_EQ(busy_effect_tracks(), AUDIO_SFX_TRACKS);
    EXPECT_TRUE(log.lines().empty());
}

TEST_F(AudioDemoScreen, JumpTogglesOrSwitchesTheMusic) {
    if (!ready()) return;
    step(SDL_SCANCODE_SPACE);  // row 0 plays: stop with a fade
    // The screen forgets its music row as soon as the stop is asked for, while the track goes on
    // sounding through the fade. The two must not be taken for the same state.
    EXPECT_EQ(_audio_demo_music_row(), -1);
    EXPECT_FALSE(audio_demo_music_is(0));
    EXPECT_TRUE(audio_music_playing()) << "the fade-out ended the music at once";
    step(SDL_SCANCODE_SPACE);  // and again from the start
    EXPECT_TRUE(audio_demo_music_is(0));
    step(SDL_SCANCODE_DOWN);
    step(SDL_SCANCODE_SPACE);  // the MP3 cuts the OGG
    EXPECT_EQ(_audio_demo_music_row(), 1);
    EXPECT_TRUE(audio_demo_music_is(1));
    EXPECT_FALSE(audio_demo_music_is(0));
    // Leaving the screen fades the music out.
    audio_demo_cleanup();
    EXPECT_TRUE(audio_music_playing());
    // The fade runs in real time, not in fixed steps, so the test waits on the clock. The limit of
    // 5 s turns a fade that never ends into a failure instead of a hang.
    const Uint64 end = SDL_GetTicks() + 5000;
    while (audio_music_playing() && SDL_GetTicks() < end) SDL_Delay(5);
    EXPECT_FALSE(audio_music_playing());
}

}  // namespace
