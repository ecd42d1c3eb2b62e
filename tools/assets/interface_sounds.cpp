// Asset family: interface sounds.
#include "asset_tool.h"

namespace asset_tool {

const family INTERFACE_SOUNDS = {"interface_sounds", {}};

}  // namespace asset_tool
