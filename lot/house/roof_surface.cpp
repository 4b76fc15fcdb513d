/*
 * Turns one sloped roof of a set into four triangle meshes: top, underside and the two bands of
 * the rim. Each grid cell is split into two triangles; one hidden under another roof is dropped,
 * and one whose corners all lie on other roofs' surfaces may be left to such a roof by a
 * tie-break. For the rest, the ridge, hip line and shared flags of the corners select an atlas
 * tile. Both triangles of a cell are classified before either is emitted, because the tile of one
 * depends on the shared corners of the other. The set is only read, and the meshes are appended
 * to.
 */
#include "lot/house/roof_surface.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <unordered_map>
#include <utility>
#include <vector>

namespace qvt {
namespace {

// Surface normals use this for both of their non-zero components, so they lean 45 degrees whatever
// the roof's slope.
constexpr float kHalfRoot2 = 0.70710677f;
constexpr float kBandSplit = -0.0875f;
constexpr float kUnderside = -0.25f;

// Atlas codes: the units digit gives u, the tens digit v.
constexpr float kAtlas[10] = {0,         0.19921875f, 0.19921875f, 0.3984375f, 0.3984375f,
                              0.59765625f, 0.59765625f, 0.796875f,  0.796875f,  0.99609375f};

// An even digit 2k is the start of tile column or row k and 2k + 1 its end, so adding 1, 10 or 11
// to a tile's code moves to another of its corners. Code 22 + 11 = 33 gives (0.3984375,
// 0.3984375).
simd_float2 atlasCoord(int code) {
    code = std::clamp(code, 0, 99);
    return {kAtlas[code % 10], kAtlas[code / 10]};
}

// The corners of the cell's four triangles in grid steps, and the pair of corners each
// shares with its neighbour.
constexpr int kCorners[4][3][2] = {{{0, 0}, {1, 1}, {0, 1}},
                                   {{0, 0}, {1, 0}, {1, 1}},
                                   {{0, 0}, {1, 0}, {0, 1}},
                                   {{1, 0}, {1, 1}, {0, 1}}};
// The pair is the cell's diagonal: triangles 0 and 1 are split from (0, 0) to (1, 1), triangles 2
// and 3 from (1, 0) to (0, 1).
constexpr int kPair[4][2] = {{0, 1}, {0, 2}, {1, 2}, {0, 2}};

constexpr uint8_t kOnRidge = 1, kOnHipLine = 2, kShared = 4;

struct RoofLine {
    uint8_t flags = 0;  // kOnRidge, kOnHipLine
    uint8_t hip = 0;
    uint16_t ridge = 0;
};

// One corner of a triangle being classified: the roofs met there, each with its lines.
struct RoofCorner {
    float x = 0, y = 0, height = 0;
    uint8_t flags = 0;
    std::vector<std::pair<int32_t, RoofLine>> lines;  // the ids met, ascending

    // The pointer leads into lines, so it must not be used after enter or forget.
    const RoofLine* line(int32_t id) const {
        for (const auto& [at, l] : lines)
            if (at == id) return &l;
        return nullptr;
    }
    bool meets(int32_t id) const { return line(id) != nullptr; }
    // An id that is already there gets the new line in place of the old, so roofs that share an id
    // leave one entry, that of the last one entered.
    void enter(int32_t id, RoofLine l) {
        auto at = std::lower_bound(lines.begin(), lines.end(), id, [](const auto& e, int32_t v) { return e.first < v; });
        if (at != lines.end() && at->first == id) at->second = l;
        else lines.insert(at, {id, l});
    }
    void forget(int32_t id) {
        std::erase_if(lines, [id](const auto& e) { return e.first == id; });
    }
};

// Holds references to the set and the roof besides indices into the set, so the set has to stay
// unchanged while this is in use.
struct Surface {
    const RoofSet& set;
    size_t index;
    const Roof& roof;
    std::vector<uint64_t> near;
    std::unordered_map<int32_t, size_t> firstOfId;  // an id stands for its first roof

    const Roof* roofOf(int32_t id) const {
        const auto found = firstOfId.find(id);
        return found == firstOfId.end() ? nullptr : &set.roofs[found->second];
    }
};

void insertSorted(std::vector<int32_t>& ids, int32_t id) {
    const auto at = std::lower_bound(ids.begin(), ids.end(), id);
    if (at == ids.end() || *at != id) ids.insert(at, id);
}

int countFlag(const RoofCorner (&corners)[3], uint8_t flag) {
    return (corners[0].flags & flag ? 1 : 0) + (corners[1].flags & flag ? 1 : 0) + (corners[2].flags & flag ? 1 : 0);
}

// Whether a roof met at the same height owns the triangle instead of the surface's roof;
// may take ids out of touching and flag 4 off corners.
bool ownedElsewhere(const Surface& s, RoofCorner (&corners)[3], std::vector<int32_t>& touching, int m, float cx,
                    float cy, bool& removed) {
    const int32_t own = s.roof.id;
    const int shared = countFlag(corners, kShared);
    removed = false;
    bool lineFree = false, counted = false;
    int32_t minLineFree = 10000000;
    // Hip and ridge corner counts of the foreign roof that the tie-break compares with, both 3
    // before one is chosen. A roof with exactly one hip corner is preferred, above all without a
    // ridge corner, then one with a single ridge corner.
    int lb = 3, nb = 3;
    if (shared != 3) {
        // A roof whose ridge or hip line runs the way this triangle faces does not touch it.
        std::erase_if(touching, [&](int32_t e) {
            for (const RoofCorner& corner : corners) {
                const RoofLine* l = corner.line(e);
                // Code 9 (8 + 1) matches a triangle facing 1 or 8, code 6 (4 + 2) does not. A flat
                // triangle has m = 0 and drops nothing.
                if (l && (((l->flags & kOnHipLine) && (l->hip & m)) || ((l->flags & kOnRidge) && (l->ridge & m)))) {
                    removed = true;
                    return true;
                }
            }
            return false;
        });
    } else {
        const std::vector<int32_t> ids = touching;
        for (const int32_t e : ids) {
            if (!corners[0].meets(e) || !corners[1].meets(e) || !corners[2].meets(e)) continue;
            int hips = 0, ridges = 0;
            for (const RoofCorner& corner : corners) {
                const RoofLine* l = corner.line(e);
                if (l->flags & kOnHipLine) ++hips;
                if (l->flags & kOnRidge) ++ridges;
            }
            if (hips == 0 && ridges == 0) {
                lineFree = true;
                minLineFree = std::min(minLineFree, e);
            } else {
                if (hips == 1 && (lb > 1 || nb != 0)) {
                    lb = 1;
                    nb = ridges;
                } else if (ridges == 1 && lb > 1) {
                    lb = hips;
                    nb = 1;
                }
                counted = true;
            }
            for (RoofCorner& corner : corners) {
                corner.forget(e);
                if (corner.lines.size() == 1 && corner.lines.front().first == own) corner.flags &= ~kShared;
            }
            std::erase(touching, e);
            removed = true;
        }
    }
    if (countFlag(corners, kShared) > 1 && !removed && !touching.empty()) {
        const bool oneMeetsAll = std::any_of(touching.begin(), touching.end(), [&](int32_t e) {
            return std::all_of(std::begin(corners), std::end(corners),
                               [&](const RoofCorner& c) { return !(c.flags & kShared) || c.meets(e); });
        });
        // Shared corners that belong to different roofs do not form a common edge. If corner 0
        // meets roof 5 and corner 2 roof 9, the lowest id, 5, wins and corner 0 alone keeps the
        // flag.
        if (!oneMeetsAll) {
            for (RoofCorner& corner : corners) {
                corner.flags &= ~kShared;
                if (corner.meets(touching.front())) corner.flags |= kShared;
            }
        }
    }

    int hipOwn = 0, ridgeOwn = 0;
    for (const RoofCorner& corner : corners) {
        const RoofLine* l = corner.line(own);
        if (l && (l->flags & kOnHipLine)) ++hipOwn;
        if (l && (l->flags & kOnRidge)) ++ridgeOwn;
    }
    const bool ownLines = hipOwn > 0 || ridgeOwn > 0;
    if (lineFree) {
        // Among coinciding roofs without lines here the lowest id gets the triangle: with ids 4
        // and 7, roof 4 keeps it in its own pass and roof 7 yields in its own. A roof that has a
        // ridge or hip corner here yields to one without, whatever the ids.
        if (!ownLines && minLineFree >= own) return false;
        const auto other = s.firstOfId.find(minLineFree);
        const size_t owner = other == s.firstOfId.end() ? s.index : other->second;
        // The triangle is given up only if the other roof can show it; where that one is hidden
        // itself, the surface's roof keeps it.
        return !s.set.isHidden(owner, cx, cy, false, nullptr, s.roof.level);
    }
    // A roof without lines keeps the triangle against roofs that have them, the counterpart of the
    // rule above.
    if (!counted || !ownLines) return false;
    bool x = false;
    if (!(ridgeOwn == 1 && hipOwn == 2 && lb == 2)) {
        if (nb == 1) x = ridgeOwn != 1 ? ridgeOwn != 3 : (hipOwn != 1 || lb != 1);
        else if (nb == 2) x = ridgeOwn != 2 ? ridgeOwn != 3 : (hipOwn != 1 || lb != 1);
        else x = ridgeOwn != 3;
    }
    // Two own hip corners against a foreign roof with one hip and no ridge corner get past this
    // line, and the triangle is given up. In that other roof's pass the counts are swapped, lb
    // stays 3, and it keeps the triangle here.
    if (lb != 1 || (hipOwn <= 1 && ridgeOwn == 0)) return nb == 1 && hipOwn > 1 && x;
    // Reached with lb = 1 and at least one own ridge corner or two own hip corners. The first two
    // terms need fewer than three own ridge corners to hold, so having all three on a ridge is
    // what keeps the triangle.
    return (nb == 1 && x) || (nb == 2 && ridgeOwn == 2 && hipOwn != 1) || ridgeOwn != 3;
}

// Fills the corners' flags; false when another roof owns the triangle.
bool classifyCorners(const Surface& s, RoofCorner (&corners)[3], int m, float cx, float cy) {
    const Roof& roof = s.roof;
    std::vector<int32_t> touching;
    for (RoofCorner& corner : corners) {
        corner.height = s.set.roofHeight(s.index, corner.x, corner.y, roof.level);
        RoofLine own;
        own.ridge = static_cast<uint16_t>(roof.ridgeAt(corner.x, corner.y));
        own.hip = static_cast<uint8_t>(roof.hipLineAt(corner.x, corner.y));
        if (own.ridge) own.flags |= kOnRidge;
        if (own.hip) own.flags |= kOnHipLine;
        corner.flags = own.flags;
        corner.enter(roof.id, own);
        for (const uint64_t j : s.near) {
            if (j == s.index) continue;
            // The heights come from two grids with their own origins and slopes, so rounding can
            // differ and an exact comparison would miss joints.
            if (!nearlyEqual(s.set.roofHeight(j, corner.x, corner.y, roof.level), corner.height)) continue;
            const Roof& other = s.set.roofs[j];
            RoofLine line;
            line.ridge = static_cast<uint16_t>(other.ridgeAt(corner.x, corner.y));
            line.hip = static_cast<uint8_t>(other.hipLineAt(corner.x, corner.y));
            line.flags = static_cast<uint8_t>((line.ridge ? kOnRidge : 0) | (line.hip ? kOnHipLine : 0));
            corner.enter(other.id, line);
            corner.flags |= kShared;
            insertSorted(touching, other.id);
        }
    }
    bool removed = false;
    const bool elsewhere = ownedElsewhere(s, corners, touching, m, cx, cy, removed);
    // The flags may still count roofs that the tie-break has taken out of touching, so they are
    // worked out again from those left. This time a roof is also passed over at a single corner
    // where its line runs the way the triangle faces.
    if (!elsewhere && removed) {
        for (RoofCorner& corner : corners) {
            corner.flags = static_cast<uint8_t>((roof.ridgeAt(corner.x, corner.y) ? kOnRidge : 0) |
                                                (roof.hipLineAt(corner.x, corner.y) ? kOnHipLine : 0));
            for (const int32_t e : touching) {
                const Roof* other = e == roof.id ? nullptr : s.roofOf(e);
                if (!other) continue;
                const size_t j = static_cast<size_t>(other - s.set.roofs.data());
                if (!nearlyEqual(s.set.roofHeight(j, corner.x, corner.y, roof.level), corner.height)) continue;
                if ((other->ridgeAt(corner.x, corner.y) & m) || (other->hipLineAt(corner.x, corner.y) & m)) continue;
                corner.flags |= kShared;
                break;
            }
        }
    }
    return !elsewhere;
}

// The code names the tile's corner of lowest u and v. A sloping triangle adds 0, 1, 10 or 11 to it
// for each of its corners, and mirror flips these offsets in u.
struct Tile {
    int code = 0;
    bool mirror = false;
};

// One row of the edge table for triangles without hip corners.
struct EdgeRule {
    bool edge;
    int p, q;
    bool m1, m2;
};
// Rows are the triangles, columns the facing: gx above 0.1, gx below -0.1, gy above 0.1, gy below
// -0.1. p and q are corners tested for the shared flag, q only where edge is false; m1 and m2 are
// mirror flags.
constexpr EdgeRule kEdgeRules[4][4] = {
    {{true, 1, 1, false, true}, {false, 0, 2, true, false}, {false, 1, 2, false, false}, {true, 0, 0, true, false}},
    {{false, 2, 1, true, false}, {true, 0, 0, false, true}, {true, 2, 2, true, false}, {false, 0, 1, false, false}},
    {{true, 1, 1, true, false}, {false, 2, 0, false, false}, {true, 2, 2, false, true}, {false, 1, 0, true, false}},
    {{false, 0, 1, false, false}, {true, 2, 2, true, false}, {false, 2, 1, true, false}, {true, 0, 0, false, true}},
};

struct TriangleFacts {
    int t = 0;
    uint8_t flags[3] = {};
    int ridges = 0, shared = 0, hips = 0;  // E, S, N
    int other = 0;                         // O
    // The downhill direction in step counts per sample: a surface that rises by one step towards
    // +x has gx = -1.
    float gx = 0, gy = 0;

    bool sharedAt(int k) const { return flags[k] & kShared; }
    bool hipAt(int k) const { return flags[k] & kOnHipLine; }
    bool pairShared() const { return sharedAt(kPair[t][0]) && sharedAt(kPair[t][1]); }
    bool flat() const { return std::fabs(gx) <= 0.1f && std::fabs(gy) <= 0.1f; }
};

Tile tileWithoutHips(const TriangleFacts& f) {
    Tile tile{f.ridges > 0 ? 4 : 60, false};
    if ((f.shared != 1 && f.shared != 2) || f.flat()) return tile;
    const int index = f.gx < -0.1f ? 1 : f.gx > 0.1f ? 0 : f.gy < -0.1f ? 3 : 2;
    const EdgeRule& rule = kEdgeRules[f.t][index];
    if (rule.edge) {
        // Triangle 0 with gx = 1 uses {true, 1, 1, false, true}. Corners 0 and 1 shared give 22
        // unmirrored, or 42 with two ridge corners. Without ridges, corner 1 alone gives 46 if the
        // neighbour has two shared corners, otherwise 20 mirrored.
        if (f.pairShared()) {
            tile = {f.ridges == 2 ? 42 : 22, rule.m1};
        } else if (f.shared != 2) {
            if (f.other == 2 && f.sharedAt(rule.p)) tile = {f.ridges == 2 ? 6 : 46, false};
            else if (f.sharedAt(rule.p)) tile = {f.ridges == 2 ? 26 : 20, rule.m2};
        }
    } else if (f.shared == 1 && f.other == 1 && f.sharedAt(rule.p)) {
        tile = {f.ridges == 1 ? 26 : 20, rule.m1};
    } else if (f.shared == 2 && f.sharedAt(rule.p) && f.sharedAt(rule.q)) {
        tile = {f.ridges == 1 ? 6 : 46, false};
    }
    return tile;
}

Tile tileWithTwoHips(const TriangleFacts& f) {
    // Per triangle: the primary test (its condition, its two corners, its single corner)
    // and the secondary one, in the order they are tried.
    struct Test {
        bool primary;
        bool holds;
        int a, b, single;
    };
    const float gx = f.gx, gy = f.gy;
    // The first test that holds decides, so their order matters where a triangle slopes along both
    // axes: triangle 0 with gx = -1 and gy = 1 takes the primary one. Corners 0 and 2 shared then
    // give 44 mirrored, corner 0 alone gives 8, anything else 82.
    const Test tests[4][2] = {
        {{true, gx < -0.1f, 0, 2, 0}, {false, gy > 0.1f, 1, 2, 1}},
        {{false, gy < -0.1f, 0, 1, 0}, {true, gx > 0.1f, 1, 2, 2}},
        {{true, gy < -0.1f, 0, 1, 1}, {false, gx < -0.1f, 0, 2, 2}},
        {{false, gx > 0.1f, 0, 1, 0}, {true, gy > 0.1f, 1, 2, 2}},
    };
    for (const Test& test : tests[f.t]) {
        if (!test.holds) continue;
        const bool both = f.shared == 2 && f.sharedAt(test.a) && f.sharedAt(test.b);
        if (test.primary) {
            if (both) return {44, true};
            if (f.shared == 1 && f.sharedAt(test.single)) return {8, false};
            return {82, false};
        }
        if (f.shared == 1 && f.sharedAt(test.single)) return {8, true};
        if (both) return {44, false};
        return {0, false};
    }
    return {0, false};
}

Tile tileWithOneHip(const TriangleFacts& f) {
    const bool ridge = f.ridges > 0;
    // In order: the plain tile, the one for a lone shared corner, the one for a wider joint and
    // the one for a shared diagonal. A ridge corner selects a second set of the same four.
    const int t0 = ridge ? 66 : 2, a = ridge ? 64 : 62, c = ridge ? 86 : 24, fam = ridge ? 42 : 40;
    Tile tile{t0, false};
    if (f.flat()) return tile;
    const auto setIf = [&](bool applies, int code) {
        if (applies) tile.code = code;
    };
    // P(k), Q(k), R(j, k) as codes when they apply.
    const auto p = [&](int k) {
        if (f.shared == 1 && f.sharedAt(k)) {
            if (f.other == 2) tile.code = c;
            else if (f.other == 1) tile.code = a;
        }
    };
    // "R(j, k) or Q(qk), mirror m".
    const auto rOrQ = [&](int j, int k, int qk, bool mirror) {
        if (f.shared == 2 && f.sharedAt(j) && f.sharedAt(k)) tile.code = c;
        else setIf(f.shared == 1 && f.other == 1 && f.sharedAt(qk), a);
        // Set even if no code applied, so the plain tile can be mirrored too.
        tile.mirror = mirror;
    };
    // "no hip at h → mirror m0; pair shared → F, mirror m1; else P(k), mirror m1".
    const auto hipRule = [&](int hipCorner, bool noHipMirror, bool mirror, int pk) {
        // Triangle 0 facing -y with a hip at corner 1 and corners 0 and 1 shared gets fam
        // mirrored: code 40, or 42 with a ridge corner. With its hip at another corner the shared
        // flags are not looked at.
        if (!f.hipAt(hipCorner)) {
            tile.mirror = noHipMirror;
        } else if (f.pairShared()) {
            tile = {fam, mirror};
        } else {
            p(pk);
            tile.mirror = mirror;
        }
    };
    const auto sharedRule = [&](bool mirror, int pk) {
        if (f.pairShared()) tile = {fam, mirror};
        else {
            p(pk);
            tile.mirror = mirror;
        }
    };
    // The switch tries these as up, left, right, down, so a triangle sloping along both axes
    // follows gy if that is negative and gx otherwise.
    const bool up = f.gy < -0.1f, left = f.gx < -0.1f, right = f.gx > 0.1f, down = f.gy > 0.1f;
    switch (f.t) {
        case 0:
            if (up) hipRule(1, false, true, 0);
            else if (left) rOrQ(0, 2, 0, false);
            else if (right) hipRule(0, true, false, 1);
            else if (down) rOrQ(1, 2, 1, true);
            break;
        case 1:
            if (up) rOrQ(0, 1, 0, true);
            else if (left) sharedRule(false, 0);
            else if (right) rOrQ(1, 2, 2, false);
            else if (down) hipRule(0, false, true, 2);
            break;
        case 2:
            if (up) rOrQ(0, 1, 1, false);
            else if (left) rOrQ(0, 2, 2, true);
            else if (right) {
                // Unlike in hipRule, a triangle without a hip at this corner can still take tile
                // a, from a lone shared corner 1 or 2.
                if (!f.hipAt(2)) setIf(f.shared == 1 && f.other == 1 && (f.sharedAt(1) || f.sharedAt(2)), a);
                else if (f.pairShared()) tile = {fam, true};
                else {
                    p(1);
                    tile.mirror = true;
                }
            } else if (down) hipRule(1, true, false, 2);
            break;
        default:
            if (up) sharedRule(false, 0);
            else if (left) hipRule(0, false, true, 2);
            else if (right) rOrQ(0, 1, 0, true);
            else if (down) rOrQ(1, 2, 2, false);
            break;
    }
    return tile;
}

Tile chooseTile(const TriangleFacts& f) {
    if (f.hips == 0 || f.hips == 3) return tileWithoutHips(f);
    if (f.hips == 2) return tileWithTwoHips(f);
    return tileWithOneHip(f);
}

// Offsets of the three corners' atlas codes from the tile, by triangle and facing.
constexpr int kCodeOffsets[4][4][3] = {
    {{11, 0, 10}, {0, 11, 1}, {10, 1, 0}, {1, 10, 11}},
    {{11, 1, 0}, {0, 10, 11}, {10, 11, 1}, {1, 0, 10}},
    {{11, 1, 10}, {0, 10, 1}, {10, 11, 0}, {1, 0, 11}},
    {{1, 0, 10}, {10, 11, 1}, {11, 1, 0}, {0, 10, 11}},
};
// Listed from corner 2 back to corner 0, the order in which the underside is emitted. u grows with
// x and v falls with y, so a cell shows the whole texture: (0, 1) has code 0, (1, 1) 9, (0, 0) 90
// and (1, 0) 99.
constexpr int kUndersideCodes[4][3] = {{0, 9, 90}, {9, 99, 90}, {0, 99, 90}, {0, 9, 99}};

// Flips the units digit, which is u, and leaves v alone: 10 becomes 11.
int mirrored(int offset) {
    switch (offset) {
        case 0: return 1;
        case 1: return 0;
        case 10: return 11;
        case 11: return 10;
        default: return offset;
    }
}

void appendVertex(MeshData& mesh, simd_float3 p, simd_float3 n, simd_float2 uv) {
    mesh.positions.push_back(p);
    mesh.normals.push_back(n);
    mesh.uvs.push_back(uv);
}

void appendTriangle(MeshData& mesh, uint32_t a, uint32_t b, uint32_t c) {
    mesh.indices.insert(mesh.indices.end(), {a, b, c});
}

}  // namespace

void buildRoofSurface(const RoofSet& set, size_t i, std::array<MeshData, 4>& scratch) {
    const Roof& roof = set.roofs[i];
    const int32_t w = roof.columns, h = roof.rows;
    if (w < 2 || h < 2) return;
    Surface s{set, i, roof, set.nearLevel(roof.level), {}};
    for (size_t j = 0; j < set.roofs.size(); ++j) s.firstOfId.try_emplace(set.roofs[j].id, j);

    const auto worldX = [&](int64_t c) { return roof.minX + static_cast<float>(c) / 2; };
    const auto worldY = [&](int64_t r) { return roof.minY + static_cast<float>(r) / 2; };
    const auto stepsAt = [&](int64_t c, int64_t r) { return roof.steps[static_cast<size_t>(r * w + c)]; };
    const auto hidden = [&](float x, float y) { return set.isHidden(i, x, y, false, nullptr, INT_MIN); };
    MeshData& top = scratch[kSurfaceTop];
    MeshData& under = scratch[kSurfaceUnderside];

    for (int64_t r = 0; r + 1 < h; ++r) {
        for (int64_t c = 0; c + 1 < w; ++c) {
            // Parity of the cell's world position in half tiles, not of its grid index, so roofs
            // whose grids start at different places cut the same cell along the same diagonal and
            // their triangles can coincide. A cell at (0.5, 0) gives 0 - (-1) = 1 and uses
            // triangles 2 and 3; its neighbour at (1, 0) gives 2 and uses 0 and 1.
            const auto p = static_cast<int>(
                (static_cast<int64_t>(std::trunc(2 * worldY(r))) - static_cast<int64_t>(std::trunc(-2 * worldX(c)))) & 1);
            TriangleFacts facts[2];
            RoofCorner corners[2][3];
            bool built[2] = {false, false};
            int sharedCount[2] = {0, 0};
            for (int pos = 0; pos < 2; ++pos) {
                TriangleFacts& f = facts[pos];
                f.t = 2 * p + pos;
                float cx = 0, cy = 0;
                for (int k = 0; k < 3; ++k) {
                    corners[pos][k].x = worldX(c + kCorners[f.t][k][0]);
                    corners[pos][k].y = worldY(r + kCorners[f.t][k][1]);
                    cx += corners[pos][k].x;
                    cy += corners[pos][k].y;
                }
                cx /= 3;
                cy /= 3;
                if (hidden(cx, cy)) continue;  // its count stays 0 for the other triangle
                const auto dx = [&](int k) { return static_cast<float>(kCorners[f.t][k][0]); };
                const auto dy = [&](int k) { return static_cast<float>(kCorners[f.t][k][1]); };
                const float s0 = stepsAt(c + kCorners[f.t][0][0], r + kCorners[f.t][0][1]);
                const float d1 = stepsAt(c + kCorners[f.t][1][0], r + kCorners[f.t][1][1]) - s0;
                const float d2 = stepsAt(c + kCorners[f.t][2][0], r + kCorners[f.t][2][1]) - s0;
                // Together with gx this is the horizontal part of the upward normal. For triangle
                // 0 it comes to gx = d2 - d1 and gy = -d2: a surface rising by 1 towards +x has d1
                // = 1 and d2 = 0, so gx = -1.
                f.gy = (dx(2) - dx(0)) * d1 - d2 * (dx(1) - dx(0));
                f.gx = d2 * (dy(1) - dy(0)) - (dy(2) - dy(0)) * d1;
                if ((dy(2) - dy(0)) * (dx(1) - dx(0)) - (dx(2) - dx(0)) * (dy(1) - dy(0)) < 0) {
                    f.gx = -f.gx;
                    f.gy = -f.gy;
                }
                // At most one bit, in the same values as the ridge and hip line codes, so that the
                // classification can compare them with &. A flat triangle gives 0.
                const int m = f.gx < -0.1f ? 2 : f.gy < -0.1f ? 8 : f.gx > 0.1f ? 1 : f.gy > 0.1f ? 4 : 0;
                built[pos] = classifyCorners(s, corners[pos], m, cx, cy);
                for (int k = 0; k < 3; ++k) f.flags[k] = corners[pos][k].flags;
                // Counted even if the triangle is left to another roof: it is not emitted then,
                // but its shared corners still influence the neighbour's tile.
                sharedCount[pos] = countFlag(corners[pos], kShared);
            }
            for (int pos = 0; pos < 2; ++pos) {
                if (!built[pos]) continue;
                TriangleFacts& f = facts[pos];
                f.other = sharedCount[1 - pos];
                f.ridges = countFlag(corners[pos], kOnRidge);
                f.shared = sharedCount[pos];
                f.hips = countFlag(corners[pos], kOnHipLine);
                const Tile tile = chooseTile(f);

                int codes[3];
                if (f.flat()) {
                    // One code for all three corners, so a flat triangle samples a single point of
                    // the atlas.
                    for (int& code : codes) code = f.t < 2 ? 60 : tile.code;
                } else {
                    // Not the column order of kEdgeRules: here gx below -0.1 comes first and gy
                    // below -0.1 third.
                    const int facing = f.gx < -0.1f ? 0 : f.gx > 0.1f ? 1 : f.gy < -0.1f ? 2 : 3;
                    for (int k = 0; k < 3; ++k) {
                        const int offset = kCodeOffsets[f.t][facing][k];
                        // Tile 60 on triangle 0 facing -x has offsets 11, 0 and 10, which give
                        // codes 71, 60 and 70, or 70, 61 and 71 when mirrored.
                        codes[k] = tile.code + (tile.mirror ? mirrored(offset) : offset);
                    }
                }

                simd_float3 normal;
                if (roof.type == 3 || roof.type == 4) {
                    // The two sides of these gables are told apart by the half of the grid, not by
                    // the gradient. With nine sample rows h / 2 is 4: cell rows 0 to 3 lean
                    // towards -y, 4 to 7 towards +y.
                    const bool upper = (roof.alongY ? r : c) >= (roof.alongY ? h : w) / 2;
                    const float side = upper ? kHalfRoot2 : -kHalfRoot2;
                    normal = roof.alongY ? simd_float3{0, side, kHalfRoot2} : simd_float3{side, 0, kHalfRoot2};
                } else if (f.gx > 0.1f) {
                    normal = {kHalfRoot2, 0, kHalfRoot2};
                } else if (f.gx < -0.1f) {
                    normal = {-kHalfRoot2, 0, kHalfRoot2};
                } else if (f.gy > 0.1f) {
                    normal = {0, kHalfRoot2, kHalfRoot2};
                } else {
                    normal = {0, -kHalfRoot2, kHalfRoot2};
                }

                float heights[3];
                for (int k = 0; k < 3; ++k) heights[k] = roof.sampleHeight(c + kCorners[f.t][k][0], r + kCorners[f.t][k][1]);
                // Triangles share no vertices, because neighbours can have other tiles and normals
                // at the same point.
                auto n = static_cast<uint32_t>(top.positions.size());
                for (int k = 0; k < 3; ++k)
                    appendVertex(top, {corners[pos][k].x, corners[pos][k].y, heights[k]}, normal, atlasCoord(codes[k]));
                appendTriangle(top, n, n + 1, n + 2);
                n = static_cast<uint32_t>(under.positions.size());
                const simd_float3 down{-normal.x, -normal.y, -normal.z};
                for (int e = 0; e < 3; ++e) {
                    // The reversed corner order turns the winding, so the underside faces away
                    // from the top.
                    const int k = 2 - e;
                    appendVertex(under, {corners[pos][k].x, corners[pos][k].y, heights[k] + kUnderside}, down,
                                 atlasCoord(kUndersideCodes[f.t][e]));
                }
                appendTriangle(under, n, n + 1, n + 2);
            }
        }
    }

    // The bands around the border (and a mansard's inner step), each a quad from grid
    // point (pc, pr) to (qc, qr) facing outward.
    struct Edge {
        int64_t pc, pr, qc, qr;
        simd_float3 normal;
    };
    std::vector<Edge> edges;
    for (int64_t j = 0; j + 1 < h; ++j) edges.push_back({0, j, 0, j + 1, {-1, 0, 0}});
    for (int64_t j = 0; j + 1 < w; ++j) edges.push_back({j, 0, j + 1, 0, {0, -1, 0}});
    for (int64_t j = 0; j + 1 < h; ++j) edges.push_back({w - 1, j, w - 1, j + 1, {1, 0, 0}});
    for (int64_t j = 0; j + 1 < w; ++j) edges.push_back({j, h - 1, j + 1, h - 1, {0, 1, 0}});
    if (roof.type == 6) {
        if (w - 8 >= 0)
            for (int64_t j = 7; j <= h - 9; ++j) edges.push_back({w - 8, j, w - 8, j + 1, {-1, 0, 0}});
        if (h - 8 >= 0)
            for (int64_t j = 7; j <= w - 9; ++j) edges.push_back({j, h - 8, j + 1, h - 8, {0, -1, 0}});
        if (w > 7)
            for (int64_t j = 7; j <= h - 9; ++j) edges.push_back({7, j, 7, j + 1, {1, 0, 0}});
        if (h > 7)
            for (int64_t j = 7; j <= w - 9; ++j) edges.push_back({j, 7, j + 1, 7, {0, 1, 0}});
    }
    const struct {
        MeshData* mesh;
        // Offsets from the surface height: the bands meet at -0.0875 and the lower one ends level
        // with the underside at -0.25.
        float a, b;
    } bands[2] = {{&scratch[kSurfaceUpperBand], 0.0f, kBandSplit}, {&scratch[kSurfaceLowerBand], kBandSplit, kUnderside}};
    for (const Edge& edge : edges) {
        const float px = worldX(edge.pc), py = worldY(edge.pr), qx = worldX(edge.qc), qy = worldY(edge.qr);
        // An edge is drawn or left out as a whole, judged by its middle point.
        if (hidden((px + qx) / 2, (py + qy) / 2)) continue;
        const float hp = roof.sampleHeight(edge.pc, edge.pr), hq = roof.sampleHeight(edge.qc, edge.qr);
        for (const auto& band : bands) {
            MeshData& mesh = *band.mesh;
            const auto e = static_cast<uint32_t>(mesh.positions.size());
            const simd_float3 v0{px, py, hp + band.a}, v1{qx, qy, hq + band.a};
            const simd_float3 v2{qx, qy, hq + band.b}, v3{px, py, hp + band.b};
            appendVertex(mesh, v0, edge.normal, atlasCoord(0));
            appendVertex(mesh, v1, edge.normal, atlasCoord(1));
            appendVertex(mesh, v2, edge.normal, atlasCoord(9));
            appendVertex(mesh, v3, edge.normal, atlasCoord(8));
            const float dz1 = v1.z - v0.z, dz2 = v2.z - v0.z;
            // The cross product of the first triangle dotted with the edge normal: its sign tells
            // whether the winding already faces outward. On the left border with level heights the
            // upper band gives 0.5 * -0.0875 * -1 > 0 and keeps the order; on the right border the
            // sign changes and both triangles are reversed.
            if ((qx - px) * (dz1 - dz2) * edge.normal.y + (qy - py) * (dz2 - dz1) * edge.normal.x >= 0) {
                appendTriangle(mesh, e, e + 1, e + 2);
                appendTriangle(mesh, e, e + 2, e + 3);
            } else {
                appendTriangle(mesh, e, e + 2, e + 1);
                appendTriangle(mesh, e, e + 3, e + 2);
            }
        }
    }
}

}  // namespace qvt
