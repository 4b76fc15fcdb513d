// The terrain tool's scripted stroke: open, apply the brush at one point up to `repeat`
// times while it succeeds, close. The stroke itself is LotBuilder's (lot_builder.h).
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "modes/build/tools/lot_builder.h"

namespace qvt {

// The words the tool state shows for a mode; "" above Water.
const char* terrainModeWord(TerrainMode mode);

// The closing result, or the last application's when it failed and the stroke changed
// nothing, so that the reason (money, a limit) is reported.
BuildEditResult runTerrainStroke(LotBuilder& builder, TerrainMode mode, float x, float y, int repeat, int sizeIndex,
                                 std::span<const uint8_t> brush, const std::string& paint);

}  // namespace qvt
