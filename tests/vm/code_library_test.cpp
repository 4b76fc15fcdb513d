/*
 * Tests the lookups of CodeLibrary over small packages made in memory or in a temporary folder. A
 * TestLot collects resources and open() gives a LotVm, whose library reads and indexes them when
 * it is first asked. The tests pin which of several matches wins, what is cached, and whether
 * broken data throws or is reported on stderr. Tests that compare a report first call
 * resetReportOnceForTesting, since a message that an earlier test used up would not appear again.
 */
#include "tests/vm/vm_fixture.h"

#include "res/dbpf_package.h"
#include "res/object_definition.h"
#include "res/qfs.h"
#include "res/warn_once.h"
#include "tests/support/package_builder.h"

namespace qvt::vm::testing {
namespace {

using test::ObjdBuilder;

ResourceKey objdKey(uint32_t group, uint32_t instance) { return {type::OBJD, group, instance, 0}; }
ResourceKey bhavKey(uint32_t group, uint32_t instance) { return {type::BHAV, group, instance, 0}; }

TEST(CodeLibrary, CachedGettersReadTheIndex) {
    TestLot lot;
    lot.tree(kLotGroup, 0x1000, BhavAssembler("Main").instruction(2, {}, Target::returnTrue(), Target::returnTrue()));
    lot.constants(kLotGroup, 0x1001, {1, 2});
    // Three bytes are too few for the name field of a tree, so parsing this resource fails at
    // offset 0.
    lot.resource(bhavKey(kLotGroup, 0x1002), {1, 2, 3});
    LotVm l = lot.open();
    CodeLibrary& library = *l.library;
    const Behavior* tree = library.tree(kLotGroup, 0x1000);
    ASSERT_NE(tree, nullptr);
    EXPECT_EQ(tree->name, "Main");
    // The same address shows that the second call returns the stored tree and does not parse it
    // again.
    EXPECT_EQ(library.tree(kLotGroup, 0x1000), tree);
    EXPECT_EQ(library.tree(kLotGroup, 0x1003), nullptr);
    ASSERT_NE(library.constants(kLotGroup, 0x1001), nullptr);
    EXPECT_EQ(library.constants(kLotGroup, 0x1001)->constants, (std::vector<uint16_t>{1, 2}));
    // A broken resource throws each time it is asked for; nothing is stored for it.
    EXPECT_EQ(errorOf([&] { library.tree(kLotGroup, 0x1002); }), "read past end at offset 0");
    EXPECT_EQ(errorOf([&] { library.tree(kLotGroup, 0x1002); }), "read past end at offset 0");
    // A library that was given no package answers that nothing is found instead of failing.
    CodeLibrary bare;
    EXPECT_EQ(bare.tree(kLotGroup, 0x1000), nullptr);
    EXPECT_FALSE(bare.findObjdByGuid(1));
}

TEST(CodeLibrary, DefinitionIndexesFirstListedWins) {
    TestLot lot;
    // Two definitions share both the name and the GUID, so the lookups below have to choose one:
    // the one listed first.
    lot.objd(kLotGroup, 1, ObjdBuilder().name("Lamp").wordCount(64).guid(0xAA));
    lot.objd(kLotGroup + 1, 2, ObjdBuilder().name("Lamp").wordCount(64).guid(0xAA));
    // Definitions in the private group stay out of the GUID index, so 0xBB is not found.
    lot.objd(kPrivateGroup, 3, ObjdBuilder().name("Private").wordCount(64).guid(0xBB));
    lot.objd(kLotGroup, 4, ObjdBuilder().name("Sofa").wordCount(64).word(objd_word::Type, 7).word(40, 6).guid(0xCC));
    // Word 8 holds the number that ties the tiles of an object together, here 9, and 0xFFFF in
    // word 9 marks the master. The two parts after it are listed as 7 and then 6 but come back as
    // 6, 7, so the result does not follow the order of listing.
    lot.objd(kLotGroup, 5, ObjdBuilder().name("Sofa part").wordCount(64).word(8, 9).word(9, 0xFFFF));
    lot.objd(kLotGroup, 7, ObjdBuilder().name("b").wordCount(64).word(8, 9).word(9, 2));
    lot.objd(kLotGroup, 6, ObjdBuilder().name("a").wordCount(64).word(8, 9).word(9, 1));
    LotVm l = lot.open();
    CodeLibrary& library = *l.library;
    EXPECT_EQ(library.findObjdByGuid(0xAA), (ObjdRef{kLotGroup, 1}));
    EXPECT_EQ(library.findObjdByName("Lamp"), (ObjdRef{kLotGroup, 1}));
    EXPECT_FALSE(library.findObjdByGuid(0xBB));
    EXPECT_EQ(library.multiTileMaster(kLotGroup, 9), 5);
    EXPECT_EQ(library.multiTileParts(kLotGroup, 9), (std::vector<uint16_t>{6, 7}));
    EXPECT_TRUE(library.multiTileParts(kLotGroup, 10).empty());
    // Word 40 of the sofa is 6, binary 110. It shares a bit with 2 and none with 1, so the sofa
    // turns up for the first mask only.
    ASSERT_EQ(library.catalogObjds(2).size(), 1u);
    EXPECT_EQ(library.catalogObjds(2)[0].guid, 0xCCu);
    EXPECT_TRUE(library.catalogObjds(1).empty());
}

TEST(CodeLibrary, BrokenDefinitionIsReportedAndTheWalkGoesOn) {
    resetReportOnceForTesting();
    TestLot lot;
    lot.objd(kLotGroup, 1, ObjdBuilder().name("Before").wordCount(64).guid(0x1));
    // The broken definition stands between two good ones, so finding "After" proves that the walk
    // went past it.
    std::vector<uint8_t> broken(70, 0);
    broken[69] = 0x01;  // no title length fits
    broken.push_back(0x02);
    lot.resource(objdKey(kLotGroup, 2), broken);
    lot.objd(kLotGroup, 3, ObjdBuilder().name("After").wordCount(64).guid(0x3));
    LotVm l = lot.open();
    ::testing::internal::CaptureStderr();
    // The definitions are walked at this first lookup and not in open(); otherwise the report
    // would be written before the capture begins. The second lookup adds no further report.
    EXPECT_EQ(l.library->findObjdByGuid(0x3), (ObjdRef{kLotGroup, 3}));
    EXPECT_EQ(l.library->findObjdByName("Before"), (ObjdRef{kLotGroup, 1}));
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              "quolvet: object definitions (OBJD) (2140012545:2): OBJD: cannot locate the title\n");
}

TEST(CodeLibrary, TreeNames) {
    resetReportOnceForTesting();
    const ResourceKey compressed = bhavKey(kLotGroup, 0x1004);
    const ResourceKey dir{type::DIR, 0xE86B1EEF, 0x286B1F03, 0};
    const std::string longName(64, 'L');
    std::vector<test::RawEntry> entries = {
        {bhavKey(kLotGroup, 0x1000), BhavAssembler("Walk").build()},
        {bhavKey(kLotGroup, 0x1001), BhavAssembler("Walk").build()},
        {bhavKey(kLotGroup, 0x1002), BhavAssembler(longName).build()},
        {bhavKey(kLotGroup, 0x1003), test::bytesOf("Tiny")},
        {compressed, qfsCompress(std::vector<uint8_t>(80, 7))},
        {bhavKey(kLotGroup, 0x1005), BhavAssembler("Last").build()},
    };
    // The directory claims 81 bytes for data that unpacks to 80, so reading the entry fails. The
    // report names its instance in decimal: 0x1004 is 4100.
    entries.push_back({dir, test::dirBytes({{compressed, 81}})});
    LotVm l = test::openPackage(test::buildRawPackage(entries));
    CodeLibrary& library = *l.library;
    ::testing::internal::CaptureStderr();
    // The first lookup reads the names of the group, which is why the report about 0x1004 appears
    // although another tree was asked for. Of the two trees named "Walk" the first listed is
    // returned.
    EXPECT_EQ(library.treeByName(kLotGroup, "Walk"), 0x1000);
    const std::string report = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(report,
              "quolvet: behaviour trees (BHAV) (2140012545:4100): /lot/test.package: decompressed size differs from DIR\n");
    EXPECT_EQ(library.treeByName(kLotGroup, longName), 0x1002);
    EXPECT_EQ(library.treeByName(kLotGroup, "Tiny"), 0x1003);
    // This tree comes after the broken entry, so the failure ended neither the walk nor the index.
    EXPECT_EQ(library.treeByName(kLotGroup, "Last"), 0x1005);
    EXPECT_FALSE(library.treeByName(kLotGroup, "Run"));
    EXPECT_FALSE(library.treeByName(kLotGroup + 1, "Walk"));
    // A tree that is put in later takes over its name, even from a lower instance that had it
    // before.
    library.putTree(kLotGroup, 0x1009, BhavAssembler("Walk").behavior());
    EXPECT_EQ(library.treeByName(kLotGroup, "Walk"), 0x1009);
}

TEST(CodeLibrary, SemiGlobalGroupAndAttributeLabels) {
    TestLot lot;
    // The first group has two of these resources and the one at instance 1 decides. The second
    // group shows that instance 128 works when it stands alone.
    lot.glob(kLotGroup, 1, "FirstLib").glob(kLotGroup, 128, "SecondLib").glob(kLotGroup + 1, 128, "SecondLib");
    // The group of a shared library is the low 24 bits of the hash of its name under the fixed top
    // byte 0x7F.
    const uint32_t first = (nameInstanceId("FirstLib") & 0xFFFFFF) | 0x7F000000;
    // Four strings are added but three are counted: the one added with 2 as its second argument is
    // left out.
    lot.strings(first, 256, test::StringTableBuilder().add("a").add("b").add("c", 2).add("d"));
    LotVm l = lot.open();
    CodeLibrary& library = *l.library;
    EXPECT_EQ(library.semiGlobalGroup(kLotGroup), first);
    EXPECT_EQ(library.semiGlobalGroup(kLotGroup + 1), (nameInstanceId("SecondLib") & 0xFFFFFF) | 0x7F000000);
    // Zero means that the group names no shared library.
    EXPECT_EQ(library.semiGlobalGroup(kLotGroup + 2), 0u);
    EXPECT_EQ(library.attributeLabelCount(first), 3u);
    EXPECT_EQ(library.attributeLabelCount(kLotGroup), 0u);
}

TEST(CodeLibrary, BrokenInteractionTableIsReportedAndNull) {
    resetReportOnceForTesting();
    TestLot lot;
    lot.resource({type::TTAB, kLotGroup, 5, 0}, std::vector<uint8_t>(10, 0));
    LotVm l = lot.open();
    ::testing::internal::CaptureStderr();
    // Unlike tree(), which throws for broken data, this getter returns null. The second call
    // returns null as well and writes no second report.
    EXPECT_EQ(l.library->interactionTable(kLotGroup, 5), nullptr);
    EXPECT_EQ(l.library->interactionTable(kLotGroup, 5), nullptr);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              "quolvet: interactions (TTAB) (2140012545:5): read past end at offset 0\n");
}

TEST(CodeLibrary, InstalledPackageGroupReplacesAndIsReadOnce) {
    TestLot lot;
    lot.objd(kLotGroup, 1, ObjdBuilder().name("Lamp").wordCount(64).guid(0xAA));
    LotVm l = lot.open();
    test::TempDir dir;
    const std::filesystem::path path = dir / "private.package";
    test::writePackage(path, {
                                 {objdKey(kPrivateGroup, 0x40), ObjdBuilder().name("My lamp").wordCount(64).guid(0xAA).build()},
                                 {bhavKey(kPrivateGroup, 0x1000), BhavAssembler("Own").build()},
                             });
    DbpfPackage package(path);
    CodeLibrary& library = *l.library;
    const uint32_t group = 0xFE000001;
    // The result lists the instances of the installed definitions, without the tree at 0x1000.
    EXPECT_EQ(library.installPackageGroup(group, package), (std::vector<uint16_t>{0x40}));
    EXPECT_EQ(library.findObjdByGuid(0xAA), (ObjdRef{group, 0x40}));
    EXPECT_EQ(library.treeByName(group, "Own"), 0x1000);
    EXPECT_NE(library.tree(group, 0x1000), nullptr);
    EXPECT_EQ(library.semiGlobalGroup(group), 0u);
    const Behavior* own = library.tree(group, 0x1000);
    // Installing the same group again gives the same list. The unchanged address below shows that
    // pointers from the first call stay current.
    EXPECT_EQ(library.installPackageGroup(group, package), (std::vector<uint16_t>{0x40}));
    EXPECT_EQ(library.tree(group, 0x1000), own);  // not read and put again
}

TEST(CodeLibrary, FallbackIsAskedOncePerUnknownGuidAndNeverForZero) {
    CodeLibrary library;
    std::vector<uint32_t> asked;
    // The fallback names a definition that it never puts into the library. That separates its
    // answer, which is passed on once, from what the index itself knows.
    library.setGuidFallback([&](CodeLibrary&, uint32_t guid) -> std::optional<ObjdRef> {
        asked.push_back(guid);
        return guid == 0x51 ? std::optional<ObjdRef>(ObjdRef{1, 2}) : std::nullopt;
    });
    EXPECT_FALSE(library.findObjdByGuid(0));
    EXPECT_FALSE(library.findObjdByGuid(0x50));
    EXPECT_FALSE(library.findObjdByGuid(0x50));
    EXPECT_EQ(library.findObjdByGuid(0x51), (ObjdRef{1, 2}));
    EXPECT_FALSE(library.findObjdByGuid(0x51));  // it installed nothing
    // Five lookups lead to two questions: zero is never passed on, and a repeated GUID is not
    // asked about again, whether the first answer was empty or not.
    EXPECT_EQ(asked, (std::vector<uint32_t>{0x50, 0x51}));
}

TEST(CodeLibrary, AnEmptyCharacterFolderIsScannedAgain) {
    CodeLibrary library;
    test::TempDir dir;
    test::writePackage(dir / "Broken.package", {});
    // Cut to 10 bytes, the file no longer reads as a package, so the first scan finds no character
    // at all.
    std::filesystem::resize_file(dir / "Broken.package", 10);
    const auto pathOf = useCharacterFiles(library, dir.path());
    resetReportOnceForTesting();
    ::testing::internal::CaptureStderr();
    EXPECT_TRUE(pathOf(0x5001).empty());
    ::testing::internal::GetCapturedStderr();
    // The file appears after a scan that found nothing. If that empty result were kept, the path
    // below would stay empty for good.
    test::writePackage(dir / "Tavi_Two.package",
                       {{objdKey(kPrivateGroup, 0x80), ObjdBuilder().name("Two").wordCount(64).guid(0x5001).build()}});
    EXPECT_EQ(pathOf(0x5001), dir / "Tavi_Two.package");
}

TEST(CodeLibrary, CharacterFilesAreAskedOncePerGuid) {
    TestLot lot;
    LotVm l = lot.open();
    test::TempDir dir;
    test::writePackage(dir / "Tavi_One.package",
                       {{objdKey(kPrivateGroup, 0x80), ObjdBuilder().name("One").wordCount(64).guid(0x5001).build()}});
    test::writePackage(dir / "notes.txt", {});
    // This call does two things: it returns the lookup from GUID to path, and it makes
    // findObjdByGuid load a character from the folder when the library does not know the GUID.
    const auto pathOf = useCharacterFiles(*l.library, dir.path());
    EXPECT_EQ(pathOf(0x5001), dir / "Tavi_One.package");
    EXPECT_TRUE(pathOf(0x5002).empty());
    const std::optional<ObjdRef> ref = l.library->findObjdByGuid(0x5001);
    ASSERT_TRUE(ref);
    // The group comes from the file name without its extension: the low 24 bits of its hash under
    // the top byte 0xFE.
    EXPECT_EQ(ref->group, (nameInstanceId("Tavi_One") & 0xFFFFFF) | 0xFE000000);
    EXPECT_EQ(l.library->objd(ref->group, ref->instance)->name, "One");
    EXPECT_FALSE(l.library->findObjdByGuid(0x5002));
    EXPECT_FALSE(l.library->findObjdByGuid(0x5002));
}

}  // namespace
}  // namespace qvt::vm::testing

namespace qvt::vm::testing {
namespace {

// tree() hands out plain pointers, so putTree must keep the old record alive and place the new one
// elsewhere. Overwriting in place would change the name seen through the old pointer.
TEST(CodeLibrary, ReplacedRecordsOutliveTheirReplacement) {
    CodeLibrary library;
    library.putTree(kLotGroup, 0x1000, BhavAssembler("Old").behavior());
    const Behavior* old = library.tree(kLotGroup, 0x1000);
    library.putTree(kLotGroup, 0x1000, BhavAssembler("New").behavior());
    EXPECT_EQ(library.tree(kLotGroup, 0x1000)->name, "New");
    EXPECT_EQ(old->name, "Old");  // a frame still running it reads valid memory
}

}  // namespace
}  // namespace qvt::vm::testing
