/*
 * Checks the terrain resource both ways, from bytes to Terrain and back, then its refusals and its
 * height lookups. TerrainBytes lays the fields out without using serialize, so a test can make a
 * single field wrong and still know the others are right. The refusal cases compare the exact
 * message, which shows that the intended check fired and not a later one. The lookup tests need no
 * bytes and set vertices directly on a flat terrain.
 */
#include "modes/hood_world/terrain.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "res/byte_reader.h"
#include "res/byte_writer.h"
#include "tests/support/error_text.h"
#include "tests/support/hood_world_builder.h"

namespace qvt::hood {
namespace {

// A terrain resource laid out by hand, its arrays as given.
struct TerrainBytes {
    // The defaults are one cell with its four vertices: columns and rows are each one more than
    // the cells.
    uint32_t classId = kTerrainType, version = 3, cellsX = 1, cellsY = 1, columns = 2, rows = 2;
    std::vector<float> heights{1, 2, 3, 4};
    bool paintArray = false;
    uint32_t paintColumns = 2, paintRows = 2;
    std::vector<uint8_t> paint{5, 6, 7, 8};

    // Writes the fields as they stand and checks nothing, so the counts may disagree with the
    // arrays behind them. The refusal cases depend on that.
    std::vector<uint8_t> bytes() const {
        std::vector<uint8_t> out;
        // The float goes in as its bits so that it can share the loop with the integers.
        for (const uint32_t w : {classId, version, cellsX, cellsY, test::floatBits(0.5f)}) appendU32(out, w);
        appendU32(out, 4);
        appendBytes(out, "Dune");
        // The 8 is the length of the name that follows, as the 4 above is for the terrain type.
        for (const uint32_t w : {kArrayClassId, 1u, 8u}) appendU32(out, w);
        appendBytes(out, "c2DArray");
        appendU32(out, columns);
        appendU32(out, rows);
        for (const float h : heights) appendF32(out, h);
        if (paintArray) {
            for (const uint32_t w : {kArrayClassId, 1u, 8u}) appendU32(out, w);
            appendBytes(out, "c2DArray");
            appendU32(out, paintColumns);
            appendU32(out, paintRows);
            out.insert(out.end(), paint.begin(), paint.end());
        }
        return out;
    }
};

TEST(Terrain, ReadsWhatItWritesAndTheFieldsInOrder) {
    Terrain t = test::flatTerrain(3, 2, 4.5f, 1.25f, "Temperate", 9);
    // The far corner of a grid that is not square, set to its own value: mixing up columns and
    // rows would move it.
    test::setVertex(t, 3, 2, -7);
    const Terrain back = readTerrain(t.serialize());
    EXPECT_EQ(back, t);
    EXPECT_EQ(back.waterHeight(), 1.25f);
    EXPECT_EQ(back.vertexHeight(3, 2), -7);
    EXPECT_EQ(back.serialize(), t.serialize());
}

TEST(Terrain, VersionThreeWithoutPaintWritesNoSecondArrayAndFourPadsIt) {
    TerrainBytes v3;
    const Terrain three = readTerrain(v3.bytes());
    EXPECT_TRUE(three.paint.empty());
    // Version 3 may end after the heights. Writing it back must not add an array, or an unchanged
    // file would differ from its source.
    EXPECT_EQ(three.serialize(), v3.bytes());

    Terrain four = three;
    four.version = 4;
    const Terrain padded = readTerrain(four.serialize());
    // One zero for each of the four vertices: version 4 writes the second array even when no paint
    // is held.
    EXPECT_EQ(padded.paint, std::vector<uint8_t>(4, 0));

    four.paint = {1, 2, 3, 4, 5, 6};  // longer than the grid: cut
    EXPECT_EQ(readTerrain(four.serialize()).paint, (std::vector<uint8_t>{1, 2, 3, 4}));
}

TEST(Terrain, ASecondArrayOfAnotherSizeThanItsBytesIsRefused) {
    TerrainBytes fine;
    fine.paintArray = true;
    EXPECT_EQ(readTerrain(fine.bytes()).paint, fine.paint);

    struct Case {
        const char* what;
        TerrainBytes data;
        std::string error;
    };
    std::vector<Case> cases;
    // Each case starts from a valid resource with a paint array and changes one thing, so the
    // error can have no other cause.
    const auto add = [&](const char* what, auto change, std::string error) {
        TerrainBytes b;
        b.paintArray = true;
        change(b);
        cases.push_back({what, b, std::move(error)});
    };
    add("class id", [](TerrainBytes& b) { b.classId = 1; }, "neighborhood terrain: bad class id");
    add("old version", [](TerrainBytes& b) { b.version = 2; }, "neighborhood terrain: version 2 has no heights");
    // Two columns by three rows ask for 6 bytes where 4 follow.
    add("paint rows", [](TerrainBytes& b) { b.paintRows = 3; }, "neighborhood terrain: bad second array size");
    add("paint bytes", [](TerrainBytes& b) { b.paint.pop_back(); }, "neighborhood terrain: bad second array size");
    // 100 rows of 2 claim 200 heights, far more than the bytes that are left.
    add("heights", [](TerrainBytes& b) { b.rows = 100; }, "neighborhood terrain: height array too large");
    // 4 x columns x rows is 2^34 here, 0 in 32 bits: a product that wraps must not pass.
    add("wrapping grid", [](TerrainBytes& b) { b.columns = 0x10000, b.rows = 0x4000; },
        "neighborhood terrain: height array too large");
    // Past what any view is built for, refused before the heights are taken.
    add("cells", [](TerrainBytes& b) { b.cellsX = 4096, b.cellsY = 4096; },
        "neighborhood terrain: 4096 by 4096 cells is too large (at most 1024 by 1024)");
    // Here the vertex count, cells plus one, would wrap to 0 in 32 bits.
    add("cells along y", [](TerrainBytes& b) { b.cellsY = 0xFFFFFFFF; },
        "neighborhood terrain: 1 by 4294967295 cells is too large (at most 1024 by 1024)");
    // One vertex past the limit of 1025. The heights are all supplied, so the refusal is for the
    // size and not for missing bytes.
    add("grid", [](TerrainBytes& b) { b.columns = 1026, b.rows = 1, b.heights.assign(1026, 0); },
        "neighborhood terrain: height grid of 1026 by 1 vertices is too large (at most 1025 by 1025)");
    // The paint size of these dimensions wraps to 0 in 32 bits.
    add("wrapping paint", [](TerrainBytes& b) { b.paintColumns = 0x10000, b.paintRows = 0x10000, b.paint.clear(); },
        "neighborhood terrain: bad second array size");
    for (const Case& c : cases) {
        EXPECT_EQ(test::errorText<FormatError>([&] { readTerrain(c.data.bytes()); }), c.error) << c.what;
    }

    // This one has no paint array, so the four added bytes are taken as the start of a second
    // array and refused.
    std::vector<uint8_t> trailing = TerrainBytes{}.bytes();
    appendU32(trailing, 0);
    EXPECT_EQ(test::errorText<FormatError>([&] { readTerrain(trailing); }), "neighborhood terrain: bad second array");
    EXPECT_EQ(test::errorText<FormatError>([&] { readTerrain(std::vector<uint8_t>{1, 2}); }),
              "read past end at offset 0");
}

TEST(Terrain, TheLargestTerrainReads) {
    // The limit itself is allowed: 1024 cells a side, with 1025 by 1025 heights.
    const Terrain largest = test::flatTerrain(kMaxTerrainCells, kMaxTerrainCells, 1, 0, "Temperate", 1);
    const Terrain back = readTerrain(largest.serialize());
    EXPECT_EQ(back.cellsX, kMaxTerrainCells);
    EXPECT_EQ(back.heights.size(), largest.heights.size());
}

TEST(Terrain, HeightsOnTheTwoTrianglesOfACell) {
    Terrain t = test::flatTerrain(2, 2, 0);
    test::setVertex(t, 1, 0, 10);  // h10
    test::setVertex(t, 1, 1, 20);  // h11
    test::setVertex(t, 0, 1, 30);  // h01
    test::setVertex(t, 2, 2, 8);
    test::setVertex(t, 0, 2, 6);
    // Above the diagonal's lower side the height climbs along x to h10 and then along y to h11: 10
    // * 0.7 + 10 * 0.3 = 10.
    EXPECT_FLOAT_EQ(t.heightAt(7, 3), (10 * 3 + 10 * 7) / 10.0f);  // fx > fy
    // On the diagonal both triangles must agree, or the surface would have a gap: each formula
    // gives 8, which is 0.4 of h11.
    EXPECT_FLOAT_EQ(t.heightAt(4, 4), (-10 * 4 + 30 * 4) / 10.0f);  // fx = fy: the second formula
    EXPECT_FLOAT_EQ(t.heightAt(20, 20), 8);  // the far corner belongs to the last cell
    // A position off the terrain has height 0, whereas vertexHeight moves its indices to the
    // nearest vertex.
    EXPECT_EQ(t.heightAt(20.01f, 5), 0);
    EXPECT_EQ(t.heightAt(-0.01f, 5), 0);
    EXPECT_EQ(t.vertexHeight(-5, 99), 6);  // clamped to (0, 2)
    EXPECT_EQ(t.heightAt(std::numeric_limits<float>::quiet_NaN(), 5), 0);
    // Without cells there are no heights to read, so the lookup has to answer before it indexes
    // them.
    EXPECT_EQ(Terrain{}.heightAt(0, 0), 0);
}

TEST(Terrain, SnapsHeightsToTheNeighborhoodGrid) {
    // The step is 0.1875: 5.3 is 28.27 steps, and 28 steps are 5.25. Below zero it also goes to
    // the nearest step, so -0.1 becomes -0.1875 and not 0.
    EXPECT_FLOAT_EQ(snapHeight(5.3f), 5.25f);
    EXPECT_FLOAT_EQ(snapHeight(0.1875f * 2.5f), 0.1875f * 2);  // ties to even
    EXPECT_FLOAT_EQ(snapHeight(-0.1f), -0.1875f);
}

}  // namespace
}  // namespace qvt::hood
