// The build catalog: what its property sets keep and drop, the order of its lists, its
// localised texts, brush masks and script records, its cache and its lookups.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lot/house/build_catalog.h"
#include "modes/rules/build_mode_catalog.h"
#include "modes/rules/catalog_routing.h"
#include "modes/rules/catalog_script.h"
#include "res/qfs.h"
#include "res/resource_index.h"
#include "res/resource_key.h"
#include "res/string_table.h"
#include "res/warn_once.h"
#include "tests/support/package_builder.h"
#include "tests/support/string_table_builder.h"
#include "tests/support/temp_dir.h"

namespace qvt {
namespace {

// These keys must equal the ones the catalog reader looks up. A resource stored under another type
// or group is not found, and the list or mask it should fill stays empty.
constexpr uint32_t kPaintType = 0x4DCADB7E;
constexpr uint32_t kRoofPatternType = 0xACA8EA06;
constexpr uint32_t kMaskType = 0x856DDBAC;
constexpr uint32_t kMaskGroup = 0x4B72DA28;

// Writes each value as an AnyString, numbers and flags included, so the reader has to convert the
// text itself. Nothing is escaped: a key or value holding <, & or a quote would break the XML.
std::vector<uint8_t> xml(std::initializer_list<std::pair<const char*, const char*>> items) {
    std::string text = "<cGZPropertySetString>\n";
    for (const auto& [key, value] : items) text += std::string("  <AnyString key=\"") + key + "\">" + value + "</AnyString>\n";
    text += "</cGZPropertySetString>\n";
    return test::bytesOf(text);
}

// A grey TGA: an id field of `idLength` bytes, then side x side pixels of value x + y.
std::vector<uint8_t> tga(int side, int bits, uint8_t idLength) {
    // The 18-byte TGA header and the id field start as zeros, so only the fields that matter are
    // set below and the pixels are appended after them.
    std::vector<uint8_t> b(18 + idLength, 0);
    b[0] = idLength;
    // Image type 3 is uncompressed greyscale.
    b[2] = 3;
    // Width and height are 16-bit little-endian fields, low byte first; the image is square, so
    // the height repeats the width's two bytes.
    b[12] = static_cast<uint8_t>(side);
    b[13] = static_cast<uint8_t>(side >> 8);
    b[14] = b[12];
    b[15] = b[13];
    b[16] = static_cast<uint8_t>(bits);
    // Here x counts bytes and not pixels: a row of 32 pixels at 16 bits has 64 bytes. The largest
    // sum these tests make is 63 + 63 = 126, so no value wraps.
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side * bits / 8; ++x) b.push_back(static_cast<uint8_t>(x + y));
    return b;
}

// Builds a small game tree on disk and the index over it. A second open() in one test replaces
// index_, so a reference returned by the first one dangles from then on; a catalog read from it is
// a value and stays usable.
class BuildCatalogRead : public ::testing::Test {
protected:
    // The record of what was already reported outlives a test. Without the reset, a report made by
    // one test could be missing from the stderr another one captures.
    void SetUp() override { resetReportOnceForTesting(); }
    void TearDown() override { resetReportOnceForTesting(); }

    // Text/Build.package and the scripts under "Res", and a package of the resources.
    ResourceIndex& open(std::vector<test::PackageResource> resources, bool withScripts = true) {
        std::vector<std::filesystem::path> paths;
        if (withScripts) {
            test::StringTableBuilder stairs, arches, roofs;
            // Texts come in triples of price, name and description, and a catalogtextindex n
            // starts at entry 3n. Index 1 therefore reads entries 3 to 5: 12, "Escada", "Uma
            // escada".
            for (const char* t : {"0", "-", "-", "12", "Escada", "Uma escada"}) stairs.add(t, uiLanguageCode());
            // Language 1 has four triples against the two of the UI language, so index 3 (entries
            // 9 to 11) exists only here, with the price 5.
            for (const char* t : {"0", "-", "-", "0", "-", "-", "0", "-", "-", "5", "", ""}) stairs.add(t, 1);
            for (const char* t : {"30", "Arco", "Um arco"}) arches.add(t, uiLanguageCode());
            for (const char* t : {"0", "-", "-", "250", "Trapeira", "Uma trapeira"}) roofs.add(t, uiLanguageCode());
            // The STR# instance ties a table to its kind of record: 139 to the stairs, 140 to the
            // roofs and 143 to the fence arches.
            paths.push_back(test::writePackage(dir_ / "Res" / "Text" / "Build.package",
                                               {{{type::STR, 1, 139, 0}, stairs.build()},
                                                {{type::STR, 1, 140, 0}, roofs.build()},
                                                {{type::STR, 1, 143, 0}, arches.build()}}));
            // Record 4 mixes the accepted forms: the part name in capitals, and GUIDs in
            // hexadecimal with and without 0x, so 00abc is 0xABC. Its last objectid has no value
            // and must leave the step GUID 0x1234 as it was.
            dir_.write("Res/Catalog/Scripts/modularstairs.txt",
                       "modularStairs 4\n  objectid STEP 0x00001234\n  objectid landing 00abc\n  objectid step\n"
                       "  catalogtextindex 1\n"
                       "MODULARSTAIRS 5 # no index: dropped\n  objectid topstep 1\n"
                       "modularStairs 6\n  catalogtextindex 3\n");
            // Arch 3 has no text index and is still kept, with an empty name, whereas a staircase
            // without one is dropped.
            dir_.write("Res/Catalog/Scripts/fencearches.txt",
                       "fenceArch 2\n  archCenterModel \"arch center\"\n  catalogTextIndex 0\nfenceArch 3\n");
            // The mantle keeps its whole quoted text, spaces included, unlike the arch's centre
            // model. The index 4000000000 is above the largest signed 32-bit value, 2147483647.
            dir_.write("Res/Catalog/Scripts/fireplaces.txt",
                       "fireplace 1\n  mantle \"Fireplace - Brick Mantle\"\n  catalogtextindex 4000000000\n");
            // Of the two numbers after thumbnailResource the second is the instance, here 0x2A.
            dir_.write("Res/Catalog/Scripts/roofs.txt",
                       "roof 7\n  catalogtextindex 1\n  defaultRoofPattern \"slate\"\n  thumbnailResource 1 0x2A\n"
                       "roof 1\n");
        }
        paths.push_back(test::writePackage(dir_ / "Res" / "sets.package", resources));
        index_ = std::make_unique<ResourceIndex>(paths, nullptr);
        return *index_;
    }

    // Declared before index_ and so destroyed after it: the files outlive the index that was built
    // over them.
    test::TempDir dir_;
    std::unique_ptr<ResourceIndex> index_;
};

TEST_F(BuildCatalogRead, PropertySetsAreKeptByTheirTestsAndSortedByCostThenName) {
    // Entry 0 is the name and entry 1 the description. Floor 13 points at this table through its
    // group 9 and id 77.
    test::StringTableBuilder names;
    names.add("Piso Bonito", uiLanguageCode()).add("", uiLanguageCode());
    // Each set that must go fails in its own way: floor 0x20 by its hexadecimal GUID, 14 by its
    // missing material, 15 as deprecated, 16 as hidden from the catalog, 17 because "Wall" is not
    // "wall", fence 22 without a rail, paint 31 without a texture. The roof pattern 0x42 has a
    // hexadecimal GUID and no name.
    const ResourceIndex& index = open({
        {{kPatternMaterialType, 1, 1, 0}, xml({{"type", "floor"}, {"guid", "11"}, {"material", "m1"}, {"cost", "5"}, {"name", "b"}})},
        {{kPatternMaterialType, 1, 2, 0}, xml({{"type", "floor"}, {"guid", "12"}, {"material", "m2"}, {"cost", "3"}, {"name", "c"}})},
        {{kPatternMaterialType, 1, 3, 0},
         xml({{"type", "floor"}, {"guid", "13"}, {"material", "m3"}, {"cost", "3"}, {"name", "a"}, {"subsort", "Tile"},
              {"stringsetgroupid", "9"}, {"stringsetid", "77"}, {"description", "kept"}})},
        {{kPatternMaterialType, 1, 4, 0}, xml({{"type", "floor"}, {"guid", "0x20"}, {"material", "hex"}})},
        {{kPatternMaterialType, 1, 5, 0}, xml({{"type", "floor"}, {"guid", "14"}})},
        {{kPatternMaterialType, 1, 6, 0}, xml({{"type", "wall"}, {"guid", "15"}, {"material", "w"}, {"deprecated", "1"}})},
        {{kPatternMaterialType, 1, 7, 0}, xml({{"type", "wall"}, {"guid", "16"}, {"material", "w"}, {"showincatalog", "0"}})},
        {{kPatternMaterialType, 1, 8, 0}, xml({{"type", "Wall"}, {"guid", "17"}, {"material", "w"}})},
        {{kPatternMaterialType, 1, 9, 0}, xml({{"type", "wall"}, {"guid", "18"}, {"material", "w"}, {"subsort", "PAINT"}})},
        {{type::STR, 9, 77, 0}, names.build()},
        {{kFenceType, 1, 1, 0}, xml({{"guid", "21"}, {"rail", "r"}, {"maywalkover", "1"}, {"name", "Cerca"}})},
        {{kFenceType, 1, 2, 0}, xml({{"guid", "22"}})},
        {{kPaintType, 1, 1, 0}, xml({{"guid", "0x5"}, {"texturetname", "sand"}, {"name", "z"}})},
        {{kPaintType, 1, 2, 0}, xml({{"guid", "31"}, {"name", "no texture"}})},
        {{kPaintType, 1, 3, 0}, xml({{"guid", "32"}, {"texturetname", "grass"}, {"name", "a"}})},
        {{kRoofPatternType, 1, 1, 0}, xml({{"guid", "41"}, {"name", "Slate"}})},
        {{kRoofPatternType, 1, 2, 0}, xml({{"guid", "0x42"}, {"texturetop", "t"}})},
    });
    const BuildModeCatalog catalog = readBuildModeCatalog(index);
    ASSERT_EQ(catalog.floors.size(), 3u);
    EXPECT_EQ(catalog.floors[0].guid, 13u);  // (3, a), (3, c), (5, b)
    EXPECT_EQ(catalog.floors[1].guid, 12u);
    EXPECT_EQ(catalog.floors[2].guid, 11u);
    EXPECT_EQ(catalog.floors[0].name, "Piso Bonito");
    EXPECT_EQ(catalog.floors[0].description, "kept") << "an empty STR# entry keeps the set's text";
    EXPECT_EQ(catalog.floors[0].subsort, "tile");
    ASSERT_EQ(catalog.walls.size(), 1u);
    EXPECT_EQ(catalog.walls[0].guid, 18u);
    ASSERT_EQ(catalog.fences.size(), 1u);
    EXPECT_TRUE(catalog.fences[0].mayWalkOver);
    ASSERT_EQ(catalog.terrainPaints.size(), 2u);
    // Neither paint gives a cost, so the name decides: "a" (grass) comes before "z" (sand), the
    // reverse of their instances.
    EXPECT_EQ(catalog.terrainPaints[0].texture, "grass");
    EXPECT_EQ(catalog.terrainPaints[1].guid, 0u) << "a paint with a hexadecimal GUID is kept";
    ASSERT_EQ(catalog.roofPatterns.size(), 1u);
    EXPECT_EQ(catalog.roofPatterns[0].name, "Slate");
    // The first argument picks floors (true) or walls (false). Stored subsorts are lower-cased but
    // the text asked for is not, so callers must pass lower case; an empty text takes the whole
    // list, the "tile" floor included.
    EXPECT_EQ(catalog.patternsOfSubsort(false, "paint").size(), 1u);
    EXPECT_TRUE(catalog.patternsOfSubsort(false, "PAINT").empty());
    EXPECT_EQ(catalog.patternsOfSubsort(true, "").size(), 3u);
}

TEST_F(BuildCatalogRead, ScriptRecordsTakeTheirTextTriples) {
    const BuildModeCatalog catalog = readBuildModeCatalog(open({}));
    ASSERT_EQ(catalog.modularStairs.size(), 2u);
    const ModularStairsEntry& stairs = catalog.modularStairs[0];
    EXPECT_EQ(stairs.id, 4);
    EXPECT_EQ(stairs.stepGuid, 0x1234u);
    EXPECT_EQ(stairs.landingGuid, 0xABCu);
    EXPECT_EQ(stairs.name, "Escada");
    EXPECT_EQ(stairs.price, 12);
    // Index 3 starts at entry 9, and the UI language's stairs table ends at entry 5.
    EXPECT_EQ(catalog.modularStairs[1].price, 5) << "language 1 where the UI language reads 0";
    EXPECT_EQ(catalog.modularStairs[1].name, "") << "past the UI language's entries";
    ASSERT_EQ(catalog.fenceArches.size(), 2u);
    EXPECT_EQ(catalog.fenceArches[0].centerModel, "arch") << "the first word, its quote removed";
    EXPECT_EQ(catalog.fenceArches[0].price, 30);
    EXPECT_EQ(catalog.fenceArches[1].name, "");
    ASSERT_EQ(catalog.fireplaces.size(), 1u);
    EXPECT_EQ(catalog.fireplaces[0].mantle, "Fireplace - Brick Mantle");
    EXPECT_EQ(catalog.fireplaces[0].price, 0) << "a huge index saturates and reads past the table";
    ASSERT_EQ(catalog.roofs.size(), 2u);
    // Found by the number in the script, not by the place in the list. An unknown number gives
    // null, so callers must test the result before using it.
    EXPECT_EQ(catalog.roofById(7)->name, "Trapeira");
    EXPECT_EQ(catalog.roofById(7)->price, 250);
    EXPECT_EQ(catalog.roofById(7)->defaultRoofPattern, "slate");
    EXPECT_EQ(catalog.roofById(7)->thumbnailInstance, 0x2Au);
    EXPECT_EQ(catalog.roofById(9), nullptr);
    // The pointer leads into the catalog's own vector, so it is valid only while that catalog
    // lives and its list is not changed.
    EXPECT_EQ(catalog.modularStairsById(6), &catalog.modularStairs[1]);
    // Without the build text package there is no root: no script is read.
    const BuildModeCatalog bare = readBuildModeCatalog(open({}, false));
    // The scripts written by the first open() still lie in the directory, so these empty lists
    // depend on the index's packages and not on the files being absent.
    EXPECT_TRUE(bare.modularStairs.empty());
    EXPECT_TRUE(bare.roofs.empty());
    EXPECT_EQ(bare.railingStepPrice, 0);
}

TEST_F(BuildCatalogRead, BrushMasksAreOnly32By32GreyImages) {
    // One good mask with a 4-byte id field, then one of the wrong side (64) and one of the wrong
    // depth (16 bits).
    const ResourceIndex& index = open({{{kMaskType, kMaskGroup, 0x6B96E0A2, 0}, tga(32, 8, 4)},
                                       {{kMaskType, kMaskGroup, 0x8B96E0CF, 0}, tga(64, 8, 0)},
                                       {{kMaskType, kMaskGroup, 0x8B731811, 0}, tga(32, 16, 0)}});
    const BuildModeCatalog catalog = readBuildModeCatalog(index);
    ASSERT_EQ(catalog.brushMask1.size(), 1024u);
    // This pixel is 0 even if the id field is not skipped, since that field is zeros. The next
    // check tells the two apart: 32 + 5 counted from byte 22 gives 5 + 1 = 6, but counted from
    // byte 18 it would land on column 1 and give 2.
    EXPECT_EQ(catalog.brushMask1[0], 0);
    EXPECT_EQ(catalog.brushMask1[32 + 5], 6) << "row 1, column 5: the bytes from 22 on";
    EXPECT_TRUE(catalog.brushMask2.empty());
    EXPECT_TRUE(catalog.brushMask3.empty());
}

// A covering whose bytes cannot be read, and a STR# that does not parse: the first is
// reported under "build catalog" and skipped, by the catalog and the routing tables alike;
// the second under "build catalog strings", its entry kept.
TEST_F(BuildCatalogRead, AnUnreadableResourceIsSkippedAndReportedOnce) {
    const ResourceKey broken{kPatternMaterialType, 1, 2, 0};
    // A real stream whose size is not the one its DIR record gives.
    const std::vector<uint8_t> garbage = qfsCompress(xml({{"type", "floor"}, {"guid", "12"}, {"material", "m"}}));
    // Floor 11 is readable but points at the two-byte STR# that cannot be parsed, so its own name
    // must remain. The DIR record claims 400 bytes for the broken covering, more than its text
    // unpacks to.
    const std::vector<test::RawEntry> entries = {
        {{kPatternMaterialType, 1, 1, 0}, xml({{"type", "floor"}, {"guid", "11"}, {"material", "m"}, {"routingcost", "2"},
                                        {"stringsetgroupid", "1"}, {"stringsetid", "5"}, {"name", "own"}})},
        {broken, garbage},
        {{type::STR, 1, 5, 0}, {0xFD, 0xFF}},
        {{type::DIR, 0xE86B1EEF, 0x286B1F03, 0}, test::dirBytes({{broken, 400}})},
    };
    const auto bytes = test::buildRawPackage(entries);
    // The string is built from a pair of iterators, which keeps the zero bytes of the package.
    const auto path = dir_.write("Res/raw.package", std::string(bytes.begin(), bytes.end()));
    index_ = std::make_unique<ResourceIndex>(std::vector<std::filesystem::path>{path}, nullptr);
    // One capture spans both readers, so a second report of the same resource by the routing table
    // would show up in it.
    testing::internal::CaptureStderr();
    const BuildModeCatalog catalog = readBuildModeCatalog(*index_);
    const std::map<std::string, float> costs = readFloorRoutingCosts(*index_);
    const std::string errors = testing::internal::GetCapturedStderr();
    ASSERT_EQ(catalog.floors.size(), 1u);
    EXPECT_EQ(catalog.floors[0].name, "own");
    // Routing costs are keyed by the GUID as lower-case hexadecimal without a prefix: 11 becomes
    // "b".
    EXPECT_EQ(costs.at("b"), 2.0f);
    EXPECT_NE(errors.find("quolvet: build catalog (0xCCA8E925 0x1 0x2 0x0): "), std::string::npos) << errors;
    // The first and the last occurrence are at the same place, hence there is only one.
    EXPECT_EQ(errors.find("build catalog (0xCCA8E925"), errors.rfind("build catalog (0xCCA8E925")) << "once";
    EXPECT_NE(errors.find("build catalog strings (own)"), std::string::npos) << errors;
}

TEST_F(BuildCatalogRead, TheCacheReadsAnIndexOnceUntilItsCoveringsChange) {
    ResourceIndex& index = open({{{kPatternMaterialType, 1, 1, 0}, xml({{"type", "floor"}, {"guid", "11"}, {"material", "m"}})}});
    const BuildModeCatalog first = loadBuildModeCatalog(index);
    // A new script record is not seen by the cached catalog...
    dir_.write("Res/Catalog/Scripts/roofs.txt", "roof 8\n");
    EXPECT_EQ(loadBuildModeCatalog(index), first);
    // The catalog is not empty, so the equality above does not merely compare two empty ones.
    EXPECT_EQ(first.floors.size(), 1u);
    // ... nor a package without coverings: the count of coverings keys the cache ...
    index.load(test::writePackage(dir_ / "fences.package",
                                  {{{kFenceType, 1, 9, 0}, xml({{"guid", "21"}, {"rail", "r"}})}}));
    EXPECT_EQ(loadBuildModeCatalog(index), first);
    // ... until another covering comes in.
    index.load(test::writePackage(dir_ / "more.package", {{{kPatternMaterialType, 1, 2, 0},
                                                            xml({{"type", "wall"}, {"guid", "12"}, {"material", "m"}})}}));
    const BuildModeCatalog second = loadBuildModeCatalog(index);
    // A wall covering has the same resource type as a floor one, so it takes the count from 1 to 2
    // and the whole catalog is read again, with the rewritten roof script.
    EXPECT_EQ(second.walls.size(), 1u);
    ASSERT_EQ(second.roofs.size(), 1u);
    EXPECT_EQ(second.roofs[0].id, 8);
}

TEST(BuildCatalogLookups, NamesGuidsAndPartsFindTheFirstEntryOfEachPass) {
    BuildModeCatalog catalog;
    // Sets isFloor for the wall entry too. findPattern still finds that one among the walls, so
    // its argument chooses the list and not this flag.
    const auto covering = [](uint32_t guid, const char* name, const char* material) {
        BuildCatalogEntry e;
        e.guid = guid;
        e.name = name;
        e.material = material;
        e.isFloor = true;
        return e;
    };
    catalog.floors = {covering(0x10, "Dark Wood", "floor_dark"), covering(0x1A2B, "Wood", "floor_wood"),
                      covering(0x20, "", "plain")};
    catalog.walls = {covering(0x30, "Paint", "wall_paint")};
    struct Case {
        const char* text;
        bool floors;
        int expected;  // index into the list, -1 null
    } cases[] = {
        {"wood", true, 1},      {"WOOD", true, 1},  {"dark", true, 0},   {"0X1a2b", true, 1}, {"0x99", true, -1},
        {"1a2b", true, 1},      {"floor_", true, 0}, {"", true, 2},       {"paint", false, 0}, {"wood", false, -1},
    };
    for (const Case& c : cases) {
        const BuildCatalogEntry* found = catalog.findPattern(c.text, c.floors);
        const std::vector<BuildCatalogEntry>& list = c.floors ? catalog.floors : catalog.walls;
        // Compares addresses, so the result must be the catalog's own entry and not a copy.
        EXPECT_EQ(found, c.expected < 0 ? nullptr : &list[static_cast<size_t>(c.expected)]) << c.text;
    }
    FenceCatalogEntry picket;
    picket.guid = 7;
    picket.name = "Picket";
    picket.rail = "fence_picket_rail";
    catalog.fences = {picket};
    EXPECT_EQ(catalog.findFence("PICKET"), &catalog.fences[0]);
    // The name "Picket" does not hold this text; it is found in the rail, "fence_picket_rail".
    EXPECT_EQ(catalog.findFence("picket_r"), &catalog.fences[0]);
    EXPECT_EQ(catalog.findFence("0x7"), &catalog.fences[0]);
    EXPECT_EQ(catalog.findFence("0x8"), nullptr);
    // The second pattern is named exactly "Slate", yet the first, which only contains the word, is
    // taken: roof patterns go by list order alone.
    catalog.roofPatterns = {{1, "Grey slate", "", "roof_slate_grey"}, {2, "Slate", "", "roof_x"}};
    EXPECT_EQ(catalog.findRoofPattern("slate"), &catalog.roofPatterns[0]) << "no exact pass";
    EXPECT_EQ(catalog.findRoofPattern("0x2"), &catalog.roofPatterns[1]);
    // Paints do have an exact pass: "sand" passes over "Dark sand" to the second entry. Both GUIDs
    // are 0, so a GUID could not tell paints like these apart.
    catalog.terrainPaints = {{0, "Dark sand", "", "sand_dark"}, {0, "Sand", "", "0xsand"}};
    EXPECT_EQ(catalog.findTerrainPaint("sand"), &catalog.terrainPaints[1]);
    EXPECT_EQ(catalog.findTerrainPaint("0xs"), &catalog.terrainPaints[1]) << "no GUID form for paints";
    EXPECT_EQ(catalog.findTerrainPaint("grass"), nullptr);
}

}  // namespace
}  // namespace qvt
