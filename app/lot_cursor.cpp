#include "app/lot_cursor.h"

#include "ui/live/live_ui.h"
#include "ui/pie/pie_menu.h"

namespace qvt {

void LotCursorBinder::updateLotCursor(simd_float2 point) {
    const bool live = liveUi && liveUi->loaded();
    context = {};
    context.mode = live ? 1 : 0;
    context.overUi = (pieMenu && pieMenu->isOpen()) || (live && liveUi->isOverAnyUi(point));
    if (setCursor) setCursor(cursorFrame(context));
}

}  // namespace qvt
