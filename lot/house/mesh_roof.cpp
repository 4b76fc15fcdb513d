/*
 * Turns a roof block into sloping pieces, each with a grid of cells, and works out which parts of
 * those cells stay visible where two roofs meet. The builders at the end take corners from
 * footprintOf and pass them to RoofPiece::setup, which fixes the piece's axes, grid size and
 * initial cell kinds and masks. MeshRoof::cutBy then takes each pair of an older and a newer
 * piece: joinTurn picks a cell-by-cell join when the grids line up, and otherwise hideUnder
 * compares heights. Results gather in the cells' mask and trim, and later pairs read what earlier
 * ones left, so the order of cuts matters. The heights come from the geometry alone and are not
 * changed by cutting.
 */
#include "lot/house/mesh_roof.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

#include "lot/house/roof_vectors.h"

namespace qvt {
namespace {

using namespace roof_vectors;

constexpr float kHalfRoot2 = 0.70710677f;
// Half of kHalfRoot2, so a diagonal step is the straight step of 0.5 times 0.7071.
constexpr float kDiagonalStep = 0.35355338f;
constexpr float kInfinity = std::numeric_limits<float>::infinity();

simd_float2 unitOrZero(simd_float2 w) {
    const float len = length(w);
    // The negated test sends a NaN length to zero as well. RoofPiece::setup looks for the zero
    // vector to spot a side without extent.
    if (!(len >= 1e-5f)) return {0, 0};
    return {w.x / len, w.y / len};
}

// The quarters a cell loses to the piece's own outline: 9 is top and start side, 3 is top and end
// side, 15 the whole cell.
uint8_t kindMask(uint8_t kind) {
    switch (kind) {
        case 1: return 9;
        case 7: return 3;
        case 8: return 15;
        default: return 0;
    }
}

// False for NaN, so two pieces of zero slope, whose base / slope quotients are not finite, do not
// count as whole steps apart.
bool whole(double v) { return std::fabs(v - std::nearbyint(v)) < 1e-4; }

// ---- The corners of a roof block's footprint, turned 45 degrees for diagonal roofs ----

struct Footprint {
    simd_float2 f[4];  // counter-clockwise, f[0] the low corner
    simd_float2 ex, ey;  // unit vectors along f[0]→f[1] and f[0]→f[3]
    float lengthX = 0, lengthY = 0;
    int direction = 0;  // which side a shed rises from (see shedRoofPieces)
};

// Sorts the corners so that the order in which the block's two points were given does not matter,
// but keeps the signed extents for the direction. From (0, 0) to (6, 4) the extents are 6 and 4,
// so the direction is 1 and a shed rises towards +y, across the shorter side; equal sides take
// this branch too.
Footprint footprintOf(const LotRoof& block, bool diagonal) {
    Footprint fp;
    const float x0 = block.x1, y0 = block.y1, x1 = block.x2, y1 = block.y2;
    float extentX = 0, extentY = 0;
    if (!diagonal) {
        const float minX = std::min(x0, x1), maxX = std::max(x0, x1);
        const float minY = std::min(y0, y1), maxY = std::max(y0, y1);
        fp.f[0] = {minX, minY};
        fp.f[1] = {maxX, minY};
        fp.f[2] = {maxX, maxY};
        fp.f[3] = {minX, maxY};
        fp.ex = {1, 0};
        fp.ey = {0, 1};
        fp.lengthX = maxX - minX;
        fp.lengthY = maxY - minY;
        extentX = x1 - x0;
        extentY = y1 - y0;
    } else {
        const float dx = x1 - x0, dy = y1 - y0;
        // Coordinates of the second point along the two diagonals, where one unit moves both x and
        // y by one, hence the factor of root 2 in the lengths. With dx = 4 and dy = 2, s is 3 and
        // t is -1, giving sides of about 4.24 and 1.41.
        const float s = (dx + dy) / 2, t = (dy - dx) / 2;
        const auto turned = [&](float p, float q) { return simd_float2{x0 + p - q, y0 + p + q}; };
        fp.f[0] = turned(std::min(s, 0.0f), std::min(t, 0.0f));
        fp.f[1] = turned(std::max(s, 0.0f), std::min(t, 0.0f));
        fp.f[2] = turned(std::max(s, 0.0f), std::max(t, 0.0f));
        fp.f[3] = turned(std::min(s, 0.0f), std::max(t, 0.0f));
        fp.ex = {kHalfRoot2, kHalfRoot2};
        fp.ey = {-kHalfRoot2, kHalfRoot2};
        fp.lengthX = std::fabs(s) * std::numbers::sqrt2_v<float>;
        fp.lengthY = std::fabs(t) * std::numbers::sqrt2_v<float>;
        extentX = s;
        extentY = t;
    }
    if (std::fabs(extentY) > std::fabs(extentX)) fp.direction = extentX >= 0 ? 0 : 2;
    else fp.direction = extentY >= 0 ? 1 : 3;
    return fp;
}

RoofPiece piece(float base, float slope, simd_float2 a, simd_float2 b, simd_float2 c, simd_float2 d, int32_t startEnd,
                int32_t endEnd, int32_t skipRows, bool curved) {
    RoofPiece p;
    p.setup(base, slope, a, b, c, d, startEnd, endEnd, skipRows, curved);
    return p;
}

// ---- Cuts between two pieces ----

uint8_t show(uint8_t mask) { return static_cast<uint8_t>(~mask & 15); }
// Turns a mask by k quarters: bit n moves to bit n - k.
uint8_t rot(uint8_t mask, int k) { return static_cast<uint8_t>(((mask >> k) | (mask << (4 - k))) & 15); }

// Overhang columns before the piece's start corner. Joined ends have none, so corner offsets must
// be shifted by this to become column numbers.
int32_t startPad(const RoofPiece& x) { return x.startEnd == kJoinedEnd ? 0 : x.pad; }
int32_t endPad(const RoofPiece& x) { return x.endEnd == kJoinedEnd ? 0 : x.pad; }

bool endMarginColumn(const RoofPiece& x, int64_t c) {
    return (c < x.pad && x.startEnd != kJoinedEnd) || (c >= x.columns - x.pad && x.endEnd != kJoinedEnd);
}
// Overhang cells at the open ends and below the eave, plus the skipped top rows. The joins mostly
// keep these from cutting the other piece.
bool marginCell(const RoofPiece& x, int64_t c, int64_t r) {
    return endMarginColumn(x, c) || r >= x.rows - x.pad || r < x.skipRows;
}
// The slope level of a row: whole steps above the ground, kept in double so a zero slope
// gives an infinity rather than an overflow.
double rowLevel(const RoofPiece& x, int64_t r) {
    // With 5 rows, base 3 and slope 0.5, row 0 is at level 11 and row 1 at 10. Levels of two
    // pieces compare directly because joinTurn admits only equal slopes and steps.
    return static_cast<double>(x.rows) + std::nearbyint(static_cast<double>(x.base / x.slope)) - static_cast<double>(r);
}
bool inside(const RoofPiece& x, int64_t c, int64_t r) { return c >= 0 && r >= 0 && c < x.columns && r < x.rows; }

// Trims only go up, and a trim without a tile for the cell's kind is refused. Cells off the grid
// are ignored, so callers may name neighbours without checking bounds.
void raiseTrim(RoofPiece& x, int64_t c, int64_t r, uint8_t trim) {
    if (!inside(x, c, r)) return;
    RoofCell& cell = x.cell(c, r);
    if (cell.trim < trim && roofCellTile(cell.kind, trim).tile != -1) cell.trim = trim;
}

// Which of two cells in the same plane is kept: plain cells win over hip and top-row ones, and a
// fully hidden cell loses to every visible one.
int rank(const RoofCell& cell) {
    if (cell.mask == 15) return -1;
    switch (cell.kind) {
        case 0: return 4;
        case 2:
        case 6: return 3;
        case 4: return 2;
        case 3:
        case 5: return 1;
        default: return 0;
    }
}

// Whether the pieces join, and the quarter turn r from P's eave direction to Q's.
bool joinTurn(const RoofPiece& p, const RoofPiece& q, int& turn) {
    if (p.slope != q.slope || p.step != q.step || p.curved || q.curved) return false;
    if (!whole(static_cast<double>(p.base / p.slope) - static_cast<double>(q.base / q.slope))) return false;
    // atan2 of the cross and dot products: exact for parallel pieces, where the float dot
    // of two unit vectors may exceed 1.
    const double cross = static_cast<double>(p.u.x) * q.u.y - static_cast<double>(p.u.y) * q.u.x;
    double angle = std::atan2(std::fabs(cross), static_cast<double>(dot(p.u, q.u))) * 180.0 / std::numbers::pi;
    // The angle so far has no sign; q's up-slope direction supplies it. For p.u = (1, 0) and q.v =
    // (-1, 0) it becomes -90, one turn back, which the line below wraps to 3.
    if (dot(p.u, q.v) < 0) angle = -angle;
    const double turns = angle / 90.0;
    if (!whole(turns)) return false;
    turn = (static_cast<int>(std::nearbyint(turns)) + 4) % 4;
    return true;
}

void joinSameWay(RoofPiece& p, RoofPiece& q, int64_t du, int64_t dv) {
    // Column k of p lies over column k - cs of q; the pads enter because column 0 starts before
    // the corner d.
    const int64_t cs = du + startPad(p) - startPad(q);
    // How far p lies above q, constant over the overlap since the slopes are equal. With dv = 2, 9
    // and 7 rows, slope 0.5 and equal bases it is 4 * 0.5 = 2.
    const float hd = static_cast<float>(dv + p.rows - q.rows) * p.slope + (p.base - q.base);
    const bool basesDiffer = p.base != q.base;
    for (int64_t i = 0; i < p.rows; ++i) {
        const int64_t qi = i + dv;
        if (qi < 0 || qi >= q.rows) continue;
        for (int64_t k = 0; k < p.columns; ++k) {
            const int64_t qk = k - cs;
            if (qk < 0 || qk >= q.columns) continue;
            RoofCell& pc = p.cell(k, i);
            RoofCell& qc = q.cell(qk, qi);
            if (std::fabs(hd) < 1e-4f) {
                const bool pLower = rank(pc) <= rank(qc);
                RoofCell& lower = pLower ? pc : qc;
                RoofCell& kept = pLower ? qc : pc;
                // Coplanar cells would be drawn twice, so one is hidden whole. On equal rank that
                // is p's, and its trim passes to the kept cell if that cell has a tile for it.
                lower.mask = 15;
                if (lower.trim != 0 && lower.trim > kept.trim && roofCellTile(kept.kind, lower.trim).tile != -1)
                    kept.trim = lower.trim;
            } else if (hd > 0) {
                // Only the quarters p still shows hide anything: a p mask of 9 adds 6 to q's. An
                // overhang cell of p cuts q only if the bases are equal and q's cell is in an end
                // overhang as well.
                if (!(marginCell(p, k, i) && (basesDiffer || !endMarginColumn(q, qk)))) qc.mask |= show(pc.mask);
            } else {
                if (!(marginCell(q, qk, qi) && (basesDiffer || !endMarginColumn(p, k)))) pc.mask |= show(qc.mask);
            }
        }
    }
}

void joinOpposite(RoofPiece& p, RoofPiece& q, int64_t du, int64_t dv) {
    const int64_t cs = du + endPad(q) + startPad(p);
    const bool basesEqual = p.base == q.base;
    for (int64_t j = 0; j < p.rows; ++j) {
        // Rows run the opposite way in q: with dv = -8, row 0 of p meets row 7 of q and row 7
        // meets row 0.
        const int64_t qj = -dv - 1 - j;
        if (qj < 0 || qj >= q.rows) continue;
        for (int64_t k = 0; k < p.columns; ++k) {
            const int64_t qk = cs - 1 - k;
            if (qk < 0 || qk >= q.columns) continue;
            RoofCell& pc = p.cell(k, j);
            RoofCell& qc = q.cell(qk, qj);
            const double pl = rowLevel(p, j), ql = rowLevel(q, qj);
            if (pl < ql) {
                // Half a turn swaps top with bottom and start with end, so q's mask 9 reads as 6
                // in p's frame and hides p's quarters 9.
                if (!(marginCell(q, qk, qj) && !(basesEqual && endMarginColumn(p, k)))) pc.mask |= show(rot(qc.mask, 2));
                // One level apart means the cell borders the line where the two slopes cross, so
                // the higher piece gets trims on this cell and its two neighbours. Row 0 and cells
                // whose top is cut by a hip are left out.
                if (ql - pl == 1 && !(kindMask(pc.kind) & 1) && j >= 1) {
                    raiseTrim(q, qk - 1, qj, 1);
                    raiseTrim(q, qk, qj, 3);
                    raiseTrim(q, qk + 1, qj, 2);
                }
            } else {
                // Equal levels come here as well, so p's visible quarters then hide q's.
                if (!(marginCell(p, k, j) && !(basesEqual && endMarginColumn(q, qk)))) qc.mask |= show(rot(pc.mask, 2));
                if (pl - ql == 1 && !(kindMask(qc.kind) & 1) && qj >= 1) {
                    raiseTrim(p, k - 1, j, 1);
                    raiseTrim(p, k, j, 3);
                    raiseTrim(p, k + 1, j, 2);
                }
            }
        }
    }
}

// x's rows meet y's columns: the valleys and hip lines of pieces a quarter turn apart.
void joinQuarterTurn(RoofPiece& x, RoofPiece& y, int64_t my, int64_t hx) {
    // Limits j so that column j + my exists in y: with my = -2 the first row used is 2.
    const int64_t first = std::max<int64_t>(0, -my);
    const int64_t last = std::min<int64_t>(y.columns - 1 - my, x.rows - 1);
    for (int64_t j = first; j <= last; ++j) {
        const int64_t yc = j + my;
        for (int64_t k = 0; k < x.columns; ++k) {
            const int64_t yr = hx - 1 - k;
            if (yr < 0 || yr >= y.rows) continue;
            RoofCell& xc = x.cell(k, j);
            RoofCell& ycell = y.cell(yc, yr);
            const double xl = rowLevel(x, j), yl = rowLevel(y, yr);
            if (yl > xl) {
                // A cell's top in y is its end side in x, since x's columns climb y's slope; three
                // quarters of turning maps bit 1 to bit 2.
                if (!marginCell(y, yc, yr)) xc.mask |= show(rot(ycell.mask, 3));
            } else if (yl == xl) {
                // At equal levels the surfaces cross along the cell's diagonal and each piece
                // keeps half. An overhang cell against an inner cell is not split.
                if (marginCell(x, k, j) != marginCell(y, yc, yr)) continue;
                // From two whole cells, y gets mask 12 and x gets 6, so y keeps top and end side,
                // x keeps top and start side, and together they fill the square. The constants 6
                // and 12 keep each update away from the bits the other reads.
                ycell.mask |= show(rot(static_cast<uint8_t>((xc.mask & 9) | 6), 1));
                xc.mask |= show(rot(static_cast<uint8_t>((ycell.mask & 3) | 12), 3));
                if (!(ycell.mask & 1) || !(ycell.mask & 2)) {
                    raiseTrim(x, k, j, 4);
                    if (j > 0) {
                        raiseTrim(x, k, j - 1, 1);
                        raiseTrim(x, k + 1, j - 1, 2);
                    }
                    if (k > 0 && j == last) raiseTrim(x, k - 1, j, 1);
                }
                if (!(xc.mask & 1) || !(xc.mask & 8)) {
                    raiseTrim(y, yc, yr, 5);
                    raiseTrim(y, yc, yr - 1, 2);
                    raiseTrim(y, yc - 1, yr - 1, 1);
                    raiseTrim(y, yc + 1, yr, 2);
                }
            } else {
                if (!marginCell(x, k, j)) ycell.mask |= show(rot(xc.mask, 1));
            }
        }
    }
}

// The height the piece's own surface has at row edge r (its top corners' row, or the one
// below), by the formula of RoofPiece::heightAt.
float rowEdgeHeight(const RoofPiece& x, int64_t r) {
    const auto above = static_cast<float>(x.rows - x.pad - r);  // steps above the eave line
    if (!x.curved) return x.base + x.slope * above;
    // The curve starts level at the lower edge of the overhang and reaches the straight slope's
    // height two rows below the top. With 12 rows, pad 3 and slope 0.5 it stands 0.315 above base
    // at the eave line and 3.5 at row edge 2.
    const auto fromTop = static_cast<float>(x.rows - 2);
    const float steps = above + static_cast<float>(x.pad);
    return x.base + x.slope * static_cast<float>(x.rows - x.pad - 2) * steps * steps / (fromTop * fromTop);
}

// Hides the cells of x that the other roof covers at all four corners. A cell's corners are
// where it is drawn: pad steps back from d along u unless the start is joined.
void hideUnder(RoofPiece& x, const MeshRoof& other) {
    const simd_float2 origin = x.d - (static_cast<float>(startPad(x)) * x.step) * x.u;
    const simd_float2 along = x.step * x.u, down = (-x.step) * x.v;
    for (int64_t i = 0; i < x.rows; ++i) {
        const float topHeight = rowEdgeHeight(x, i), bottomHeight = rowEdgeHeight(x, i + 1);
        for (int64_t k = 0; k < x.columns; ++k) {
            const simd_float2 c0 = origin + static_cast<float>(k) * along + static_cast<float>(i) * down;
            const simd_float2 corners[4] = {c0, c0 + along, c0 + along + down, c0 + down};
            const float own[4] = {topHeight, topHeight, bottomHeight, bottomHeight};
            bool covered = true;
            for (int n = 0; n < 4 && covered; ++n) {
                const float h = other.heightAt(corners[n].x, corners[n].y);
                // All four corners must be clearly lower, so surfaces that coincide do not hide
                // each other and a partly covered cell stays whole. An infinite height means there
                // is no roof over that corner.
                covered = std::isfinite(h) && h > own[n] + 1e-4f;
            }
            if (covered) x.cell(k, i).mask = 15;
        }
    }
}

}  // namespace

void RoofPiece::setup(float newBase, float newSlope, simd_float2 newA, simd_float2 newB, simd_float2 newC,
                      simd_float2 newD, int32_t newStartEnd, int32_t newEndEnd, int32_t newSkipRows, bool isCurved) {
    base = newBase;
    slope = newSlope;
    a = newA;
    b = newB;
    c = newC;
    d = newD;
    startEnd = newStartEnd;
    endEnd = newEndEnd;
    skipRows = newSkipRows;
    curved = isCurved;
    u = unitOrZero(b - a);
    v = unitOrZero(d - a);
    // A piece without depth takes v as u turned a quarter left, and one without length takes u
    // from v. If both are missing they stay zero, which heightAt tests for.
    if (dot(v, v) < 0.5f) v = {-u.y, u.x};
    if (dot(u, u) < 0.5f) u = {v.y, -v.x};
    eaveLine = dot(v, a);
    endLine = dot(u, b);
    topLine = dot(v, c);
    startLine = dot(u, d);
    diagonal = std::fabs(u.x) < 0.9f && std::fabs(u.y) < 0.9f;
    int32_t basePad = 1;
    step = 0.5f;
    if (diagonal) {
        // A diagonal step is shorter by the same factor, so the rise per unit of distance stays
        // equal: slope / step is twice the given slope in both cases.
        slope *= kHalfRoot2;
        step = kDiagonalStep;
        basePad = 2;
    }
    pad = static_cast<uint8_t>(basePad + (curved ? 2 : 0));

    const double along = std::nearbyint(static_cast<double>(length(b - a)) / step);
    const double up = std::nearbyint(static_cast<double>(length(d - a)) / step);
    // A straight gable piece 6 long and 2 deep has 12 + 2 = 14 columns and 4 + 1 = 5 rows.
    // Overhang is added at each open end and below the eave, but not above the top.
    const double w = along + (endEnd != kJoinedEnd ? pad : 0) + (startEnd != kJoinedEnd ? pad : 0);
    const double h = up + pad;
    cells.clear();
    // The negated form also catches NaN. Such a piece keeps no cells and zero counts, so loops
    // over its grid do nothing.
    if (!(w >= 0 && h >= 0 && w <= INT32_MAX && h <= INT32_MAX)) {
        columns = rows = 0;
        return;
    }
    columns = static_cast<int32_t>(w);
    rows = static_cast<int32_t>(h);
    cells.resize(static_cast<size_t>(columns) * static_cast<size_t>(rows));

    // Columns before split are tested against the start hip and the rest against the end hip, so
    // two hipped ends share the grid in halves.
    const int64_t split = startEnd != kHippedEnd ? 0 : endEnd != kHippedEnd ? columns : columns / 2;
    for (int64_t i = 0; i < rows; ++i) {
        for (int64_t j = 0; j < columns; ++j) {
            uint8_t kind = 8;
            // Take 10 columns and 5 rows with both ends hipped. In row 1 columns 0 to 2 are
            // outside, column 3 is the hip edge (kind 1) and column 4 lies just inside it (kind
            // 2); the end half mirrors this with kinds 6, 7 and 8 in columns 5, 6 and 7 to 9.
            if (startEnd != kHippedEnd || j >= split || rows < i + j) {
                kind = i == 0 ? 4 : 0;
                if (endEnd == kHippedEnd && j >= split) {
                    const int64_t n = columns + i - j;
                    if (n - 1 <= rows) kind = n == rows + 1 ? (i == 0 ? 5 : 6) : n == rows ? 7 : 8;
                }
            } else if (i + j == rows) {
                kind = i == 0 ? 3 : 2;
            } else if (i + j + 1 == rows) {
                kind = 1;
            }
            RoofCell& cell = this->cell(j, i);
            cell.kind = kind;
            cell.trim = 0;
            cell.mask = kindMask(kind);
        }
    }
}

float RoofPiece::heightAt(float x, float y) const {
    // A piece of no extent at all covers nothing.
    if (dot(u, u) < 0.5f) return kInfinity;
    const simd_float2 p{x, y};
    const float g = dot(u, p), m = dot(v, p);
    // Negated so that a NaN coordinate counts as off the piece. The overhang lies outside these
    // lines and has no height here.
    if (!(g >= startLine && g <= endLine && m >= eaveLine && m <= topLine)) return kInfinity;
    const float above = m - eaveLine;
    // The hip runs at 45 degrees, so a point may be no farther up from the eave than it is from
    // the end: 1 in from the start, anything more than 1 up is off the piece.
    if (startEnd == kHippedEnd && above > g - startLine) return kInfinity;
    if (endEnd == kHippedEnd && above > endLine - g) return kInfinity;
    if (!curved) return base + (slope / step) * above;
    const float steps = above / step + static_cast<float>(pad);
    const auto fromTop = static_cast<float>(rows - 2);
    return base + slope * static_cast<float>(rows - pad - 2) * steps * steps / (fromTop * fromTop);
}

float MeshRoof::heightAt(float x, float y) const {
    for (const RoofPiece& p : pieces) {
        const float h = p.heightAt(x, y);
        if (h != kInfinity) return h;
    }
    return kInfinity;
}

void MeshRoof::cutBy(MeshRoof& newer) {
    // Hiding by height only ever sets whole cells from the pieces' geometry, so a piece is
    // tested once however many pieces it does not join.
    std::vector<bool> olderTested(pieces.size()), newerTested(newer.pieces.size());
    for (size_t pi = 0; pi < pieces.size(); ++pi) {
        for (size_t qi = 0; qi < newer.pieces.size(); ++qi) {
            RoofPiece& p = pieces[pi];
            RoofPiece& q = newer.pieces[qi];
            int turn = 0;
            if (!joinTurn(p, q, turn)) {
                // hideUnder compares with the entire other roof, not just the piece at hand, so
                // one call settles this piece for the later pairs that do not join.
                if (!olderTested[pi]) hideUnder(p, newer);
                if (!newerTested[qi]) hideUnder(q, *this);
                olderTested[pi] = newerTested[qi] = true;
                continue;
            }
            const simd_float2 offset = q.d - p.d;
            // Both pieces have the same step once joinTurn has accepted them, so the offset
            // between their d corners counts in cells of either grid.
            const auto du = static_cast<int64_t>(std::nearbyint(dot(p.u, offset) / p.step));
            const auto dv = static_cast<int64_t>(std::nearbyint(dot(p.v, offset) / p.step));
            switch (turn) {
                case 0: joinSameWay(p, q, du, dv); break;
                case 2: joinOpposite(p, q, du, dv); break;
                case 1: joinQuarterTurn(p, q, startPad(q) + dv, startPad(p) + du); break;
                // Turn 3 is turn 1 seen from the other piece, so the roles swap while du and dv
                // stay measured along p's axes.
                default: joinQuarterTurn(q, p, startPad(p) + du, startPad(q) - dv); break;
            }
        }
    }
}

std::vector<RoofPiece> gableRoofPieces(const LotRoof& block, float base, bool longRidge, bool curved, bool diagonal) {
    const Footprint fp = footprintOf(block, diagonal);
    const float slope = block.shapeParameter;
    const simd_float2* f = fp.f;
    // The ridge follows X when longRidge is set and X is the longer side, or when neither holds. A
    // 6 by 4 block with a long ridge gives two pieces 6 long and 2 deep; a square counts X as
    // longer.
    if (longRidge == (fp.lengthX >= fp.lengthY)) {
        const simd_float2 h = (fp.lengthY / 2) * fp.ey;
        return {piece(base, slope, f[0], f[1], f[1] + h, f[0] + h, kGableEnd, kGableEnd, 0, curved),
                piece(base, slope, f[2], f[3], f[3] - h, f[2] - h, kGableEnd, kGableEnd, 0, curved)};
    }
    const simd_float2 w = (fp.lengthX / 2) * fp.ex;
    return {piece(base, slope, f[1], f[2], f[2] - w, f[1] - w, kGableEnd, kGableEnd, 0, curved),
            piece(base, slope, f[3], f[0], f[0] + w, f[3] + w, kGableEnd, kGableEnd, 0, curved)};
}

std::vector<RoofPiece> hipRoofPieces(const LotRoof& block, float base, bool curved, bool diagonal) {
    const Footprint fp = footprintOf(block, diagonal);
    const float slope = block.shapeParameter;
    // Half the shorter side is how far each slope runs before meeting the opposite one. On a 6 by
    // 4 block that is 2, leaving a ridge 2 long; setup cuts the hips out of these rectangles.
    const float e = std::min(fp.lengthX, fp.lengthY) / 2;
    const simd_float2* f = fp.f;
    const simd_float2 ex = e * fp.ex, ey = e * fp.ey;
    return {piece(base, slope, f[0], f[1], f[1] + ey, f[0] + ey, kHippedEnd, kHippedEnd, 0, curved),
            piece(base, slope, f[1], f[2], f[2] - ex, f[1] - ex, kHippedEnd, kHippedEnd, 0, curved),
            piece(base, slope, f[2], f[3], f[3] - ey, f[2] - ey, kHippedEnd, kHippedEnd, 0, curved),
            piece(base, slope, f[3], f[0], f[0] + ex, f[3] + ex, kHippedEnd, kHippedEnd, 0, curved)};
}

std::vector<RoofPiece> shedRoofPieces(const LotRoof& block, float base, bool curved, bool diagonal) {
    const Footprint fp = footprintOf(block, diagonal);
    const int k = fp.direction;
    // The eave on the side before corner k, the top on the opposite side.
    const simd_float2 a = fp.f[(k + 3) % 4], b = fp.f[k];
    simd_float2 c = fp.f[(k + 1) % 4], d = fp.f[(k + 2) % 4];
    if (diagonal && !curved) {
        // Moves the top about 0.707 farther along the rise, which is two diagonal steps and so two
        // more rows. The skipRows of 2 below keeps those rows from cutting other pieces in most
        // joins.
        constexpr simd_float2 kTopShift[4] = {{0.5f, 0.5f}, {-0.5f, 0.5f}, {-0.5f, -0.5f}, {0.5f, -0.5f}};
        c = c + kTopShift[k];
        d = d + kTopShift[k];
    }
    return {piece(base, block.shapeParameter, a, b, c, d, kGableEnd, kGableEnd, diagonal ? 2 : 0, curved)};
}

std::vector<RoofPiece> shedHipRoofPieces(const LotRoof& block, float base, bool diagonal) {
    const Footprint fp = footprintOf(block, diagonal);
    const int k = fp.direction;
    const float slope = block.shapeParameter;
    // The middle piece rises from the low side like a shed; the side pieces rise from the
    // two sides beside it to half its width, hipped where they meet it and square at the
    // high side, so that all three meet along the hip lines from the low corners.
    const simd_float2 low0 = fp.f[(k + 3) % 4], low1 = fp.f[k], high1 = fp.f[(k + 1) % 4], high0 = fp.f[(k + 2) % 4];
    const simd_float2 across = (length(low1 - low0) / 2) * unitOrZero(low1 - low0);
    // A joined end adds no overhang column, so straight side pieces stop flush at the high side,
    // while diagonal ones get the gable overhang there.
    const int32_t highEnd = diagonal ? kGableEnd : kJoinedEnd;
    return {piece(base, slope, high0, low0, low0 + across, high0 + across, highEnd, kHippedEnd, 0, false),
            piece(base, slope, low0, low1, high1, high0, kHippedEnd, kHippedEnd, diagonal ? 2 : 0, false),
            piece(base, slope, low1, high1, high1 - across, low1 - across, kHippedEnd, highEnd, 0, false)};
}

}  // namespace qvt
