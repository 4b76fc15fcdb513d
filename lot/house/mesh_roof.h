// Mesh roofs (roof types 10 to 14 and 16 to 21): each a few planar pieces, every piece a
// grid of square cells laid along its eave, so that roofs at 45 degrees to the lot grid and
// roofs of a curved profile can be drawn; a newer mesh roof and the earlier ones hide or
// join each other's cells.
#pragma once

#include <cstdint>
#include <vector>

#include "lot/house/lot.h"
#include "scene/mesh_data.h"
#include "scene/vector_types.h"

namespace qvt {

// How an end of a piece is closed.
enum RoofPieceEnd : int32_t {
    kHippedEnd = 0,  // the piece narrows at 45 degrees
    kGableEnd = 1,   // square, with overhang
    kJoinedEnd = 2,  // square, against a neighbour piece
};

struct RoofCell {
    // 0 plain, 1 hip edge, 2 and 3 inside the start hip line, 4 top row, 5 and 6 inside the
    // end hip line, 7 end hip edge, 8 outside the piece.
    uint8_t kind = 8;
    uint8_t trim = 0;   // joint decoration 0..5, set by joins
    uint8_t mask = 15;  // hidden quarters: 1 top, 2 end side, 4 bottom, 8 start side
};

struct RoofPiece {
    float base = 0;   // height of the eave line
    float slope = 0;  // rise per step
    simd_float2 a, b, c, d;  // eave start, eave end, top end, top start
    simd_float2 v;           // up the slope
    simd_float2 u;           // along the eave
    float eaveLine = 0, endLine = 0, topLine = 0, startLine = 0;  // v·a, u·b, v·c, u·d
    int32_t startEnd = kHippedEnd, endEnd = kHippedEnd;
    std::vector<RoofCell> cells;  // rows × columns, row 0 the top row at d, columns along u
    int32_t columns = 0, rows = 0;
    float step = 0.5f;  // 0.35355338 for diagonal pieces
    uint8_t pad = 1;    // overhang in steps
    int32_t skipRows = 0;  // top rows joins leave alone
    uint8_t curved = 0, diagonal = 0;

    void setup(float base, float slope, simd_float2 a, simd_float2 b, simd_float2 c, simd_float2 d, int32_t startEnd,
               int32_t endEnd, int32_t skipRows, bool curved);
    // +infinity off the piece.
    float heightAt(float x, float y) const;
    RoofCell& cell(int64_t column, int64_t row) { return cells[static_cast<size_t>(row * columns + column)]; }
    const RoofCell& cell(int64_t column, int64_t row) const {
        return cells[static_cast<size_t>(row * columns + column)];
    }
};

struct MeshRoof {
    int32_t level = 0;
    std::vector<RoofPiece> pieces;

    // The first piece over the point; +infinity when none is.
    float heightAt(float x, float y) const;
    // Hides or joins the cells of this roof and of the newer one where they meet.
    void cutBy(MeshRoof& newer);
};

// The builders over a roof block's footprint (turned 45 degrees when diagonal), each piece
// at the eave height base.
std::vector<RoofPiece> gableRoofPieces(const LotRoof& block, float base, bool longRidge, bool curved, bool diagonal);
std::vector<RoofPiece> hipRoofPieces(const LotRoof& block, float base, bool curved, bool diagonal);
std::vector<RoofPiece> shedRoofPieces(const LotRoof& block, float base, bool curved, bool diagonal);
std::vector<RoofPiece> shedHipRoofPieces(const LotRoof& block, float base, bool diagonal);

// The atlas tile (0..24, -1 nothing drawn) of a cell's kind and trim, and its mirror flag.
struct RoofCellTile {
    int tile = -1;
    bool mirror = false;
};
RoofCellTile roofCellTile(uint8_t kind, uint8_t trim);

// A piece's visible cells as tops, undersides and the bands along its open edges.
void emitRoofPiece(const RoofPiece& piece, MeshData& tops, MeshData& upperBands, MeshData& lowerBands,
                   MeshData& undersides);
// The two bands below the edge from p to q.
void emitRoofEdge(MeshData& upperBands, MeshData& lowerBands, simd_float3 p, simd_float3 q);

}  // namespace qvt
