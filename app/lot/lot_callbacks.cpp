#include "app/lot/lot_callbacks.h"

#include "app/lot/lot_ui.h"
#include "ui/live/live_ui.h"
#include "vm/records/active_effect.h"

namespace qvt {

void switchLotMode(LiveUi& liveUi, int mode) {
    if (mode != 0) return;  // no buy or build mode to enter
    liveUi.currentMode = 0;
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
