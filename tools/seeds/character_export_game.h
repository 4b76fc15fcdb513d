// The game the character export fuzz target exports over (the demo's parts and a small face
// set, made by the project's writers) and its Tavi; what the first byte of an input picks.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "res/resource_key.h"
#include "scene/character.h"
#include "scene/mesh_data.h"
#include "tests/support/body_fixtures.h"
#include "tests/support/face_fixtures.h"
#include "tests/support/scene_fixtures.h"

namespace qvt::seeds {

inline constexpr const char* kGlassesFamily = "0de0fa00-4444-4a00-8000-000000000001";

// With a mesh overlay, glasses, that the face moves.
inline std::vector<test::PackageResource> characterExportGame() {
    std::vector<test::PackageResource> game = test::taviPartResources(8);
    test::FaceSetSpec spec;
    spec.columns = 6;
    spec.rows = 4;
    for (test::PackageResource& r : test::faceSetResources(spec)) game.push_back(std::move(r));
    MeshData glasses;
    glasses.name = "glasses";
    glasses.positions = {{-0.1f, -0.2f, 1.65f}, {0.1f, -0.2f, 1.65f}, {0, -0.2f, 1.7f}};
    glasses.uvs = {{0, 0}, {1, 0}, {0, 1}};
    glasses.indices = {0, 1, 2};
    for (test::PackageResource& r : test::modelResources("glasses_demo", {glasses}, {"afhair_demo"})) game.push_back(std::move(r));
    for (test::PackageResource& r :
         test::bodyPartResources(test::kFacePartGroup, 0x950,
                                 {{"name", "glasses_demo"}, {"family", kGlassesFamily}, {"age", "127"}, {"gender", "3"},
                                  {"category", "17"}, {"resourcekeyidx", "0"}},
                                 {test::namedKey(type::CRES, "glasses_demo_cres")})) {
        game.push_back({{0x0C1FE246, r.key.group, r.key.instance, 0}, r.bytes});
        if (r.key.type == type::IDR3) game.back().key.type = type::IDR3;
    }
    return game;
}

inline Character characterExportTavi() {
    Character tavi;
    tavi.guid = 0x0FD00001;
    tavi.firstName = "Ana";
    tavi.familyName = "Lima";
    tavi.eyeColor = test::kDemoEyesFamily;
    tavi.skinOverlays = {test::kDemoBrowsFamily};
    tavi.meshOverlays = {kGlassesFamily};
    tavi.face.archetype = test::kFaceArchetypeFamily;
    tavi.face.regionArchetypes["nose"] = test::kNoseArchetypeFamily;
    tavi.face.regionArchetypes["jaw;cheek"] = test::kJawArchetypeFamily;
    tavi.face.modifiers = {{test::kEyeModifierFamily, 0.5f}, {test::kMouthModifierFamily, -0.25f}};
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
