/*
 * Writes neighborhoods with deliberately good and broken records, loads them by folder or by
 * package file, and checks the joined result. One shared sample feeds the larger tests: a broken
 * record becomes a note, a report and a failure count, while the good ones around it still load
 * and are linked by id or GUID. Failures to open the package itself are thrown instead. Smaller
 * tests use in-memory packages for naming, defaults and repeated records.
 */
#include "files/neighborhood_loader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "res/resource_writers.h"
#include "res/warn_once.h"
#include "tests/support/error_text.h"
#include "tests/support/neighborhood_builder.h"
#include "tests/support/temp_dir.h"

namespace qvt::hood {
namespace {

namespace fs = std::filesystem;

constexpr uint32_t kG1 = 0x1001;  // listed by family 1, described by no one
constexpr uint32_t kG2 = 0x2002;
constexpr uint32_t kG3 = 0x3003;
constexpr uint32_t kG4 = 0x4004;
using test::kShirt;

test::CharacterSpec characterOf(uint32_t guid, std::string first, std::string last) {
    test::CharacterSpec spec;
    spec.guid = guid;
    spec.firstName = std::move(first);
    spec.lastName = std::move(last);
    return spec;
}

// One folder holding every case the loader must get right, good records and broken ones.
test::NeighborhoodBuilder edgeCases() {
    hood::PersonBlock two = test::samplePerson(2, kG2, 99);  // family 1 lists it: 99 is replaced
    hood::PersonBlock mismatched = test::samplePerson(6, 0x6006);
    std::vector<uint8_t> badMagic = test::sampleFamily(20).serialize();
    badMagic[0] = 'X';
    // Byte 4 is the first one after the four-byte magic, so the magic check passes and the version
    // check fails.
    std::vector<uint8_t> badVersion = test::sampleFamily(21).serialize();
    badVersion[4] = 0x4F;
    test::NeighborhoodBuilder b("N001");
    b.ngbh(test::sampleNgbh())
        .identity({5, "Pleasant", 7, 1, "second"})
        .displayNames("Vila", "a quiet place")
        .lot(test::sampleLotInfo(12), "Casa Doze")
        .tavi(test::samplePerson(4, kG4, 8))  // no family lists it: it keeps 8
        .tavi(two, {{"hair", "00000001-0000-0000-0000-000000000000"}})
        .tavi(test::samplePerson(3, kG3))
        .resource(kSdscType, 5, mismatched.serialize())
        .family(1, test::sampleFamily(1, {kG1, kG2}, 12), "Lima", "the Limas")
        .resource(kFamiType, 20, badMagic)
        .resource(kFamiType, 21, badVersion)
        .family(32766, test::sampleFamily(32766, {kG3}), "never shown")
        .lot(test::sampleLotInfo(5), "", "behind the park")
        .resource(kLotInfoType, 8, test::sampleLotInfo(7).serialize())
        .relationship(test::sampleRelationship(3, 2))
        .relationship(test::sampleRelationship(2, -1))
        .relationship(test::sampleRelationship(2, 3))
        .familyTies({1, {{2, 1, {{2, 3}, {4, 4}}}, {3, 1, {{2, 2}}}}})
        .resource(type::BINX, 0x30, test::binxBytes("0", "1"))
        .binItem(0x31, 1, kShirt)
        .lotPackage(12)
        .lotFile("N001_Lot12b.package")
        .file("Lots/readme.txt", {'h', 'i'})
        .character(test::characterFileName("N001", 1), characterOf(kG2, "Ana", "Lima"))
        .character(test::characterFileName("N001", 2), characterOf(kG4, "Old", "Name"))
        .character(test::characterFileName("N001", 3), characterOf(kG4, "Bia", "Costa"))
        .characterFile(test::characterFileName("N001", 4), {{{type::CTSS, 1, 1, 0}, writeStringTable({"x"})}})
        .character("unlinked.package", characterOf(0x9999, "Nobody", ""))
        .file("Characters/notes.txt", {'n'})
        .file("Characters/upper.PACKAGE", {'n'});
    return b;
}

class NeighborhoodLoader : public ::testing::Test {
protected:
    // The reporter remembers messages for the whole process, so without the reset a report already
    // made by another test would be missing from the captured output. TearDown does the same for
    // whatever runs next.
    void SetUp() override { resetReportOnceForTesting(); }
    void TearDown() override { resetReportOnceForTesting(); }
    test::TempDir dir{"qvt-hood"};
};

TEST_F(NeighborhoodLoader, FolderAndPackageFileLoadAlike) {
    const fs::path folder = edgeCases().write(dir.path());
    testing::internal::CaptureStderr();
    const Neighborhood byFolder = loadNeighborhoodPackage(folder, true);
    const std::string reports = testing::internal::GetCapturedStderr();
    const Neighborhood byFile = loadNeighborhoodPackage(folder / "N001_Neighborhood.package", true);
    EXPECT_EQ(byFolder, byFile);
    EXPECT_EQ(byFolder.name, "N001");
    EXPECT_EQ(byFolder.packagePath, folder / "N001_Neighborhood.package");
    // A path with a trailing slash has an empty filename(), so taking the name straight from it
    // would give "".
    EXPECT_EQ(loadNeighborhoodPackage(folder.string() + "/", true).name, "N001");

    const std::vector<std::string> notes{
        "SDSC 0x5: neighbor ID 6 differs from the instance",
        "FAMI 0x14: FAMI: bad magic",
        "FAMI 0x15: FAMI: unsupported version 0x4F",
        "lot info 0x8: lot ID 7 differs from the instance",
        "BINX 0x30: no 3IDR",
        "character N001_User00004.package: character: no OBJD",
    };
    EXPECT_EQ(byFolder.notes, notes);
    std::string expectedReports;
    for (const std::string& note : notes) {
        // Splits at the first ": " only, because the message may contain another: "FAMI 0x14:
        // FAMI: bad magic" becomes the record "FAMI 0x14" and the text "FAMI: bad magic".
        const size_t colon = note.find(": ");
        expectedReports += "quolvet: neighborhood (" + note.substr(0, colon) + "): " + note.substr(colon + 2) + "\n";
    }
    EXPECT_EQ(reports, expectedReports);

    // Each entry holds the records read, those that failed and the first failure's note. FAMI has
    // two failures, 0x14 and 0x15, and keeps the note of 0x14.
    const std::map<uint32_t, ParseCount> counts{
        {kCharacterCountType, {4, 1, notes[5]}},
        {kLotInfoType, {2, 1, notes[3]}},
        {type::BINX, {1, 1, notes[4]}},
        {type::CTSS, {1, 0, ""}},
        {kFamiType, {2, 2, notes[1]}},
        {kNgbhType, {1, 0, ""}},
        {type::STR, {4, 0, ""}},
        {kFamilyTiesType, {1, 0, ""}},
        {kSdscType, {3, 1, notes[0]}},
        {kNidType, {1, 0, ""}},
        {kSrelType, {3, 0, ""}},
        {kSdnaType, {1, 0, ""}},
    };
    EXPECT_EQ(byFolder.parseCounts, counts);
}

TEST_F(NeighborhoodLoader, JoinsTheRecords) {
    const Neighborhood hood = loadNeighborhoodPackage(edgeCases().write(dir.path()), true);
    EXPECT_EQ(hood.storyName, "Vila");
    EXPECT_EQ(hood.storyText, "a quiet place");
    EXPECT_EQ(hood.identity, (NidRecord{5, "Pleasant", 7, 1, "second"}));
    EXPECT_EQ(hood.record, test::sampleNgbh());

    ASSERT_EQ(hood.descriptions.size(), 3u);  // 2, 3, 4; not 6
    EXPECT_EQ(hood.taviDescription(6), nullptr);
    const TaviDescription& two = hood.descriptions[0];
    EXPECT_EQ(two.neighborId, 2);
    // The record itself says 99; the family that lists the person's GUID wins. Person 4, listed by
    // none, keeps the 8 from its record.
    EXPECT_EQ(two.familyId, 1u);
    EXPECT_EQ(two.genetics, (PropertySet{{"hair", "00000001-0000-0000-0000-000000000000"}}));
    EXPECT_EQ(two.fullName(), "Ana Lima");
    EXPECT_EQ(two.characterIndex, 0);
    const TaviDescription& three = hood.descriptions[1];
    EXPECT_EQ(three.familyId, 32766u);  // a family of that id has no names but keeps its members
    EXPECT_EQ(three.characterIndex, -1);
    EXPECT_EQ(three.fullName(), "#3");
    // Two files of one GUID: the one whose path sorts last.
    EXPECT_EQ(hood.descriptions[2].characterIndex, 2);
    EXPECT_EQ(hood.descriptions[2].fullName(), "Bia Costa");
    EXPECT_EQ(hood.descriptions[2].familyId, 8u);
    ASSERT_EQ(hood.characters.size(), 4u);
    // User00004 failed, so the unlinked file moves up to index 3. It stays in the list although no
    // description refers to it.
    EXPECT_EQ(hood.characters[3].firstName, "Nobody");

    ASSERT_EQ(hood.families.size(), 2u);
    const Family& lima = hood.families[0];
    EXPECT_EQ(lima.id, 1u);
    EXPECT_EQ(lima.record, test::sampleFamily(1, {kG1, kG2}, 12));
    EXPECT_EQ(lima.name, "Lima");
    EXPECT_EQ(lima.secondText, "the Limas");
    // The record lists two GUIDs, but kG1 has no description and is left out of memberIds while it
    // stays in the record.
    EXPECT_EQ(lima.memberIds, std::vector<int16_t>({2}));
    EXPECT_EQ(lima.binObjects, std::vector<ResourceKey>({kShirt}));
    const Family& unnamed = hood.families[1];
    EXPECT_EQ(unnamed.id, 32766u);
    EXPECT_EQ(unnamed.name, "");
    EXPECT_EQ(unnamed.secondText, "");
    EXPECT_EQ(unnamed.memberIds, std::vector<int16_t>({3}));

    ASSERT_EQ(hood.lots.size(), 2u);
    const Lot& five = hood.lots[0];
    EXPECT_EQ(five.id, 5u);
    // Only the empty name is replaced, by "Lot " and the id; the description from the same table
    // is kept.
    EXPECT_EQ(five.displayName, "Lot 5");  // the table's entry 0 is empty
    EXPECT_EQ(five.displayDescription, "behind the park");
    EXPECT_EQ(five.packagePath, fs::path());
    EXPECT_TRUE(five.familyIds.empty());
    const Lot& twelve = hood.lots[1];
    EXPECT_EQ(twelve.info, test::sampleLotInfo(12));
    EXPECT_EQ(twelve.displayName, "Casa Doze");
    EXPECT_EQ(twelve.displayDescription, "a lot of the neighborhood");
    EXPECT_EQ(twelve.packagePath, dir / "N001" / "Lots" / "N001_Lot12.package");
    EXPECT_EQ(twelve.familyIds, std::vector<uint32_t>({1}));

    std::vector<std::pair<int16_t, int16_t>> pairs;
    for (const Relationship& r : hood.relationships) pairs.emplace_back(r.from, r.to);
    // Sorted by from and then to, both compared as unsigned 16-bit values: -1 counts as 0xFFFF and
    // so comes after 3.
    EXPECT_EQ(pairs, (std::vector<std::pair<int16_t, int16_t>>{{2, 3}, {2, -1}, {3, 2}}));
    // The nested record is flattened to one entry per tie, holding person, other person and kind.
    // The pair {2, 3} of person 2 is kind 2 towards person 3 and becomes {2, 3, 2}.
    EXPECT_EQ(hood.familyTies, (std::vector<FamilyTie>{{2, 3, 2}, {2, 4, 4}, {3, 2, 2}}));
}

TEST_F(NeighborhoodLoader, WithoutCharactersNothingIsLinked) {
    const Neighborhood hood = loadNeighborhoodPackage(edgeCases().write(dir.path()), false);
    EXPECT_TRUE(hood.characters.empty());
    // The count is absent, not zero, when characters were not asked for.
    EXPECT_EQ(hood.parseCounts.count(kCharacterCountType), 0u);
    for (const TaviDescription& d : hood.descriptions) {
        EXPECT_EQ(d.characterIndex, -1);
        EXPECT_EQ(d.firstName, "");
        EXPECT_EQ(d.lastName, "");
    }
}

TEST_F(NeighborhoodLoader, NameOfAPackageFile) {
    const auto files = std::make_shared<MemoryFiles>();
    struct Case {
        const char* path;
        const char* name;
    };
    // Removing only the last "_Neighborhood" from the third name would leave "N003_Neighborhood".
    // A name without that suffix loses just its extension.
    const Case cases[] = {{"/mem/Custom.package", "Custom"},
                          {"/mem/N002_Neighborhood.package", "N002"},
                          {"/mem/N003_Neighborhood_Neighborhood.package", "N003"}};
    for (const Case& c : cases) {
        files->put(c.path, test::NeighborhoodBuilder().buildPackage());
        const Neighborhood hood = loadNeighborhoodPackage(c.path, true, files);
        EXPECT_EQ(hood.name, c.name);
        EXPECT_EQ(hood.packagePath, c.path);
    }
}

TEST_F(NeighborhoodLoader, AnEmptyPackageGivesTheDefaults) {
    const auto files = std::make_shared<MemoryFiles>();
    files->put("/mem/N001_Neighborhood.package", test::NeighborhoodBuilder().buildPackage());
    Neighborhood expected;
    expected.packagePath = "/mem/N001_Neighborhood.package";
    expected.name = "N001";
    // Comparing the whole struct also proves that an empty package adds no notes and no parse
    // counts.
    EXPECT_EQ(loadNeighborhoodPackage(expected.packagePath, true, files), expected);
}

TEST_F(NeighborhoodLoader, ALaterRecordReplacesAnEarlierOneUnlessItFails) {
    hood::NgbhRecord first = test::sampleNgbh();
    first.terrainType = "first";
    const auto files = std::make_shared<MemoryFiles>();
    files->put("/mem/N001_Neighborhood.package", test::NeighborhoodBuilder()
                                                     .ngbh(first)
                                                     .resource(kNgbhType, 1, {1, 2, 3})
                                                     .identity({1, "a", 1, 0, ""})
                                                     .identity({1, "b", 2, 0, ""})
                                                     .buildPackage());
    const Neighborhood hood = loadNeighborhoodPackage("/mem/N001_Neighborhood.package", false, files);
    EXPECT_EQ(hood.record.terrainType, "first");
    EXPECT_EQ(hood.identity->name, "b");
    EXPECT_EQ(hood.notes, std::vector<std::string>({"NGBH: read past end at offset 0"}));
}

TEST_F(NeighborhoodLoader, FailuresOutsideTheRecordsEscape) {
    // A path that does not exist is opened as given, so the message names it directly. For an
    // existing folder the package path inside it is built first and appears in the message.
    EXPECT_EQ(test::errorText<DbpfError>([&] { loadNeighborhoodPackage(dir / "N009", true); }),
              "cannot open " + (dir / "N009").string() + ": No such file or directory");
    fs::create_directories(dir / "N010");
    EXPECT_EQ(test::errorText<DbpfError>([&] { loadNeighborhoodPackage(dir / "N010", true); }),
              "cannot open " + (dir / "N010" / "N010_Neighborhood.package").string() + ": No such file or directory");
}

TEST_F(NeighborhoodLoader, ListsTheFoldersThatHoldTheirPackage) {
    test::NeighborhoodBuilder("N002").write(dir.path());
    test::NeighborhoodBuilder("N001").write(dir.path());
    fs::create_directories(dir / "N003");
    dir.write("N004_Neighborhood.package", "not a folder");
    dir.write("N005/N001_Neighborhood.package", "another's package");
    // N003 has no package, N004 is a file and N005 holds a package named after another folder. The
    // result is sorted although N002 was written first.
    EXPECT_EQ(listNeighborhoods(dir.path()), (std::vector<fs::path>{dir / "N001", dir / "N002"}));
}

}  // namespace
}  // namespace qvt::hood
