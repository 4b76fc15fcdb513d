// The demo's tutorial: the controller object of the "Tutorial" neighborhood's lot 1 and
// its trees. Its Main blocks the live UI's buy button (a grey box), gives Next a click
// tree and shows step 1 of 2 with a picture (a type 22 step: it waits for Next). Next's
// tree points the arrow at the live UI's ">>" speed button and gives it a tree; that one
// shows step 2 of 2 (type 25) with the arrow on Next, whose tree then marks the episode
// done (global 26 set to 2) and ends it with the lot saved (UI Effect kind 8, bit 0).
#pragma once

#include <cstdint>
#include <vector>

#include "tests/support/package_builder.h"

namespace qvt::demo {

inline constexpr uint32_t kTutorialControllerGuid = 0x4C99AA97;
inline constexpr uint32_t kTutorialControllerGroup = 0x7F0DE041;
// The targets the trees name: the live UI's buy button and ">>" speed button.
inline constexpr uint32_t kLiveUiScreen = 0x480E8304;
inline constexpr uint32_t kBuyButton = 0x67D97B2A;
inline constexpr uint32_t kFastSpeedButton = 0x37E01CC3;
inline constexpr const char* kTutorialStep1Title = "Bem-vindo ao tutorial";
inline constexpr const char* kTutorialStep2Title = "A velocidade do jogo";

// The controller's definition, function table, trees and texts.
std::vector<test::PackageResource> tutorialControllerType();

}  // namespace qvt::demo
