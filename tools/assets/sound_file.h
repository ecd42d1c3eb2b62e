// Writing sounds for the asset families: interleaved float samples saved
// through libsndfile in the encoding the file's extension names.
#pragma once

#include <cstdint>
#include <span>

#include "asset_tool.h"

namespace asset_tool {

// ".ogg" is Ogg Vorbis, ".mp3" MPEG layer III, ".wav" 16-bit PCM; reports on
// stderr and returns false on failure.
bool save_sound(const fs::path& path, std::span<const float> samples, int32_t channels, int32_t rate);

}  // namespace asset_tool
