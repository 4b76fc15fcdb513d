#include "lot/house/mesh_roof.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <utility>

#include "lot/house/roof_mesh.h"
#include "tests/support/house_edit_lot.h"

namespace qvt {
namespace {

using test::roofOver;

constexpr float kInf = std::numeric_limits<float>::infinity();

RoofPiece straightPiece(float length, float depth, int32_t startEnd, int32_t endEnd, bool curved = false) {
    RoofPiece p;
    p.setup(0, 0.5f, {0, 0}, {length, 0}, {length, depth}, {0, depth}, startEnd, endEnd, 0, curved);
    return p;
}

TEST(MeshRoof, AHipPieceNarrowsAt45DegreesAtBothEnds) {
    const RoofPiece p = straightPiece(6, 2, kHippedEnd, kHippedEnd);  // 4 steps deep
    ASSERT_EQ(p.rows, 5);
    ASSERT_EQ(p.columns, 14);
    EXPECT_FALSE(p.diagonal);
    EXPECT_EQ(p.pad, 1);
    for (int64_t i = 0; i < p.rows; ++i) {
        for (int64_t j = 0; j < p.columns; ++j) {
            const RoofCell& cell = p.cell(j, i);
            const int64_t fromStart = i + j + 1 - p.rows, fromEnd = p.columns + i - j - p.rows;  // 0 on the hip lines
            SCOPED_TRACE(testing::Message() << "row " << i << " column " << j);
            if (j < p.columns / 2 && fromStart == 0) {
                EXPECT_EQ(cell.kind, 1);
                EXPECT_EQ(cell.mask, 9);
            } else if (j >= p.columns / 2 && fromEnd == 0) {
                EXPECT_EQ(cell.kind, 7);
                EXPECT_EQ(cell.mask, 3);
            } else if ((j < p.columns / 2 && fromStart < 0) || (j >= p.columns / 2 && fromEnd < 0)) {
                EXPECT_EQ(cell.kind, 8);
                EXPECT_EQ(cell.mask, 15);
            } else {
                EXPECT_NE(cell.kind, 8);
                EXPECT_EQ(cell.mask, 0);
            }
        }
    }
    // Heights rise a step a half tile from the eave and end at the hip lines.
    EXPECT_FLOAT_EQ(p.heightAt(3, 1), 1.0f);
    EXPECT_FLOAT_EQ(p.heightAt(3, 0), 0.0f);
    EXPECT_EQ(p.heightAt(0.5f, 1), kInf);
    EXPECT_EQ(p.heightAt(3, 2.1f), kInf);
    EXPECT_EQ(p.heightAt(NAN, 1), kInf);
}

TEST(MeshRoof, GableEndsKeepTheirOverhangCells) {
    const LotRoof block = roofOver(1, 0, 0, 4, 2, 17);
    for (const bool curved : {false, true}) {
        const std::vector<RoofPiece> pieces = gableRoofPieces(block, 0, true, curved, false);
        ASSERT_EQ(pieces.size(), 2u);
        for (const RoofPiece& p : pieces) {
            EXPECT_EQ(p.startEnd, kGableEnd);
            EXPECT_EQ(p.pad, curved ? 3 : 1);
            EXPECT_EQ(p.columns, 8 + 2 * p.pad);  // the ridge runs along the long side
            EXPECT_EQ(p.rows, 2 + p.pad);
            for (const RoofCell& cell : p.cells) EXPECT_NE(cell.kind, 8);
        }
        // The two halves meet at the ridge.
        EXPECT_FLOAT_EQ(pieces[0].heightAt(2, 1), pieces[1].heightAt(2, 1));
    }
    // The short gable turns its ridge across.
    const std::vector<RoofPiece> across = gableRoofPieces(block, 0, false, false, false);
    EXPECT_EQ(across[0].columns, 4 + 2);
}

TEST(MeshRoof, DiagonalPiecesStandOnTheTurnedFootprint) {
    // (0, 0) to (0, 4) turned: a square of side 2√2 along (1, 1) and (-1, 1).
    const std::vector<RoofPiece> pieces = hipRoofPieces(roofOver(1, 0, 0, 0, 4, 12), 0, false, true);
    ASSERT_EQ(pieces.size(), 4u);
    EXPECT_TRUE(pieces[0].diagonal);
    EXPECT_EQ(pieces[0].pad, 2);
    EXPECT_FLOAT_EQ(pieces[0].step, 0.35355338f);
    EXPECT_FLOAT_EQ(pieces[0].slope, 0.5f * 0.70710677f);
    EXPECT_FLOAT_EQ(pieces[0].a.x, 0);  // the footprint's corners (0, 0), (2, 2), (0, 4), (-2, 2)
    EXPECT_FLOAT_EQ(pieces[1].a.x, 2);
    EXPECT_FLOAT_EQ(pieces[1].a.y, 2);
    EXPECT_FLOAT_EQ(pieces[2].a.y, 4);
    EXPECT_FLOAT_EQ(pieces[3].a.x, -2);
    // Near the apex, the first piece's height is the distance from its eave.
    MeshRoof roof;
    roof.pieces = pieces;
    EXPECT_NEAR(roof.heightAt(0.1f, 1.9f), 1.8f * 0.70710677f, 1e-4f);
    EXPECT_EQ(roof.heightAt(0, 4.5f), kInf);
}

TEST(MeshRoof, ARoofOfNoExtentCoversNothing) {
    // Its pieces have no direction: they would otherwise claim every point at their base.
    MeshRoof roof;
    roof.pieces = hipRoofPieces(roofOver(1, 3, 3, 3, 3, 12), 1, false, true);
    const simd_float2 points[] = {{3, 3}, {0, 0}, {100, -5}};
    for (const simd_float2& p : points) EXPECT_EQ(roof.heightAt(p.x, p.y), kInf);
    MeshRoof other;
    other.pieces = shedRoofPieces(roofOver(2, 1, 1, 6, 6, 13), 0, false, true);
    const MeshRoof before = other;
    roof.cutBy(other);
    for (size_t i = 0; i < other.pieces[0].cells.size(); ++i)
        EXPECT_EQ(other.pieces[0].cells[i].mask, before.pieces[0].cells[i].mask);
}

TEST(MeshRoof, TheShedHipsPiecesMeetAlongTheirHipLinesAtEqualHeights) {
    const std::vector<RoofPiece> pieces = shedHipRoofPieces(roofOver(1, 2, 2, 10, 6, 14), 1.5f, true);
    ASSERT_EQ(pieces.size(), 3u);
    const RoofPiece& side = pieces[0];
    const RoofPiece& middle = pieces[1];
    const RoofPiece& other = pieces[2];
    EXPECT_EQ(side.startEnd, kGableEnd);
    EXPECT_EQ(side.endEnd, kHippedEnd);
    EXPECT_EQ(middle.skipRows, 2);
    EXPECT_EQ(other.endEnd, kGableEnd);
    // Up each hip line from the middle eave's ends, the pieces on either side of it stand at
    // one height (a thousandth of a tile off the line, each inside its own piece).
    const auto at = [](simd_float2 from, simd_float2 dir, float t, simd_float2 off) {
        return simd_float2{from.x + t * dir.x + off.x, from.y + t * dir.y + off.y};
    };
    const simd_float2 up0{middle.u.x + middle.v.x, middle.u.y + middle.v.y};  // from (8, 8) towards -y
    const simd_float2 up1{middle.v.x - middle.u.x, middle.v.y - middle.u.y};  // from (2, 2) towards +x
    ASSERT_NEAR(middle.a.x, 8, 1e-5f);
    ASSERT_NEAR(middle.b.y, 2, 1e-5f);
    const float e = 1e-3f;
    for (const float t : {0.1f, 0.7f, 1.3f}) {
        const simd_float2 m0 = at(middle.a, up0, t, {-e, 0}), s0 = at(middle.a, up0, t, {e, 0});
        const simd_float2 m1 = at(middle.b, up1, t, {0, e}), s1 = at(middle.b, up1, t, {0, -e});
        EXPECT_NEAR(middle.heightAt(m0.x, m0.y), side.heightAt(s0.x, s0.y), 2e-3f) << t;
        EXPECT_NEAR(middle.heightAt(m1.x, m1.y), other.heightAt(s1.x, s1.y), 2e-3f) << t;
        EXPECT_EQ(side.heightAt(m0.x, m0.y), kInf);
        EXPECT_EQ(middle.heightAt(s1.x, s1.y), kInf);
        EXPECT_NEAR(middle.heightAt(m0.x, m0.y), 1.5f + t, 2e-3f);
    }
    // Inside the footprint, away from the lines, exactly one piece holds each point.
    MeshRoof roof;
    roof.pieces = pieces;
    int held = 0;
    for (float x = 2.13f; x < 10; x += 0.37f) {
        for (float y = 2.11f; y < 6; y += 0.29f) {
            const simd_float2 corner{2, 2};
            const float s = ((x - corner.x) + (y - corner.y)) / 2, t = ((y - corner.y) - (x - corner.x)) / 2;
            if (s <= 0.05f || s >= 5.95f || t >= -0.05f || t <= -1.95f) continue;  // off the turned rectangle
            int on = 0;
            for (const RoofPiece& p : pieces) on += p.heightAt(x, y) != kInf;
            EXPECT_LE(on, 2) << x << "," << y;  // two only on a line between pieces
            held += on >= 1;
            EXPECT_GE(on, 1) << x << "," << y;
        }
    }
    EXPECT_GT(held, 20);
}

TEST(MeshRoof, RoofTopAtGivesTheHighestRoofOfTheLevelOrTheFallback) {
    Lot lot = test::editLot(20, 20, 2);
    lot.roofs = {roofOver(1, 1, 1, 5, 5, 5, 0.5f), roofOver(2, 10, 10, 14, 14, 12, 0.5f), roofOver(3, 1, 1, 5, 5, 5, 0.5f, 1)};
    const RoofMesh mesh = buildRoofMesh(lot);
    ASSERT_EQ(mesh.roofs.roofs.size(), 2u);
    ASSERT_EQ(mesh.meshRoofs.size(), 1u);
    EXPECT_EQ(mesh.roofTopAt(8, 8, 0, 7.25f, 0.5f), 7.25f);  // no roof: the fallback as given
    EXPECT_EQ(mesh.roofTopAt(0.8f, 3, 0, 7.25f, 0.5f), 7.25f);  // the overhang is no wall top
    EXPECT_FLOAT_EQ(mesh.roofTopAt(3, 3, 0, 7.25f, 0.5f), mesh.roofs.roofs[0].heightAt(3, 3, 0) - 0.5f);
    EXPECT_FLOAT_EQ(mesh.roofTopAt(3, 3, 1, 7.25f, 0), mesh.roofs.roofs[1].heightAt(3, 3, 0));
    EXPECT_FLOAT_EQ(mesh.roofTopAt(12, 12, 0, 7.25f, 0.25f), mesh.meshRoofs[0].heightAt(12, 12) - 0.25f);
    EXPECT_EQ(mesh.roofTopAt(12, 12, 1, -1e9f, 0), -1e9f);
}

int trimmedCells(const MeshRoof& roof) {
    int n = 0;
    for (const RoofPiece& p : roof.pieces)
        for (const RoofCell& cell : p.cells) n += cell.trim != 0;
    return n;
}

int hiddenCells(const MeshRoof& roof) {
    int n = 0;
    for (const RoofPiece& p : roof.pieces)
        for (const RoofCell& cell : p.cells) n += cell.mask == 15 && cell.kind != 8;
    return n;
}

MeshRoof meshRoofOf(const LotRoof& block) {
    MeshRoof roof;
    roof.level = block.level;
    roof.pieces = gableRoofPieces(block, 0, true, false, true);
    return roof;
}

TEST(MeshRoof, CrossingDiagonalGablesOfOneSlopeJoinAndOfTwoSlopesHideByHeight) {
    // Two long diagonal gables crossing at right angles about (12, 14).
    const LotRoof along = roofOver(1, 10, 10, 14, 18, 10), across = roofOver(2, 14, 10, 10, 18, 10);
    MeshRoof first = meshRoofOf(along), second = meshRoofOf(across);
    first.cutBy(second);
    EXPECT_GT(trimmedCells(first) + trimmedCells(second), 0);  // valley decorations
    EXPECT_GT(hiddenCells(first) + hiddenCells(second), 0);

    LotRoof steeper = across;
    steeper.shapeParameter = 0.75f;
    first = meshRoofOf(along);
    second = meshRoofOf(steeper);
    first.cutBy(second);
    EXPECT_EQ(trimmedCells(first) + trimmedCells(second), 0);
    EXPECT_GT(hiddenCells(first), 0);
    EXPECT_GT(hiddenCells(second), 0);
}

TEST(MeshRoof, ParallelDiagonalPiecesJoin) {
    // The same diagonal shed twice: the pieces are parallel, so they join and the older
    // one's cells give way to the newer one's instead of both being drawn.
    const LotRoof block = roofOver(1, 2, 2, 8, 6, 13);
    MeshRoof older;
    older.pieces = shedRoofPieces(block, 0, false, true);
    MeshRoof newer = older;
    const MeshRoof alone = newer;
    older.cutBy(newer);
    for (const RoofCell& cell : older.pieces[0].cells) EXPECT_EQ(cell.mask, 15);
    for (size_t i = 0; i < alone.pieces[0].cells.size(); ++i)
        EXPECT_EQ(newer.pieces[0].cells[i].mask, alone.pieces[0].cells[i].mask);
}

TEST(MeshRoof, PiecesOfWideOverhangHideTheCellsDrawnUnderTheOtherRoof) {
    // A low diagonal shed partly under a high curved hip: a cell is hidden exactly when the
    // four corners it is drawn at lie under the hip.
    MeshRoof low;
    low.pieces = shedRoofPieces(roofOver(1, 4, 4, 12, 8, 13), 0, false, true);
    MeshRoof high;
    high.pieces = hipRoofPieces(roofOver(2, 7, 2, 15, 10, 16), 2.0f, true, false);
    low.cutBy(high);
    const RoofPiece& p = low.pieces[0];
    ASSERT_EQ(p.pad, 2);
    const float shift = static_cast<float>(p.pad) * p.step;
    int hidden = 0, shown = 0;
    for (int64_t i = 0; i < p.rows; ++i) {
        for (int64_t k = 0; k < p.columns; ++k) {
            bool under = true;
            constexpr std::pair<int, int> kCorners[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
            for (const auto& [dk, di] : kCorners) {
                const float along = static_cast<float>(k + dk) * p.step - shift;
                const float down = static_cast<float>(i + di) * p.step;
                const float x = p.d.x + along * p.u.x - down * p.v.x, y = p.d.y + along * p.u.y - down * p.v.y;
                const float own = p.base + p.slope * static_cast<float>(p.rows - p.pad - (i + di));
                const float h = high.heightAt(x, y);
                under = under && h != kInf && h > own + 1e-4f;
            }
            EXPECT_EQ(p.cell(k, i).mask == 15, under) << "row " << i << " column " << k;
            (under ? hidden : shown) += 1;
        }
    }
    EXPECT_GT(hidden, 0);
    EXPECT_GT(shown, 0);
}

}  // namespace
}  // namespace qvt
