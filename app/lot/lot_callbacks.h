// Callbacks the lot scene hands its components, those with a behaviour of their own: the
// live UI's mode buttons and the images the lot's effects show over a Tavi.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>

#include "media/image.h"

namespace qvt {

class LiveUi;
namespace vm {
struct ActiveEffect;
}

// The live UI's mode command: 0 live leaves buy and build mode; 1 buy and 2 build enter
// their mode only where the lot has it (buy and build mode are not part of play yet, so
// they change nothing); any other value does nothing.
void switchLotMode(LiveUi& liveUi, int mode);

// The image an active VM effect shows in its balloon: the portrait of the Tavi it names,
// from the Tavi's character package; none for an effect without a Tavi or a Tavi without
// a readable portrait.
std::optional<RgbaImage> activeEffectImage(
    const vm::ActiveEffect& effect,
    const std::function<std::optional<std::filesystem::path>(int16_t id)>& characterFile);

}  // namespace qvt
