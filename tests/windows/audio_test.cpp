// The audio screen's sound as SDL's disk driver writes it, from the Windows
// program under Wine and from the native program: the music that the screen
// starts is heard, Jump on its row stops it, and the effect of the last row
// (the fanfare, one Up away from the first row) is heard once Jump plays it.
// Every wait is on the written file, which the driver writes at the pace of
// a real device. And without a sound device, the log says why.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "support/keyed_run.h"
#include "support/program.h"
#include "windows/windows_program.h"

namespace {

constexpr int AUDIO_STATE = 12;
// The device format, pinned through SDL's hints: 16-bit stereo at 44.1 kHz.
constexpr int RATE = 44100;
constexpr int CHANNELS = 2;
constexpr size_t FRAME_BYTES = CHANNELS * sizeof(int16_t);
constexpr const char* OUTPUT_FILE = "played.raw";
// The music fades in over a second from the screen's set-up.
constexpr double MUSIC_FADE_IN_SECONDS = 1.0;
// Levels over windows of 50 ms, in 16-bit steps: heard is at least -30 dBFS
// RMS, silent at most 16 steps at the peak.
constexpr size_t WINDOW_FRAMES = RATE / 20;
constexpr double HEARD_RMS = 1000.0;
constexpr int SILENT_PEAK = 16;
constexpr double SILENT_SECONDS = 0.3;
// The fanfare's length.
constexpr double EFFECT_SECONDS = 1.09;

size_t frames_in(double seconds) { return static_cast<size_t>(seconds * RATE); }

struct level {
    double rms = 0.0;
    int peak = 0;
};

// The samples written so far, whole frames only.
std::vector<int16_t> played(const program_dir& dir) {
    std::string bytes = dir.read_file(OUTPUT_FILE);
    bytes.resize(bytes.size() / FRAME_BYTES * FRAME_BYTES);
    std::vector<int16_t> samples(bytes.size() / sizeof(int16_t));
    std::memcpy(samples.data(), bytes.data(), bytes.size());
    return samples;
}

size_t frame_count(const std::vector<int16_t>& samples) { return samples.size() / CHANNELS; }

level level_of(const std::vector<int16_t>& samples, size_t first_frame, size_t frames) {
    level l;
    const size_t end = std::min(frame_count(samples), first_frame + frames) * CHANNELS;
    double sum = 0.0;
    for (size_t i = first_frame * CHANNELS; i < end; i++) {
        sum += double(samples[i]) * samples[i];
        l.peak = std::max(l.peak, std::abs(int(samples[i])));
    }
    if (end > first_frame * CHANNELS) l.rms = std::sqrt(sum / double(end - first_frame * CHANNELS));
    return l;
}

// The loudest 50 ms window from the frame on to the end.
level loudest_from(const std::vector<int16_t>& samples, size_t first_frame, size_t end_frame) {
    level loudest;
    for (size_t at = first_frame; at + WINDOW_FRAMES <= end_frame; at += WINDOW_FRAMES / 2) {
        const level l = level_of(samples, at, WINDOW_FRAMES);
        if (l.rms > loudest.rms) loudest = l;
    }
    return loudest;
}

// Waits until what the driver has written satisfies the test; false after 30 s.
bool wait_for_output(const program_dir& dir, const std::function<bool(const std::vector<int16_t>&)>& test) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (std::chrono::steady_clock::now() < deadline) {
        if (test(played(dir))) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
}

// What one program wrote, with the frames at which the test acted.
struct disk_output {
    std::vector<int16_t> samples;
    size_t faded_in = 0;   // the music at its full level
    size_t stop_at = 0;    // Jump on the music's row
    size_t effect_at = 0;  // Up and Jump: the fanfare
};

bool silent_at_the_end(const std::vector<int16_t>& samples, size_t since) {
    const size_t end = frame_count(samples);
    const size_t frames = frames_in(SILENT_SECONDS);
    return end >= since + frames && level_of(samples, end - frames, frames).peak <= SILENT_PEAK;
}

// One run of the audio screen on SDL's disk driver, driven as above; checks
// its log and that the music and the effect were heard.
void play_the_screen(const program_options& base, disk_output* out) {
    keyed_run run;
    run.base = base;
    run.base.env = {{"SDL_AUDIO_DRIVER", "disk"},   {"SDL_AUDIO_DISK_OUTPUT_FILE", OUTPUT_FILE},
                    {"SDL_AUDIO_FORMAT", "S16LE"},  {"SDL_AUDIO_CHANNELS", std::to_string(CHANNELS)},
                    {"SDL_AUDIO_FREQUENCY", std::to_string(RATE)}};
    ASSERT_NO_FATAL_FAILURE(run.start({"--screen", "audio-demo", "--no-config-save", "--quit-at", "100000"},
                                      AUDIO_STATE));
    out->faded_in = frame_count(played(run.dir)) + frames_in(MUSIC_FADE_IN_SECONDS);
    ASSERT_TRUE(wait_for_output(run.dir, [&](const auto& s) { return frame_count(s) >= out->faded_in + RATE / 2; }))
        << "the driver stopped writing";

    // Jump stops the music: the last moments written are silent.
    out->stop_at = frame_count(played(run.dir));
    ASSERT_TRUE(run.display.keys({"space"}));
    const bool stopped = wait_for_output(run.dir, [&](const auto& s) { return silent_at_the_end(s, out->stop_at); });
    out->effect_at = frame_count(played(run.dir));
    EXPECT_TRUE(stopped) << "the music went on after Jump";

    // Up selects the last row, the fanfare; Jump plays it, until it ends.
    ASSERT_TRUE(run.display.keys({"Up", "space"}));
    EXPECT_TRUE(wait_for_output(run.dir, [&](const auto& s) {
        return loudest_from(s, out->effect_at, frame_count(s)).rms >= HEARD_RMS;
    })) << "the effect was not heard";
    EXPECT_TRUE(wait_for_output(run.dir, [&](const auto& s) { return silent_at_the_end(s, out->effect_at); }))
        << "the effect did not end";
    ASSERT_TRUE(run.display.keys({"ctrl+q"}));
    const program_result& result = run.finish();

    // SDL's disk driver announces itself at error priority.
    EXPECT_EQ(error_lines(result.log), "ERROR: You are using the SDL disk i/o audio driver!\n"
                                       "ERROR:  Writing to file [" + std::string(OUTPUT_FILE) + "].\n");
    EXPECT_TRUE(contains_line(result.log, "[AUDIO] Mixer open on disk: 44100 Hz, 2 channels")) << result.log;
    out->samples = played(run.dir);
    const level music = loudest_from(out->samples, out->faded_in, out->stop_at);
    const level effect = loudest_from(out->samples, out->effect_at, frame_count(out->samples));
    EXPECT_GE(music.rms, HEARD_RMS) << "the music was not heard";
    std::printf("music RMS %.0f peak %d, effect RMS %.0f peak %d (the loudest 50 ms of each); %.2f s written\n",
                music.rms, music.peak, effect.rms, effect.peak, double(frame_count(out->samples)) / RATE);
}

// The effect's samples from its first sound on, as long as the sound file.
std::vector<int16_t> effect_samples(const disk_output& out) {
    size_t first = out.effect_at * CHANNELS;
    while (first < out.samples.size() && out.samples[first] == 0) first++;
    first -= first % CHANNELS;
    const size_t end = std::min(out.samples.size(), first + frames_in(EFFECT_SECONDS) * CHANNELS);
    return std::vector<int16_t>(out.samples.begin() + static_cast<std::ptrdiff_t>(std::min(first, end)),
                                out.samples.begin() + static_cast<std::ptrdiff_t>(end));
}

// Both programs play the music and the effect; the effect, a WAV file that
// both builds decode bit for bit, comes out the same sample for sample.
TEST(DiskAudio, MusicThenSilenceThenTheEffectAsTheNativeProgramPlaysIt) {
    disk_output windows;
    disk_output native;
    std::printf("windows: ");
    ASSERT_NO_FATAL_FAILURE(play_the_screen(windows_program(), &windows));
    std::printf("native: ");
    ASSERT_NO_FATAL_FAILURE(play_the_screen({}, &native));
    const std::vector<int16_t> windows_effect = effect_samples(windows);
    const std::vector<int16_t> native_effect = effect_samples(native);
    ASSERT_EQ(windows_effect.size(), frames_in(EFFECT_SECONDS) * CHANNELS) << "the effect was cut short";
    ASSERT_EQ(native_effect.size(), frames_in(EFFECT_SECONDS) * CHANNELS) << "the effect was cut short";
    size_t differ = 0;
    int largest = 0;
    for (size_t i = 0; i < windows_effect.size(); i++) {
        const int d = std::abs(int(windows_effect[i]) - int(native_effect[i]));
        differ += d != 0;
        largest = std::max(largest, d);
    }
    EXPECT_EQ(differ, 0u) << "of " << windows_effect.size() << " samples; the largest difference is " << largest;
}

// Where Wine has no sound driver, the program runs on the dummy driver and
// its log gives the reason that there was no playback device, which shutting
// the audio subsystem again after the failed open clears on Windows.
TEST(WindowsAudio, NoPlaybackDeviceIsLoggedWithItsReason) {
    program_dir dir;
    program_options options = windows_program({"--quit-at", "2", "--no-config-save"});
    options.unset_env.push_back("SDL_AUDIO_DRIVER");
    options.env.push_back({"WINEDLLOVERRIDES", "winealsa.drv,winepulse.drv,wineoss.drv=d"});
    const program_result run = run_program(dir, options);
    ASSERT_FALSE(run.timed_out) << run.log;
    EXPECT_EQ(run.exit_code, 0) << run.log;
    const auto lines = split_lines(run.log);
    const int warning = find_line(
        lines, "WARNING: [AUDIO] No playback device (No default audio device available), continuing without sound");
    ASSERT_GE(warning, 0) << run.log;
    EXPECT_EQ(find_line(lines, "[AUDIO] Mixer open on dummy: 44100 Hz, 2 channels", warning), warning + 1) << run.log;
}

}  // namespace
