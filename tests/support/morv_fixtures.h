// Character-creation fixtures for tests, seeds, benchmarks and the demo: the MORV UI
// scripts (the main screen, the Tavi bin, make-a-child, family ties and the relation
// chooser), the MORV text table, a Tavi bin package of an adult and a child with their
// thumbnails, all by the project's writers.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "media/font.h"
#include "tests/support/package_builder.h"

namespace qvt::test {

// Where the fixtures' MORV screen puts what a player clicks, in the coordinates of its
// 1280 by 720 script, which are a 1280 by 720 window's (add window height - 720 to y).
struct MorvPoint {
    float x = 0, y = 0;
};
inline constexpr MorvPoint kMorvFirstName{130, 105};
inline constexpr MorvPoint kMorvFinish{210, 606};
inline constexpr MorvPoint kMorvAccept{1216, 40};
inline constexpr MorvPoint kMorvTies{1096, 40};
// The ties window's close button.
inline constexpr MorvPoint kMorvTiesClose{975, 230};
inline constexpr MorvPoint kMorvExit{40, 40};
inline constexpr MorvPoint kMorvUndo{90, 566};
inline constexpr MorvPoint kMorvFamilyName{640, 90};
// The family buttons in a family of n members.
MorvPoint morvFamilyButton(size_t members, int k);
// The bin window: grid cell j, accept, cancel.
MorvPoint morvBinCell(int j);
inline constexpr MorvPoint kMorvBinAccept{440, 432};
// The child window: make, accept.
inline constexpr MorvPoint kMorvChildMake{640, 552};
inline constexpr MorvPoint kMorvChildAccept{768, 632};

// Where the Tavi stands in view, between the editing panel and the step windows, from the
// top bar down to the bottom one: what changes from frame to frame as it idles.
inline constexpr MorvPoint kMorvViewFrom{280, 70};
inline constexpr MorvPoint kMorvViewTo{900, 692};

// The editing screen's step buttons, "Básico" to "Personalidade" (n from 1).
inline constexpr MorvPoint morvStepButton(int n) { return {150, 116 + 40 * static_cast<float>(n)}; }
// On the demo: the face step's third hair (long, brown), the clothes step's second
// everyday cell (the shirt), the first aspiration, the first trait bar near its low end
// and the second near its high end (which takes the points the first gave up).
inline constexpr MorvPoint kMorvHairCell{1183, 231};
inline constexpr MorvPoint kMorvClothesCell{1075, 288};
inline constexpr MorvPoint kMorvAspiration1{950, 153};
inline constexpr MorvPoint kMorvTraitLow{1044, 330};
inline constexpr MorvPoint kMorvTraitHigh{1199, 364};

// The bin's Tavis: groups of their AGED.
inline constexpr uint32_t kBinAdultGroup = 0x7F0B1001;
inline constexpr uint32_t kBinChildGroup = 0x7F0B1002;

// The demo's hair tone colours by tone (1 to 5), as its hair parts are named.
std::string morvHairToneName(uint32_t tone);

// The six step windows (350 by 560, laid where the main script's 0x2D050914 is, at (900, 112)), their
// images and the zodiac names (text table 144).
std::vector<PackageResource> morvStepUiResources();
inline constexpr uint32_t kMorvTraitBarImage = 0x7F0C0001;
inline constexpr uint32_t kMorvPointsImage = 0x7F0C0002;
inline constexpr uint32_t kMorvModifierLowImage = 0x7F0C0003;
inline constexpr uint32_t kMorvModifierHighImage = 0x7F0C0004;
// Parts for every chooser list: hair in two styles and tones 1 to 5, two tops, a bottom
// and a formal one-piece (category 32), these for teens to elders; makeup, lashes, a beard in tones 2 and 3, brows in
// tone 3 and round glasses (a mesh overlay of subtype 5, bin 15).
std::vector<PackageResource> morvStepPartResources();
inline constexpr const char* kMorvBlushFamily = "0de0fa00-2222-4a00-8000-000000000001";
inline constexpr const char* kMorvBeardFamily = "0de0fa00-2222-4a00-8000-000000000004";
inline constexpr const char* kMorvFlatModifierFamily = "0de0fa00-2222-4a00-8000-000000000007";
inline constexpr const char* kMorvGlassesFamily = "0de0fa00-2222-4a00-8000-000000000006";
// Writes them as "Skins/MorvStepParts.package" under the data folder.
void writeMorvStepParts(const std::filesystem::path& dataFolder);
// The eleven scripts' resources (those the fixtures lay out) and the text table.
std::vector<PackageResource> morvUiResources();
// The bin package: each Tavi's AGED and 3IDR in its group, an entry and its 3IDR; the
// adult sorts before the child. Beyond two, more adults follow (groups after the child's).
std::vector<PackageResource> taviBinResources(size_t tavis = 2);
// The thumbnails package's resources for the bin's Tavis.
std::vector<PackageResource> morvThumbnailResources();
// Writes the bin and thumbnails packages under the game's data folder.
void writeMorvFiles(const std::filesystem::path& dataFolder);
// The "MORVText" font style (DejaVu Sans, 13 pixels).
FontStyle morvFontStyle();
// A whole small game for character creation under root ("DVData/Res"): the MORV UI with
// its fonts, the Tavi and face parts, the bin and the thumbnails. Returns the data folder.
std::filesystem::path writeMorvGame(const std::filesystem::path& root);

}  // namespace qvt::test
