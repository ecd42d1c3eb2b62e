// Asset family: the knight's sprite sheet.
#include "asset_tool.h"

namespace asset_tool {

const family KNIGHT_SHEET = {"knight_sheet", {}};

}  // namespace asset_tool
