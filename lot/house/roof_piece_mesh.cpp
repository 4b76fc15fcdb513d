// The cells of a mesh roof piece as geometry of the four roof layers.
#include <algorithm>
#include <cmath>
#include <utility>

#include "lot/house/mesh_roof.h"
#include "lot/house/roof_model.h"
#include "lot/house/roof_vectors.h"

namespace qvt {
namespace {

using namespace roof_vectors;

// 51/256: five tiles side by side span 255/256 of the texture, and the 1/256 left over is taken
// off at the v = 1 end when a cell's coordinates are built.
constexpr float kTile = 0.19921875f;
// The two bands stack to 0.0875 + 0.1625 = 0.25, which equals kUnderside, so a rim reaches from
// the top surface exactly down to the underside. Change one and the others have to follow.
constexpr float kBand = 0.0875f, kLowerBand = 0.1625f, kUnderside = 0.25f;

// By kind (rows) and trim (columns): the atlas tile, -1 for nothing, and the mirror flag.
constexpr RoofCellTile kCellTiles[9][6] = {
    {{9, false}, {15, true}, {15, false}, {13, false}, {2, false}, {16, false}},
    {{20, false}, {-1, false}, {-1, false}, {12, false}, {-1, false}, {-1, false}},
    {{21, false}, {6, false}, {-1, false}, {17, false}, {-1, false}, {10, false}},
    {{8, false}, {7, false}, {-1, false}, {3, false}, {11, true}, {11, false}},
    {{22, false}, {18, true}, {18, false}, {23, false}, {11, true}, {11, false}},
    {{8, true}, {-1, false}, {7, true}, {3, true}, {11, true}, {11, false}},
    {{14, false}, {-1, false}, {6, true}, {17, true}, {10, true}, {-1, false}},
    {{1, false}, {-1, false}, {-1, false}, {12, true}, {-1, false}, {-1, false}},
    {{-1, false}, {-1, false}, {-1, false}, {-1, false}, {-1, false}, {-1, false}},
};

void appendVertex(MeshData& mesh, simd_float3 p, simd_float3 n, simd_float2 uv) {
    mesh.positions.push_back(p);
    mesh.normals.push_back(n);
    mesh.uvs.push_back(uv);
}

void appendTriangle(MeshData& mesh, uint32_t base, uint32_t a, uint32_t b, uint32_t c) {
    mesh.indices.insert(mesh.indices.end(), {base + a, base + b, base + c});
}

simd_float3 lowered(simd_float3 p, float by) { return {p.x, p.y, p.z - by}; }

// A quad v0..v3 with its normal from the winding (0, 2, 1), (2, 0, 3).
void appendQuad(MeshData& mesh, const simd_float3 (&v)[4]) {
    // With v2 and v3 below v1 and v0, the quad faces to the right of the walk from v0 to v1 as
    // seen from above; swapping the two points turns it round.
    const simd_float3 n = normalise(cross(v[2] - v[0], v[1] - v[0]), {0, 0, 1});
    const auto base = static_cast<uint32_t>(mesh.positions.size());
    const simd_float2 uv[4] = {{0, 1}, {1, 1}, {1, 0}, {0, 0}};
    for (int k = 0; k < 4; ++k) appendVertex(mesh, v[k], n, uv[k]);
    appendTriangle(mesh, base, 0, 2, 1);
    appendTriangle(mesh, base, 2, 0, 3);
}

}  // namespace

RoofCellTile roofCellTile(uint8_t kind, uint8_t trim) {
    if (kind > 8 || trim > 5) return {};
    return kCellTiles[kind][trim];
}

void emitRoofEdge(MeshData& upperBands, MeshData& lowerBands, simd_float3 p, simd_float3 q) {
    appendQuad(upperBands, {p, q, lowered(q, kBand), lowered(p, kBand)});
    appendQuad(lowerBands, {lowered(p, kBand), lowered(q, kBand), lowered(q, kBand + kLowerBand),
                            lowered(p, kBand + kLowerBand)});
}

// Appends to the four meshes and keeps what they already hold. Rows are walked from the top down
// with rowTop carried along, so neighbouring rows meet at the same height whatever their fall.
void emitRoofPiece(const RoofPiece& piece, MeshData& tops, MeshData& upperBands, MeshData& lowerBands,
                   MeshData& undersides) {
    const int64_t rows = piece.rows, columns = piece.columns;
    if (rows <= 0 || columns <= 0) return;
    const float slope = piece.slope;
    // The top row's height above the base, and each row's fall.
    float rise = static_cast<float>(rows - piece.pad) * slope;
    // Together with the rise, the pad cancels out: a plain piece runs from rows * slope - 0.42 +
    // lift above the base down to -0.42 + lift. Six rows at slope 0.5 with pad 1 and no lift start
    // at 2.5 + 0.08 = 2.58.
    float eave = static_cast<float>(piece.pad) * slope - 0.42f + slopeLift(slope);
    float curve = 0;  // g / (rows - 2)² of a curved piece
    if (piece.curved) {
        const float g = static_cast<float>(rows - piece.pad - 2) * slope;
        const auto span = static_cast<float>(rows - 2);
        curve = g / (span * span);
        // The two extra terms equal the falls of rows 0 and 1, so the third row starts at g. Six
        // rows, pad 0 and slope 0.5 give g = 2, curve = 0.125 and rise = 2 + 1.5 + 1.25 = 4.75.
        rise = g + 2 * curve * static_cast<float>(rows) + 2 * curve * static_cast<float>(rows - 1);
        eave = kBand;
    } else if (piece.diagonal) {
        eave = kBand;
    }
    const auto fall = [&](int64_t i) {
        return piece.curved ? 2 * static_cast<float>(rows - i) * curve : slope;
    };
    // Unless its start is joined, the piece begins pad columns before d.
    const float startShift = piece.startEnd == kJoinedEnd ? 0.0f : static_cast<float>(piece.pad) * piece.step;
    const simd_float2 origin = piece.d - startShift * piece.u;
    const simd_float2 along = piece.step * piece.u, down = (-piece.step) * piece.v;
    // Curved pieces turn up towards their hipped ends.
    const int64_t hipCurl = rows >= 5 ? std::min<int64_t>(rows - 4, 4) : 0;
    // Takes a grid line from 0 to columns, not a cell, so two cells side by side agree on the
    // height of their common edge. With eight or more rows hipCurl is 4, and the outermost line
    // rises by 16 * 0.0625 * slope, one full slope.
    const auto curl = [&](int64_t column) {
        if (!piece.curved) return 0.0f;
        if (column < hipCurl && piece.startEnd == kHippedEnd) {
            const auto n = static_cast<float>(hipCurl - column);
            return n * n * 0.0625f * slope;
        }
        if (column > columns - hipCurl && piece.endEnd == kHippedEnd) {
            const auto n = static_cast<float>(column - (columns - hipCurl));
            return n * n * 0.0625f * slope;
        }
        return 0.0f;
    };

    float rowTop = rise + piece.base + eave;
    for (int64_t i = 0; i < rows; ++i) {
        const float rowBottom = rowTop - fall(i);
        for (int64_t n = 0; n < columns; ++n) {
            const RoofCell& cell = piece.cell(n, i);
            const RoofCellTile tile = roofCellTile(cell.kind, cell.trim);
            // An empty cell leaves out its rim bands as well as its surface.
            if (tile.tile < 0) continue;
            const simd_float2 g0 = origin + static_cast<float>(n) * along + static_cast<float>(i) * down;
            const simd_float2 g1 = g0 + along, g2 = g1 + down, g3 = g0 + down;
            simd_float3 c[5] = {{g0.x, g0.y, rowTop + curl(n)},
                                {g1.x, g1.y, rowTop + curl(n + 1)},
                                {g2.x, g2.y, rowBottom + curl(n + 1)},
                                {g3.x, g3.y, rowBottom + curl(n)},
                                {}};
            c[4] = 0.25f * (c[0] + c[1] + c[2] + c[3]);

            // Tile 13 is column 3, row 2: u0 = 0.59765625 and vt = 1 - 0.40234375 = 0.59765625,
            // with rows counted down from v = 1.
            const float u0 = static_cast<float>(tile.tile % 5) * kTile;
            const float vt = 1 - (static_cast<float>(tile.tile / 5) * kTile + 0.00390625f);
            simd_float2 uv[5] = {{u0, vt - kTile}, {u0 + kTile, vt - kTile}, {u0 + kTile, vt}, {u0, vt},
                                 {u0 + 0.099609375f, vt - 0.099609375f}};
            if (tile.mirror) {
                std::swap(uv[0], uv[1]);
                std::swap(uv[2], uv[3]);
            }
            const simd_float3 normal = normalise(cross(c[2] - c[0], c[1] - c[0]), {0, 0, 1});
            const simd_float3 below{-normal.x, -normal.y, -normal.z};
            const simd_float2 underUv[5] = {{0, 1}, {1, 1}, {1, 0}, {0, 0}, {0.5f, 0.5f}};
            const auto top = static_cast<uint32_t>(tops.positions.size());
            const auto under = static_cast<uint32_t>(undersides.positions.size());
            for (int k = 0; k < 5; ++k) {
                appendVertex(tops, c[k], normal, uv[k]);
                // Dropped straight down rather than along the normal, so the underside's border
                // coincides with the lower edge of the rim bands.
                appendVertex(undersides, lowered(c[k], kUnderside), below, underUv[k]);
            }
            if (cell.mask == 0) {
                appendTriangle(tops, top, 0, 2, 1);
                appendTriangle(tops, top, 2, 0, 3);
                appendTriangle(undersides, under, 1, 2, 0);
                appendTriangle(undersides, under, 3, 0, 2);
            } else {
                // Quarter q (bit 1 << q) runs from corner q to corner q + 1 around the centre.
                for (uint32_t q = 0; q < 4; ++q) {
                    // A set bit removes the quarter. Quarters 0 to 3 border the upper, end, lower
                    // and start edge of the cell, which is why the rim tests below use 1, 2, 4 and
                    // 8. Mask 3 leaves the triangle of corners 2, 3 and 0.
                    if (cell.mask & (1u << q)) continue;
                    const uint32_t next = (q + 1) % 4;
                    appendTriangle(tops, top, q, 4, next);
                    appendTriangle(undersides, under, next, 4, q);
                }
            }
            // The point pairs of these four calls run so that the rim faces away from the piece.
            if (i == 0 && !(cell.mask & 1)) emitRoofEdge(upperBands, lowerBands, c[1], c[0]);
            if (i == rows - 1 && !(cell.mask & 4)) emitRoofEdge(upperBands, lowerBands, c[3], c[2]);
            if (n == 0 && piece.startEnd != kHippedEnd && !(cell.mask & 8)) emitRoofEdge(upperBands, lowerBands, c[0], c[3]);
            if (n == columns - 1 && piece.endEnd != kHippedEnd && !(cell.mask & 2))
                emitRoofEdge(upperBands, lowerBands, c[2], c[1]);
        }
        rowTop = rowBottom;
    }
}

}  // namespace qvt
