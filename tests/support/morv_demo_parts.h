// Character creation's demo parts beyond the adults': the child's and the toddler's
// skeletons ("cuskel", "puskel", the demo Tavi's bones scaled to their heights), a body and
// a hair for each on it and their idles; skins of every tone and the overlays' textures; and pictures of some chooser parts for the
// thumbnails package, so that some cells show a picture and the rest their names.
#pragma once

#include <vector>

#include "tests/support/package_builder.h"

namespace qvt::test {

// The child's and the toddler's skeletons, bodies, hair and idles.
std::vector<PackageResource> morvAgeResources();
// The skins of tones 1 to 4 for women, men, children and toddlers (body and face) that the
// demo's own lack, and
// the face overlays' textures (blush, lips, lashes, beard), each a tint over the face.
std::vector<PackageResource> morvSkinAndOverlayTextures();
// The thumbnails of the adult woman's long hair in every tone and of the shirt, keyed as
// the choosers look them up, among the bin's Tavis' thumbnails (morvThumbnailResources).
std::vector<PackageResource> morvDemoThumbnailResources();

}  // namespace qvt::test
