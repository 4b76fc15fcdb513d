/*
 * Switches the lot between live, buy and build mode, and picks the portrait an effect shows. A
 * switch tests the target mode's readiness before it leaves the other one, so a refused request
 * changes nothing.
 */
#include "app/lot/lot_callbacks.h"

#include "app/lot/lot_ui.h"
#include "modes/build/build_mode.h"
#include "modes/buy/buy_mode.h"
#include "ui/live/live_ui.h"
#include "vm/records/active_effect.h"

namespace qvt {

void switchLotMode(LiveUi& liveUi, int mode, BuyMode* buyMode, BuildMode* buildMode) {
    if (mode == 0) {
        if (buyMode) buyMode->leave();
        if (buildMode) buildMode->leave();
    } else if (mode == 1) {
        if (!buyMode || !buyMode->uiReady()) return;
        if (buildMode) buildMode->leave();
        buyMode->enter();
    } else if (mode == 2) {
        if (!buildMode || !buildMode->panelReady) return;
        if (buyMode) buyMode->leave();
        buildMode->enter();
    } else {
        return;
    }
    // Reached only after a switch went through, since refused and unknown modes return above.
    liveUi.currentMode = mode;
    liveUi.requestRebuild();
}

std::optional<RgbaImage> activeEffectImage(
    const vm::ActiveEffect& effect,
    const std::function<std::optional<std::filesystem::path>(int16_t id)>& characterFile) {
    // An empty std::function would throw when called, so it counts as no portrait.
    if (effect.portraitTavi == 0 || !characterFile) return std::nullopt;
    const std::optional<std::filesystem::path> file = characterFile(effect.portraitTavi);
    if (!file) return std::nullopt;
    return loadTaviPortrait(*file);
}

}  // namespace qvt
