/*
 * Runs writeFamily against real neighborhood folders and reads the result back through the loader.
 * A family goes in as members, each with a callback that writes its character package and returns
 * the guid; ids, file numbers, ties and slots are then derived from what the neighborhood already
 * holds. Other tests cover refusals, copying a game neighborhood before writing, thumbnails, and
 * faults injected at successive steps. The fixture redirects TMPDIR and disarms the faults, since
 * both are state of the whole process.
 */
#include "files/family_writer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <random>

#include "files/character_temp_dir.h"
#include "files/family_bodies.h"
#include "files/neighborhood_loader.h"
#include "files/neighborhood_lock.h"
#include "platform/file_faults.h"
#include "tests/support/fault_steps.h"
#include "res/dbpf_package.h"
#include "res/package_replace.h"
#include "res/warn_once.h"
#include "tests/support/error_text.h"
#include "tests/support/folder_snapshot.h"
#include "tests/support/neighborhood_builder.h"
#include "tests/support/temp_dir.h"

namespace qvt::hood {
namespace {

namespace fs = std::filesystem;

// The guid of the Tavi already living in the fixture's neighborhood, shared by its person record
// and family 1.
constexpr uint32_t kAna = 0xA0A0A0A0;
using test::kShirt;

// Makes a member whose callback writes a minimal character package and returns the guid that the
// family record will list.
NewFamilyMember member(std::string first, uint32_t guid) {
    NewFamilyMember m;
    m.firstName = first;
    m.lastName = "Lima";
    // Five different values, so that a trait landing in the wrong data slot is noticed.
    m.personality = {1, 2, 3, 4, 5};
    // The captures are copies because the callback runs after this function has returned and its
    // parameters are gone.
    m.writeCharacter = [=](const std::string&, TemporaryFile& file) {
        test::CharacterSpec spec;
        spec.guid = guid;
        spec.firstName = first;
        spec.lastName = "Lima";
        DbpfWriter writer;
        for (const test::PackageResource& r : test::characterResources(spec)) writer.add(r.key, r.bytes, false);
        writer.writeTo(file);
        return guid;
    };
    return m;
}

class FamilyWriter : public ::testing::Test {
protected:
    void SetUp() override {
        resetReportOnceForTesting();
        if (const char* value = std::getenv("TMPDIR")) savedTmp_ = value;
        ::setenv("TMPDIR", temp_.path().c_str(), 1);
    }
    void TearDown() override {
        // Disarming comes first, so that a fault left armed by a failed test does not hit what
        // follows.
        file_faults::disarm();
        if (savedTmp_) ::setenv("TMPDIR", savedTmp_->c_str(), 1);
        else ::unsetenv("TMPDIR");
    }

    // The starting point behind the expected numbers: Tavi 4 makes 5 the next id, and the
    // lower-case file with 10 makes 11 the next character number. The file without digits and the
    // N002 file do not count. Family 0x7000 is there to show that it does not push the next family
    // id up.
    test::NeighborhoodBuilder hood() const {
        test::NeighborhoodBuilder b("N001");
        b.ngbh(test::sampleNgbh())
            .family(1, test::sampleFamily(1, {kAna}))
            .family(2, test::sampleFamily(2))
            .family(0x7000, test::sampleFamily(0x7000))
            .tavi(test::samplePerson(4, kAna, 1))
            .familyTies({1, {{4, 9, {{2, 1}}}}})
            .character("N001_User00003.package", {})
            .character("n001_user00010.PACKAGE", {})
            .character("N001_User.package", {})
            .character("N002_User00050.package", {});
        return b;
    }

    test::TempDir dir_{"qvt-family"};
    // A folder apart from dir_, so temporary character files do not mix with the neighborhoods
    // that the tests list and compare.
    test::TempDir temp_{"qvt-family-tmp"};
    std::optional<std::string> savedTmp_;
};

TEST_F(FamilyWriter, WritesMembersFamilyTiesAndSlots) {
    const fs::path folder = hood().write(dir_.path());
    NewFamilyMember mother = member("Bia", 0xB1);
    mother.ageFlag = 8;
    mother.gender = 1;
    mother.kindCode = 2;
    mother.genetics = {{"hair", "00000002-0000-0000-0000-000000000000"}};
    // A tie is the position of another member in the list, counted from 0, and a tie type. {1, 4}
    // on Bia therefore points to Caio.
    mother.ties = {{1, 4}, {5, 3}};  // the second names no member and is dropped
    mother.clothing = {kShirt, kShirt};
    NewFamilyMember baby = member("Caio", 0xC1);
    baby.ageFlag = 32;
    baby.ties = {{0, 0}};
    NewFamilyMember loner = member("Davi", 0xD1);
    loner.ties = {{7, 2}};

    // Source and target are the same folder, which the final true permits. The 1 before it seeds
    // the random values checked below.
    const FamilyWriteResult result =
        writeFamily(folder, folder, "Lima", "the Limas", {mother, baby, loner}, 1, true);
    // Families 1 and 2 are taken and 0x7000 is passed over, so the new one gets 3.
    EXPECT_EQ(result.familyId, 3u);
    EXPECT_EQ(result.neighborIds, (std::vector<uint16_t>{5, 6, 7}));
    ASSERT_EQ(result.characterPaths.size(), 3u);
    EXPECT_EQ(result.characterPaths[0].filename(), "N001_User00011.package");
    EXPECT_EQ(result.characterPaths[2].filename(), "N001_User00013.package");

    const Neighborhood read = loadNeighborhoodPackage(folder, true);
    const Family* family = read.family(3);
    ASSERT_NE(family, nullptr);
    // These are the guids the callbacks returned, in the order of the members.
    EXPECT_EQ(family->record.members, (std::vector<uint32_t>{0xB1, 0xC1, 0xD1}));
    EXPECT_EQ(family->record.funds, 20000u);
    EXPECT_EQ(family->name, "Lima");
    EXPECT_EQ(family->secondText, "the Limas");
    // The shirt was given twice and is stored once.
    EXPECT_EQ(family->binObjects, (std::vector<ResourceKey>{kShirt}));

    // Seeded like the writer's generator, so the checks must draw in the same order: 18 values for
    // Bia, slots 124 to 141, and then Caio's. An extra draw in between would shift the values that
    // follow.
    std::mt19937 random(1);
    const TaviDescription* bia = read.taviDescription(5);
    const TaviDescription* caio = read.taviDescription(6);
    ASSERT_TRUE(bia && caio);
    EXPECT_EQ(bia->firstName, "Bia");
    const auto& data = bia->person.personData;
    // Traits are stored times 100 in two groups of slots with different orders. The first trait,
    // 1, becomes 100 in slots 6 and 50; the fifth, 5, becomes 500 in slots 3 and 49.
    EXPECT_EQ((std::array<int16_t, 5>{data[2], data[3], data[5], data[6], data[7]}),
              (std::array<int16_t, 5>{200, 500, 300, 100, 400}));
    EXPECT_EQ((std::array<int16_t, 5>{data[47], data[48], data[49], data[50], data[51]}),
              (std::array<int16_t, 5>{400, 200, 500, 100, 300}));
    // Slot 58 holds the life stage derived from ageFlag: 8 gives 19 here, and 32 gives 1 for Caio
    // below.
    EXPECT_EQ(data[58], 19);
    EXPECT_EQ(data[61], 3);
    EXPECT_EQ(data[65], 1);
    EXPECT_EQ(data[81], 1);
    EXPECT_EQ(data[82], 1000);
    // The remainder by 1001 keeps the values between 0 and 1000.
    for (size_t i = 124; i <= 141; ++i) EXPECT_EQ(data[i], static_cast<int16_t>(random() % 1001)) << i;
    EXPECT_EQ(caio->person.personData[124], static_cast<int16_t>(random() % 1001));  // one sequence
    EXPECT_EQ(caio->person.personData[58], 1);
    EXPECT_EQ(caio->person.personData[82], 500);
    EXPECT_EQ(bia->genetics.at("hair"), "00000002-0000-0000-0000-000000000000");
    EXPECT_TRUE(caio->genetics.empty());

    // The existing entry keeps its place; a member whose ties were all dropped has none.
    EXPECT_EQ(read.familyTies, (std::vector<FamilyTie>{{4, 1, 2}, {5, 6, 4}, {6, 5, 0}}));
    EXPECT_NE(findSlot(read.record.familySlots, 3), nullptr);
    for (const uint32_t id : {5u, 6u, 7u}) EXPECT_NE(findSlot(read.record.taviSlots, id), nullptr);
    // The count proves that the existing family slots were kept and one was added.
    EXPECT_EQ(read.record.familySlots.size(), test::sampleNgbh().familySlots.size() + 1);
    // The package is replaced by way of a ".new" file, which must be gone after success.
    EXPECT_FALSE(fs::exists(folder / "N001_Neighborhood.package.new"));
}

TEST_F(FamilyWriter, NumbersFromEveryCharacterFolderOfTheNeighborhood) {
    const fs::path folder = hood().write(dir_.path());
    fs::create_directories(characterTempDir() / "NPCs");
    // A character that so far exists just in the temporary folder reserves its number too: 20
    // there beats the 10 in Characters, so the new file gets 21.
    std::ofstream(characterTempDir() / "NPCs" / "N001_User00020.package") << "npc";
    const FamilyWriteResult result = writeFamily(folder, folder, "Lima", "", {member("Ana", 1)}, 1, true);
    EXPECT_EQ(result.characterPaths[0].filename(), "N001_User00021.package");
    // Left in place, the file with 20 would raise the numbers that later tests in this process
    // expect.
    fs::remove_all(characterTempDir() / "NPCs");  // the folder lives as long as the process
}

TEST_F(FamilyWriter, EmptyNeighborhoodGetsTheFirstIdsAndNoNgbh) {
    test::NeighborhoodBuilder empty("N002");
    const fs::path folder = empty.write(dir_.path());
    NewFamilyMember a = member("Ana", 1);
    a.ties = {{1, 2}};
    const FamilyWriteResult result = writeFamily(folder, folder, "Lima", "", {a, member("Bia", 2)}, 1, true);
    // With nothing to count from, families and Tavis start at 1 but character files at 0.
    EXPECT_EQ(result.familyId, 1u);
    EXPECT_EQ(result.neighborIds, (std::vector<uint16_t>{1, 2}));
    EXPECT_EQ(result.characterPaths[0].filename(), "N002_User00000.package");
    DbpfPackage package(folder / "N002_Neighborhood.package");
    // The neighborhood had no such resource, and the writer must not invent one to hold the slots.
    for (const DbpfEntry& entry : package.entries()) EXPECT_NE(entry.type, kNgbhType);
    // The ties resource is created when a tie needs it and the package has none.
    EXPECT_NE(package.find({kFamilyTiesType, kAddedGroup, 0, 0}), nullptr);
}

TEST_F(FamilyWriter, Refusals) {
    const fs::path folder = hood().write(dir_.path());
    // Compared again at the end, so a refusal that had already written or removed something would
    // be noticed.
    const test::FolderSnapshot before = test::snapshotFolder(folder);
    EXPECT_EQ(test::errorText([&] { writeFamily(folder, folder, "x", "", {}, 1, true); }),
              "a family needs at least one Tavi");
    EXPECT_EQ(test::errorText([&] { writeFamily(folder, folder, "x", "", {member("Ana", 1)}, 1, false); }),
              "refusing to write into the source neighborhood " + folder.string());
    // The target is the source spelled differently, so the paths have to be resolved before they
    // are compared.
    EXPECT_EQ(test::errorText([&] { writeFamily(folder, dir_ / "N001" / ".." / "N001", "x", "", {member("Ana", 1)}, 1, false); }),
              "refusing to write into the source neighborhood " + folder.string());
    // The permission to write in place does not help here: the target lies inside the source, and
    // the copy would contain itself.
    EXPECT_EQ(test::errorText([&] { writeFamily(folder, folder / "Lots" / "N001", "x", "", {member("Ana", 1)}, 1, true); }),
              "refusing to copy a neighborhood into itself (" + (folder / "Lots" / "N001").string() + ")");
    NewFamilyMember mute = member("Ana", 1);
    // An empty std::function would throw when called; the refusal names the member instead.
    mute.writeCharacter = nullptr;
    EXPECT_EQ(test::errorText([&] { writeFamily(folder, folder, "x", "", {mute}, 1, true); }),
              "no character writer for Ana");
    // rfind with position 0 tests for a prefix, because the folder's path follows the text.
    EXPECT_EQ(test::errorText([&] { findNeighborhoodPackage(folder / "Characters"); }).rfind("no _Neighborhood.package in ", 0),
              0u);
    EXPECT_EQ(test::snapshotFolder(folder), before);
}

// Under the copy's lock, through a temporary of its own; a copy an earlier run left without
// its package (holding only the save lock) is kept aside instead of refusing every save,
// and what a killed copy left is removed.
TEST_F(FamilyWriter, GameNeighborhoodIsCopiedFirst) {
    const fs::path game = hood().write(dir_ / "game");
    const test::FolderSnapshot before = test::snapshotFolder(game);
    const fs::path user = dir_ / "user" / "N001";
    fs::create_directories(user);
    // The target exists but holds no package, just the lock, so it does not count as a finished
    // copy.
    std::ofstream(user / "quolvet-save.lock").put('\0');
    fs::create_directories(dir_ / "user" / "N001.0123456789abcdef.copying" / "Lots");
    const FamilyWriteResult result = writeFamily(game, user, "Lima", "", {member("Ana", 1)}, 1, false);
    EXPECT_EQ(result.folder, user);
    // The source is read and must stay untouched; the family appears in the copy.
    EXPECT_EQ(test::snapshotFolder(game), before);
    EXPECT_NE(loadNeighborhoodPackage(user, false).family(3), nullptr);
    // The number follows from the copied files, whose highest is 10, and the path lies in the
    // copy.
    EXPECT_EQ(result.characterPaths, (std::vector<fs::path>{user / "Characters" / "N001_User00011.package"}));
    EXPECT_TRUE(fs::exists(user / "Characters" / "N001_User00011.package"));
    std::vector<std::string> names;
    for (const fs::directory_entry& entry : fs::directory_iterator(dir_ / "user"))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    // The ".copying" folder is gone, the earlier target has moved to "N001.old" with its lock
    // file, and the copy's own lock file stays beside them.
    EXPECT_EQ(names, (std::vector<std::string>{"N001", "N001.lock", "N001.old"}));
    EXPECT_TRUE(fs::exists(dir_ / "user" / "N001.old" / "quolvet-save.lock"));
}

TEST_F(FamilyWriter, ThumbnailsReplaceTheFamilysPictureOnly) {
    const fs::path folder = hood().write(dir_.path());
    writeFamilyThumbnail(folder, 7, test::bytesOf("first"));
    writeFamilyThumbnail(folder, 8, test::bytesOf("other"));
    // Writing 7 again after 8 shows that the picture is replaced by its instance, whatever was
    // written in between.
    writeFamilyThumbnail(folder, 7, test::bytesOf("second"));
    DbpfPackage package(folder / "Thumbnails" / "N001_FamilyThumbnails.package");
    size_t sevens = 0;
    // Each match adds 1, so a second picture appended for family 7 would give 2. A lookup with
    // find alone would not reveal it.
    for (const DbpfEntry& entry : package.entries()) sevens += entry.type == kThumbnailType && entry.instance == 7;
    EXPECT_EQ(sevens, 1u);
    EXPECT_EQ(package.read(*package.find({kThumbnailType, kThumbnailGroup, 7, 0})), test::bytesOf("second"));
    EXPECT_EQ(package.read(*package.find({kThumbnailType, kThumbnailGroup, 8, 0})), test::bytesOf("other"));
    EXPECT_FALSE(fs::exists(folder / "Thumbnails" / "N001_FamilyThumbnails.package.new"));
}

TEST_F(FamilyWriter, LifeStages) {
    // Flag 0 names no age and falls back to 19, the same stage as 8.
    const std::pair<int32_t, int16_t> cases[] = {{1, 2}, {2, 3}, {4, 16}, {16, 51}, {32, 1}, {8, 19}, {0, 19}};
    for (const auto& [age, stage] : cases) EXPECT_EQ(lifeStageFromAge(age), stage) << age;
}

TEST_F(FamilyWriter, EveryFaultLeavesEachFileOldOrNew) {
    test::expectEveryFaultLeavesFilesOldOrNew(hood().write(dir_ / "fixture"), dir_.path(), [](const fs::path& folder) {
        NewFamilyMember a = member("Ana", 1);
        // Clothes and ties are included so that the faults also strike while those resources are
        // being written.
        a.clothing = {kShirt};
        a.ties = {{1, 2}};
        writeFamily(folder, folder, "Lima", "", {a, member("Bia", 2)}, 1, true);
        return true;
    });
}

// The members' character packages and the neighborhood are one change: a kill leaves no
// character file the neighborhood does not know, once the next holder of the lock has run.
TEST_F(FamilyWriter, AFamilyFailedOrKilledAtAnyStepIsWrittenWholeOrNotAtAll) {
    test::expectEveryFaultLeavesChangeWhole(
        hood().write(dir_ / "fixture"), dir_ / "work",
        [](const fs::path& folder) {
            // The named object holds the lock until the lambda ends, so the whole write happens
            // under it.
            const NeighborhoodLock lock = NeighborhoodLock::acquire(folder);
            writeFamily(folder, folder, "Lima", "", {member("Ana", 1), member("Bia", 2)}, 1, true);
            return true;
        },
        [](const fs::path& folder) { NeighborhoodLock::acquire(folder); });
}

}  // namespace
}  // namespace qvt::hood
