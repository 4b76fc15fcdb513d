// fuzz_character_file: character packages as the export writes them over the demo's parts
// and faces (with mesh overlays, face data and names), and the age data alone.
#include <fstream>
#include <iterator>

#include "scene/character_export.h"
#include "tests/support/body_fixtures.h"
#include "tests/support/face_fixtures.h"
#include "tests/support/temp_dir.h"
#include "tools/seeds/seeds.h"

// Makes three seeds: two exports of one character, the second with more of its fields set, and a
// package built directly from the fixture's resources without the exporter.
QVT_FUZZ_SEEDS(character_file) {
    using namespace qvt;
    seeds::Seeds seeds;
    std::vector<test::PackageResource> game = test::taviPartResources(8);
    test::FaceSetSpec spec;
    spec.columns = 6;
    spec.rows = 4;
    // The face resources must join the list before FaceGame is built from it.
    for (test::PackageResource& r : test::faceSetResources(spec)) game.push_back(std::move(r));
    test::FaceGame faces(game);
    test::TempDir dir("qvt-seeds-character");
    // The exporter writes to a path, so its output is read back from disk. Binary mode and stream
    // buffer iterators keep each byte, whitespace included. Both calls use the same file name; the
    // stream closes as the call returns, before the next export.
    const auto exported = [&](const Character& tavi) {
        const std::filesystem::path path = dir / "c.package";
        morv::exportTavi(faces.index(), faces.catalog, faces.builder, tavi, "N001_User00001", path, true);
        std::ifstream in(path, std::ios::binary);
        seeds.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    };
    Character tavi;
    tavi.guid = 0x0FD00001;
    tavi.firstName = "Ana";
    tavi.familyName = "Lima";
    tavi.eyeColor = test::kDemoEyesFamily;
    tavi.skinOverlays = {test::kDemoBrowsFamily};
    tavi.face.archetype = test::kFaceArchetypeFamily;
    tavi.outfits[1] = {{1, "afhair_demo"}, {8, "afbody_demo"}};
    exported(tavi);
    // Outfit 1, the face and the brows stay set from the first export.
    tavi.skinToneText = "6baf064a-85ad-4e37-8d81-a987e9f8da46";
    tavi.hairToneId = 4;
    tavi.outfits[8] = {{8, "afbody_demo"}};
    exported(tavi);
    seeds.push_back(test::buildPackage(test::taviCharacterResources()));
    return seeds;
}
