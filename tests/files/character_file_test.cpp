/*
 * Builds small character packages in memory, reads them back with readCharacterFile and compares
 * the fields, the fallbacks for absent parts and the exact error texts. The usual path is a
 * CharacterSpec, turned into resources by characterResources, stored by readFrom and parsed from
 * there. Tests about the OBJD alone skip the spec and hand readFrom raw resources. No state passes
 * between tests, since readFrom makes a new MemoryFiles for each call.
 */
#include "files/character_file.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "res/dbpf_package.h"
#include "res/resource_writers.h"
#include "tests/support/error_text.h"
#include "tests/support/neighborhood_builder.h"
#include "tests/support/object_definition_builder.h"

namespace qvt::hood {
namespace {

// The keys share group 1 and differ in instance, so a part resolved through the wrong index shows
// up as a different key.
const ResourceKey kSkeleton{0x9B73448C, 1, 2, 0};
const ResourceKey kTop{0xEBCF3E27, 1, 3, 0};
const ResourceKey kBottom{0xEBCF3E27, 1, 4, 0};

// The path is fixed, which is why the tests can expect "/mem/c.package" as packagePath.
CharacterFile readFrom(const std::vector<test::PackageResource>& resources) {
    auto files = std::make_shared<MemoryFiles>();
    test::putPackage(*files, "/mem/c.package", resources);
    return readCharacterFile("/mem/c.package", files);
}

TEST(CharacterFile, ReadsNamesPropertiesAndOutfits) {
    test::CharacterSpec spec;
    spec.guid = 0x12345678;
    spec.objectName = "Tavi - Ana";
    spec.firstName = "Ana";
    spec.lastName = "Lima";
    spec.description = "likes books";
    spec.partKeys = {kSkeleton, kTop, kBottom};
    spec.properties["skeletonkeyidx"] = "0";
    // The numbers in braces index partKeys: 1 and 2 become kTop and kBottom in outfitLists. The
    // second outfit has no parts and must still produce an entry with an empty list.
    spec.outfit(0, 0x10, {1, 2}).outfit(1, 0x20, {});
    const CharacterFile c = readFrom(test::characterResources(spec));
    EXPECT_EQ(c.packagePath, "/mem/c.package");
    EXPECT_EQ(c.guid, 0x12345678u);
    EXPECT_EQ(c.objectName, "Tavi - Ana");
    EXPECT_EQ(c.firstName, "Ana");
    EXPECT_EQ(c.lastName, "Lima");
    EXPECT_EQ(c.description, "likes books");
    EXPECT_EQ(c.properties, spec.properties);
    EXPECT_EQ(c.partKeys, spec.partKeys);
    EXPECT_EQ(c.outfitLists, (std::vector<OutfitList>{{0x10, {kTop, kBottom}}, {0x20, {}}}));
    EXPECT_EQ(c.skeletonKey, kSkeleton);
}

TEST(CharacterFile, AnObjdAloneGivesPathGuidAndName) {
    test::CharacterSpec spec;
    spec.guid = 0xABCD0001;
    spec.withAged = false;
    // Comparing against a whole CharacterFile also proves that the fields not set here keep their
    // defaults when the OBJD is the sole source. "Tavi" is the name the spec carries unless a test
    // sets one.
    CharacterFile expected;
    expected.packagePath = "/mem/c.package";
    expected.guid = 0xABCD0001;
    expected.objectName = "Tavi";
    EXPECT_EQ(readFrom(test::characterResources(spec)), expected);
}

TEST(CharacterFile, GuidHalvesNeedTheirWords) {
    const auto guidOf = [](test::ObjdBuilder objd) { return readFrom({{{type::OBJD, 1, 1, 0}, objd.build()}}).guid; };
    EXPECT_EQ(guidOf(test::ObjdBuilder().guid(0xABCD1234)), 0xABCD1234u);
    // Word 12 is the last of 13 here, so the low half is present and the high half counts as zero.
    EXPECT_EQ(guidOf(test::ObjdBuilder().word(12, 0x1234)), 0x1234u);  // 13 words
    // Twelve words end at index 11, before the low half, so the guid stays 0 instead of raising an
    // error.
    EXPECT_EQ(guidOf(test::ObjdBuilder().wordCount(12)), 0u);
}

TEST(CharacterFile, TheFirstObjdCounts) {
    const CharacterFile c = readFrom({{{type::OBJD, 1, 1, 0}, test::ObjdBuilder().name("first").wordCount(20).guid(1).build()},
                                      {{type::OBJD, 1, 2, 0}, test::ObjdBuilder().name("second").wordCount(20).guid(2).build()}});
    EXPECT_EQ(c.objectName, "first");
    EXPECT_EQ(c.guid, 1u);
}

TEST(CharacterFile, SkeletonKeyIndex) {
    struct Case {
        const char* index;  // null: no field
        std::optional<ResourceKey> key;
    };
    // With two part keys the valid indexes are 0 and 1, so "2" is the first one past the end. A
    // bad, absent or non-numeric index leaves the key unset and does not make the read fail.
    const Case cases[] = {{"1", kTop}, {"2", std::nullopt}, {nullptr, std::nullopt}, {"x", std::nullopt}};
    for (const Case& c : cases) {
        test::CharacterSpec spec;
        spec.partKeys = {kSkeleton, kTop};
        if (c.index) spec.properties["skeletonkeyidx"] = c.index;
        EXPECT_EQ(readFrom(test::characterResources(spec)).skeletonKey, c.key) << (c.index ? c.index : "none");
    }
}

TEST(CharacterFile, Errors) {
    // The default single key makes 0 the one valid part index in the cases below.
    const auto withProperties = [](PropertySet properties, std::vector<ResourceKey> keys = {kTop}) {
        test::CharacterSpec spec;
        spec.properties = std::move(properties);
        spec.partKeys = std::move(keys);
        return test::characterResources(spec);
    };
    struct Case {
        std::vector<test::PackageResource> resources;
        std::string error;
    };
    // An le entry that is absent reads as 4294967295: with ls0 at 2 and just le0_0 given, the
    // second part fails with that index. The same happens with ls0 at 4000000000, so a huge part
    // count stops at its first absent entry.
    const Case cases[] = {
        {{{{type::CTSS, 1, 1, 0}, writeStringTable({"a"})}}, "character: no OBJD"},
        {withProperties({{"listcnt", "1"}, {"ls0", "2"}, {"le0_0", "0"}}),
         "character: outfit part index 4294967295 outside the 3IDR"},
        {withProperties({{"listcnt", "1"}, {"ls0", "1"}, {"le0_0", "1"}}), "character: outfit part index 1 outside the 3IDR"},
        // A damaged count is refused before any list is made.
        {withProperties({{"listcnt", "4294967295"}}), "character: bad list count 4294967295"},
        {withProperties({{"listcnt", "3"}, {"a", ""}}), "character: bad list count 3"},
        {withProperties({{"listcnt", "1"}, {"ls0", "4000000000"}, {"le0_0", "0"}}),
         "character: outfit part index 4294967295 outside the 3IDR"},
    };
    // Damaged contents raise FormatError, while a package that cannot be opened raises DbpfError,
    // so the two are caught by type as well as by text.
    for (const Case& c : cases) EXPECT_EQ(test::errorText<FormatError>([&] { readFrom(c.resources); }), c.error);
    EXPECT_EQ(test::errorText<DbpfError>([] { readCharacterFile("/nonexistent/c.package", std::make_shared<MemoryFiles>()); }),
              "cannot open /nonexistent/c.package: No such file or directory");
}

TEST(CharacterFile, LifeStageNames) {
    EXPECT_EQ(lifeStageName(1), "baby");
    EXPECT_EQ(lifeStageName(19), "adult");
    EXPECT_EQ(lifeStageName(51), "elder");
    // A number without a stage gives "?" and no error.
    EXPECT_EQ(lifeStageName(4), "?");
}

}  // namespace
}  // namespace qvt::hood
