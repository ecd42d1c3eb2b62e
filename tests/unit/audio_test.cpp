// The audio module on SDL's dummy driver: set-up and the driver fallback
// with its reason, the volume buses against the settings and the mixer's
// gains, loading, and the effect and music track rules.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <limits>
#include <regex>
#include <string>
#include <vector>

#include "audio/audio.h"
#include "audio/audio_internal.h"
#include "engine/config.h"
#include "tests/support/log_capture.h"
#include "tests/support/temp_dir.h"

namespace {

// Stands for a broken settings value. Each comparison with NaN is false, so a plain "below 0,
// above 1" clamp would let it through; the volume test expects 0 for it.
constexpr float NaN = std::numeric_limits<float>::quiet_NaN();

// Polls every 2 ms and returns false once timeout_ms has passed with the track still playing. A
// track that is already idle gives true at once, so callers first check that it plays.
bool wait_until_stopped(MIX_Track* track, int timeout_ms) {
    const Uint64 end = SDL_GetTicks() + static_cast<Uint64>(timeout_ms);
    while (MIX_TrackPlaying(track)) {
        if (SDL_GetTicks() > end) return false;
        SDL_Delay(2);
    }
    return true;
}

// The settings are set up before each test and cleaned up after the audio module, which reads and
// writes them. Tests call audio_setup themselves, so they can change settings or hints first. The
// log capture is a member, so it lives from before SetUp until after TearDown.
class Audio : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(cfg_setup());
        cfg_set_defaults();
    }
    void TearDown() override {
        audio_cleanup();
        cfg_cleanup();
        // Drops a driver hint left by a test that stopped at a failed assertion, so the next test
        // does not inherit it.
        SDL_ResetHint(SDL_HINT_AUDIO_DRIVER);
        SDL_Quit();
    }

    // A second of silence-free sound made of generated samples.
    MIX_Audio* tone(int32_t frames = 44100) {
        // The length follows from 44100 Hz: 44100 frames last one second, 4410 last 100 ms and 441
        // last 10 ms. The vector ends with this call, so the loaded sound must not point into it.
        // The caller releases the sound with audio_free.
        std::vector<float> samples(static_cast<size_t>(frames), 0.25f);
        return audio_load_samples(samples.data(), frames, 1, 44100);
    }

    static bool mixer_line(const std::vector<std::string>& lines, const char* driver) {
        // regex_match needs the whole line to fit, and the leading [1-9] refuses a rate or channel
        // count of 0. "[AUDIO] Mixer open on dummy: 44100 Hz, 2 channels" passes. The driver name
        // goes into the pattern unescaped, so it must hold no regex characters.
        const std::regex line(std::string("\\[AUDIO\\] Mixer open on ") + driver + ": [1-9][0-9]* Hz, [1-9][0-9]* channels");
        for (const std::string& l : lines) {
            if (std::regex_match(l, line)) return true;
        }
        return false;
    }

    log_capture log;
};

TEST_F(Audio, SetUpOpensTheMixerOnceAndNamesItsDriver) {
    ASSERT_TRUE(audio_setup());
    EXPECT_TRUE(mixer_line(log.lines(), "dummy")) << (log.lines().empty() ? "" : log.lines().back());
    MIX_Mixer* mixer = _audio_mixer();
    // Cleared so that the check below sees only what the second set-up logs, which must be
    // nothing.
    log.clear();
    EXPECT_TRUE(audio_setup());
    EXPECT_EQ(_audio_mixer(), mixer);
    EXPECT_TRUE(log.lines().empty());
    audio_cleanup();
    audio_cleanup();  // a second clean-up does nothing
}

// Without a playback device, where the driver is missing or cannot open its
// device (the disk driver, writing into a folder that is not there), the
// warning gives SDL's reason and the mixer opens on the dummy driver.
TEST_F(Audio, NoPlaybackDeviceFallsBackToTheDummyDriverAndSaysWhy) {
    const std::filesystem::path dir = make_temp_dir(std::filesystem::temp_directory_path(), "halvorn-audio-");
    ASSERT_FALSE(dir.empty());
    // The folder "missing" is never created, so the disk driver exists but cannot open its output
    // file.
    const std::string unwritable = (dir / "missing" / "out.raw").string();
    const struct {
        const char* driver;
        std::string reason;  // in the warning's parenthesis
    } rows[] = {
        {"no-such-driver", "no-such-driver"},
        {"disk", "Couldn't open " + unwritable},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.driver);
        // Hides the fixture's log, so each row counts only its own warnings.
        log_capture log;
        // Override priority is needed because SDL lets an environment variable win over a hint of
        // lower priority.
        SDL_SetHintWithPriority(SDL_HINT_AUDIO_DRIVER, r.driver, SDL_HINT_OVERRIDE);
        SDL_SetHintWithPriority(SDL_HINT_AUDIO_DISK_OUTPUT_FILE, unwritable.c_str(), SDL_HINT_OVERRIDE);
        ASSERT_TRUE(audio_setup());
        const auto warnings = log.warnings();
        ASSERT_EQ(warnings.size(), 1u);
        const std::string start = "WARNING: [AUDIO] No playback device (";
        const std::string end = "), continuing without sound";
        ASSERT_EQ(warnings[0].rfind(start, 0), 0u) << warnings[0];
        // Must come before the substr calls: the sizes are unsigned, and a shorter line would make
        // the subtractions wrap around.
        ASSERT_GE(warnings[0].size(), start.size() + end.size());
        EXPECT_EQ(warnings[0].substr(warnings[0].size() - end.size()), end) << warnings[0];
        // What remains between the fixed start and end is the reason. It is searched, not compared
        // whole, because SDL words the text around the driver or path.
        const std::string reason = warnings[0].substr(start.size(), warnings[0].size() - start.size() - end.size());
        EXPECT_NE(reason.find(r.reason), std::string::npos) << reason;
        EXPECT_TRUE(mixer_line(log.lines(), "dummy"));
        EXPECT_TRUE(log.errors().empty());
        EXPECT_STREQ(SDL_GetCurrentAudioDriver(), "dummy");
        audio_cleanup();
        SDL_ResetHint(SDL_HINT_AUDIO_DISK_OUTPUT_FILE);
        SDL_ResetHint(SDL_HINT_AUDIO_DRIVER);
        // Shuts SDL down so that the next row chooses its audio driver afresh.
        SDL_Quit();
    }
    std::error_code ignored;
    // The error_code overload does not throw, so a folder that cannot be removed does not fail the
    // test.
    std::filesystem::remove_all(dir, ignored);
}

TEST_F(Audio, VolumesAreClampedStoredAndAppliedToTheirGains) {
    // Out of range in the settings: read and applied clamped, kept as they are.
    cfg_set_audio_volume(AUDIO_BUS_MASTER, NaN);
    // Set before audio_setup, so this is the path of values already in the settings; the table
    // further down takes the path through audio_set_volume.
    cfg_set_audio_volume(AUDIO_BUS_MUSIC, 1.5f);
    cfg_set_audio_volume(AUDIO_BUS_SFX, -3.0f);
    ASSERT_TRUE(audio_setup());
    EXPECT_EQ(audio_volume(AUDIO_BUS_MASTER), 0.0f);
    EXPECT_EQ(audio_volume(AUDIO_BUS_MUSIC), 1.0f);
    EXPECT_EQ(audio_volume(AUDIO_BUS_SFX), 0.0f);
    EXPECT_TRUE(std::isnan(cfg_get_audio_volume(AUDIO_BUS_MASTER)));
    EXPECT_EQ(cfg_get_audio_volume(AUDIO_BUS_MUSIC), 1.5f);
    EXPECT_EQ(cfg_get_audio_volume(AUDIO_BUS_SFX), -3.0f);
    // Each bus has its own gain: the master's 0 sits on the mixer and leaves the music track at 1.
    EXPECT_EQ(MIX_GetMixerGain(_audio_mixer()), 0.0f);
    EXPECT_EQ(MIX_GetTrackGain(_audio_music_track()), 1.0f);
    EXPECT_EQ(MIX_GetTrackGain(_audio_sfx_track(0)), 0.0f);

    // The order matters: music ends at 0.6 before the first effects row, which the check inside
    // the loop relies on, and the last master row leaves 0.35 for the check after it.
    const struct {
        audio_bus bus;
        float set;
        float stored;
    } rows[] = {
        {AUDIO_BUS_MASTER, 1.7f, 1.0f}, {AUDIO_BUS_MASTER, -0.2f, 0.0f}, {AUDIO_BUS_MASTER, 0.35f, 0.35f},
        {AUDIO_BUS_MUSIC, NaN, 0.0f},   {AUDIO_BUS_MUSIC, 0.6f, 0.6f},   {AUDIO_BUS_SFX, 1.7f, 1.0f},
        {AUDIO_BUS_SFX, 0.25f, 0.25f},
    };
    for (const auto& r : rows) {
        audio_set_volume(r.bus, r.set);
        // Unlike at set-up, a value set through the audio module reaches the settings already
        // clamped: 1.7 is stored as 1.
        EXPECT_EQ(cfg_get_audio_volume(r.bus), r.stored) << r.bus << " " << r.set;
        EXPECT_EQ(audio_volume(r.bus), r.stored) << r.bus << " " << r.set;
        const float gain = r.bus == AUDIO_BUS_MASTER ? MIX_GetMixerGain(_audio_mixer())
                           : r.bus == AUDIO_BUS_MUSIC ? MIX_GetTrackGain(_audio_music_track())
                                                      : MIX_GetTrackGain(_audio_sfx_track(0));
        EXPECT_EQ(gain, r.stored) << r.bus << " " << r.set;
        if (r.bus == AUDIO_BUS_SFX) {
            for (int32_t i = 0; i < AUDIO_SFX_TRACKS; i++) {
                EXPECT_EQ(MIX_GetTrackGain(_audio_sfx_track(i)), r.stored) << "track " << i << " " << r.set;
            }
            // A change to the effects bus must not reach the music track.
            EXPECT_EQ(MIX_GetTrackGain(_audio_music_track()), 0.6f);
        }
    }
    EXPECT_EQ(MIX_GetMixerGain(_audio_mixer()), 0.35f);
}

TEST_F(Audio, GeneratedSamplesLoadAsTheirFramesAndBadCountsAreRefused) {
    ASSERT_TRUE(audio_setup());
    // Room for two channels, so the stereo load stays inside the buffer; the mono load reads the
    // first half.
    const std::vector<float> samples(441000 * 2, 0.1f);
    for (const int32_t channels : {1, 2}) {
        MIX_Audio* sound = audio_load_samples(samples.data(), 441000, channels, 44100);
        ASSERT_NE(sound, nullptr) << channels;
        // The duration counts frames, not single samples, so mono and stereo both give 441000.
        EXPECT_EQ(MIX_GetAudioDuration(sound), 441000) << channels;
        audio_free(&sound);
        EXPECT_EQ(sound, nullptr);
    }
    const struct {
        int32_t frames;
        int32_t channels;
        int32_t rate;
        const char* message;
    } refused[] = {
        {0, 1, 44100, "ERROR: [AUDIO] Unable to load 0 generated frames, error: "},
        {-5, 1, 44100, "ERROR: [AUDIO] Unable to load -5 generated frames, error: "},
        {100, 0, 44100, "ERROR: [AUDIO] Unable to load 100 generated frames, error: "},
        {100, -2, 44100, "ERROR: [AUDIO] Unable to load 100 generated frames, error: "},
        {100, 1, 0, "ERROR: [AUDIO] Unable to load 100 generated frames, error: "},
    };
    for (const auto& r : refused) {
        log.clear();
        EXPECT_EQ(audio_load_samples(samples.data(), r.frames, r.channels, r.rate), nullptr) << r.frames;
        ASSERT_EQ(log.errors().size(), 1u) << r.frames;
        EXPECT_EQ(log.errors()[0].rfind(r.message, 0), 0u) << log.errors()[0];
        // The message ends at "error: ", so a longer line proves that a reason follows.
        EXPECT_GT(log.errors()[0].size(), std::string(r.message).size()) << "no reason given";
    }

    // A handle that is already null is accepted and stays null.
    MIX_Audio* empty = nullptr;
    audio_free(&empty);
    EXPECT_EQ(empty, nullptr);
    log.clear();
    EXPECT_EQ(audio_load("assets/audio/missing.ogg", true), nullptr);
    ASSERT_EQ(log.errors().size(), 1u);
    EXPECT_EQ(log.errors()[0].rfind("ERROR: [AUDIO] Unable to load assets/audio/missing.ogg, error: ", 0), 0u)
        << log.errors()[0];
}

TEST_F(Audio, EffectsTakeTheFirstIdleTrackAndAreDroppedWhenAllAreBusy) {
    ASSERT_TRUE(audio_setup());
    MIX_Audio* sound = tone();
    ASSERT_NE(sound, nullptr);
    log.clear();
    // The one-second tone must outlast this loop: if an early track ended meanwhile, a later play
    // would take it again.
    for (int32_t i = 0; i < AUDIO_SFX_TRACKS; i++) {
        EXPECT_FALSE(MIX_TrackPlaying(_audio_sfx_track(i))) << i;
        EXPECT_TRUE(audio_play_sfx(sound)) << i;
        EXPECT_TRUE(MIX_TrackPlaying(_audio_sfx_track(i))) << "play " << i << " took another track";
        if (i + 1 < AUDIO_SFX_TRACKS) {
            EXPECT_FALSE(MIX_TrackPlaying(_audio_sfx_track(i + 1))) << i;
        }
    }
    // With all tracks busy the play returns false and logs nothing.
    EXPECT_FALSE(audio_play_sfx(sound));
    EXPECT_TRUE(log.lines().empty());
    EXPECT_FALSE(MIX_TrackPlaying(_audio_music_track()));

    // The lowest idle track is used next; a playing effect is never cut.
    MIX_StopTrack(_audio_sfx_track(9), 0);
    // Track 9 is stopped before track 4, so picking 4 next shows that the index decides, not the
    // order in which tracks fell idle.
    MIX_StopTrack(_audio_sfx_track(4), 0);
    EXPECT_TRUE(audio_play_sfx(sound));
    EXPECT_TRUE(MIX_TrackPlaying(_audio_sfx_track(4)));
    EXPECT_FALSE(MIX_TrackPlaying(_audio_sfx_track(9)));
    // Released while sixteen tracks still play it.
    audio_free(&sound);
    MIX_Audio* short_sound = tone(441);
    // Track 9 is the only idle one left, so the short sound must land there.
    EXPECT_TRUE(audio_play_sfx(short_sound));
    EXPECT_TRUE(MIX_TrackPlaying(_audio_sfx_track(9)));
    EXPECT_TRUE(wait_until_stopped(_audio_sfx_track(9), 5000)) << "a 10 ms effect never ended";
    audio_free(&short_sound);
}

TEST_F(Audio, MusicRestartsCutsAndStopsWithAFade) {
    ASSERT_TRUE(audio_setup());
    MIX_Track* music = _audio_music_track();
    MIX_Audio* first = tone(4410);
    MIX_Audio* second = tone(4410);
    log.clear();
    audio_stop_music(500);  // nothing plays: nothing happens
    EXPECT_FALSE(audio_music_playing());

    ASSERT_TRUE(audio_play_music(first, 1000));
    EXPECT_TRUE(audio_music_playing());
    // Without looping, the 100 ms sound would have ended well before this delay does.
    SDL_Delay(300);  // three times the 100 ms sound: it loops
    EXPECT_TRUE(audio_music_playing());
    ASSERT_TRUE(audio_play_music(second, 1000));
    ASSERT_TRUE(audio_play_music(second, 0));  // the same sound again restarts it
    EXPECT_TRUE(MIX_TrackPlaying(music));

    audio_stop_music(200);
    // Checked right after the call: during the 200 ms fade-out the music still counts as playing.
    EXPECT_TRUE(audio_music_playing()) << "the fade-out ended the music at once";
    EXPECT_TRUE(wait_until_stopped(music, 5000)) << "the fade-out never ended";
    audio_stop_music(200);
    EXPECT_FALSE(audio_music_playing());
    // Covers everything since the clear, including both stops with nothing playing.
    EXPECT_TRUE(log.lines().empty());

    // Without a sound the track has nothing to play.
    EXPECT_FALSE(audio_play_music(nullptr, 0));
    ASSERT_EQ(log.errors().size(), 1u);
    EXPECT_EQ(log.errors()[0].rfind("ERROR: [AUDIO] Unable to play the music, error: ", 0), 0u) << log.errors()[0];
    audio_free(&first);
    audio_free(&second);
}

}  // namespace
