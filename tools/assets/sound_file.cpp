/*
 * Picks container and codec from the extension before opening anything, so an unknown one leaves
 * the disk untouched, then writes all samples in one call and succeeds only if both write and
 * close do.
 */
#include "sound_file.h"

#include <sndfile.h>

#include <string>

namespace asset_tool {

bool save_sound(const fs::path& path, std::span<const float> samples, int32_t channels, int32_t rate) {
    const std::string name = path.string();
    const std::string extension = path.extension().string();
    SF_INFO info = {};
    info.samplerate = rate;
    info.channels = channels;
    if (extension == ".ogg") {
        info.format = SF_FORMAT_OGG | SF_FORMAT_VORBIS;
    } else if (extension == ".mp3") {
        info.format = SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III;
    } else if (extension == ".wav") {
        info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    } else {
        return fail("%s: no sound encoding for the extension", name.c_str());
    }
    SNDFILE* file = sf_open(name.c_str(), SFM_WRITE, &info);
    if (!file) return fail("writing %s failed: %s", name.c_str(), sf_strerror(nullptr));
    // A frame holds one sample per channel: 2688000 stereo samples make 1344000 frames.
    const sf_count_t frames = static_cast<sf_count_t>(samples.size()) / channels;
    const bool written = sf_writef_float(file, samples.data(), frames) == frames;
    // Copied before sf_close, which frees the handle the message is read from.
    const std::string error = sf_strerror(file);
    if (sf_close(file) != 0 || !written) return fail("writing %s failed: %s", name.c_str(), error.c_str());
    return true;
}

}  // namespace asset_tool
