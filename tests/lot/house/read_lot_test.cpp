/*
 * Runs readLot over packages built in memory and compares the lot, the error text or the warnings
 * with what the blocks were written to give. The first test reads an undamaged fixture; the next
 * ones damage resources of it, found by type and instance, and separate faults that throw
 * FormatError from faults that add a warning and still return a lot. Later tests start from the
 * smallest lot used here, one tile of elevations, and add just the blocks whose choice, version or
 * counts they examine.
 */
#include "lot/house/read_lot.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "res/byte_reader.h"
#include "res/byte_writer.h"
#include "tests/support/error_text.h"
#include "tests/support/house_block_builder.h"
#include "tests/support/person_block_builder.h"

namespace qvt {
namespace {

using namespace house;
using test::BlockFault;
using test::PackageResource;

// The package lives only for this call, so the tests look at the lot after its source is gone.
Lot readResources(const std::vector<PackageResource>& resources) {
    DbpfPackage package = test::memoryPackage(resources);
    return readLot(package);
}

// Throws instead of returning null because the callers dereference the result unchecked; a
// mistyped instance then fails loudly. The pointer goes stale once the vector grows or shrinks.
PackageResource* findResource(std::vector<PackageResource>& resources, uint32_t type, uint32_t instance) {
    for (PackageResource& r : resources)
        if (r.key.type == type && r.key.instance == instance) return &r;
    throw std::invalid_argument("no such resource in the fixture");
}

// Swaps the bytes alone: the key and the place in the package stay, so the order of reading is not
// disturbed.
void replace(std::vector<PackageResource>& resources, uint32_t type, uint32_t instance, std::vector<uint8_t> bytes) {
    findResource(resources, type, instance)->bytes = std::move(bytes);
}

void fault(std::vector<PackageResource>& resources, uint32_t type, uint32_t instance, BlockFault f) {
    PackageResource* r = findResource(resources, type, instance);
    r->bytes = test::withFault(r->bytes, f);
}

// Removes every match, and unlike the helpers above does nothing, without an error, when there is
// none.
void drop(std::vector<PackageResource>& resources, uint32_t type, uint32_t instance) {
    std::erase_if(resources, [&](const PackageResource& r) { return r.key.type == type && r.key.instance == instance; });
}

TEST(ReadLot, EveryBlockReadsIntoTheFieldsWritten) {
    const test::HouseFixture fixture = test::houseFixture();
    const Lot lot = readResources(fixture.resources);
    const Lot& want = fixture.lot;
    // Fields are compared one by one so that a failure names the field; the comparison of whole
    // lots at the end catches a difference in a field not listed.
    EXPECT_EQ(lot.warnings, want.warnings);
    EXPECT_EQ(lot.width, want.width);
    EXPECT_EQ(lot.height, want.height);
    EXPECT_EQ(lot.firstLevel, want.firstLevel);
    EXPECT_EQ(lot.levelCount, want.levelCount);
    EXPECT_EQ(lot.elevations, want.elevations);
    EXPECT_EQ(lot.floorQuarters, want.floorQuarters);
    EXPECT_EQ(lot.quarterVisibility, want.quarterVisibility);
    EXPECT_EQ(lot.quarterRotations, want.quarterRotations);
    EXPECT_EQ(lot.lockedTiles, want.lockedTiles);
    EXPECT_EQ(lot.deckMarkers, want.deckMarkers);
    EXPECT_EQ(lot.deckMarkerFirstLevel, want.deckMarkerFirstLevel);
    EXPECT_EQ(lot.rooms, want.rooms);
    EXPECT_EQ(lot.roomGrids, want.roomGrids);
    EXPECT_EQ(lot.floorPatternNames, want.floorPatternNames);
    EXPECT_EQ(lot.wallPatternNames, want.wallPatternNames);
    EXPECT_TRUE(lot.wallGraphs == want.wallGraphs);
    EXPECT_TRUE(lot.walls == want.walls);
    EXPECT_TRUE(lot.extraWallLayerEntries == want.extraWallLayerEntries);
    EXPECT_EQ(lot.terrainPaintBase, want.terrainPaintBase);
    EXPECT_TRUE(lot.paintMasks == want.paintMasks);
    EXPECT_EQ(lot.paintMaskWidth, want.paintMaskWidth);
    EXPECT_EQ(lot.paintMaskHeight, want.paintMaskHeight);
    EXPECT_TRUE(lot.fencePosts == want.fencePosts);
    EXPECT_TRUE(lot.roofs == want.roofs);
    EXPECT_TRUE(lot.pools == want.pools);
    EXPECT_EQ(lot.waterLevels, want.waterLevels);
    // An assertion that stops the test, since the loop below indexes both lists by the same
    // number.
    ASSERT_EQ(lot.objects.size(), want.objects.size());
    for (size_t i = 0; i < lot.objects.size(); ++i) EXPECT_TRUE(lot.objects[i] == want.objects[i]) << i;
    EXPECT_TRUE(lot == want);
}

// One damaged package and the full text expected from it: the exception's message in the first
// table, the only warning in the second, where an empty text means no warning at all.
struct Mutation {
    const char* what;
    std::function<void(std::vector<PackageResource>&)> mutate;
    std::string message;
};

TEST(ReadLot, FaultsThatEndTheRead) {
    const Mutation cases[] = {
        {"no elevations", [](auto& r) { drop(r, kArray3Type, kElevationArray); },
         "no elevation array (3ARY 0x01): not a lot package?"},
        {"one column", [](auto& r) { replace(r, kArray3Type, kElevationArray, test::array3Block(1, 4, 1, std::vector<uint8_t>(16))); },
         "elevation array 1x4"},
        {"no levels", [](auto& r) { replace(r, kArray3Type, kElevationArray, test::array3Block(60001, 60001, 0, std::vector<uint8_t>())); },
         "elevation array 60001x60001x0"},
        {"first level", [](auto& r) {
             // Each graph gets the bad level, so the case does not depend on which one is read
             // first or last. The value is one below -1048576, which is -(1 << 20).
             for (WallGraph g : test::houseFixture().lot.wallGraphs) {
                 g.header[WallGraph::kFirstLevel] = -(1 << 20) - 1;
                 replace(r, kWallGraphType, g.instance, test::wallGraphBlock(g));
             }
         }, "first level -1048577 out of range"},
        {"elevations cut", [](auto& r) { fault(r, kArray3Type, kElevationArray, BlockFault::Cut); },
         "read past end at offset 93"},
        {"floor id", [](auto& r) { fault(r, kArray3Type, kFloorArray, BlockFault::WrongId); },
         "block id 0x2A51171C, expected 0x2A51171B"},
        {"floor cut", [](auto& r) { fault(r, kArray3Type, kFloorArray, BlockFault::Cut); },
         "read past end at offset 93"},
        {"deck markers named", [](auto& r) { fault(r, kArray3Type, kDeckMarkerArray, BlockFault::WrongName); },
         "block name \"C3DArray\", expected \"c3DArray\""},
        {"skipped array cut", [](auto& r) {
             // 5 by 5 by 1 cells of four bytes need 100 bytes and 99 are given. An array of the
             // wrong size is passed over without a warning, as the table of warnings shows, but
             // its data must still be there in full.
             replace(r, kArray3Type, kVisibilityArray, test::array3Block(5, 5, 1, std::vector<uint8_t>(99)));
         }, "read past end at offset 93"},
        {"pattern names", [](auto& r) { fault(r, kStringMapType, kWallPatternMap, BlockFault::BadNameLength); },
         "bad string length"},
        {"wall layer", [](auto& r) { fault(r, kWallLayerType, kWallLayerInstance, BlockFault::ShortName); },
         "read past end at offset 0"},
        {"terrain paint", [](auto& r) { fault(r, kTerrainPaintType, 0, BlockFault::WrongId); },
         "block id 0x4B58975C, expected 0x4B58975B"},
        {"paint mask", [](auto& r) { fault(r, kArray2Type, kPaintMaskBase + 1, BlockFault::Cut); },
         "read past end at offset 89"},
    };
    for (const Mutation& c : cases) {
        // The fixture is built afresh for each case, so faults do not add up.
        std::vector<PackageResource> resources = test::houseFixture().resources;
        c.mutate(resources);
        EXPECT_EQ(test::errorText<FormatError>([&] { readResources(resources); }), c.message) << c.what;
    }
}

// A lot larger than the planner's grids or the light-map atlas hold is refused from its
// elevation array's dimensions alone, before its heights are read: the blocks here hold
// none, so a size that passes fails on the first height instead.
TEST(ReadLot, OversizedLotsAreRefusedBeforeTheirHeightsAreRead) {
    // An array's data starts at offset 93, so this message means the dimensions were accepted and
    // the first read of heights failed.
    const std::string fits = "read past end at offset 93";
    struct Case {
        uint32_t d0, d1, d2;
        std::string message;
    };
    // The dimensions count corners, one more than the tiles: 514 gives 513 tiles. No single
    // product of tiles and levels decides: 64 by 32 tiles on 65 levels make 133120 and are
    // refused, while 256 by 256 on 4 levels make 262144 and pass. A long side is refused by itself
    // too, as 2048 by 1 tiles shows, although 2048 levels of one tile pass.
    const Case cases[] = {
        {513, 513, 1, fits},
        {514, 513, 1, "lot of 513 by 512 tiles on 1 level is too large"},
        {1025, 1025, 1, "lot of 1024 by 1024 tiles on 1 level is too large"},
        {2049, 2, 1, "lot of 2048 by 1 tiles on 1 level is too large"},
        {65, 33, 64, fits},
        {65, 33, 65, "lot of 64 by 32 tiles on 65 levels is too large"},
        {257, 257, 4, fits},
        {257, 257, 5, "lot of 256 by 256 tiles on 5 levels is too large"},
        {2, 2, 2048, fits},
        {2, 2, 2049, "lot of 1 by 1 tiles on 2049 levels is too large"},
    };
    for (const Case& c : cases) {
        std::vector<PackageResource> resources = test::houseFixture().resources;
        replace(resources, kArray3Type, kElevationArray, test::array3Block(c.d0, c.d1, c.d2, {}));
        EXPECT_EQ(test::errorText<FormatError>([&] { readResources(resources); }), c.message)
            << c.d0 << "x" << c.d1 << "x" << c.d2;
    }
}

TEST(ReadLot, FaultsThatLeaveAWarning) {
    const auto fixture = test::houseFixture();
    // A cut block fails on its last four-byte value, which starts four bytes before the end of the
    // uncut block. The offset is worked out from the fixture so that the expected text follows if
    // the fixture's records change. The question mark for a missing resource can match no real
    // message.
    const auto sizeOf = [&](uint32_t type, uint32_t instance) {
        for (const PackageResource& r : fixture.resources)
            if (r.key.type == type && r.key.instance == instance) return std::to_string(r.bytes.size() - 4);
        return std::string("?");
    };
    // The replacement arrays hold exactly the data their own dimensions ask for, such as 2 by 3 by
    // 1 floor cells of eight bytes in 48 bytes, so the mismatch with the rest of the lot is the
    // only fault. With an empty first mask the warning names rock, whose own block is untouched,
    // because the first mask sets the size the others are held to.
    const Mutation cases[] = {
        {"wall graph", [](auto& r) { fault(r, kWallGraphType, 19, BlockFault::WrongId); },
         "wall graph 0x13: block id 0xA284D0C, expected 0xA284D0B"},
        {"floor size", [](auto& r) { replace(r, kArray3Type, kFloorArray, test::array3Block(2, 3, 1, std::vector<uint8_t>(48))); },
         "floor array size does not match the elevations"},
        {"locked tiles", [](auto& r) { replace(r, kArray3Type, kLockedTileArray, test::array3Block(3, 3, 2, std::vector<uint8_t>(18))); },
         "locked tile array size does not match the elevations"},
        {"deck markers", [](auto& r) { replace(r, kArray3Type, kDeckMarkerArray, test::array3Block(2, 3, 3, std::vector<uint8_t>(288))); },
         "deck/foundation marker array size does not match the elevations"},
        {"rooms", [](auto& r) { replace(r, kArray3Type, kRoomArray, test::array3Block(2, 2, 2, std::vector<uint8_t>(64))); },
         "room array size does not match the elevations"},
        {"visibility, silently", [](auto& r) { replace(r, kArray3Type, kVisibilityArray, test::array3Block(2, 3, 1, std::vector<uint8_t>(24))); },
         ""},
        {"unknown vertices", [](auto& r) {
             test::HouseFixture f = test::houseFixture();
             WallGraph g = f.lot.wallGraphs[0];
             // One item has an unknown second vertex and the other an unknown first one, so both
             // ends are looked up; the two are counted in a single warning.
             g.items.push_back({103, 1, 0, 42, 0});
             g.items.push_back({104, 43, 0, 2, 0});
             replace(r, kWallGraphType, 1, test::wallGraphBlock(g));
         }, "2 walls with unknown vertices"},
        {"no mask", [](auto& r) { drop(r, kArray2Type, kPaintMaskBase + 1); }, "no mask for terrain paint rock"},
        {"mask size", [](auto& r) { replace(r, kArray2Type, kPaintMaskBase + 1, test::array2Block(2, 2, {1, 2, 3, 4})); },
         "paint mask rock has a different size"},
        {"empty first mask", [](auto& r) { replace(r, kArray2Type, kPaintMaskBase, test::array2Block(0, 0, {})); },
         "paint mask rock has a different size"},
        {"fence posts", [](auto& r) { fault(r, kFencePostType, kFencePostInstance, BlockFault::Cut); },
         "fence posts: read past end at offset " + sizeOf(kFencePostType, kFencePostInstance)},
        {"roofs", [](auto& r) { fault(r, kRoofType, 0, BlockFault::Cut); },
         "roofs: read past end at offset " + sizeOf(kRoofType, 0)},
        {"pools", [](auto& r) { fault(r, kPoolType, 0, BlockFault::WrongId); }, "pools: block id 0xC900FDC, expected 0xC900FDB"},
        {"water", [](auto& r) { replace(r, kArray2Type, kWaterLevelArray, test::array2Block(2, 4, std::vector<uint8_t>(32))); },
         "water levels: size 2x4"},
        {"object classes", [](auto& r) {
             // Eight other classes come first, and a cObject in ninth place is expected to count
             // as absent.
             test::ObjectBlockSpec spec;
             spec.classes.assign(8, {1, 1, "cThing"});
             spec.classes.push_back({kObjectBlockType, 17, "cObject"});
             replace(r, kObjectBlockType, 0x80, test::objectBlock(spec));
         }, "object 0x80: no cObject block"},
        {"object cut", [](auto& r) { r.back().bytes.resize(70); }, "object 0x80: read past end at offset 68"},
    };
    for (const Mutation& c : cases) {
        // Works on a copy, as sizeOf and the later cases need the fixture undamaged. The last case
        // also relies on object 0x80 being the fixture's final resource.
        std::vector<PackageResource> resources = fixture.resources;
        c.mutate(resources);
        const Lot lot = readResources(resources);
        const std::vector<std::string> want = c.message.empty() ? std::vector<std::string>{}
                                                                : std::vector<std::string>{c.message};
        // Comparing the whole list also fails a case whose fault sets off a second warning further
        // on.
        EXPECT_EQ(lot.warnings, want) << c.what;
    }
}

TEST(ReadLot, WhatAFailedBlockLeaves) {
    auto resources = test::houseFixture().resources;
    fault(resources, kFencePostType, kFencePostInstance, BlockFault::Cut);
    fault(resources, kRoofType, 0, BlockFault::Cut);
    // Unlike the two cut blocks above, which lose only what follows the fault, arrays of the wrong
    // size are dropped whole and their fields stay empty.
    replace(resources, kArray3Type, kFloorArray, test::array3Block(2, 3, 1, std::vector<uint8_t>(48)));
    replace(resources, kArray2Type, kWaterLevelArray, test::array2Block(2, 4, std::vector<uint8_t>(32)));
    const Lot lot = readResources(resources);
    EXPECT_EQ(lot.fencePosts.size(), 1u);  // read before the fault
    EXPECT_EQ(lot.roofs.size(), 1u);
    EXPECT_TRUE(lot.floorQuarters.empty());
    EXPECT_TRUE(lot.waterLevels.empty());
    // Objects are still read in spite of the four bad blocks.
    EXPECT_EQ(lot.objects.size(), 3u);
}

// A minimal lot: the elevations of one tile on one level, and the given resources.
std::vector<PackageResource> withElevations(std::vector<PackageResource> resources) {
    // One tile has 2 by 2 corners, so its heights are four floats, 16 zero bytes.
    resources.insert(resources.begin(), test::houseResource(kArray3Type, kElevationArray,
                                                            test::array3Block(2, 2, 1, std::vector<uint8_t>(16))));
    return resources;
}

// Builds a straight row of walls along x in which item i joins vertex i to vertex i + 1. Item ids
// start at a hundred times the instance, so a wall's id tells which graph it came from: 300 is the
// first item of instance 3. This holds while a graph has at most 100 items.
WallGraph chainGraph(uint32_t instance, uint32_t items, int32_t firstLevel) {
    WallGraph g;
    g.instance = instance;
    // This header slot is the one the lot's firstLevel is expected to come from.
    g.header[2] = firstLevel;
    // One vertex more than there are items, to close the last wall.
    for (uint32_t i = 0; i <= items; ++i) g.vertices.push_back({i, static_cast<float>(i), 0, 0});
    for (uint32_t i = 0; i < items; ++i) g.items.push_back({instance * 100 + i, i, 0, i + 1, 0});
    return g;
}

std::vector<uint32_t> wallIds(const Lot& lot) {
    std::vector<uint32_t> ids;
    for (const LotWall& w : lot.walls) ids.push_back(w.id);
    return ids;
}

TEST(ReadLot, TheGraphWithTheMostItemsGivesTheWalls) {
    for (const bool sevenFirst : {true, false}) {
        const WallGraph five = chainGraph(19, 5, 2), seven = chainGraph(3, 7, 1);
        std::vector<PackageResource> resources;
        // Both package orders are tried, since the choice of walls must not depend on the order
        // while the first level does.
        for (const WallGraph* g : sevenFirst ? std::vector{&seven, &five} : std::vector{&five, &seven})
            resources.push_back(test::houseResource(kWallGraphType, g->instance, test::wallGraphBlock(*g)));
        const Lot lot = readResources(withElevations(resources));
        // Seven and not twelve: the walls come from one graph and are not merged. The other graph
        // is still kept in wallGraphs, which is sorted by instance.
        EXPECT_EQ(lot.walls.size(), 7u);
        EXPECT_EQ(lot.walls.front().id, 300u);
        EXPECT_EQ(lot.firstLevel, sevenFirst ? 2 : 1);  // the graph read last
        ASSERT_EQ(lot.wallGraphs.size(), 2u);
        EXPECT_EQ(lot.wallGraphs[0].instance, 3u);
        EXPECT_EQ(lot.wallGraphs[1].instance, 19u);
    }
}

TEST(ReadLot, EqualItemCountsGoToTheLayerThenToTheLowerInstance) {
    const WallGraph a = chainGraph(5, 2, 0), b = chainGraph(6, 2, 0);
    const auto resources = [&](std::vector<std::pair<uint32_t, WallLayerEntry>> layer) {
        return withElevations({test::houseResource(kWallGraphType, 5, test::wallGraphBlock(a)),
                               test::houseResource(kWallGraphType, 6, test::wallGraphBlock(b)),
                               test::houseResource(kWallLayerType, kWallLayerInstance, test::wallLayerBlock(layer))});
    };
    // With an empty layer neither graph has an entry in its favour, so the lower instance, 5,
    // wins.
    EXPECT_EQ(wallIds(readResources(resources({}))), (std::vector<uint32_t>{500, 501}));
    // Entry 601 is the second item of graph 6, and this one match outweighs the lower instance of
    // graph 5. Entry 999 belongs to no wall and must be kept among the extra entries instead of
    // being lost.
    const Lot lot = readResources(resources({{601, {7, 1, 2}}, {999, {1, 1, 1}}}));
    EXPECT_EQ(wallIds(lot), (std::vector<uint32_t>{600, 601}));
    // Wall 600 has no layer entry of its own, so it is marked as such and its pattern is 0xFFFF,
    // not 0.
    EXPECT_FALSE(lot.walls[0].inLayer);
    EXPECT_EQ(lot.walls[0].pattern1, 0xFFFF);
    EXPECT_TRUE(lot.walls[1].inLayer);
    EXPECT_EQ(lot.walls[1].type, 7u);
    EXPECT_EQ(lot.extraWallLayerEntries.size(), 1u);
    EXPECT_TRUE(lot.extraWallLayerEntries.contains(999));
    // The package's order does not count: a save writes the graphs by instance.
    const Lot reversed = readResources(withElevations({test::houseResource(kWallGraphType, 6, test::wallGraphBlock(b)),
                                                       test::houseResource(kWallGraphType, 5, test::wallGraphBlock(a))}));
    EXPECT_EQ(wallIds(reversed), (std::vector<uint32_t>{500, 501}));
}

TEST(ReadLot, WithoutWallGraphsTheLayerIsNotRead) {
    // The layer block is cut, so reading it would fail; the lot comes back because without graphs
    // there are no walls to apply it to.
    const Lot lot = readResources(withElevations(
        {test::houseResource(kWallLayerType, kWallLayerInstance, test::withFault(test::wallLayerBlock({{1, {}}}), BlockFault::Cut))}));
    EXPECT_EQ(lot.firstLevel, 0);
    EXPECT_TRUE(lot.walls.empty());
    EXPECT_TRUE(lot.extraWallLayerEntries.empty());
}

TEST(ReadLot, RoofRecordsGrowWithTheBlockVersion) {
    // The last two values, 0.125 and 9, are the shape parameter and extra2, which older versions
    // do not store.
    const LotRoof roof{4, 1, 2, 3, 4, 1, 6, 7, 8, 0.125f, 9};
    struct Case {
        uint32_t version;
        size_t recordBytes;
        float shape;
        uint32_t extra2;
    };
    // Version 1 has neither and the shape falls back to 0.5; versions 2 and 3 add four bytes each,
    // for the shape and then for extra2.
    for (const Case c : {Case{1, 36, 0.5f, 0}, Case{2, 40, 0.125f, 0}, Case{3, 44, 0.125f, 9}}) {
        const std::vector<uint8_t> block = test::roofBlock(c.version, {roof, roof});
        // 72 bytes of header, four of count and the records: version 3 gives 72 + 4 + 2 * 44 =
        // 164.
        EXPECT_EQ(block.size(), 72 + 4 + 2 * c.recordBytes) << c.version;
        const Lot lot = readResources(withElevations({test::houseResource(kRoofType, 0, block)}));
        ASSERT_EQ(lot.roofs.size(), 2u) << c.version;
        LotRoof want = roof;
        want.shapeParameter = c.shape;
        want.extra2 = c.extra2;
        // The second record is the one compared, because a wrong record size would shift it while
        // the first could still look right.
        EXPECT_TRUE(lot.roofs[1] == want) << c.version;
    }
}

TEST(ReadLot, ObjectRecordsOfEachCObjectVersion) {
    struct Case {
        uint32_t version;
        std::string headerText;
        bool placed;
    };
    // Version 13 alone gives no header text, and a placement is read from version 15 on; before
    // that, position and rotation keep their defaults.
    const Case cases[] = {{12, "text", false}, {13, "", false}, {14, "text", false},
                          {15, "text", true},  {16, "text", true}, {17, "text", true}};
    for (const Case& c : cases) {
        test::ObjectBlockSpec spec;
        spec.classes = test::objectClasses(c.version);
        spec.headerText = "text";
        // Neither this word nor the transform word is expected in the lot. Being non-zero, they
        // would show in a neighbouring field if the reader lost its place.
        spec.headerWord = 0xDEAD;
        spec.transformWord = 0xBEEF;
        // The value is given before its key here, so the pair v, k must come back as key k with
        // value v.
        spec.groups = {{"g", 5, {{"v", "k"}}}};
        spec.placement = {{1, 2, 3}, {0, 1, 0, 0}};
        // The first transform gives the object its name and is not kept in the list. Its position
        // of 9, 9, 9 must not turn up as the object's own, not even in versions without a
        // placement.
        spec.transforms = {{"first", {{9, 9, 9}, {1, 0, 0, 0}}}, {"second", {{4, 5, 6}, {0, 0, 1, 0}}}};
        const Lot lot = readResources(withElevations({test::houseResource(kObjectBlockType, 9, test::objectBlock(spec))}));
        // An unreadable object adds a warning and does not throw, so the first warning is printed
        // to explain a missing one.
        ASSERT_EQ(lot.objects.size(), 1u) << c.version << ": " << (lot.warnings.empty() ? "" : lot.warnings[0]);
        const LotObject& o = lot.objects[0];
        EXPECT_EQ(o.headerText, c.headerText) << c.version;
        EXPECT_EQ(o.properties, (std::map<std::string, std::string>{{"k", "v"}})) << c.version;
        EXPECT_TRUE(o.position == (c.placed ? simd_float3{1, 2, 3} : simd_float3{})) << c.version;
        EXPECT_TRUE(o.rotation == (c.placed ? Quat{0, 1, 0, 0} : Quat{})) << c.version;
        EXPECT_EQ(o.name, "first") << c.version;
        ASSERT_EQ(o.transforms.size(), 1u) << c.version;
        EXPECT_EQ(o.transforms[0].first, "second");
        // Xform takes the rotation first, whereas the spec above gives the position first.
        EXPECT_TRUE((o.transforms[0].second == Xform{{0, 0, 1, 0}, {4, 5, 6}})) << c.version;
        EXPECT_FALSE(o.isPerson);
    }
}

TEST(ReadLot, AnObjectWithoutTransformsHasNoName) {
    test::ObjectBlockSpec spec;
    // The second argument makes the difference to isPerson: the version 17 object of the test
    // above, made without it, is not a person.
    spec.classes = test::objectClasses(17, 9);
    const Lot lot = readResources(withElevations({test::houseResource(kObjectBlockType, 2, test::objectBlock(spec))}));
    ASSERT_EQ(lot.objects.size(), 1u);
    // The name comes from the first transform, so without transforms it stays empty.
    EXPECT_EQ(lot.objects[0].name, "");
    EXPECT_TRUE(lot.objects[0].transforms.empty());
    EXPECT_TRUE(lot.objects[0].isPerson);
}

TEST(ReadLot, CountsFromTheFileAreCheckedBeforeAnythingIsReserved) {
    std::vector<uint8_t> dims;
    // The largest count in each dimension and no heights behind it. The message must show
    // 4294967294 tiles, one less than the corners, with no wrap-around into a small size that
    // would pass.
    for (const uint32_t d : {0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu}) appendU32(dims, d);
    const std::vector<uint8_t> elevations = test::houseBlock(kArray3Type, 1, "c3DArray", dims);
    EXPECT_EQ(test::errorText<FormatError>([&] {
                  readResources({test::houseResource(kArray3Type, kElevationArray, elevations)});
              }),
              "lot of 4294967294 by 4294967294 tiles on 4294967295 levels is too large");

    std::vector<uint8_t> graph = test::wallGraphBlock(WallGraph{});
    // The count fills offsets 115 to 118, so the first vertex is missed at 119. The offset is
    // fixed by the block's layout, and a change to what precedes the count must move it as well.
    test::storeU32(graph, 115, 0xFFFFFFFF);  // the vertex count
    const Lot lot = readResources(withElevations({test::houseResource(kWallGraphType, 1, graph)}));
    // A bad count in a wall graph costs only that graph and leaves a warning, whereas bad
    // elevation dimensions end the read.
    EXPECT_EQ(lot.warnings, std::vector<std::string>{"wall graph 0x1: read past end at offset 119"});
}

}  // namespace
}  // namespace qvt
