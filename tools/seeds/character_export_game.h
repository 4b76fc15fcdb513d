// The game the character export fuzz target exports over (the demo's parts and a small face
// set, made by the project's writers) and its Tavi; what the first byte of an input picks.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "scene/character.h"
#include "tests/support/body_fixtures.h"
#include "tests/support/face_fixtures.h"

namespace qvt::seeds {

inline std::vector<test::PackageResource> characterExportGame() {
    std::vector<test::PackageResource> game = test::taviPartResources(8);
    test::FaceSetSpec spec;
    spec.columns = 6;
    spec.rows = 4;
    for (test::PackageResource& r : test::faceSetResources(spec)) game.push_back(std::move(r));
    return game;
}

inline Character characterExportTavi() {
    Character tavi;
    tavi.guid = 0x0FD00001;
    tavi.firstName = "Ana";
    tavi.familyName = "Lima";
    tavi.eyeColor = test::kDemoEyesFamily;
    tavi.skinOverlays = {test::kDemoBrowsFamily};
    tavi.face.archetype = test::kFaceArchetypeFamily;
    tavi.outfits[1] = {{1, "afhair_demo"}, {8, "afbody_demo"}};
    return tavi;
}

// A first byte below the game's resource count replaces that resource with the rest of the
// input before the export; any other makes the rest a character package to grow, rename and
// read for thumbnails.
inline size_t characterExportResourceOf(uint8_t selector, size_t resourceCount) {
    return selector < resourceCount ? selector : resourceCount;
}

}  // namespace qvt::seeds
