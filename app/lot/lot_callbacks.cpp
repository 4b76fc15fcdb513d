#include "app/lot/lot_callbacks.h"

#include "app/lot/lot_ui.h"
#include "modes/buy/buy_mode.h"
#include "ui/live/live_ui.h"
#include "vm/records/active_effect.h"

namespace qvt {

void switchLotMode(LiveUi& liveUi, int mode, BuyMode* buyMode) {
    if (mode == 0) {
        if (buyMode) buyMode->leave();
    } else if (mode == 1) {
        if (!buyMode || !buyMode->uiReady()) return;
        buyMode->enter();
    } else {
        return;  // build mode is not part of play yet
    }
    liveUi.currentMode = mode;
    liveUi.requestRebuild();
}

std::optional<RgbaImage> activeEffectImage(
    const vm::ActiveEffect& effect,
    const std::function<std::optional<std::filesystem::path>(int16_t id)>& characterFile) {
    if (effect.portraitTavi == 0 || !characterFile) return std::nullopt;
    const std::optional<std::filesystem::path> file = characterFile(effect.portraitTavi);
    if (!file) return std::nullopt;
    return loadTaviPortrait(*file);
}

}  // namespace qvt
