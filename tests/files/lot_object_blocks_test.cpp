/*
 * Assembles object and person blocks from a spec, runs them through the scanners and rewriters,
 * and scans or reads the result again. The scanners return offsets into the block they were given,
 * and the placement and rebase functions take that scan result together with the bytes, so the two
 * must belong together. A block counts as mirrored when its first child repeats the placement of
 * the object itself. The last test looks blocks up by child name across several packages on disk.
 */
#include "files/lot_object_blocks.h"

#include <gtest/gtest.h>

#include <cstring>

#include "res/byte_writer.h"
#include "res/warn_once.h"
#include "tests/support/package_builder.h"
#include "tests/support/person_block_builder.h"
#include "tests/support/temp_dir.h"

namespace qvt {
namespace {

// The two transforms differ in each translation component and in the rotation, so a partly written
// placement cannot pass for either one.
const Transform28 kPlaced{{10.5f, 3.5f, 1.25f}, {0, 0, 0.70710677f, 0.70710677f}};
const Transform28 kMoved{{12.5f, 4.5f, 1.5f}, {0, 0, 0, 1}};

// The first child has the same transform as the placement, which makes the block mirrored by
// default; tests that need an unmirrored one change transforms[0].
test::ObjectBlockSpec objectSpec(uint32_t version, uint32_t personVersion = 0) {
    test::ObjectBlockSpec spec;
    spec.classes = test::objectClasses(version, personVersion);
    spec.headerText = "chair";
    spec.groups = {{"chair", 12, {{"wood", "frame"}, {"cloth", "seat"}}}, {"second", 12, {}}};
    spec.placement = kPlaced;
    spec.transforms = {{"chair_objt", kPlaced}, {"leg", {}}};
    spec.entries = {{"a", "b", 1}};
    return spec;
}

// Compares bits, not float values: 0 and -0 count as different, which suits code that has to copy
// placements unchanged.
bool sameTransform(const Transform28& a, const Transform28& b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

TEST(ObjectBlocks, ScannersAcrossVersionsAndShapes) {
    struct Case {
        const char* what;
        std::vector<uint8_t> block;
        bool objectOk;
        bool mirrored;
        bool personOk;
    };
    test::ObjectBlockSpec unmirrored = objectSpec(17);
    unmirrored.transforms[0].transform = kMoved;
    test::ObjectBlockSpec ninth = objectSpec(17);
    // Eight extra classes in front push the rest of the chain back by eight places, and the
    // scanner then no longer accepts the block.
    ninth.classes.insert(ninth.classes.begin(), 8, ClassHeader{1, 1, "cBase"});
    const std::vector<uint8_t> whole = test::objectBlock(objectSpec(17));
    const uint64_t placement = scanObjectBlock(whole).placementOffset;
    // The placement takes 28 bytes and the child count 4, so a cut at 30 leaves half of the count.
    std::vector<uint8_t> cut(whole.begin(), whole.begin() + static_cast<ptrdiff_t>(placement + 30));
    // "chair_objt" takes 11 bytes after the placement and the child count.
    std::vector<uint8_t> short28(whole.begin(), whole.begin() + static_cast<ptrdiff_t>(placement + 32 + 11 + 27));
    // A person block also passes the object scanner, while the plain object blocks fail the person
    // scanner. Code that must tell them apart has to ask scanPersonBlock.
    const std::vector<uint8_t> person = test::personBlock(objectSpec(17, 16), {}).bytes;
    for (const Case& c : std::vector<Case>{
             {"version 17", test::objectBlock(objectSpec(17)), true, true, false},
             {"version 16", test::objectBlock(objectSpec(16)), true, true, false},
             {"version 15", test::objectBlock(objectSpec(15)), true, true, false},
             {"version 14", test::objectBlock(objectSpec(14)), false, false, false},
             {"version 18", test::objectBlock(objectSpec(18)), false, false, false},
             {"child moved", test::objectBlock(unmirrored), true, false, false},
             {"cObject ninth", test::objectBlock(ninth), false, false, false},
             {"cut in the child count", cut, false, false, false},
             {"no room for the mirror", short28, true, false, false},
             {"header only", std::vector<uint8_t>(60, 0), false, false, false},
             {"person", person, true, true, true}}) {
        SCOPED_TRACE(c.what);
        const ObjectBlockInfo object = scanObjectBlock(c.block);
        EXPECT_EQ(object.ok, c.objectOk);
        // Zero can stand for "no mirror" because real offsets lie behind the 64-byte header.
        EXPECT_EQ(object.mirrorOffset != 0, c.mirrored);
        if (object.ok) {
            EXPECT_EQ(object.childName, "chair_objt");
            EXPECT_TRUE(sameTransform(readTransformAt(c.block, object.placementOffset), kPlaced));
        }
        const PersonTemplateInfo info = scanPersonBlock(c.block);
        EXPECT_EQ(info.ok, c.personOk);
        if (info.ok) {
            EXPECT_EQ(info.secondChildName, "leg");
        }
    }
}

TEST(ObjectBlocks, PlacementWritesBothTransformsOfAMirroredBlock) {
    std::vector<uint8_t> block = bareObjectBlock("chair", "chair_objt");
    const ObjectBlockInfo info = scanObjectBlock(block);
    ASSERT_TRUE(info.ok);
    ASSERT_NE(info.mirrorOffset, 0u);
    // Writing just one of the two copies would leave a block that no longer scans as mirrored.
    writePlacement(block, info, kMoved);
    EXPECT_TRUE(sameTransform(readTransformAt(block, info.placementOffset), kMoved));
    EXPECT_TRUE(sameTransform(readTransformAt(block, info.mirrorOffset), kMoved));
    // 27 bytes remain, one short of a transform. The second offset lies past the end, where a
    // check that subtracts the offset from the size would wrap around.
    EXPECT_THROW(readTransformAt(block, block.size() - 27), FormatError);
    EXPECT_THROW(readTransformAt(block, block.size() + 5), FormatError);

    const std::vector<uint8_t> bare = bareObjectBlock("", "x_objt");
    const ObjectBlockInfo noModel = scanObjectBlock(bare);
    ASSERT_TRUE(noModel.ok);
    EXPECT_EQ(loadU32(bare.data() + 64 + 8 + 8 + 1), 0u);  // no material entry
    EXPECT_EQ(noModel.childName, "x_objt");
}

TEST(ObjectBlocks, MaterialOverridesReplaceTheList) {
    const std::vector<uint8_t> block = test::objectBlock(objectSpec(17));
    // Overrides are given as key and value, while the properties read back below expose value and
    // key as named fields. Frame comes out before seat although seat is passed first.
    const auto rewritten = rewriteMaterialOverrides(block, {{"seat", "red"}, {"frame", "oak"}});
    ASSERT_TRUE(rewritten);
    ByteReader reader(*rewritten);
    // The body can be read only from behind the 64-byte header and the class chain, and
    // readObjectBody has to be told the version, here the 17 the block was built with.
    reader.seek(64);
    readClassChain(reader);
    const ObjectBody body = readObjectBody(reader, 17);
    EXPECT_EQ(body.headerText, "chair");
    ASSERT_EQ(body.properties.size(), 2u);
    EXPECT_EQ(body.properties[0].value, "oak");
    EXPECT_EQ(body.properties[0].key, "frame");
    EXPECT_EQ(body.properties[1].value, "red");
    EXPECT_TRUE(sameTransform(*body.placement, kPlaced));
    EXPECT_TRUE(scanObjectBlock(*rewritten).ok);

    // An empty list is a valid request and gives a block without overrides; the empty optional is
    // kept for blocks that cannot be rewritten, such as those with an empty header text.
    const auto none = rewriteMaterialOverrides(block, {});
    ASSERT_TRUE(none);
    EXPECT_TRUE(scanObjectBlock(*none).ok);

    test::ObjectBlockSpec unnamed = objectSpec(17);
    unnamed.headerText.clear();
    EXPECT_FALSE(rewriteMaterialOverrides(test::objectBlock(unnamed), {{"a", "b"}}));
    EXPECT_FALSE(rewriteMaterialOverrides(test::objectBlock(objectSpec(14)), {{"a", "b"}}));
    EXPECT_FALSE(rewriteMaterialOverrides(std::vector<uint8_t>(70, 0), {{"a", "b"}}));
}

// The first 12 of the 28 bytes are the translation; the rebase test slices them off to search for
// translations alone.
std::vector<uint8_t> transformBytes(const Transform28& t) {
    std::vector<uint8_t> out;
    test::appendTransform(out, t);
    return out;
}

// Tries each byte offset, since strings of varying length leave the transforms unaligned.
// Overlapping matches count separately. Adding the run's size to i, instead of subtracting it from
// the total, keeps the bound right when the run is longer than the data.
size_t countRuns(const std::vector<uint8_t>& bytes, const std::vector<uint8_t>& run, size_t from) {
    size_t n = 0;
    for (size_t i = from; i + run.size() <= bytes.size(); ++i)
        if (std::equal(run.begin(), run.end(), bytes.begin() + static_cast<ptrdiff_t>(i))) ++n;
    return n;
}

TEST(ObjectBlocks, RebaseReplacesThePlacementWhereverItStands) {
    struct Case {
        const char* what;
        Transform28 old;
        size_t oldPlacementsLeft;    // copies of the old placement left in the rest
        bool translationsReplaced;
    };
    const Transform28 zeroTranslation{{0, 0, 0}, {0, 0, 0.70710677f, 0.70710677f}};
    // A zero translation is just 12 zero bytes and cannot be told from other zeros, so it is left
    // alone while full placements are still replaced. The identity is left even as a full
    // placement: the second child's copy and the tail's make the 2.
    for (const Case& c : {Case{"placed", kPlaced, 0, true}, Case{"at the origin", zeroTranslation, 0, false},
                          Case{"identity", Transform28{}, 2, false}}) {
        SCOPED_TRACE(c.what);
        test::ObjectBlockSpec spec = objectSpec(17, 16);
        spec.placement = c.old;
        spec.transforms = {{"template_objt", c.old}, {"auskel", c.old}};
        test::PersonBodySpec body;
        body.tail = transformBytes(c.old);  // one more copy after the requests
        std::vector<uint8_t> translation(body.tail.begin(), body.tail.begin() + 12);
        body.tail.insert(body.tail.end(), translation.begin(), translation.end());
        // These 16 closing zeros are the sample of unrelated data that the zero translation cases
        // check at the end.
        body.tail.insert(body.tail.end(), 16, 0);
        const std::vector<uint8_t> tmpl = test::personBlock(spec, body).bytes;
        const PersonTemplateInfo info = scanPersonBlock(tmpl);
        ASSERT_TRUE(info.ok);

        const std::vector<uint8_t> rebased = rebasePersonBlock(tmpl, info, "Tavi_objt", kMoved);
        const PersonTemplateInfo after = scanPersonBlock(rebased);
        ASSERT_TRUE(after.ok);
        EXPECT_EQ(after.secondChildName, "auskel");
        EXPECT_TRUE(sameTransform(readTransformAt(rebased, after.placementOffset), kMoved));
        const ObjectBlockInfo object = scanObjectBlock(rebased);
        EXPECT_EQ(object.childName, "Tavi_objt");
        EXPECT_NE(object.mirrorOffset, 0u);
        // Material pairs are gone: the list keeps its entries with no pairs.
        ByteReader reader(rebased);
        // The offset comes from the template's scan and still fits the rebased block, so nothing
        // in front of the list may change its length.
        reader.seek(info.listOffset);
        EXPECT_EQ(reader.readU32(), 2u);
        reader.readVarString();
        reader.readU32();
        EXPECT_EQ(reader.readU32(), 0u);

        const std::vector<uint8_t> old = transformBytes(c.old);
        // The search starts at the second child because the object's own placement and the first
        // child lie before it and were checked through the scanners.
        EXPECT_EQ(countRuns(rebased, old, after.secondChildOffset), c.oldPlacementsLeft);
        const std::vector<uint8_t> oldTranslation(old.begin(), old.begin() + 12);
        const std::vector<uint8_t> now = transformBytes(kMoved);
        const std::vector<uint8_t> newTranslation(now.begin(), now.begin() + 12);
        const size_t moved = countRuns(rebased, newTranslation, after.secondChildOffset);
        if (c.translationsReplaced) {
            EXPECT_EQ(countRuns(rebased, oldTranslation, after.secondChildOffset), 0u);
            EXPECT_EQ(moved, 3u);  // the second child's, the tail's placement and its lone translation
        } else {
            // Runs of zeros elsewhere in the body stay zeros.
            EXPECT_EQ(countRuns(rebased, std::vector<uint8_t>(16, 0), rebased.size() - 16), 1u);
        }
        std::vector<uint8_t> cut = tmpl;
        // Ends 10 bytes into the placement while info still describes the full block, so the
        // function must check bounds itself and not rely on info.ok.
        cut.resize(info.placementOffset + 10);
        EXPECT_THROW(rebasePersonBlock(cut, info, "x", kMoved), FormatError);
    }
}

TEST(ObjectBlocks, RoutingAggregates) {
    const std::vector<uint8_t> plain = defaultRoutingAggregate();
    EXPECT_EQ(plain.size(), 110u);
    EXPECT_TRUE(isPlainRoutingAggregate(plain));
    std::vector<uint8_t> busy = plain;
    busy.back() = 1;
    EXPECT_FALSE(isPlainRoutingAggregate(busy));
    // Without its last 12 bytes the aggregate is merely not plain and gives false; the 70 zero
    // bytes below cannot be read as one at all and throw.
    std::vector<uint8_t> bare(plain.begin(), plain.end() - 12);
    EXPECT_FALSE(isPlainRoutingAggregate(bare));
    EXPECT_THROW(isPlainRoutingAggregate(std::vector<uint8_t>(70, 0)), FormatError);
}

TEST(ObjectBlocks, SkeletonNames) {
    // The values stand on both sides of each change: 16 and up, 15 down to 3, 2 alone, then 1 and
    // everything tested below it, negatives included.
    const std::pair<int16_t, const char*> cases[] = {{51, "auskel"}, {16, "auskel"}, {15, "cuskel"}, {3, "cuskel"},
                                                     {2, "puskel"},  {1, "buskel"},  {0, "buskel"},  {-4, "buskel"}};
    for (const auto& [stage, name] : cases) EXPECT_EQ(skeletonNameForLifeStage(stage), name) << stage;
}

TEST(ObjectBlocks, TemplatesTakeTheFirstBlockOfAName) {
    resetReportOnceForTesting();
    test::TempDir dir;
    test::ObjectBlockSpec other = objectSpec(17);
    other.headerText = "other";
    const std::vector<uint8_t> first = test::objectBlock(objectSpec(17));
    const std::vector<uint8_t> person = test::personBlock(objectSpec(17, 16), {}).bytes;
    const auto a = test::writePackage(dir / "a.package", {{{kObjectBlockType, 1, 1, 0}, first},
                                                          {{kObjectBlockType, 1, 2, 0}, person}});
    const auto b = test::writePackage(dir / "b.package", {{{kObjectBlockType, 1, 1, 0}, test::objectBlock(other)}});
    const auto broken = dir.write("broken.package", "not a package");
    // Order decides: a and b both hold a "chair_objt" block under the same key, and a comes first.
    // The unreadable package in front must not stop the search.
    ShippedLotTemplates templates({broken, a, b});
    // Capture starts after construction and still sees the report, so the packages are opened by
    // the lookups and not by the constructor.
    testing::internal::CaptureStderr();
    ASSERT_NE(templates.findObject("chair_objt"), nullptr);
    EXPECT_EQ(*templates.findObject("chair_objt"), first);
    ASSERT_NE(templates.findPerson("leg"), nullptr);
    EXPECT_EQ(*templates.findPerson("leg"), person);
    // Objects are found by their first child's name, persons by their second, so a person's first
    // child name finds nothing here.
    EXPECT_EQ(templates.findPerson("chair_objt"), nullptr);
    EXPECT_EQ(templates.findObject("missing"), nullptr);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("person templates"), std::string::npos);
}

}  // namespace
}  // namespace qvt
