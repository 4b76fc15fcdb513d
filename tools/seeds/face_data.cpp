// fuzz_face_data: LxNR resources (selector 0) and face blend data (selector 1), written by
// the project's writers.
#include "scene/face_blend_data.h"
#include "scene/face_structure.h"
#include "scene/lxnr.h"
#include "tests/support/face_fixtures.h"
#include "tools/seeds/seeds.h"

// Builds face structures and blend data in memory, turns them into bytes with the writers and puts
// a selector on each. Either kind has one empty and one filled seed, so a reader meets both the
// bare layout and one with entries.
QVT_FUZZ_SEEDS(face_data) {
    using namespace qvt;
    using namespace qvt::morv;
    seeds::Seeds seeds;
    seeds.push_back(seeds::selectedSeed(0, writeLxnr(FaceStructure{})));
    FaceStructure face;
    face.setKey(faceKey(8, 1, false), {{0.01f, -0.02f, 0.03f, 0.25f, 0.5f}, {0, 0, 0, 0.75f, 0.5f}, {0.01f, -0.02f, 0.03f, 0.5f, 0.5f}});
    face.setKey(faceKey(8, 2, true), {{1, 2, 3, 0.25f, 0.5f}});
    face.keyOrder.push_back(faceKey(8, 1, false));  // listed twice, as a file may
    face.version = 5;
    seeds.push_back(seeds::selectedSeed(0, writeLxnr(face)));

    FaceBlendData blend;
    blend.pairs = {{"nose", "mouth", "jaw", "brow"}, {"eyes", "jaw", "jaw", "cheek"}};
    // The second range spells "EYES" where the pair above has "eyes", so the seed holds names that
    // differ only in case.
    blend.ranges = {{3, 0, "nose", "mouth", -0.1f, 0.1f}, {3, 1, "EYES", "jaw", -0.2f, 0.3f}};
    seeds.push_back(seeds::selectedSeed(1, test::faceBlendDataResource(blend).bytes));
    seeds.push_back(seeds::selectedSeed(1, test::faceBlendDataResource({}).bytes));
    return seeds;
}
