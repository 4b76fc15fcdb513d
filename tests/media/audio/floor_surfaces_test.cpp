#include "media/audio/floor_surfaces.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "res/resource_index.h"
#include "res/resource_writers.h"
#include "tests/support/package_builder.h"
#include "tests/support/temp_dir.h"

namespace qvt {
namespace {

// A 4 by 4 lot of two levels (0 and 1) without floors.
Lot emptyLot() {
    Lot lot;
    lot.width = 4;
    lot.height = 4;
    lot.firstLevel = 0;
    lot.levelCount = 2;
    lot.floorQuarters.assign(2 * 16 * 4, 0);
    return lot;
}

void setQuarter(Lot& lot, int level, int x, int y, int quarter, uint16_t pattern) {
    lot.floorQuarters[static_cast<size_t>(((level - lot.firstLevel) * 4 + x) * 4 + y) * 4 + quarter] = pattern;
}

void setTile(Lot& lot, int level, int x, int y, uint16_t pattern) {
    for (int q = 0; q < 4; ++q) setQuarter(lot, level, x, y, q, pattern);
}

std::vector<uint8_t> floorXml(const std::string& guid, const std::string& surface) {
    return writePropertySetXml(PropertySet{{"guid", guid}, {"surfacetype", surface}});
}

struct Floors {
    test::TempDir dir;
    std::unique_ptr<ResourceIndex> index;
    std::unique_ptr<FloorSurfaces> surfaces;
    explicit Floors(const Lot& lot) {
        dir.write("Catalog/Scripts/floorPatterns.txt",
                  "floorPattern Wood\n  SurfaceType Wood_Floor\nfloorPattern 00001234\n  surfacetype stone\n"
                  "floorPattern \"broken\nfloorPattern other\n  surfacetype lost\n");
        test::writePackage(dir / "Floors.package", {{{kFloorXmlType, 1, 1, 0}, floorXml("43981", "carpet")},
                                                    {{kFloorXmlType, 1, 2, 0}, floorXml("4660", "marble")},
                                                    {{kFloorXmlType, 1, 3, 0}, floorXml("twelve", "sand")}});
        index = std::make_unique<ResourceIndex>(dir.path(), "");
        testing::internal::CaptureStderr();
        surfaces = std::make_unique<FloorSurfaces>(lot, *index, dir.path());
        errors = testing::internal::GetCapturedStderr();
    }
    std::string errors;
};

Lot patternedLot() {
    Lot lot = emptyLot();
    lot.floorPatternNames = {{1, "wood"}, {2, "0000ABCD"}, {3, "0x0000ABCD"}, {4, "bare"}, {5, "00001234"}};
    return lot;
}

TEST(FloorSurfaces, PatternsTakeTheTextFileFirstThenTheFloorResources) {
    const Floors floors(patternedLot());
    const auto& map = floors.surfaces->surfaceByPattern();
    EXPECT_EQ(map.at(1), "Wood_Floor");
    EXPECT_EQ(map.at(2), "carpet");
    EXPECT_FALSE(map.contains(3));  // a prefix is no GUID
    EXPECT_FALSE(map.contains(4));
    EXPECT_EQ(map.at(5), "stone");  // listed by both
    EXPECT_NE(floors.errors.find("quolvet: floor sounds (3): "), std::string::npos) << floors.errors;
}

TEST(FloorSurfaces, TheQuarterUnderAPoint) {
    Lot lot = patternedLot();
    setQuarter(lot, 0, 1, 1, 0, 1);
    setQuarter(lot, 0, 1, 1, 1, 2);
    setQuarter(lot, 0, 1, 1, 2, 5);
    setQuarter(lot, 0, 1, 1, 3, 4);
    setQuarter(lot, 0, 2, 2, 1, 2);  // only quarter 1 floored
    const Floors floors(lot);
    const FloorSurfaces& s = *floors.surfaces;
    struct Case {
        float x, y;
        std::string surface;
    } cases[] = {
        {1.5f, 1.5f, ""},          // the centre reads quarter 3, a pattern without a surface
        {1.75f, 1.75f, "carpet"},  // on the diagonal: quarter 1
        {1.25f, 1.25f, ""},        // on the other diagonal: quarter 3
        {1.9f, 1.5f, "stone"},     // quarter 2
        {1.1f, 1.5f, "Wood_Floor"},
        {2.1f, 2.5f, "carpet"},  // every quarter reads the one floored
        {2.5f, 2.1f, "carpet"},
        {0.5f, 0.5f, "grass"},  // no floor on any level
        {-0.5f, 1.5f, "grass"},
        {4.0f, 1.5f, "grass"},
        {std::numeric_limits<float>::quiet_NaN(), 1, "grass"},
    };
    for (const Case& c : cases) EXPECT_EQ(s.surfaceAt(0, c.x, c.y), c.surface) << c.x << ", " << c.y;
    // Over a hole of level 1 the floor below is heard; a level above the lot's counts as its top.
    EXPECT_EQ(s.surfaceAt(1, 1.1f, 1.5f), "Wood_Floor");
    EXPECT_EQ(s.surfaceAt(7, 1.1f, 1.5f), "Wood_Floor");
    EXPECT_EQ(s.surfaceAt(-1, 1.1f, 1.5f), "grass");
}

TEST(FloorSurfaces, WaterNearAPointAndItsBounds) {
    Lot lot = emptyLot();
    LotPool pool;
    pool.x = 3;
    pool.y = 3;
    pool.sizeX = 1000000;  // only the part inside the lot is marked
    pool.sizeY = 1;
    lot.pools.push_back(pool);
    lot.waterLevels.assign(25, -1);
    lot.waterLevels[0] = 0.5f;  // corner (0, 0) under water marks tile (0, 0)
    const Floors floors(lot);
    const FloorSurfaces& s = *floors.surfaces;
    EXPECT_EQ(s.waterTiles(), 2u);
    EXPECT_TRUE(s.isWater(0, 0));
    EXPECT_TRUE(s.isWater(3, 3));
    EXPECT_TRUE(s.waterNear(0.5f, 0.5f, 0));
    EXPECT_FALSE(s.waterNear(1.5f, 1.5f, 1));
    EXPECT_TRUE(s.waterNear(1.5f, 1.5f, 1.5f));
    // A radius from a data curve: an endless one counts as none, a huge one stops at the lot.
    EXPECT_FALSE(s.waterNear(1.5f, 1.5f, std::numeric_limits<float>::infinity()));
    EXPECT_FALSE(s.waterNear(1.5f, 1.5f, std::numeric_limits<float>::quiet_NaN()));
    EXPECT_EQ(s.radiusTiles(1e30f), 8);
    EXPECT_TRUE(s.waterNear(1.5f, 1.5f, 1e30f));
    EXPECT_FALSE(s.waterNear(1e30f, 1.5f, 2));
}

TEST(FloorSurfaces, OpennessAndFloorUnderThePoint) {
    Lot lot = emptyLot();
    setTile(lot, 0, 1, 1, 1);
    setQuarter(lot, 1, 2, 1, 0, 1);
    const Floors floors(lot);
    const FloorSurfaces& s = *floors.surfaces;
    EXPECT_FLOAT_EQ(s.openFraction(1.5f, 1.5f, 0), 0);  // radius 0: the one tile
    EXPECT_FLOAT_EQ(s.openFraction(2.5f, 1.5f, 0), 0.75f);
    EXPECT_FLOAT_EQ(s.openFraction(0.5f, 0.5f, 0), 1);
    EXPECT_FLOAT_EQ(s.openFraction(-5, -5, 0), 1);  // off the lot
    // Radius 1 around (1, 1): the tile and its four neighbours, 20 quarters, 5 floored.
    EXPECT_FLOAT_EQ(s.openFraction(1.5f, 1.5f, 1), 15.0f / 20.0f);
    EXPECT_FLOAT_EQ(s.openFraction(1.5f, 1.5f, -2), 1);
    EXPECT_LE(s.openFraction(1.5f, 1.5f, 1e30f), 1);  // bounded by the lot
    EXPECT_TRUE(s.hasFloorAt(0, 1.5f, 1.5f));
    EXPECT_FALSE(s.hasFloorAt(1, 1.5f, 1.5f));
    EXPECT_TRUE(s.hasFloorAt(1, 2.5f, 1.5f));
    EXPECT_EQ(s.floorQuarter(2, 1, 1, 0), 0);
    EXPECT_EQ(s.floorQuarter(0, 9, 1, 0), 0);
    EXPECT_EQ(s.floorQuarter(0, 1, 1, 0), 1);
}

TEST(FloorSurfaces, AFolderWithoutThePatternFileHasNoTextEntries) {
    test::TempDir dir;
    const ResourceIndex index(std::vector<std::filesystem::path>{}, nullptr);
    Lot lot = emptyLot();
    lot.floorPatternNames = {{1, "wood"}};
    const FloorSurfaces s(lot, index, dir.path());
    EXPECT_TRUE(s.surfaceByPattern().empty());
    EXPECT_EQ(s.waterTiles(), 0u);
    EXPECT_FALSE(s.waterNear(1, 1, 100));
}

}  // namespace
}  // namespace qvt
