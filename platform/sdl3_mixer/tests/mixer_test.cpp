// The mixer against SDL's dummy driver (gains, tags, loading, play state and
// its timing) and its exact output through SDL's disk driver, which writes
// what the device plays to a file: loops, fades, gains and decoded files.
#include <gtest/gtest.h>
#include <SDL3_mixer/SDL_mixer.h>
#include <sndfile.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// One half and its products with the gains tested here are exact in binary floating point, so
// output that is only scaled can be compared with == instead of a tolerance.
constexpr float LEVEL = 0.5f;

// Asks done() before it looks at the clock, so a condition that already holds succeeds even with a
// timeout of 0. The timeout is only a bound for failure: a passing wait returns within about one 2
// ms sleep of the change.
bool wait_until(const std::function<bool()>& done, int timeout_ms) {
    const Uint64 end = SDL_GetTicks() + static_cast<Uint64>(timeout_ms);
    while (!done()) {
        if (SDL_GetTicks() > end) return false;
        SDL_Delay(2);
    }
    return true;
}

// A temporary folder for the files a test writes.
struct temp_folder {
    fs::path path;
    temp_folder() {
        // Static, so folders made by one process draw successive names from a single seeded
        // generator.
        static std::mt19937_64 names{std::random_device{}()};
        std::error_code error;
        // create_directory returns false without an error when the folder already exists, and then
        // another name is drawn. A real error ends the loop too, leaving a path that does not
        // exist, so the test's later file calls fail instead of this constructor hanging.
        do {
            path = fs::temp_directory_path() / ("halvorn-mixer-" + std::to_string(names() % 1000000000u));
        } while (!fs::create_directory(path, error) && !error);
    }
    ~temp_folder() {
        std::error_code ignored;
        // The overload taking an error code is used because an exception must not leave a
        // destructor.
        fs::remove_all(path, ignored);
    }
    std::string file(const char* name) const { return (path / name).string(); }
};

// Writes a sine of 440 Hz at LEVEL through libsndfile; false on failure.
bool write_sine(const std::string& path, int format, int frames, int rate) {
    SF_INFO info = {};
    info.samplerate = rate;
    info.channels = 1;
    info.format = format;
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    if (!file) return false;
    std::vector<float> samples(static_cast<size_t>(frames));
    for (int i = 0; i < frames; i++) samples[i] = LEVEL * std::sin(2.0 * SDL_PI_D * 440.0 * i / rate);
    const bool ok = sf_writef_float(file, samples.data(), frames) == frames;
    // sf_close stands first so that && cannot skip it: the file is closed even after a short
    // write, and a failure to finish it also counts.
    return sf_close(file) == 0 && ok;
}

// Holds one MIX_Init from SetUp to TearDown, and MIX_Quit frees the mixers, tracks and audio a
// test leaves behind. SetUp asks driver() and spec() through virtual calls, so a derived fixture
// changes the device by overriding them.
class Mixer : public ::testing::Test {
protected:
    void SetUp() override {
        // Must come before the mixer is created, since that starts SDL's audio subsystem, which
        // picks its driver then. The override priority keeps an environment variable from choosing
        // another one.
        SDL_SetHintWithPriority(SDL_HINT_AUDIO_DRIVER, driver(), SDL_HINT_OVERRIDE);
        ASSERT_TRUE(MIX_Init());
        mixer = MIX_CreateMixerDevice(SDL_AUDIO_DEVICE_DEFAULT_PLAYBACK, spec());
        ASSERT_NE(mixer, nullptr) << SDL_GetError();
    }
    void TearDown() override {
        // Goes before SDL_Quit, because destroying the mixers still closes devices and destroys
        // streams through SDL.
        MIX_Quit();
        SDL_ResetHint(SDL_HINT_AUDIO_DRIVER);
        SDL_Quit();
    }
    virtual const char* driver() const { return "dummy"; }
    // With no spec SDL chooses the device's format, so tests on this fixture may not assume a rate
    // or channel count.
    virtual const SDL_AudioSpec* spec() const { return nullptr; }

    // frames of a constant level, as F32 at the given shape.
    MIX_Audio* constant(int frames, int channels, int freq, float level = LEVEL) {
        const std::vector<float> samples(static_cast<size_t>(frames * channels), level);
        const SDL_AudioSpec raw = {SDL_AUDIO_F32, channels, freq};
        return MIX_LoadRawAudio(mixer, samples.data(), samples.size() * sizeof(float), &raw);
    }

    // Owned by the library's list, not by the fixture. A test that destroys it must not use the
    // old pointer again; MIX_Quit finds what remains through the list.
    MIX_Mixer* mixer = nullptr;
};

TEST_F(Mixer, InitNestsAndQuitDestroysWhatIsLeft) {
    // The count goes from SetUp's 1 to 2 here, back to 1 at the inner quit, to 0 at the second
    // quit, and to 1 again at the end so that TearDown's quit has something to undo.
    ASSERT_TRUE(MIX_Init());
    MIX_Quit();  // the inner one: the library stays up
    MIX_Track* track = MIX_CreateTrack(mixer);
    ASSERT_NE(track, nullptr) << SDL_GetError();
    MIX_Audio* audio = constant(100, 1, 44100);
    ASSERT_NE(audio, nullptr);
    ASSERT_TRUE(MIX_SetTrackAudio(track, audio));
    ASSERT_TRUE(MIX_PlayTrack(track, 0));
    // Mixers go first, and their tracks let go of the audio; only then is the audio still
    // registered freed. The pointers mixer, track and audio are dead from here on.
    MIX_Quit();  // frees the mixer, its track and the audio: the leak check sees none
    EXPECT_EQ(MIX_CreateMixerDevice(SDL_AUDIO_DEVICE_DEFAULT_PLAYBACK, nullptr), nullptr);
    EXPECT_EQ(constant(100, 1, 44100), nullptr);
    ASSERT_TRUE(MIX_Init());  // for TearDown's MIX_Quit
}

TEST_F(Mixer, FormatIsTheDevicesAndGainsGoThroughSdl) {
    SDL_AudioSpec format = {};
    ASSERT_TRUE(MIX_GetMixerFormat(mixer, &format));
    EXPECT_GT(format.freq, 0);
    EXPECT_GT(format.channels, 0);
    EXPECT_NE(format.format, 0);
    EXPECT_FALSE(MIX_GetMixerFormat(mixer, nullptr));

    EXPECT_EQ(MIX_GetMixerGain(mixer), 1.0f);
    // A negative gain and NaN both become 0: the mixer tests gain >= 0, which is false for NaN, so
    // it takes the same branch as -0.5. Gains above 1 pass unchanged.
    const struct {
        float set;
        float read;
    } gains[] = {{0.25f, 0.25f}, {2.0f, 2.0f}, {0.0f, 0.0f}, {-0.5f, 0.0f},
                 {std::numeric_limits<float>::quiet_NaN(), 0.0f}, {1.0f, 1.0f}};
    for (const auto& g : gains) {
        EXPECT_TRUE(MIX_SetMixerGain(mixer, g.set)) << g.set;
        EXPECT_EQ(MIX_GetMixerGain(mixer), g.read) << g.set;
    }
}

TEST_F(Mixer, TagGainReachesTheTracksTaggedWhenItIsSet) {
    MIX_Track* music = MIX_CreateTrack(mixer);
    MIX_Track* effect = MIX_CreateTrack(mixer);
    MIX_Track* both = MIX_CreateTrack(mixer);
    MIX_Track* later = MIX_CreateTrack(mixer);
    ASSERT_TRUE(music && effect && both && later);
    EXPECT_TRUE(MIX_TagTrack(music, "music"));
    EXPECT_TRUE(MIX_TagTrack(music, "music"));  // a second time changes nothing
    EXPECT_TRUE(MIX_TagTrack(effect, "sfx"));
    EXPECT_TRUE(MIX_TagTrack(both, "music"));
    EXPECT_TRUE(MIX_TagTrack(both, "sfx"));
    EXPECT_FALSE(MIX_TagTrack(music, nullptr));
    EXPECT_FALSE(MIX_TagTrack(music, ""));

    EXPECT_TRUE(MIX_SetTagGain(mixer, "music", 0.5f));
    EXPECT_TRUE(MIX_SetTagGain(mixer, "sfx", 0.25f));
    // A tag that no track carries is no error: the walk over the tracks finds nothing to set.
    EXPECT_TRUE(MIX_SetTagGain(mixer, "nobody", 0.75f));
    // The gain is written to the streams of the tracks tagged at that moment and not remembered
    // for the tag, so this track keeps its initial 1.0.
    EXPECT_TRUE(MIX_TagTrack(later, "sfx"));
    EXPECT_EQ(MIX_GetTrackGain(music), 0.5f);
    EXPECT_EQ(MIX_GetTrackGain(effect), 0.25f);
    EXPECT_EQ(MIX_GetTrackGain(both), 0.25f);  // the last tag gain set wins
    EXPECT_EQ(MIX_GetTrackGain(later), 1.0f);

    EXPECT_TRUE(MIX_SetTagGain(mixer, "music", -1.0f));
    EXPECT_EQ(MIX_GetTrackGain(music), 0.0f);
    EXPECT_TRUE(MIX_SetTagGain(mixer, "music", std::numeric_limits<float>::quiet_NaN()));
    EXPECT_EQ(MIX_GetTrackGain(music), 0.0f);
    EXPECT_EQ(MIX_GetTrackGain(effect), 0.25f);
}

TEST_F(Mixer, RawAudioIsCopiedInWholeFramesOfValidShapes) {
    const std::vector<Uint8> bytes(8000, 0);
    // Expected frames are the length divided by the frame size, rounded down: 1001 bytes of mono
    // S16 give 500 with one byte over, and 8000 bytes of stereo F32 give 8000 / 8 = 1000.
    const struct {
        SDL_AudioSpec spec;
        size_t length;
        Sint64 frames;  // -1: refused
    } rows[] = {
        {{SDL_AUDIO_S16, 1, 22050}, 1000, 500},
        {{SDL_AUDIO_S16, 1, 22050}, 1001, 500},  // a partial last frame is left out
        {{SDL_AUDIO_F32, 2, 48000}, 8000, 1000},
        {{SDL_AUDIO_U8, 1, 8000}, 3, 3},
        {{SDL_AUDIO_F32, 1, 44100}, 3, -1},  // less than one frame
        {{SDL_AUDIO_F32, 0, 44100}, 8000, -1},
        {{SDL_AUDIO_F32, 9, 44100}, 8000, -1},
        {{SDL_AUDIO_F32, 1, 0}, 8000, -1},
        {{SDL_AUDIO_UNKNOWN, 1, 44100}, 8000, -1},
    };
    for (const auto& r : rows) {
        MIX_Audio* audio = MIX_LoadRawAudio(mixer, bytes.data(), r.length, &r.spec);
        // A refused load is expected to read as a duration of -1, so one comparison serves both
        // the accepted and the refused rows.
        EXPECT_EQ(MIX_GetAudioDuration(audio), r.frames) << r.length << " bytes, " << r.spec.channels << " ch";
        if (r.frames < 0) {
            EXPECT_STRNE(SDL_GetError(), "");
        }
        MIX_DestroyAudio(audio);
    }
    const SDL_AudioSpec mono = {SDL_AUDIO_F32, 1, 44100};
    EXPECT_EQ(MIX_LoadRawAudio(mixer, nullptr, 400, &mono), nullptr);
    EXPECT_EQ(MIX_LoadRawAudio(mixer, bytes.data(), 400, nullptr), nullptr);
    MIX_DestroyAudio(nullptr);
}

TEST_F(Mixer, FilesLoadDecodedOrEncodedWithTheirLength) {
    temp_folder folder;
    const struct {
        const char* name;
        int format;
    } files[] = {{"a.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16},
                 {"a.ogg", SF_FORMAT_OGG | SF_FORMAT_VORBIS},
                 {"a.mp3", SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III}};
    for (const auto& f : files) {
        ASSERT_TRUE(write_sine(folder.file(f.name), f.format, 11025, 44100)) << f.name;
        for (const bool predecode : {true, false}) {
            MIX_Audio* audio = MIX_LoadAudio(mixer, folder.file(f.name).c_str(), predecode);
            ASSERT_NE(audio, nullptr) << f.name << " " << SDL_GetError();
            // Lossy encoders add delay and padding around the sound, so the exact 11025 also
            // checks that neither is counted, whether the file is decoded up front or during play.
            EXPECT_EQ(MIX_GetAudioDuration(audio), 11025) << f.name << " predecode " << predecode;
            MIX_DestroyAudio(audio);
        }
    }
    FILE* junk = std::fopen(folder.file("junk.ogg").c_str(), "wb");
    ASSERT_NE(junk, nullptr);
    std::fputs("not a sound file at all, only some text", junk);
    std::fclose(junk);
    for (const char* name : {"missing.ogg", "junk.ogg"}) {
        for (const bool predecode : {true, false}) {
            // Clears messages left by earlier calls, so the text found below must come from this
            // load.
            SDL_ClearError();
            EXPECT_EQ(MIX_LoadAudio(mixer, folder.file(name).c_str(), predecode), nullptr) << name;
            EXPECT_STRNE(SDL_GetError(), "") << name;
        }
    }
    EXPECT_EQ(MIX_LoadAudio(mixer, nullptr, true), nullptr);
}

TEST_F(Mixer, MillisecondsBecomeFramesOfTheTracksAudio) {
    MIX_Track* track = MIX_CreateTrack(mixer);
    ASSERT_NE(track, nullptr);
    EXPECT_EQ(MIX_TrackMSToFrames(track, 1000), -1);  // no audio yet
    MIX_Audio* audio = constant(10, 2, 44100);
    ASSERT_TRUE(MIX_SetTrackAudio(track, audio));
    MIX_DestroyAudio(audio);  // the track keeps it
    // Whole seconds and the rest are converted apart, each rounded down: 1999 ms is 44100 + 999 *
    // 44100 / 1000 = 44100 + 44055 = 88155. The last row, a full day, does not fit in 32 bits.
    const struct {
        Sint64 ms;
        Sint64 frames;
    } rows[] = {{0, 0}, {1, 44}, {500, 22050}, {1000, 44100}, {1999, 88155}, {-1, -1},
                {86400000, 3810240000}};
    for (const auto& r : rows) EXPECT_EQ(MIX_TrackMSToFrames(track, r.ms), r.frames) << r.ms;
    // Setting no audio is allowed and detaches the old one, which leaves no sample rate to convert
    // with.
    ASSERT_TRUE(MIX_SetTrackAudio(track, nullptr));
    EXPECT_EQ(MIX_TrackMSToFrames(track, 1000), -1);
}

TEST_F(Mixer, TracksPlayUntilTheirDataOrTheirLoopsEnd) {
    MIX_Track* once = MIX_CreateTrack(mixer);
    MIX_Track* forever = MIX_CreateTrack(mixer);
    ASSERT_TRUE(once && forever);
    EXPECT_FALSE(MIX_PlayTrack(once, 0));  // nothing to play
    EXPECT_STRNE(SDL_GetError(), "");
    EXPECT_FALSE(MIX_TrackPlaying(once));

    MIX_Audio* audio = constant(2205, 1, 44100);  // 50 ms
    ASSERT_TRUE(MIX_SetTrackAudio(once, audio));
    // Both tracks share one audio, which works because position and loops left are kept in the
    // track.
    ASSERT_TRUE(MIX_SetTrackAudio(forever, audio));
    ASSERT_TRUE(MIX_PlayTrack(once, 0));
    const SDL_PropertiesID options = SDL_CreateProperties();
    SDL_SetNumberProperty(options, MIX_PROP_PLAY_LOOPS_NUMBER, -1);
    ASSERT_TRUE(MIX_PlayTrack(forever, options));
    // The options are read during the call to MIX_PlayTrack, so they can go while the track still
    // plays.
    SDL_DestroyProperties(options);
    EXPECT_TRUE(MIX_TrackPlaying(once));
    EXPECT_TRUE(MIX_TrackPlaying(forever));
    EXPECT_TRUE(wait_until([&] { return !MIX_TrackPlaying(once); }, 5000)) << "the 50 ms sound never ended";
    // Long enough for four plays of the 50 ms sound, so a track that ignored its loop count would
    // have ended by now.
    SDL_Delay(200);
    EXPECT_TRUE(MIX_TrackPlaying(forever));

    // A stop with a fade plays on through the fade; a stop without one ends at once.
    ASSERT_TRUE(MIX_StopTrack(forever, MIX_TrackMSToFrames(forever, 100)));
    // A stop with frames only starts the countdown, here 4410 frames; the play ends later, when
    // the audio thread has fed the last of them.
    EXPECT_TRUE(MIX_TrackPlaying(forever));
    EXPECT_TRUE(wait_until([&] { return !MIX_TrackPlaying(forever); }, 5000)) << "the fade-out never ended";
    ASSERT_TRUE(MIX_PlayTrack(once, 0));
    ASSERT_TRUE(MIX_StopTrack(once, 0));
    // No waiting is needed: a stop without a fade clears the playing state before it returns.
    EXPECT_FALSE(MIX_TrackPlaying(once));
    EXPECT_TRUE(MIX_StopTrack(once, 0));  // stopping a stopped track is fine
    MIX_DestroyAudio(audio);
}

TEST_F(Mixer, NewAudioStopsTheTrackAndReplaysFromItsStart) {
    MIX_Track* track = MIX_CreateTrack(mixer);
    ASSERT_NE(track, nullptr);
    MIX_Audio* audio = constant(44100, 1, 44100);
    ASSERT_TRUE(MIX_SetTrackAudio(track, audio));
    ASSERT_TRUE(MIX_PlayTrack(track, 0));
    // Setting the same audio again still cuts the play. The new hold is taken before the old one
    // is released, so the audio survives the exchange even if the track is its only holder.
    ASSERT_TRUE(MIX_SetTrackAudio(track, audio));
    EXPECT_FALSE(MIX_TrackPlaying(track));
    ASSERT_TRUE(MIX_PlayTrack(track, 0));
    ASSERT_TRUE(MIX_PlayTrack(track, 0));  // a restart
    EXPECT_TRUE(MIX_TrackPlaying(track));
    MIX_DestroyTrack(track);
    MIX_DestroyAudio(audio);
    MIX_DestroyTrack(nullptr);
    MIX_DestroyMixer(nullptr);
}

// ---------------------------------------------------------------------------
// Output through the disk driver: F32 stereo at 48000 Hz, so that constant
// levels at that shape arrive unchanged.

constexpr int RATE = 48000;

// Records what the device plays and reads it back after closing it. Tests that open several
// devices in turn rely on each one starting the file afresh, because the counts cover the whole
// file.
class MixerOutput : public Mixer {
protected:
    void SetUp() override {
        // Set before the base SetUp, which opens the device and with it the output file.
        SDL_SetHintWithPriority(SDL_HINT_AUDIO_DISK_OUTPUT_FILE, folder.file("out.raw").c_str(), SDL_HINT_OVERRIDE);
        Mixer::SetUp();
    }
    void TearDown() override {
        Mixer::TearDown();
        SDL_ResetHint(SDL_HINT_AUDIO_DISK_OUTPUT_FILE);
    }
    const char* driver() const override { return "disk"; }
    const SDL_AudioSpec* spec() const override { return &format; }

    // Returns null if a step fails; a track already made then stays with the mixer, which frees
    // it. Zero for loops and fade means the same as passing no options.
    MIX_Track* playing(MIX_Audio* audio, Sint64 loops = 0, Sint64 fade_in_ms = 0) {
        MIX_Track* track = MIX_CreateTrack(mixer);
        if (!track || !MIX_SetTrackAudio(track, audio)) return nullptr;
        const SDL_PropertiesID options = SDL_CreateProperties();
        SDL_SetNumberProperty(options, MIX_PROP_PLAY_LOOPS_NUMBER, loops);
        SDL_SetNumberProperty(options, MIX_PROP_PLAY_FADE_IN_MILLISECONDS_NUMBER, fade_in_ms);
        const bool ok = MIX_PlayTrack(track, options);
        SDL_DestroyProperties(options);
        return ok ? track : nullptr;
    }

    // Waits for the track's end and a little more, closes the device and
    // reads what it played: the left channel.
    std::vector<float> played(MIX_Track* track, int timeout_ms = 5000) {
        // EXPECT, because a function that returns a value cannot use ASSERT. After a timeout the
        // device is still closed and its output returned for the later checks.
        EXPECT_TRUE(wait_until([&] { return !MIX_TrackPlaying(track); }, timeout_ms));
        return closed();
    }
    std::vector<float> closed() {
        // A track stops counting as playing once its last data is fed, while its stream still
        // drains; this gives the device time to write the rest.
        SDL_Delay(100);
        MIX_DestroyMixer(mixer);
        // The tracks went with the mixer, so the caller's track pointer is dead too. Null tells
        // tests that loop over rows to open a new device.
        mixer = nullptr;
        std::vector<float> left;
        FILE* file = std::fopen(folder.file("out.raw").c_str(), "rb");
        if (!file) return left;
        float frame[2];
        while (std::fread(frame, sizeof frame, 1, file) == 1) left.push_back(frame[0]);
        std::fclose(file);
        return left;
    }

    static int count(const std::vector<float>& samples, float value) {
        int n = 0;
        for (float s : samples) n += s == value ? 1 : 0;
        return n;
    }
    // Skips the silence the device wrote before the track began. Output that is silent throughout
    // gives its size, not a valid index.
    static size_t first_sound(const std::vector<float>& samples) {
        size_t i = 0;
        while (i < samples.size() && samples[i] == 0.0f) i++;
        return i;
    }

    temp_folder folder;
    SDL_AudioSpec format = {SDL_AUDIO_F32, 2, RATE};
};

TEST_F(MixerOutput, LoopsPlayTheDataAgainThatManyTimes) {
    // The number counts repeats after the first play: 0 gives 4800 frames and 2 gives 3 * 4800 =
    // 14400.
    for (const Sint64 loops : {0, 2}) {
        if (!mixer) mixer = MIX_CreateMixerDevice(SDL_AUDIO_DEVICE_DEFAULT_PLAYBACK, &format);
        ASSERT_NE(mixer, nullptr) << SDL_GetError();
        MIX_Audio* audio = constant(4800, 2, RATE);
        MIX_Track* track = playing(audio, loops);
        ASSERT_NE(track, nullptr) << SDL_GetError();
        const std::vector<float> out = played(track);
        const size_t start = first_sound(out);
        const int expected = 4800 * static_cast<int>(loops + 1);
        ASSERT_GE(out.size(), start + expected) << loops;
        EXPECT_EQ(count(out, LEVEL), expected) << loops;
        // The count alone would allow silence between plays. With exactly that many frames at the
        // level and the last one at this index, there is no room for a gap.
        EXPECT_EQ(out[start + expected - 1], LEVEL) << loops << ": the plays are not back to back";
        MIX_DestroyAudio(audio);
    }
}

TEST_F(MixerOutput, AudioDestroyedWhilePlayingPlaysToItsEnd) {
    MIX_Audio* audio = constant(9600, 2, RATE);
    MIX_Track* track = playing(audio);
    ASSERT_NE(track, nullptr);
    // Drops only the test's hold; the track took its own when the audio was set, and that one
    // keeps the samples alive for the feed.
    MIX_DestroyAudio(audio);
    EXPECT_EQ(count(played(track), LEVEL), 9600);
}

TEST_F(MixerOutput, MixerAndTagGainsScaleTheOutput) {
    const struct {
        float mixer_gain;
        float tag_gain;
        float level;
    } rows[] = {{1.0f, 1.0f, 0.5f}, {0.5f, 1.0f, 0.25f}, {1.0f, 0.5f, 0.25f}, {0.0f, 1.0f, 0.0f}, {1.0f, 0.0f, 0.0f}};
    for (const auto& r : rows) {
        if (!mixer) mixer = MIX_CreateMixerDevice(SDL_AUDIO_DEVICE_DEFAULT_PLAYBACK, &format);
        ASSERT_NE(mixer, nullptr) << SDL_GetError();
        MIX_Audio* audio = constant(4800, 2, RATE);
        MIX_Track* track = MIX_CreateTrack(mixer);
        ASSERT_TRUE(track && MIX_TagTrack(track, "sfx") && MIX_SetTrackAudio(track, audio));
        // Both gains are set before the play starts, so no frame leaves at another level, and the
        // tag must already be on the track for its gain to reach it.
        ASSERT_TRUE(MIX_SetMixerGain(mixer, r.mixer_gain));
        ASSERT_TRUE(MIX_SetTagGain(mixer, "sfx", r.tag_gain));
        ASSERT_TRUE(MIX_PlayTrack(track, 0));
        const std::vector<float> out = played(track);
        // In a silent row the sound cannot be told from the silence around it, so the whole output
        // must be zero, and its length shows that the device ran for longer than the 4800 frames.
        if (r.level == 0.0f) {
            EXPECT_EQ(count(out, 0.0f), static_cast<int>(out.size())) << r.mixer_gain << " " << r.tag_gain;
            EXPECT_GT(out.size(), 4800u);
        } else {
            EXPECT_EQ(count(out, r.level), 4800) << r.mixer_gain << " " << r.tag_gain;
        }
        MIX_DestroyAudio(audio);
    }
}

TEST_F(MixerOutput, FadeInRisesFromSilenceInAStraightLine) {
    MIX_Audio* audio = constant(RATE, 2, RATE);
    MIX_Track* track = playing(audio, 0, 200);
    ASSERT_NE(track, nullptr);
    const std::vector<float> out = played(track);
    const size_t first = first_sound(out);  // the fade's second frame; its first is silent
    // 200 ms at 48000 Hz, 9600 frames. Fade frame j has gain j / 9600, so frame 0 is silent and
    // frame j sits at first + j - 1. Full level begins at j = 9600, leaving 48000 - 9600 = 38400
    // frames at it.
    const int fade = RATE / 5;
    ASSERT_GE(out.size(), first + fade);
    for (int j = 1; j < fade; j++) {
        ASSERT_NEAR(out[first + j - 1], LEVEL * j / fade, 1e-6) << j;
    }
    EXPECT_EQ(out[first + fade - 1], LEVEL);
    EXPECT_EQ(count(out, LEVEL), RATE - fade);
    MIX_DestroyAudio(audio);
}

TEST_F(MixerOutput, StopWithAFadeFallsToSilenceOverItsFrames) {
    MIX_Audio* audio = constant(RATE, 2, RATE);
    // Loops for ever, so only the fade can end the play.
    MIX_Track* track = playing(audio, -1);
    ASSERT_NE(track, nullptr);
    SDL_Delay(150);
    ASSERT_TRUE(MIX_StopTrack(track, 4800));
    EXPECT_TRUE(MIX_TrackPlaying(track));
    const std::vector<float> out = played(track);
    // After the level: 4799 frames falling below it to 1/4800 of it, then silence.
    size_t last = out.size();
    while (last > 0 && out[last - 1] == 0.0f) last--;
    // The checks below reach back to index last - 4800, which must exist and not wrap around in
    // the unsigned arithmetic.
    ASSERT_GT(last, 4800u);
    EXPECT_NEAR(out[last - 1], LEVEL / 4800, 1e-7);
    for (size_t i = last - 4799; i < last; i++) {
        ASSERT_LT(out[i], out[i - 1]) << i;
        // Gain is the frames left over 4800: 4799 / 4800 at the first index checked and 1 / 4800
        // at last - 1.
        ASSERT_NEAR(out[i], LEVEL * static_cast<float>(last - i) / 4800, 1e-6) << i;
    }
    // The fade's own first frame still has gain 4800 / 4800, which is why only 4799 frames lie
    // below the level.
    EXPECT_EQ(out[last - 4800], LEVEL);
    MIX_DestroyAudio(audio);
}

// Music decoded while playing, looping: a file of 250 ms of sine played
// three times never falls silent at its loops. The whole play is waited for,
// not a time, since a busy machine's device may play slower than the clock.
TEST_F(MixerOutput, StreamedFilesLoopWithoutGaps) {
    temp_folder files;
    const struct {
        const char* name;
        int format;
    } rows[] = {{"m.ogg", SF_FORMAT_OGG | SF_FORMAT_VORBIS}, {"m.mp3", SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III}};
    for (const auto& r : rows) {
        // 11025 frames at 44100 Hz hold 110 whole periods of 440 Hz, so the end of one play meets
        // the start of the next in phase, and a dip at the join comes from playback, not from the
        // sine.
        ASSERT_TRUE(write_sine(files.file(r.name), r.format, 11025, 44100));
        if (!mixer) mixer = MIX_CreateMixerDevice(SDL_AUDIO_DEVICE_DEFAULT_PLAYBACK, &format);
        ASSERT_NE(mixer, nullptr) << SDL_GetError();
        MIX_Audio* audio = MIX_LoadAudio(mixer, files.file(r.name).c_str(), false);
        ASSERT_NE(audio, nullptr) << SDL_GetError();
        MIX_Track* track = playing(audio, 2);
        ASSERT_NE(track, nullptr);
        const std::vector<float> out = played(track);
        const size_t start = first_sound(out) + RATE / 50;  // past the encoder's ramp-in
        // Three plays last 750 ms. The half second checked from 20 ms on takes in both joins, near
        // 250 and 500 ms, and stays clear of the end.
        ASSERT_GT(out.size(), start + RATE / 2) << r.name;
        for (size_t window = start; window + RATE / 100 <= start + RATE / 2; window += RATE / 100) {
            double sum = 0.0;
            for (size_t i = window; i < window + RATE / 100; i++) sum += out[i] * out[i];
            const double rms = std::sqrt(sum / (RATE / 100));
            // A sine's RMS is its peak over the square root of 2, here about 0.354. A 10 ms window
            // holds 4.4 periods, so it varies slightly, well within 0.05, while a window half
            // silent would give 0.25 and fail.
            ASSERT_NEAR(rms, LEVEL / std::sqrt(2.0), 0.05) << r.name << " at frame " << window - start;
        }
        MIX_DestroyAudio(audio);
    }
}

}  // namespace
