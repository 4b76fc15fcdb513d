// The neighborhood UI's five scripts for tests, seeds and the demo, through the project's
// writers: the main window's top panel and bins bar, the lot tooltip, the lot panel with
// its four pages, the lot package panel and the story panel, every window under the id
// the neighborhood UI looks for; the welcome text of table 132; the family picture of the
// family-thumbnails package.
#pragma once

#include <cstdint>
#include <vector>

#include "media/image.h"
#include "tests/support/package_builder.h"

namespace qvt::test {

// The five scripts and the welcome text ("Bem-vindo a %s!"), for the UI package.
std::vector<PackageResource> hoodUiResources();
// One family's picture for "<hood>_FamilyThumbnails.package".
PackageResource familyThumbnailResource(uint32_t familyId, const RgbaImage& picture);
// A small picture of a family: a figure on its colour.
RgbaImage familyPicture(std::array<uint8_t, 4> colour);

}  // namespace qvt::test
