// Asset family: retro sound effects.
#include "asset_tool.h"

namespace asset_tool {

const family RETRO_SOUNDS = {"retro_sounds", {}};

}  // namespace asset_tool
