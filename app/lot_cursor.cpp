/*
 * Works out what the pointer is over and which mode is active, then passes the resulting cursor
 * number to setCursor. The context is rebuilt on each update and stays readable afterwards, even
 * when no setCursor is bound. Buy mode is asked before build mode, so it decides when both would
 * apply.
 */
#include "app/lot_cursor.h"

#include "modes/build/build_mode.h"
#include "modes/buy/buy_mode.h"
#include "ui/live/live_ui.h"
#include "ui/pie/pie_menu.h"

namespace qvt {

void LotCursorBinder::updateLotCursor(simd_float2 point) {
    const bool live = liveUi && liveUi->loaded();
    // Cleared first, so that a tool or held object from a mode since left does not linger.
    context = {};
    context.mode = live ? 1 : 0;
    context.overUi = (pieMenu && pieMenu->isOpen()) || (live && liveUi->isOverAnyUi(point));
    if (buyMode && buyMode->active()) {
        context.mode = 2;
        context.overUi = context.overUi || buyMode->isOverPanel(point);
        context.buyTool = buyMode->tool();
        context.holding = buyMode->heldId() != 0;
        context.canPlace = buyMode->pressHolding() || buyMode->pressPicked();
        context.rotating = buyMode->rotated();
        context.overMovable = buyMode->hoverPickable();
    } else if (buildMode && buildMode->panelShown) {
        // Build mode's tools number their cursors as the mode numbers them.
        context.mode = 3;
        context.overUi = context.overUi || buildMode->isOverPanel(point);
        context.buildTool = buildMode->currentTool;
        context.holding = buildMode->heldId != 0;
    }
    if (setCursor) setCursor(cursorFrame(context));
}

}  // namespace qvt
