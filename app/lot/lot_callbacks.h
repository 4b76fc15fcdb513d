// Callbacks the lot scene hands its components, those with a behaviour of their own: the
// live UI's mode buttons and the images the lot's effects show over a Tavi.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>

#include "media/image.h"

namespace qvt {

class BuildMode;
class BuyMode;
class LiveUi;
namespace vm {
struct ActiveEffect;
}

// The live UI's mode command: 0 live leaves buy and build mode; 1 buy, where the lot has it
// ready, leaves build mode and enters buy mode; 2 build, where its panel is ready, leaves
// buy mode and enters build mode (null: none); any other value does nothing. After a
// switch the live UI shows the new mode.
void switchLotMode(LiveUi& liveUi, int mode, BuyMode* buyMode = nullptr, BuildMode* buildMode = nullptr);

// The image an active VM effect shows in its balloon: the portrait of the Tavi it names,
// from the Tavi's character package; none for an effect without a Tavi or a Tavi without
// a readable portrait.
std::optional<RgbaImage> activeEffectImage(
    const vm::ActiveEffect& effect,
    const std::function<std::optional<std::filesystem::path>(int16_t id)>& characterFile);

}  // namespace qvt
