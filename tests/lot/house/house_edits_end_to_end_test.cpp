// A house read from its package, edited on a copy and roofed.
#include <gtest/gtest.h>

#include "lot/house/read_lot.h"
#include "lot/house/roof_mesh.h"
#include "tests/support/house_edit_lot.h"
#include "tests/support/package_builder.h"

namespace qvt {
namespace {

using test::quarterOf;

// An 8 × 6 lot with one closed room (walls made the way build mode makes them), floors,
// and roofs of every kind the roof build meets.
Lot sourceHouse() {
    Lot lot = test::editLot(8, 6);
    lot.floorPatternNames = {{1, "tile_checker"}};
    lot.wallPatternNames = {{2, "paint_white"}};
    EXPECT_TRUE(test::addWallBox(lot, 0, 5, 1, 7, 3));
    for (int32_t x = 5; x < 7; ++x)
        for (int32_t y = 1; y < 3; ++y)
            for (int q = 0; q < 4; ++q) EXPECT_TRUE(lot.setFloorQuarter(0, x, y, q, 1));
    lot.roofs = {test::roofOver(1, 5, 1, 7, 3, 5, 0.5f, 0, 0x40), test::roofOver(2, 0, 4, 3, 6, 12),
                 test::roofOver(3, 1, 1, 2, 2, 9), test::roofOver(4, 3, 0, 4, 2, 15, 0.5f, 0, 0x41)};
    return lot;
}

TEST(HouseEdits, AReadHouseEditedOnACopyAndRoofed) {
    const Lot built = sourceHouse();
    DbpfPackage package = test::memoryPackage(test::housePackageResources(built));
    const Lot source = readLot(package);
    ASSERT_TRUE(source.warnings.empty()) << source.warnings.front();
    ASSERT_EQ(source.wallGraphs.size(), 8u);
    ASSERT_EQ(source.walls.size(), 8u);
    ASSERT_EQ(quarterOf(source, source.rooms, 0, 5, 1, 0), 1);
    Lot lot = source;

    // A second room closed off, then split in two.
    ASSERT_TRUE(test::addWallBox(lot, 0, 1, 1, 4, 3));
    EXPECT_EQ(quarterOf(lot, lot.rooms, 0, 1, 1, 0), 2);
    ASSERT_TRUE(lot.addWall(0, 2, 1, 2, 2, 1, 0x00020002).ok);
    ASSERT_TRUE(lot.addWall(0, 2, 2, 2, 3, 1, 0x00020002).ok);
    EXPECT_EQ(quarterOf(lot, lot.rooms, 0, 1, 1, 0), 3);  // the left side's new room
    EXPECT_EQ(quarterOf(lot, lot.rooms, 0, 3, 2, 0), 2);
    // One splitting wall gone: the two join again under one id.
    std::vector<RoomMerge> merges;
    ASSERT_TRUE(lot.removeWall(0, 2, 1, 2, 2, &merges));
    EXPECT_EQ(merges, (std::vector<RoomMerge>{{5, 2, 3}}));
    lot.recomputeRooms(merges);
    EXPECT_EQ(quarterOf(lot, lot.rooms, 0, 1, 1, 0), 2);
    EXPECT_EQ(quarterOf(lot, lot.rooms, 0, 3, 2, 3), 2);
    EXPECT_EQ(quarterOf(lot, lot.rooms, 0, 5, 1, 0), 1);
    EXPECT_EQ(test::graphOfKind(lot, 5)->values, (std::vector<int32_t>{0, 1, 2}));

    // Floors painted with a new pattern, a storey and an arch.
    const uint16_t oak = lot.floorPatternNames.idOf("wood_oak", 1);
    EXPECT_EQ(oak, 2);
    for (int q = 0; q < 4; ++q) EXPECT_TRUE(lot.setFloorQuarter(0, 1, 1, q, oak));
    EXPECT_TRUE(lot.setFloorQuarterTurn(0, 1, 1, 0, 2));
    lot.addTopLevel();
    EXPECT_EQ(lot.levelCount, 2);
    EXPECT_EQ(lot.elevation(1, 0, 0), 3.0f);
    EXPECT_TRUE(lot.setFloorQuarter(1, 5, 1, 0, oak));
    EXPECT_TRUE(lot.addArch(0, 2, 3, 3, 3));
    EXPECT_EQ(lot.archSegments(), (std::vector<ArchSegment>{{0, 2, 3, 3, 3}}));

    const RoofMesh roofs = buildRoofMesh(lot);
    EXPECT_EQ(roofs.roofs.roofs.size(), 1u);
    EXPECT_EQ(roofs.meshRoofs.size(), 1u);
    EXPECT_EQ(roofs.messages,
              (std::vector<std::string>{"roof 3: type 9 not supported", "roof 4: type 15 not supported"}));
    EXPECT_EQ(roofs.pattern, 0x41u);  // the last block's, built or not
    const RoofLayers layers = buildRoofLayers(roofs);
    for (const MeshData& layer : layers.layers) EXPECT_FALSE(layer.indices.empty());
    EXPECT_FLOAT_EQ(roofs.roofTopAt(6, 2, 0, -1e9f, 0), roofs.roofs.roofs[0].heightAt(6, 2, 0));

    // The house as read is untouched.
    EXPECT_TRUE(source == readLot(package));
}

}  // namespace
}  // namespace qvt
