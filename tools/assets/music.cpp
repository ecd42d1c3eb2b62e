// Asset family: the music track.
#include "asset_tool.h"

namespace asset_tool {

const family MUSIC = {"music", {}};

}  // namespace asset_tool
