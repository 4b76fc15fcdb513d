// Tavis whose character packages the engine wrote itself, the export's and the NPC
// writer's, join a lot like any other: found by their neighbor's GUID, each is built in
// the parts of its outfit and handed to the renderer.
#include <gtest/gtest.h>

#include <set>

#include "app/lot/lot_tavis.h"
#include "lot/save/character_writers.h"
#include "res/dbpf_package.h"
#include "res/warn_once.h"
#include "scene/aged_data.h"
#include "scene/character_export.h"
#include "tests/support/body_fixtures.h"
#include "tests/support/face_fixtures.h"
#include "tests/support/offscreen_renderer.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_lot.h"
#include "vm/primitives/new_characters.h"
#include "vm/vm.h"

namespace qvt {
namespace {

namespace fs = std::filesystem;

constexpr uint32_t kExportedGuid = 0x0FD12345;
constexpr uint32_t kVisitorGuid = 0x44000001;

// The game parts each slot of the outfit names, as TaviBody's own part keys.
std::set<std::pair<uint32_t, uint32_t>> outfitKeys(const fs::path& file) {
    // Outfit 1 is the one the test dresses Lia in. Collecting the keys in a set makes two slots
    // that name the same part count once, so the size checks below count distinct parts.
    DbpfPackage package(file);
    std::set<std::pair<uint32_t, uint32_t>> keys;
    for (const auto& [slot, key] : skeletonKeyFor(package).dressMap(1)) keys.insert({key.group, key.instance});
    return keys;
}

TEST(WrittenTavis, TheExportsAndTheNpcWritersTavisAreDrawnInTheirOutfits) {
    // Both resets clear state that lives outside this test, so that nothing an earlier test in the
    // same process reported or created changes what this one sees.
    resetReportOnceForTesting();
    vm::resetNewCharacterState();
    test::TempDir dir{"qvt-written-tavis"};
    test::TestLot lot;
    test::FaceSetSpec faces;
    faces.genders = {1, 2};
    // The parts and faces go into the lot before it is opened; the export, the NPC writer and
    // LotTavis all read them through the index that comes with the opened lot.
    for (const test::PackageResource& r : test::taviPartResources(16)) lot.resource(r.key, r.bytes);
    for (const test::PackageResource& r : test::faceSetResources(faces)) lot.resource(r.key, r.bytes);
    test::LotVm game = lot.open();
    vm::VM& vm = *game.vm;

    const fs::path characters = dir / "N001" / "Characters";
    Character lia;
    lia.face.archetype = test::kFaceArchetypeFamily;
    // Hair in slot 1 and body in slot 8; with the face that makes the three keys expected below.
    lia.outfits[1] = {{1, "afhair_demo"}, {8, "afbody_demo"}};
    lia.firstName = "Lia";
    lia.guid = kExportedGuid;
    {
        const morv::PartCatalog catalog = morv::loadPartCatalog(*game.index);
        morv::FaceBuilder builder(*game.index, catalog);
        morv::exportTavi(*game.index, catalog, builder, lia, "N001_User00001", characters / "N001_User00001.package",
                         true);
    }
    // The GUID is the link between neighbor and file: neighbor 1 is given the one Lia was exported
    // with, and no path to her package is passed on.
    vm.neighborhood.neighbors[1].guid = kExportedGuid;
    vm.neighborhood.neighbors[4].guid = kVisitorGuid;
    vm.neighborhood.neighbors[4].firstName = "Visita";
    // The writer records the visitor's path here under its neighbor number, 4. The state holds a
    // pointer to the map, so the map is declared first and outlives it.
    std::map<int16_t, fs::path> written;
    vm::CharacterWriterState state(*game.index, characters, dir / "temp");
    state.writtenFiles = &written;
    vm::NpcRequest visitor;
    visitor.neighbor = 4;
    visitor.age = 8;
    visitor.female = true;
    testing::internal::CaptureStdout();
    vm::writeNpcCharacter(state, vm, visitor);
    testing::internal::GetCapturedStdout();
    // Stops the test here, since written.at(4) below would throw without the entry.
    ASSERT_EQ(written.count(4), 1u);

    // Each pair is an object id and the neighbor it stands for: person 3 is neighbor 1, the
    // export, and person 5 is neighbor 4, the visitor. They stand apart, at x 5.5 and 7.5.
    for (const auto& [id, neighbor] : {std::pair<int16_t, int16_t>{3, 1}, {5, 4}}) {
        vm::Object& person = vm.allocateObjectId(id, 0x7F000001, 8);
        person.person = std::make_unique<vm::PersonRecord>();
        person.person->data[vm::person::NeighborId] = neighbor;
        person.x = 2.5f + id;
        person.y = 3.5f;
    }
    std::unique_ptr<Renderer> renderer = test::offscreenRenderer();
    LotTavis tavis(*game.index, *renderer, loadBodyParts(*game.index), characters, dir / "temp");
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    tavis.taviArrivals(vm, 0);
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << "both are found, built and drawn";
    EXPECT_EQ(tavis.drawn(), 2u);

    const std::vector<BodyPart> parts = loadBodyParts(*game.index);
    for (const auto& [id, file] : {std::pair<int16_t, fs::path>{3, characters / "N001_User00001.package"},
                                   {5, written.at(4)}}) {
        SCOPED_TRACE(file.filename().string());
        ASSERT_EQ(tavis.characterFile(id), file);
        const TaviActor& actor = *tavis.actors().at(id);
        EXPECT_TRUE(actor.body.model.warnings.empty()) << testing::PrintToString(actor.body.model.warnings);
        // Every part its outfit lists is a game part (or its own face) and is worn.
        const std::set<std::pair<uint32_t, uint32_t>> keys = outfitKeys(file);
        EXPECT_GE(keys.size(), 3u) << "hair, body and face";
        size_t gameParts = 0;
        // Counts the game parts whose key the outfit names. Two are enough for hair and body, as
        // the face may come from the character's own package and then matches none of them.
        for (const BodyPart& p : parts) gameParts += keys.count({p.key.group, p.key.instance});
        EXPECT_GE(gameParts, 2u);
        EXPECT_GE(actor.body.model.parts.size(), keys.size());
        EXPECT_GE(renderer->instanceModel(actor.rendererInstance), 0);
    }
}

}  // namespace
}  // namespace qvt
