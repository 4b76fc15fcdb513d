#include "lot/house/house_blocks.h"

#include <gtest/gtest.h>

#include <vector>

#include "lot/house/read_lot.h"
#include "tests/support/house_block_builder.h"

namespace qvt {
namespace {

Lot readBlocks(const std::vector<HouseBlock>& blocks) {
    std::vector<test::PackageResource> resources;
    for (const HouseBlock& block : blocks) resources.push_back(test::houseResource(block.type, block.instance, block.bytes));
    DbpfPackage package = test::memoryPackage(resources);
    return readLot(package);
}

// Every block type, read from the fixture's own bytes, written again and read back.
TEST(HouseBlocks, EveryBlockOfALotReadsBackAsTheSameLot) {
    const test::HouseFixture fixture = test::houseFixture();
    DbpfPackage package = test::memoryPackage(fixture.resources);
    const Lot lot = readLot(package);
    ASSERT_FALSE(lot.roofs.empty());
    ASSERT_FALSE(lot.paintMasks.empty());
    const Lot again = readBlocks(writeHouseBlocks(lot));
    EXPECT_TRUE(sameHouse(lot, again));
    EXPECT_TRUE(again.warnings.empty());
    // The same bytes a second time: nothing depends on the order of maps or on the reader.
    EXPECT_EQ(writeHouseBlocks(again), writeHouseBlocks(lot));
}

TEST(HouseBlocks, EditsOfTheBuildToolsReadBack) {
    const test::HouseFixture fixture = test::houseFixture();
    DbpfPackage package = test::memoryPackage(fixture.resources);
    Lot lot = readLot(package);
    // The fixture's graphs are of no kind a wall goes into: the tools make the lot's own.
    lot.wallGraphs.clear();
    lot.walls.clear();
    ASSERT_TRUE(lot.addWall(lot.firstLevel, 0, 1, 1, 1, 1, 0x00050002).ok);
    ASSERT_TRUE(lot.addWall(lot.firstLevel + 1, 1, 1, 1, 2, 1, 0).ok);
    ASSERT_TRUE(lot.setFloorQuarter(lot.firstLevel, 1, 2, 3, 8));
    lot.addTopLevel();
    lot.roofs.clear();
    lot.paintMasks.pop_back();
    const Lot again = readBlocks(writeHouseBlocks(lot));
    EXPECT_TRUE(sameHouse(lot, again));
    EXPECT_EQ(again.walls.size(), 2u);
    EXPECT_EQ(again.firstLevel, 1);
    EXPECT_EQ(again.levelCount, 3);
    EXPECT_TRUE(again.roofs.empty());
    EXPECT_EQ(again.paintMasks.size(), 1u);
}

TEST(HouseBlocks, EmptyPartsWriteNoBlock) {
    Lot lot;
    lot.width = lot.height = 1;
    lot.levelCount = 1;
    lot.elevations.assign(4, 0.0f);
    const std::vector<HouseBlock> blocks = writeHouseBlocks(lot);
    ASSERT_EQ(blocks.size(), 1u);
    EXPECT_EQ(blocks[0].type, house::kArray3Type);
    EXPECT_TRUE(sameHouse(readBlocks(blocks), lot));
}

TEST(HouseBlocks, SameHouseLooksPastObjectsAndWarnings) {
    Lot a;
    Lot b;
    b.objects.push_back(test::lotBlock(5, "chair"));
    b.warnings.push_back("odd");
    EXPECT_TRUE(sameHouse(a, b));
    b.pools.push_back({});
    EXPECT_FALSE(sameHouse(a, b));
}

}  // namespace
}  // namespace qvt
