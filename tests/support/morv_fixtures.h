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

// Where the fixtures' MORV screen puts what a player clicks, in 1024 by 768 script
// coordinates (add window height - 768 to y).
struct MorvPoint {
    float x = 0, y = 0;
};
inline constexpr MorvPoint kMorvFirstName{150, 153};
inline constexpr MorvPoint kMorvFinish{230, 654};
inline constexpr MorvPoint kMorvAccept{960, 88};
inline constexpr MorvPoint kMorvTies{840, 88};
// The ties window's close button.
inline constexpr MorvPoint kMorvTiesClose{847, 254};
inline constexpr MorvPoint kMorvExit{40, 88};
inline constexpr MorvPoint kMorvUndo{110, 614};
inline constexpr MorvPoint kMorvFamilyName{512, 138};
// The family buttons in a family of n members.
MorvPoint morvFamilyButton(size_t members, int k);
// The bin window: grid cell j, accept, cancel.
MorvPoint morvBinCell(int j);
inline constexpr MorvPoint kMorvBinAccept{720, 470};
// The child window: make, accept.
inline constexpr MorvPoint kMorvChildMake{512, 600};
inline constexpr MorvPoint kMorvChildAccept{640, 680};

// The bin's Tavis: groups of their AGED.
inline constexpr uint32_t kBinAdultGroup = 0x7F0B1001;
inline constexpr uint32_t kBinChildGroup = 0x7F0B1002;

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
