// A baby born on a lot through Make New Character takes a face blended from its parents'
// face data, and its character file carries that face.
#include <gtest/gtest.h>

#include "lot/house/read_lot.h"
#include "lot/save/character_writers.h"
#include "res/resource_index.h"
#include "res/warn_once.h"
#include "scene/appearance.h"
#include "scene/character_export.h"
#include "scene/face_inheritance.h"
#include "scene/lxnr.h"
#include "tests/support/body_fixtures.h"
#include "tests/support/face_fixtures.h"
#include "tests/support/neighborhood_builder.h"
#include "tests/support/playable_lot.h"
#include "tests/support/temp_dir.h"
#include "vm/code_library.h"
#include "vm/context.h"
#include "vm/primitives/new_characters.h"
#include "vm/state/lot_load.h"
#include "vm/state/thread_restore.h"
#include "vm/vm.h"

namespace qvt {
namespace {

namespace fs = std::filesystem;
using test::PlayableLot;

// Body parts and a face set that includes age 0x20, the age read back from the baby's file. The
// game package and the exporter in SetUp are both built from this list, so the parent's exported
// face fits the index the test reads.
std::vector<test::PackageResource> faceGame() {
    std::vector<test::PackageResource> out = test::taviPartResources(16);
    test::FaceSetSpec faces;
    faces.ages = {0x01, 0x08, 0x10, 0x20};
    faces.genders = {1, 2};
    faces.columns = 8;
    faces.rows = 6;
    for (test::PackageResource& r : test::faceSetResources(faces)) out.push_back(std::move(r));
    return out;
}

// Builds a game package and a neighborhood with one Tavi in a temporary folder. The Tavi's
// character file gets a face from the exporter, so the test can read the parent's face from disk
// as the writer does.
class BabyFace : public ::testing::Test {
protected:
    void SetUp() override {
        // Both resets take no object: they clear state shared by the whole process, so that an
        // earlier test has no effect here. TearDown repeats the second for the tests that follow.
        resetReportOnceForTesting();
        vm::resetNewCharacterState();
        std::vector<test::PackageResource> game = lot_.code;
        for (test::PackageResource& r : faceGame()) game.push_back(std::move(r));
        data_ = test::writePackage(dir_.path() / "Data" / "game.package", game);

        // The Tavi's file: its definition and trees, and a look with a face as exported.
        test::FaceGame faces(faceGame());
        Character tavi;
        tavi.guid = PlayableLot::kTaviGuid;
        // Three things move this face away from neutral: an archetype, a jaw from another
        // archetype and an eye modifier at 0.8. The check on the largest offset at the end of the
        // test needs this.
        tavi.face.archetype = test::kFaceArchetypeFamily;
        tavi.face.regionArchetypes["jaw"] = test::kJawArchetypeFamily;
        tavi.face.modifiers[test::kEyeModifierFamily] = 0.8f;
        tavi.outfits[1] = {{1, "afhair_demo"}, {8, "afbody_demo"}};
        const fs::path exported = dir_ / "exported.package";
        morv::exportTavi(faces.index(), faces.catalog, faces.builder, tavi, "x", exported, true);
        std::vector<test::PackageResource> character = lot_.character;
        DbpfPackage package(exported);
        // The exported OBJD is left out because the lot's character brings its own definition, and
        // DIR because it describes the package it came from. The remaining resources, the look and
        // the face, are added.
        for (const DbpfEntry& entry : package.entries())
            if (entry.type != type::OBJD && entry.type != type::DIR) character.push_back({entry.key(), package.read(entry)});

        test::NeighborhoodBuilder hood("N001");
        hood.ngbh(test::sampleNgbh())
            .family(1, test::sampleFamily(1, {PlayableLot::kTaviGuid}, PlayableLot::kLotId), "Lima")
            .tavi(test::samplePerson(kNeighbor, PlayableLot::kTaviGuid, 1))
            .lot(test::sampleLotInfo(PlayableLot::kLotId), "Casa")
            .lotPackage(PlayableLot::kLotId, lot_.lot)
            .characterFile(lot_.characterFile, character);
        lotPath_ = hood.write(dir_.path()) / "Lots" / test::lotFileName("N001", PlayableLot::kLotId);
    }
    void TearDown() override { vm::resetNewCharacterState(); }

    static constexpr int16_t kNeighbor = 1;
    test::TempDir dir_{"qvt-baby-face"};
    const PlayableLot lot_ = test::playableLot();
    fs::path data_, lotPath_;
};

TEST_F(BabyFace, TheBabysFaceIsItsParentsBlendedAndItsFileCarriesIt) {
    ResourceIndex index(std::vector<fs::path>{data_}, nullptr);
    vm::CodeLibrary library(&index);
    vm::VM machine(library);
    machine.inLotSimulation = true;
    // The neighborhood is loaded first, then the lot's objects, and last their saved threads are
    // resumed. The main thread borrowed below comes out of these steps.
    ASSERT_TRUE(machine.loadLotNeighborhood(lotPath_));
    {
        DbpfPackage lot(lotPath_);
        const LotObjects saved = readLotObjectStates(lot);
        vm::loadLotIntoVm(machine, readLot(lot), saved, vm::lotAndCharacterDirs(lotPath_));
        vm::ResumeReport report;
        vm::resumeSavedLot(report, machine, saved, false);
    }
    const fs::path characters = lotPath_.parent_path().parent_path() / "Characters";
    std::map<int16_t, fs::path> written;
    vm::installBabyCharacterWriter(index, characters, dir_.path() / "chars", &written);
    // The request the primitive hands the writer, kept to blend the faces here too.
    std::optional<vm::BabyRequest> request;
    // This has to be a copy, since the next statement assigns to the same hook. The wrapper keeps
    // the request and then calls the copied writer, so the file is still written by the installed
    // code.
    vm::BabyCharacterWriter writer = vm::babyCharacterWriter();
    vm::babyCharacterWriter() = [&](vm::VM& vm, const vm::BabyRequest& r) {
        request = r;
        writer(vm, r);
    };

    // Make New Character on the Tavi: a baby of it with itself.
    vm::Thread& main = *machine.mainThread(PlayableLot::kTavi);
    vm::Thread thread = machine.makeThread(PlayableLot::kTavi, main.frames.front().treeId, {}, PlayableLot::kTavi, 0);
    thread.temps[0] = 1;
    // The new neighbor's id arrives in array 0 of the Tavi, so that array must exist before the
    // primitive runs; the id is read back below with words.back().
    machine.objectById(PlayableLot::kTavi)->arrays.resize(1);
    Behavior::Instruction make;
    make.opcode = 19;
    // The neighbor id stands here twice, once for each parent. The cast to one byte loses nothing,
    // as kNeighbor is 1.
    make.operand = {0, 1, 2, 7, uint8_t(kNeighbor), 0, 7, uint8_t(kNeighbor), 0, 0x07};
    vm::Context context{machine, thread, thread.frames.back(), make};
    ::testing::internal::CaptureStdout();
    ::testing::internal::CaptureStderr();
    ASSERT_EQ((*machine.primitives.find(make.opcode))(context), vm::Exit::True);
    const std::string out = ::testing::internal::GetCapturedStdout();
    // The writer reports a baby it cannot write on stderr, so any text here points to a failure.
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
    const int16_t baby = machine.objectById(PlayableLot::kTavi)->array(0).words.back();
    ASSERT_TRUE(written.count(baby)) << out;
    ASSERT_TRUE(request);

    const morv::PartCatalog catalog = morv::loadPartCatalog(index);
    DbpfPackage parentFile(characters / lot_.characterFile);
    const Character parent = morv::readCharacter(parentFile, morv::kCharacterGroup, catalog, 1);
    ASSERT_TRUE(parent.face.faceStructure);
    // Reusing the captured choices makes this blend repeat the writer's, region by region, with
    // the one parent's structure passed for both parents.
    std::vector<genetics::RegionChoice> choices;
    for (const auto& [region, second] : request->faceRegions) choices.push_back({region, second});
    morv::FaceBuilder builder(index, catalog);
    const morv::FaceStructure blended =
        morv::blendFaceStructures(builder, *parent.face.faceStructure, *parent.face.faceStructure, choices);

    DbpfPackage babyFile(written.at(baby));
    const Character child = morv::readCharacter(babyFile, morv::kCharacterGroup, catalog, 1);
    EXPECT_EQ(child.age, 0x20u);
    ASSERT_TRUE(child.face.faceStructure);
    const morv::FaceStructure& face = *child.face.faceStructure;
    // Equal keys come first because the lookups below use at(), which throws on a missing key; the
    // inner loop relies on equal sizes in the same way.
    EXPECT_EQ(face.keyOrder, blended.keyOrder);
    // Follows the largest dy of the expected face, so that two faces without any offsets cannot
    // pass as a match.
    float largest = 0;
    for (const uint32_t key : face.keyOrder) {
        const auto& got = face.entries.at(key);
        const auto& wanted = blended.entries.at(key);
        ASSERT_EQ(got.size(), wanted.size()) << key;
        for (size_t i = 0; i < got.size(); ++i) {
            EXPECT_NEAR(got[i].dx, wanted[i].dx, 1e-5) << key << " " << i;
            EXPECT_NEAR(got[i].dy, wanted[i].dy, 1e-5) << key << " " << i;
            EXPECT_NEAR(got[i].dz, wanted[i].dz, 1e-5) << key << " " << i;
            EXPECT_EQ(got[i].u, wanted[i].u);
            largest = std::max(largest, std::fabs(wanted[i].dy));
        }
    }
    EXPECT_GT(largest, 0.001f) << "the parents' face is no neutral one";
}

}  // namespace
}  // namespace qvt
