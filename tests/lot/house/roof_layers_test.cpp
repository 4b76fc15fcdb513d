/*
 * These tests build roofs from lot blocks and check the four layers drawn from them: tops, upper
 * bands, lower bands and undersides. Blocks go through buildRoofMesh, which sorts them into grid
 * roofs, mesh roofs and refusal messages, and then through buildRoofLayers. Other tests call
 * buildRoofSurface or emitRoofPiece directly, to look at one roof or one piece by itself. Most
 * expectations are counts or keys worked out from the roof's grid, so a change in vertex layout,
 * tile numbering or cell masks shows up here as a changed number.
 */
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <map>
#include <set>
#include <tuple>

#include "lot/house/roof_mesh.h"
#include "lot/house/roof_surface.h"
#include "scene/matrix.h"
#include "tests/support/house_edit_lot.h"

namespace qvt {
namespace {

using test::roofOver;

using m4::cross;
using m4::dot;
using m4::sub;

// Every channel as long as the positions, every index in range, every triangle wound
// counter-clockwise seen from the side its normals point to.
void expectSoundLayer(const MeshData& mesh, const char* name) {
    SCOPED_TRACE(name);
    // The asserts leave only this helper, not the calling test. They come first because the loop
    // below reads normals at the same indices as positions.
    ASSERT_EQ(mesh.normals.size(), mesh.positions.size());
    ASSERT_EQ(mesh.uvs.size(), mesh.positions.size());
    EXPECT_TRUE(mesh.name.empty());
    EXPECT_TRUE(mesh.colors.empty() && mesh.uvs2.empty() && mesh.ints.empty());
    ASSERT_EQ(mesh.indices.size() % 3, 0u);
    for (size_t t = 0; t < mesh.indices.size(); t += 3) {
        const uint32_t a = mesh.indices[t], b = mesh.indices[t + 1], c = mesh.indices[t + 2];
        // Must precede the lookups below, which would otherwise read past the end of positions and
        // normals.
        ASSERT_LT(std::max({a, b, c}), mesh.positions.size());
        const simd_float3 winding =
            cross(sub(mesh.positions[b], mesh.positions[a]), sub(mesh.positions[c], mesh.positions[a]));
        // The cross product is twice the triangle's area, so this skips triangles of area below
        // about 0.000005. Their direction is mostly rounding noise and would fail the winding
        // check at random.
        if (dot(winding, winding) < 1e-10f) continue;
        const simd_float3 n = mesh.normals[a];
        // The three vertex normals are summed rather than one being used, as they may differ
        // across a triangle. Only the sign of the product matters, so the sum needs no
        // normalising.
        EXPECT_GT(dot(winding, {n.x + mesh.normals[b].x + mesh.normals[c].x, n.y + mesh.normals[b].y + mesh.normals[c].y,
                                n.z + mesh.normals[b].z + mesh.normals[c].z}),
                  0)
            << "triangle " << t / 3;
    }
}

// Every supported type once, spread over the lot, some crossing, and the unsupported ones.
Lot everyRoofLot() {
    Lot lot = test::editLot(64, 40, 2);
    uint32_t id = 1;
    float x = 2;
    for (const uint32_t type : {1u, 2u, 3u, 4u, 5u, 6u, 10u, 11u, 12u, 13u, 14u, 16u, 17u, 18u, 19u, 20u, 21u}) {
        // Types 10 to 14 get a footprint of 2 by 6, the rest one of 3 by 5. With x moving on by
        // 3.5, the seventeenth roof starts at 58 and still ends inside the 64 tiles.
        const bool diagonal = type >= 10 && type <= 14;
        lot.roofs.push_back(diagonal ? roofOver(id++, x, 4, x + 2, 10, type) : roofOver(id++, x, 4, x + 3, 9, type));
        x += 3.5f;
    }
    lot.roofs.push_back(roofOver(id++, 2, 20, 14, 24, 4));  // crossing sloped gables
    lot.roofs.push_back(roofOver(id++, 6, 16, 10, 28, 4));
    lot.roofs.push_back(roofOver(id++, 20, 20, 30, 26, 5, 0.75f));  // of two slopes
    lot.roofs.push_back(roofOver(id++, 24, 18, 28, 30, 5));
    lot.roofs.push_back(roofOver(id++, 36, 18, 40, 26, 10));  // crossing diagonal gables
    lot.roofs.push_back(roofOver(id++, 40, 18, 36, 26, 10));
    lot.roofs.push_back(roofOver(id++, 46, 18, 54, 26, 16));  // a curved hip over a diagonal hip
    lot.roofs.push_back(roofOver(id++, 48, 20, 48, 26, 12));
    lot.roofs.push_back(roofOver(id++, 2, 30, 12, 39, 6, 0.5f, 1));  // upstairs, with the inner step
    // All six stand on one spot, which does not matter because they yield a message each and no
    // geometry.
    for (const uint32_t type : {0u, 7u, 8u, 9u, 15u, 22u}) lot.roofs.push_back(roofOver(id++, 56, 30, 58, 32, type));
    return lot;
}

TEST(RoofLayers, EveryRoofTypeGivesFourSoundLayers) {
    const RoofMesh mesh = buildRoofMesh(everyRoofLot());
    // The 32 blocks split by type. Types 1 to 6 give 6 grid roofs plus 5 from the crossing and
    // upstairs blocks, 11 in all. Types 10 to 14 and 16 to 21 give 11 mesh roofs plus 4 crossing
    // ones, 15 in all. The remaining 6 are the unsupported types. Adding a block to everyRoofLot
    // changes one of these counts.
    EXPECT_EQ(mesh.roofs.roofs.size(), 11u);
    EXPECT_EQ(mesh.meshRoofs.size(), 15u);
    EXPECT_EQ(mesh.messages.size(), 6u);
    EXPECT_TRUE(mesh.hasRoofs());
    const RoofLayers layers = buildRoofLayers(mesh);
    // The names must stand in the order of the layers array, as they are matched by index.
    const char* names[4] = {"tops", "upper bands", "lower bands", "undersides"};
    for (size_t i = 0; i < 4; ++i) {
        expectSoundLayer(layers.layers[i], names[i]);
        EXPECT_FALSE(layers.layers[i].indices.empty()) << names[i];
    }
    // Tops face up, undersides down, bands sideways.
    for (const simd_float3& n : layers.layers[kRoofTops].normals) EXPECT_GT(n.z, 0);
    for (const simd_float3& n : layers.layers[kRoofUndersides].normals) EXPECT_LT(n.z, 0);
    for (const size_t band : {kRoofUpperBands, kRoofLowerBands})
        for (const simd_float3& n : layers.layers[band].normals) EXPECT_NEAR(n.z, 0, 1e-5f);
}

TEST(RoofLayers, MessagesAndThePattern) {
    Lot lot = test::editLot(8, 8);
    EXPECT_EQ(buildRoofMesh(lot).pattern, kDefaultRoofPattern);
    EXPECT_FALSE(buildRoofMesh(lot).hasRoofs());
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // The pattern is the last argument: 9 on the unsupported block, 7 on the hip roof and 0 on the
    // last block.
    lot.roofs = {roofOver(12, 1, 1, 3, 3, 15, 0.5f, 0, 9), roofOver(3, 1, 1, 3, 3, 5, 0.5f, 0, 7),
                 roofOver(4, 4, 4, 6, 6, 12, 0.5f, 0, 0)};
    RoofMesh mesh = buildRoofMesh(lot);
    EXPECT_EQ(mesh.messages, (std::vector<std::string>{"roof 12: type 15 not supported"}));
    EXPECT_EQ(mesh.pattern, kDefaultRoofPattern);  // the last block's 0 stands for the default
    // Without the block of pattern 0, block 3 is the last one accepted, so its 7 counts.
    lot.roofs.pop_back();
    EXPECT_EQ(buildRoofMesh(lot).pattern, 7u);

    // Blocks of unreadable or far corners or slope are refused before any grid is sized.
    lot.roofs = {roofOver(5, 1, nan, 3, 3, 5), roofOver(6, 1, 1, 1e6f, 1e6f, 4), roofOver(7, 1, 1, 3, 3, 12, INFINITY),
                 roofOver(8, -16, -16, 24, 24, 5, 0.5f, 0, 2), roofOver(9, -16.5f, 1, 3, 3, 13, 0.5f, 0, 3)};
    // The lot is 8 by 8, so corners may run from -16 to 24. Roof 8 lies exactly on both limits and
    // passes, while roof 9 is half a tile past the lower one.
    mesh = buildRoofMesh(lot);
    EXPECT_EQ(mesh.messages,
              (std::vector<std::string>{"roof 5: bad corners or slope", "roof 6: bad corners or slope",
                                        "roof 7: bad corners or slope", "roof 9: bad corners or slope"}));
    EXPECT_EQ(mesh.roofs.roofs.size(), 1u);  // 16 tiles beyond the lot is still taken
    // Roofs 7 and 9 are the ones whose types would have made mesh roofs, and both are refused.
    EXPECT_TRUE(mesh.meshRoofs.empty());
    EXPECT_EQ(mesh.pattern, 2u);  // a refused block sets no pattern
}

TEST(RoofLayers, TheBaseIsTheFloorUnderTheNearestLotPointOfTheFirstCorner) {
    Lot lot = test::editLot(4, 4, 2);
    // A level of a 4 by 4 lot has 5 × 5 = 25 corners, so each corner of a level gets its own
    // offset and a base read from the wrong corner shows. The offsets repeat on the next level.
    for (size_t i = 0; i < lot.elevations.size(); ++i) lot.elevations[i] += 0.1f * static_cast<float>(i % 25);
    lot.roofs = {roofOver(1, -3, 2, 2, 3, 5, 0.5f, 1), roofOver(2, 9, 9, 2, 3, 13, 0.5f, 0)};
    const RoofMesh mesh = buildRoofMesh(lot);
    // The first corner (-3, 2) is clamped to (0, 2) on level 1. The second roof's (9, 9) becomes
    // (4, 4) on level 0, so both kinds of roof follow the same rule.
    EXPECT_EQ(mesh.roofs.roofs[0].base, lot.heightAt(1, 0, 2));
    EXPECT_EQ(mesh.meshRoofs[0].pieces[0].base, lot.heightAt(0, 4, 4));
}

// The tile of a top triangle: its lowest u and v are the tile's own corner.
int tileOf(const MeshData& mesh, size_t first) {
    // The lowest u and the lowest v are sought separately, since they may belong to different
    // vertices of the triangle.
    float u = 1, v = 1;
    for (size_t k = 0; k < 3; ++k) {
        u = std::min(u, mesh.uvs[first + k].x);
        v = std::min(v, mesh.uvs[first + k].y);
    }
    // A tile step is 51/256 of the texture, and rounding absorbs the small inset at the tile's
    // edge. Three steps in both u and v give 20 × 3 + 2 × 3 = 66.
    return 20 * static_cast<int>(std::lround(v / 0.19921875f)) + 2 * static_cast<int>(std::lround(u / 0.19921875f));
}

TEST(RoofLayers, ALoneHipRoofsTilesFollowItsRidgeAndHipLines) {
    RoofSet set;
    set.roofs.push_back(makeRoof(roofOver(1, 2, 2, 7, 5, 5), 0));
    std::array<MeshData, 4> scratch;
    buildRoofSurface(set, 0, scratch);
    const MeshData& top = scratch[kSurfaceTop];
    const Roof& roof = set.roofs[0];
    // Two triangles a grid cell, with no vertices shared. With the half-tile overhang the roof is
    // 6 by 4 tiles, or 13 by 9 samples at two a tile, which makes 2 × 12 × 8 = 192 triangles and
    // 576 vertices.
    ASSERT_EQ(top.positions.size(), 2u * 3 * static_cast<size_t>((roof.columns - 1) * (roof.rows - 1)));
    std::map<int, int> tiles;
    for (size_t t = 0; t < top.positions.size(); t += 3) {
        int ridges = 0, hips = 0;
        for (size_t k = 0; k < 3; ++k) {
            // Counts the vertices that lie on a ridge or a hip line. The masks say which way the
            // roof falls there, but only zero or non-zero matters here.
            ridges += roof.ridgeAt(top.positions[t + k].x, top.positions[t + k].y) != 0;
            hips += roof.hipLineAt(top.positions[t + k].x, top.positions[t + k].y) != 0;
        }
        const int tile = tileOf(top, t);
        ++tiles[tile];
        SCOPED_TRACE(testing::Message() << "triangle " << t / 3 << " ridges " << ridges << " hips " << hips);
        // The tile depends on how many vertices touch a hip line, then on whether any touches a
        // ridge. Two hip vertices allow either of two tiles, so that case does not pin down which.
        if (hips == 0 || hips == 3) EXPECT_EQ(tile, ridges > 0 ? 4 : 60);
        else if (hips == 1) EXPECT_EQ(tile, ridges > 0 ? 66 : 2);
        else EXPECT_TRUE(tile == 82 || tile == 0) << tile;
    }
    // Makes sure that each case above really occurred, as the loop would also pass if some never
    // came up.
    for (const int tile : {60, 4, 2, 66, 82, 0}) EXPECT_GT(tiles[tile], 0) << tile;
    // Undersides and both bands come with it; the bands run round the whole border.
    EXPECT_EQ(scratch[kSurfaceUnderside].positions.size(), top.positions.size());
    // Four vertices a quad and one quad for each cell edge on the border: 2 × (12 + 8) = 40 quads,
    // 160 vertices.
    EXPECT_EQ(scratch[kSurfaceUpperBand].positions.size(),
              4u * 2 * static_cast<size_t>(roof.columns - 1 + roof.rows - 1));
    EXPECT_EQ(scratch[kSurfaceLowerBand].positions.size(), scratch[kSurfaceUpperBand].positions.size());
}

using TriangleKey = std::array<std::tuple<long, long, long>, 3>;

std::vector<TriangleKey> trianglesOf(const MeshData& mesh) {
    // Corners are rounded to thousandths and sorted, so two triangles compare equal whatever their
    // first vertex or winding and despite small float differences. The key therefore says nothing
    // about which way a triangle faces.
    std::vector<TriangleKey> keys;
    for (size_t t = 0; t < mesh.indices.size(); t += 3) {
        TriangleKey key;
        for (size_t k = 0; k < 3; ++k) {
            const simd_float3 p = mesh.positions[mesh.indices[t + k]];
            key[k] = {std::lround(p.x * 1000), std::lround(p.y * 1000), std::lround(p.z * 1000)};
        }
        std::sort(key.begin(), key.end());
        keys.push_back(key);
    }
    return keys;
}

TEST(RoofLayers, TwoCrossingRoofsOfOneSlopeDrawEachSharedTriangleOnce) {
    // Roofs that overlap along their ridge share their surface there; roofs that cross at
    // right angles meet only along their valleys.
    struct Case {
        LotRoof a, b;
        int shared;  // at least
    } cases[] = {
        {roofOver(1, 0, 4, 8, 8, 4), roofOver(2, 4, 4, 12, 8, 4), 40},
        {roofOver(1, 0, 4, 8, 8, 5), roofOver(2, 4, 4, 12, 8, 5), 20},
        {roofOver(1, 0, 4, 8, 8, 4), roofOver(2, 4, 4, 12, 8, 5), 20},
        {roofOver(1, 0, 4, 12, 8, 4), roofOver(2, 4, 0, 8, 12, 4), 0},
        {roofOver(1, 0, 4, 12, 8, 5), roofOver(2, 4, 0, 8, 12, 5), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.a.type << " and " << c.b.type);
        RoofSet set;
        set.roofs = {makeRoof(c.a, 0), makeRoof(c.b, 0)};
        std::set<TriangleKey> alone[2];
        // Each roof is first built in a set of its own, where nothing can hide it, to learn its
        // full list of triangles.
        for (int i = 0; i < 2; ++i) {
            RoofSet one;
            one.roofs.push_back(set.roofs[static_cast<size_t>(i)]);
            std::array<MeshData, 4> scratch;
            buildRoofSurface(one, 0, scratch);
            for (const TriangleKey& key : trianglesOf(scratch[kSurfaceTop])) alone[i].insert(key);
        }
        Lot lot = test::editLot(12, 12);
        lot.roofs = {c.a, c.b};
        std::map<TriangleKey, int> drawn;
        // These keys match the ones above only while the lot's floor gives the roofs the same base
        // of 0 that makeRoof was given.
        for (const TriangleKey& key : trianglesOf(buildRoofLayers(buildRoofMesh(lot)).layers[kRoofTops])) ++drawn[key];
        // Where a triangle touches the ridge of both roofs and the hip line of neither, each
        // keeps it by its own ridge: the two are the same triangle with the same tile.
        const auto keptByBoth = [&](const TriangleKey& key) {
            bool ridge[2] = {false, false}, hip = false;
            for (const auto& [x, y, z] : key) {
                for (size_t i = 0; i < 2; ++i) {
                    const Roof& roof = set.roofs[i];
                    // Keys hold thousandths, so they are scaled back before asking the roof. One
                    // vertex on the ridge is enough, and one on either roof's hip line rules the
                    // triangle out.
                    ridge[i] = ridge[i] || roof.ridgeAt(static_cast<float>(x) / 1000, static_cast<float>(y) / 1000) != 0;
                    hip = hip || roof.hipLineAt(static_cast<float>(x) / 1000, static_cast<float>(y) / 1000) != 0;
                }
            }
            return ridge[0] && ridge[1] && !hip;
        };
        int shared = 0;
        for (const TriangleKey& key : alone[0]) {
            if (!alone[1].contains(key)) continue;
            ++shared;
            // Indexing adds a count of 0 for a triangle that was not drawn, so a missing one fails
            // too. Such added keys are shared ones, which the last loop skips.
            EXPECT_EQ(drawn[key], keptByBoth(key) ? 2 : 1);
        }
        // Keeps the loop above from passing with nothing compared. The right-angled cases ask for
        // no minimum.
        EXPECT_GE(shared, c.shared);
        // A triangle of one roof alone may be hidden and so be absent here, but if drawn it is
        // drawn once.
        for (const auto& [key, count] : drawn) {
            if (!(alone[0].contains(key) && alone[1].contains(key))) {
                EXPECT_EQ(count, 1);
            }
        }
    }
}

TEST(RoofLayers, ARoofUnderAHigherRoofOfItsLevelDrawsNothing) {
    RoofSet set;
    set.roofs.push_back(makeRoof(roofOver(1, 4, 4, 6, 6, 5), 0));
    // Both roofs have slope 0.5. The small one peaks at 3 steps, 1.5 - 0.42 = 1.08, while the
    // large one starts at 3 - 0.42 = 2.58, so the small roof is covered everywhere.
    set.roofs.push_back(makeRoof(roofOver(2, 0, 0, 10, 10, 5), 3));
    std::array<MeshData, 4> scratch;
    buildRoofSurface(set, 0, scratch);
    for (const MeshData& mesh : scratch) EXPECT_TRUE(mesh.positions.empty());
    // The first call left scratch empty, so whatever it holds now comes from the large roof.
    buildRoofSurface(set, 1, scratch);
    EXPECT_FALSE(scratch[kSurfaceTop].positions.empty());
}

TEST(RoofLayers, MeshRoofsAreCutByTheLaterOnesInBlockOrder) {
    Lot lot = test::editLot(12, 12);
    // The hip roof of type 5 goes to the grid roofs, so the mesh roofs are blocks 2 and 3 in that
    // order.
    lot.roofs = {roofOver(1, 1, 1, 4, 4, 5), roofOver(2, 6, 3, 6, 9, 12), roofOver(3, 3, 3, 9, 9, 16)};
    const RoofMesh mesh = buildRoofMesh(lot);
    ASSERT_EQ(mesh.roofs.roofs.size(), 1u);
    ASSERT_EQ(mesh.meshRoofs.size(), 2u);
    MeshRoof diagonal, curved;
    diagonal.pieces = hipRoofPieces(lot.roofs[1], 0, false, true);
    curved.pieces = hipRoofPieces(lot.roofs[2], 0, true, false);
    // The copy has to be taken before cutBy, which changes the masks in place.
    const MeshRoof uncut = diagonal;
    diagonal.cutBy(curved);
    const auto masks = [](const MeshRoof& roof) {
        std::vector<uint8_t> out;
        for (const RoofPiece& p : roof.pieces)
            for (const RoofCell& cell : p.cells) out.push_back(cell.mask);
        return out;
    };
    EXPECT_EQ(masks(mesh.meshRoofs[0]), masks(diagonal));
    EXPECT_EQ(masks(mesh.meshRoofs[1]), masks(curved));
    // Shows that the two roofs really overlap; otherwise the comparisons above would hold even if
    // nothing were ever cut.
    EXPECT_NE(masks(mesh.meshRoofs[0]), masks(uncut));
}

RoofPiece gablePiece(int32_t startEnd, int32_t endEnd) {
    RoofPiece p;
    // The four corners run counter-clockwise round a rectangle of 2 by 1, and the two end kinds
    // belong to its short sides.
    p.setup(0, 0.5f, {0, 0}, {2, 0}, {2, 1}, {0, 1}, startEnd, endEnd, 0, false);
    return p;
}

TEST(RoofLayers, APieceDrawsItsShownCellsAndBandsAlongItsOpenEdges) {
    struct Case {
        int32_t startEnd, endEnd;
        // An end that is not hipped adds three quads and a hipped end none, hence 3 + 3 = 6 for
        // two gables and 3 + 0 = 3 for one.
        size_t endBands;  // quads along the first and last column
    } cases[] = {{kGableEnd, kGableEnd, 6}, {kJoinedEnd, kGableEnd, 6}, {kHippedEnd, kHippedEnd, 0},
                 {kGableEnd, kHippedEnd, 3}};
    for (const Case& c : cases) {
        const RoofPiece p = gablePiece(c.startEnd, c.endEnd);
        std::array<MeshData, 4> layers;
        emitRoofPiece(p, layers[0], layers[1], layers[2], layers[3]);
        size_t cells = 0, topAndBottom = 0;
        for (int64_t i = 0; i < p.rows; ++i) {
            for (int64_t k = 0; k < p.columns; ++k) {
                const RoofCell& cell = p.cell(k, i);
                // Kind 8 marks a cell outside the piece, which adds no vertices.
                if (cell.kind == 8) continue;
                ++cells;
                // Mask bit 1 stands for the quarter at the first row's edge and bit 4 for the one
                // at the last row's. A hidden quarter takes its stretch of band with it.
                topAndBottom += (i == 0 && !(cell.mask & 1)) + (i == p.rows - 1 && !(cell.mask & 4));
            }
        }
        SCOPED_TRACE(testing::Message() << c.startEnd << " " << c.endEnd);
        // Five vertices a cell: four corners and the centre, which is there even when the cell is
        // drawn without its fan.
        EXPECT_EQ(layers[0].positions.size(), 5 * cells);
        EXPECT_EQ(layers[3].positions.size(), 5 * cells);
        EXPECT_EQ(layers[1].positions.size(), 4 * (topAndBottom + c.endBands));
        EXPECT_EQ(layers[2].positions.size(), layers[1].positions.size());
        for (const MeshData& layer : layers) expectSoundLayer(layer, "piece");
    }
    std::array<MeshData, 4> none;
    // A piece that was never set up has no cells and must add nothing to the layers.
    emitRoofPiece(RoofPiece{}, none[0], none[1], none[2], none[3]);
    for (const MeshData& layer : none) EXPECT_TRUE(layer.positions.empty());
}

TEST(RoofLayers, HiddenCellsAddTheirVerticesButNoTriangles) {
    RoofPiece p = gablePiece(kGableEnd, kGableEnd);
    std::array<MeshData, 4> full;
    emitRoofPiece(p, full[0], full[1], full[2], full[3]);
    p.cell(2, 1).mask = 15;  // hidden: its ten vertices stay, its four triangles go
    p.cell(3, 1).mask = 1;   // its top quarter hidden: three triangles of the centre fan
    p.cell(0, 0).kind = 8;   // outside: nothing at all
    std::array<MeshData, 4> cut;
    emitRoofPiece(p, cut[0], cut[1], cut[2], cut[3]);
    EXPECT_EQ(cut[0].positions.size(), full[0].positions.size() - 5);
    // An uncut cell has two triangles in a layer. The three changed cells lose theirs, 18 indices,
    // and the partly hidden one gains three fan triangles, 9 indices, so the layer ends 9 short.
    EXPECT_EQ(cut[0].indices.size(), full[0].indices.size() - 3 * (2 + 2 + 2) + 3 * 3);
    EXPECT_EQ(cut[3].indices.size(), cut[0].indices.size());
}

TEST(RoofLayers, MirroredTilesSwapOnlyTheTopCoordinates) {
    RoofPiece p = gablePiece(kGableEnd, kGableEnd);
    // Overwriting every cell also turns outside cells into drawn ones, so both runs emit the same
    // vertices in the same order and can be compared index by index.
    for (RoofCell& cell : p.cells) cell = {0, 2, 0};  // tile 15
    std::array<MeshData, 4> plain;
    emitRoofPiece(p, plain[0], plain[1], plain[2], plain[3]);
    for (RoofCell& cell : p.cells) cell = {0, 1, 0};  // tile 15, mirrored
    std::array<MeshData, 4> mirrored;
    emitRoofPiece(p, mirrored[0], mirrored[1], mirrored[2], mirrored[3]);
    ASSERT_EQ(plain[0].uvs.size(), mirrored[0].uvs.size());
    // Mirroring exchanges corners 0 and 1 and corners 2 and 3, while the centre stays. Vertex 7 is
    // corner 2 of the second cell, so it is compared with 5 + 3 = 8.
    const int swapped[5] = {1, 0, 3, 2, 4};
    for (size_t i = 0; i < plain[0].uvs.size(); ++i) {
        EXPECT_EQ(mirrored[0].uvs[i], plain[0].uvs[i - i % 5 + static_cast<size_t>(swapped[i % 5])]) << i;
        EXPECT_EQ(mirrored[3].uvs[i], plain[3].uvs[i]);
    }
    EXPECT_FLOAT_EQ(plain[0].uvs[0].x, 0.0f);  // tile 15: column 0, row 3
    // Row 3 starts at 153/256, the inset adds 1/256, and v is counted from the other side: 1 -
    // 154/256 = 0.3984375.
    EXPECT_FLOAT_EQ(plain[0].uvs[3].y, 1 - (3 * 0.19921875f + 0.00390625f));
}

}  // namespace
}  // namespace qvt
