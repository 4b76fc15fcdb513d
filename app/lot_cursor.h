// The lot scene's cursor: what lies under the pointer (the live UI, an open pie menu, the
// buy and build panels) and the mode with buy or build mode's tool, mapped to one of the
// numbered cursors.
#pragma once

#include <functional>

#include "app/cursors.h"
#include "scene/vector_types.h"

namespace qvt {

class BuildMode;
class BuyMode;
class LiveUi;
class PieMenu;

struct LotCursorBinder {
    LiveUi* liveUi = nullptr;  // null or not loaded: no mode
    PieMenu* pieMenu = nullptr;
    // Shows the cursor of that number (loadCursors in the scene).
    std::function<void(int number)> setCursor;
    // The context of the last update.
    CursorContext context;
    BuyMode* buyMode = nullptr;  // null: none
    BuildMode* buildMode = nullptr;  // null: none

    // The point is in the 1280 by 720 UI space; (-1, -1) before the pointer was seen.
    void updateLotCursor(simd_float2 point);
};

}  // namespace qvt
