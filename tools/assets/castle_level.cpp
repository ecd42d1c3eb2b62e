// Asset family: castle tileset, tile layer and collision layer.
#include "asset_tool.h"

namespace asset_tool {

const family CASTLE_LEVEL = {"castle_level", {}};

}  // namespace asset_tool
