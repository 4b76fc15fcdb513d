/*
 * Runs the writers that give a baby or a visitor a character file, on a neighborhood built in a
 * temporary folder. Neighbors 1 and 2 have character files, 3 is the baby, and 4 is known to the
 * game data but has no file. The writers look for parents in the hood's Characters folder, write
 * below temp and record the path by neighbor id in written_. The tests then compare files, console
 * text and that map.
 */
#include "lot/save/character_writers.h"

#include <gtest/gtest.h>

#include "lot/save/lot_save.h"
#include "res/warn_once.h"
#include "scene/appearance.h"
#include "scene/character_export.h"
#include "scene/genetics.h"
#include "tests/support/body_fixtures.h"
#include "tests/support/face_fixtures.h"
#include "tests/support/neighborhood_builder.h"
#include "tests/support/temp_dir.h"
#include "tests/vm/vm_fixture.h"
#include "vm/primitives/neighborhood.h"

namespace qvt::vm::testing {
namespace {

namespace fs = std::filesystem;

constexpr uint32_t kMotherGuid = 0x0FD00011;
constexpr uint32_t kFatherGuid = 0x0FD00012;
constexpr uint32_t kBabyGuid = 0x0FD00013;
constexpr uint32_t kGameTaviGuid = 0x44000001;  // a Tavi of the game data, without a file

class CharacterWriters : public ::testing::Test {
protected:
    void SetUp() override {
        resetReportOnceForTesting();
        resetNewCharacterState();
        TestLot lot;
        lot.objectType(kLotGroup, 0x90, kGameTaviGuid, 0, 0, 2);
        // The game's Tavi carries its look beside its definition.
        for (const test::PackageResource& r : test::characterResources({})) {
            if (r.key.type == morv::kAgedType) lot.resource({r.key.type, kLotGroup, r.key.instance, 0}, r.bytes);
        }
        // The game's parts and faces, for babies and visitors of either gender.
        test::FaceSetSpec faces;
        faces.ages = {0x01, 0x08, 0x10, 0x20};
        faces.genders = {1, 2};
        faces.columns = 6;
        faces.rows = 5;
        for (const test::PackageResource& r : test::taviPartResources(16)) lot.resource(r.key, r.bytes);
        for (const test::PackageResource& r : test::faceSetResources(faces)) lot.resource(r.key, r.bytes);
        // The lot is opened after the last resource is added, and the neighbors are added later
        // because they live in the VM this creates.
        lot_ = lot.open();
        hood_ = dir_.path() / "N001";
        fs::create_directories(hood_ / "Characters");
        // Numbers 4 and 6 are taken and 5 is free, so the expected 00007 shows that the next name
        // is one past the highest and does not fill the gap.
        putCharacter(hood_ / "Characters" / "N001_User00004.package", kMotherGuid, "Mae");
        putCharacter(hood_ / "Characters" / "N001_User00006.package", kFatherGuid, "Pai");
        addNeighbor(1, kMotherGuid, "Mae");
        addNeighbor(2, kFatherGuid, "Pai");
        addNeighbor(3, kBabyGuid, "Bebe");
        addNeighbor(4, kGameTaviGuid, "Visita");
        state_ = std::make_unique<CharacterWriterState>(*lot_.index, hood_ / "Characters", dir_.path() / "temp");
        // The state writes through this pointer into the fixture's own map, which the tests read.
        state_->writtenFiles = &written_;
    }
    void TearDown() override { resetNewCharacterState(); }

    static void putCharacter(const fs::path& path, uint32_t guid, std::string first) {
        test::CharacterSpec spec;
        spec.guid = guid;
        spec.firstName = std::move(first);
        spec.lastName = "Lima";
        test::writePackage(path, test::characterResources(spec));
    }
    void addNeighbor(int16_t id, uint32_t guid, std::string first) {
        NeighborRecord& n = lot_.vm->neighborhood.neighbors[id];
        n.neighborId = id;
        n.guid = guid;
        n.firstName = std::move(first);
        n.lastName = "Lima";
    }
    // Gene 1 holds id 7 twice, which the finished file shows as hair tone 4. The regions use one
    // choice of each kind, eyes 1 and nose 0, so both appear in the printed line. The default
    // second parent has a file; passing 4 picks the one without.
    BabyRequest baby(int16_t second = 2) const {
        BabyRequest r;
        r.baby = 3;
        r.firstParent = 1;
        r.secondParent = second;
        r.female = true;
        genetics::Genome genome;
        genome.genes[1] = {morv::guidText(7), morv::guidText(7)};
        r.genome = genome.toProperties();
        r.faceRegions = {{"eyes", 1}, {"nose", 0}};
        return r;
    }

    test::TempDir dir_{"qvt-characters"};
    LotVm lot_;
    fs::path hood_;
    std::unique_ptr<CharacterWriterState> state_;
    std::map<int16_t, fs::path> written_;
};

TEST_F(CharacterWriters, ABabyOfTwoParentsWithFilesGetsTheNextNameOfTheNeighborhood) {
    ::testing::internal::CaptureStdout();
    writeBabyCharacter(*state_, *lot_.vm, baby());
    const std::string out = ::testing::internal::GetCapturedStdout();
    const fs::path file = dir_.path() / "temp" / "N001_User00007.package";
    EXPECT_EQ(out, "baby 3: character N001_User00007.package (face: parents' LxNR by region eyes<1 nose<0)\n");
    ASSERT_TRUE(fs::exists(file));
    EXPECT_EQ(written_.at(3), file);
    // The file carries the GUID of neighbor 3, the baby's own, although its look is derived from
    // the parents.
    EXPECT_EQ(characterPackageGuid(file), kBabyGuid);
    DbpfPackage package(file);
    const Character look = morv::readCharacter(package, morv::kCharacterGroup, {}, 1);
    EXPECT_EQ(look.age, morv::kBabyAge);
    EXPECT_EQ(look.gender, 1u);
    EXPECT_EQ(look.hairToneId, 4u);  // id 7, clamped
    EXPECT_EQ(look.firstName, "Bebe");
    // Nothing else was written beside it.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir_.path() / "temp"), fs::directory_iterator()), 1);
}

TEST_F(CharacterWriters, AParentWithoutAFileIsExportedOnceFromTheGameData) {
    writeBabyCharacter(*state_, *lot_.vm, baby(4));
    const fs::path unique = dir_.path() / "temp" / "NPCs" / "Unique_44000001.package";
    // The exported parent is named after its GUID and uses up no number, so the baby still gets
    // 00007. filesByGuid keeps the path, so the state knows the file from then on.
    ASSERT_TRUE(fs::exists(unique));
    EXPECT_EQ(state_->filesByGuid.at(kGameTaviGuid), unique);
    EXPECT_TRUE(fs::exists(dir_.path() / "temp" / "N001_User00007.package"));

    // A parent the game data does not know either: reported, nothing written.
    lot_.vm->neighborhood.neighbors[4].guid = 0x0BADF00D;
    ::testing::internal::CaptureStderr();
    writeBabyCharacter(*state_, *lot_.vm, baby(4));
    // The message prints the GUID without its leading zero. The failed request leaves no file
    // under the next number, 00008.
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              "baby 3: character not written: no character file for neighbor GUID 0xBADF00D\n");
    EXPECT_FALSE(fs::exists(dir_.path() / "temp" / "N001_User00008.package"));
}

TEST_F(CharacterWriters, AMissingNeighborWritesNothing) {
    BabyRequest request = baby();
    // Id 9 is no neighbor. Both writers return before they produce anything: nothing is printed
    // and even the temp folder is not created.
    request.secondParent = 9;
    ::testing::internal::CaptureStdout();
    writeBabyCharacter(*state_, *lot_.vm, request);
    NpcRequest npc;
    npc.neighbor = 9;
    writeNpcCharacter(*state_, *lot_.vm, npc);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
    EXPECT_FALSE(fs::exists(dir_.path() / "temp"));
}

TEST_F(CharacterWriters, AnNpcIsTheSameForTheSameRequestAndGoesToTheNpcsFolder) {
    NpcRequest request;
    request.neighbor = 4;
    request.templateGuid = 0x7FD96B54;
    request.age = 8;
    request.skin = 2;
    ::testing::internal::CaptureStdout();
    writeNpcCharacter(*state_, *lot_.vm, request);
    // A copy, so that the second run is compared with the result of the first and not with itself.
    const PropertySet genome = lot_.vm->neighborhood.neighbors[4].genetics;
    writeNpcCharacter(*state_, *lot_.vm, request);
    // The second run takes the next number instead of replacing the first file, and written_ then
    // holds the later path.
    EXPECT_EQ(::testing::internal::GetCapturedStdout(),
              "NPC 4: character N001_User00007.package (template 0x7FD96B54, adult male, outfit random)\n"
              "NPC 4: character N001_User00008.package (template 0x7FD96B54, adult male, outfit random)\n");
    // Two empty genomes would also compare equal, so the first must hold something.
    EXPECT_FALSE(genome.empty());
    EXPECT_EQ(lot_.vm->neighborhood.neighbors[4].genetics, genome);
    EXPECT_EQ(written_.at(4), dir_.path() / "temp" / "NPCs" / "N001_User00008.package");
}

TEST_F(CharacterWriters, InstallingSetsBothHooks) {
    // One call sets both hooks. The writer called through the hook here does not go through
    // state_, but it records in the same map because &written_ is passed.
    installBabyCharacterWriter(*lot_.index, hood_ / "Characters", dir_.path() / "temp", &written_);
    ASSERT_TRUE(babyCharacterWriter());
    ASSERT_TRUE(npcCharacterWriter());
    babyCharacterWriter()(*lot_.vm, baby());
    EXPECT_TRUE(written_.count(3));
}

}  // namespace
}  // namespace qvt::vm::testing
