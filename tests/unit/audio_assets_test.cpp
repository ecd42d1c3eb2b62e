// The generated music and interface sounds, decoded as the files stand: the
// music is one loop of 20 to 40 seconds, the same in both encodings and
// joining without a click; the interface sounds are short, start and end in
// silence, and move in pitch as their names say.
#include <gtest/gtest.h>
#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "tests/support/started_engine.h"

namespace {

struct decoded {
    SF_INFO info = {};
    std::vector<float> samples;
    sf_count_t frames() const { return info.frames; }
    float at(sf_count_t frame, int channel) const { return samples[static_cast<size_t>(frame * info.channels + channel)]; }
};

decoded decode(const std::string& relative) {
    decoded d;
    const std::string path = (started_engine::program_folder() / "assets" / relative).string();
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &d.info);
    if (!file) {
        ADD_FAILURE() << path << ": " << sf_strerror(nullptr);
        return d;
    }
    d.samples.resize(static_cast<size_t>(d.info.frames * d.info.channels));
    d.info.frames = sf_readf_float(file, d.samples.data(), d.info.frames);
    sf_close(file);
    return d;
}

double rms(const decoded& d) {
    double sum = 0.0;
    for (float s : d.samples) sum += static_cast<double>(s) * s;
    return d.samples.empty() ? 0.0 : std::sqrt(sum / static_cast<double>(d.samples.size()));
}

TEST(AudioAssets, MusicIsOneSeamlessLoopInBothEncodings) {
    const decoded ogg = decode("audio/music/FluffyTail.ogg");
    const decoded mp3 = decode("audio/music/FluffyTail.mp3");
    for (const decoded* d : {&ogg, &mp3}) {
        ASSERT_EQ(d->info.channels, 2);
        ASSERT_EQ(d->info.samplerate, 44100);
        EXPECT_GE(d->frames(), 20 * 44100);
        EXPECT_LE(d->frames(), 40 * 44100);
        EXPECT_GT(rms(*d), 0.05);
        // Across the seam the wave steps no further than a quiet stretch of
        // it: at most half the largest step within 5 ms on either side.
        const sf_count_t n = d->frames();
        for (int channel = 0; channel < 2; channel++) {
            double largest = 0.0;
            for (sf_count_t i = 1; i < 220; i++) {
                largest = std::max(largest, static_cast<double>(std::fabs(d->at(i, channel) - d->at(i - 1, channel))));
                largest = std::max(largest,
                                   static_cast<double>(std::fabs(d->at(n - i, channel) - d->at(n - i - 1, channel))));
            }
            EXPECT_LE(std::fabs(d->at(0, channel) - d->at(n - 1, channel)), largest / 2) << "channel " << channel;
        }
    }
    // The same music: equally long, and nearly the same wave after two lossy encodings.
    ASSERT_EQ(ogg.frames(), mp3.frames());
    double both = 0.0, o = 0.0, m = 0.0;
    for (size_t i = 0; i < ogg.samples.size(); i++) {
        both += static_cast<double>(ogg.samples[i]) * mp3.samples[i];
        o += static_cast<double>(ogg.samples[i]) * ogg.samples[i];
        m += static_cast<double>(mp3.samples[i]) * mp3.samples[i];
    }
    EXPECT_GT(both / std::sqrt(o * m), 0.98);
}

// Pitch from zero crossings of the part of the sound between two shares of its length.
double pitch_hz(const decoded& d, double from, double to) {
    const sf_count_t first = static_cast<sf_count_t>(d.frames() * from);
    const sf_count_t last = static_cast<sf_count_t>(d.frames() * to);
    int crossings = 0;
    for (sf_count_t i = first + 1; i < last; i++) crossings += (d.at(i - 1, 0) < 0.0f) != (d.at(i, 0) < 0.0f);
    return crossings / 2.0 / (static_cast<double>(last - first) / d.info.samplerate);
}

TEST(AudioAssets, InterfaceSoundsAreShortAndMoveAsTheirNamesSay) {
    enum { FLAT, RISING, FALLING };
    const struct {
        const char* name;
        double longest_seconds;
        int direction;  // of the pitch from the first to the last third
        double highest_hz;
    } rows[] = {
        {"click_001", 0.06, FLAT, 20000.0},  {"select_001", 0.3, RISING, 1500.0},
        {"back_001", 0.3, FALLING, 1500.0},  {"confirmation_001", 0.8, RISING, 1500.0},
        {"error_001", 0.5, FALLING, 300.0},
    };
    for (const auto& r : rows) {
        const decoded d = decode(std::string("audio/sfx/interface/") + r.name + ".ogg");
        ASSERT_EQ(d.info.channels, 1) << r.name;
        const double seconds = static_cast<double>(d.frames()) / d.info.samplerate;
        EXPECT_LE(seconds, r.longest_seconds) << r.name;
        EXPECT_GT(*std::max_element(d.samples.begin(), d.samples.end()), 0.2f) << r.name;
        EXPECT_LT(std::fabs(d.samples.front()), 0.02f) << r.name;
        EXPECT_LT(std::fabs(d.samples.back()), 0.02f) << r.name;
        const double early = pitch_hz(d, 0.0, 0.33);
        const double late = pitch_hz(d, 0.5, 0.83);
        EXPECT_LE(std::max(early, late), r.highest_hz) << r.name;
        if (r.direction == RISING) {
            EXPECT_GT(late, early * 1.2) << r.name << " " << early << " -> " << late;
        } else if (r.direction == FALLING) {
            EXPECT_LT(late, early / 1.1) << r.name << " " << early << " -> " << late;
        }
    }
}

}  // namespace
