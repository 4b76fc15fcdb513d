/*
 * Turns each level's non-empty floor quarters into one triangle apiece, grouped into meshes by
 * material, and closes the open borders of the levels above 0 with a thin vertical rim. Pattern
 * ids are resolved to materials first, so that the tile loop only looks them up. While a level's
 * tiles are walked, each quarter of an upper floor toggles its three edges in a set; what is left
 * when the level ends was met an odd number of times and is handed to addRim. Hidden tiles go the
 * same way but into a scratch map that is dropped on return, so their light sets are still
 * recorded.
 */
#include "lot/meshes/floor_meshes.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <unordered_map>

#include "lot/house/build_catalog.h"
#include "lot/house/lot.h"
#include "render/lightmap/light_map_layout.h"

namespace qvt {
namespace {

constexpr float kGroundLift = 0.005f;
constexpr float kFloorThickness = 0.15f;

// An edge of a floor triangle, as first met, and whether its tile was kept.
struct FloorEdge {
    // Kept in the order of the triangle's winding, not of the key: addRim takes the outward side
    // from this direction.
    simd_float3 start, end;
    bool drawn = false;
};
// The ends in half units, the smaller first: the key both triangles of an inner edge share.
using EdgeKey = std::array<int64_t, 4>;
// Multiplying carries differences between keys towards the high bits only, so the last step folds
// those back into the low ones.
struct EdgeKeyHash {
    size_t operator()(const EdgeKey& k) const noexcept {
        uint64_t h = 0x9E3779B97F4A7C15ull;
        for (const int64_t v : k) h = (h ^ static_cast<uint64_t>(v)) * 0xBF58476D1CE4E5B9ull;
        return static_cast<size_t>(h ^ (h >> 31));
    }
};
// The edges met once so far; the survivors are walked in key order.
using EdgeSet = std::unordered_map<EdgeKey, FloorEdge, EdgeKeyHash>;

// Corners lie on whole tiles and centres on halves, so doubling makes the ends exact integers: (3,
// 5) to (3.5, 5.5) gives {6, 10, 7, 11} in either direction. Height is left out, which is why each
// level needs a set of its own.
EdgeKey edgeKey(const simd_float3& a, const simd_float3& b) {
    std::array<int64_t, 2> p{std::llround(a.x * 2.0), std::llround(a.y * 2.0)};
    std::array<int64_t, 2> q{std::llround(b.x * 2.0), std::llround(b.y * 2.0)};
    if (q < p) std::swap(p, q);
    return {p[0], p[1], q[0], q[1]};
}

// A second meeting removes the edge, as it then lies between two quarters. This holds between a
// shown and a hidden tile too, so no rim rises there.
void toggle(EdgeSet& edges, const simd_float3& a, const simd_float3& b, bool drawn) {
    const EdgeKey key = edgeKey(a, b);
    if (const auto found = edges.find(key); found != edges.end())
        edges.erase(found);
    else
        edges.emplace(key, FloorEdge{a, b, drawn});
}

// Quarter turns of the texture: rotation codes 2, 4 and 8 give 1 to 3, any other none.
int turnsOf(uint8_t code) { return code == 2 ? 1 : code == 4 ? 2 : code == 8 ? 3 : 0; }

// The floor lies to the left of the edge, so (dy, -dx) points out of it: an edge from (0, 1) to
// (0, 0), the low x side of a tile, gets (-1, 0). An edge without length gets a zero normal
// instead of a division by zero.
void addRim(MeshData& mesh, const FloorEdge& edge) {
    const float dx = edge.end.x - edge.start.x, dy = edge.end.y - edge.start.y;
    const float length = std::sqrt(dx * dx + dy * dy);
    const simd_float3 n = length > 0 ? simd_float3{dy / length, -dx / length, 0} : simd_float3{};
    const simd_float3 lowStart{edge.start.x, edge.start.y, edge.start.z - kFloorThickness};
    const simd_float3 lowEnd{edge.end.x, edge.end.y, edge.end.z - kFloorThickness};
    const uint32_t a = mesh.addVertex(edge.start, n, 0, 0);
    const uint32_t b = mesh.addVertex(edge.end, n, 1, 0);
    const uint32_t c = mesh.addVertex(lowStart, n, 0, 1);
    const uint32_t d = mesh.addVertex(lowEnd, n, 1, 1);
    mesh.addTriangle(a, c, b);
    mesh.addTriangle(b, c, d);
}

}  // namespace

void buildFloorMeshes(const Lot& lot, const BuildCatalog& catalog, LotLightMapLayout& layout, LotMeshMap& meshes,
                      std::vector<std::string>& warnings, int visibleLevel, int upperLevelLimit) {
    std::map<uint16_t, std::string> materials;
    for (const auto& [id, name] : lot.floorPatternNames) {
        std::string material = catalog.floorMaterial(name);
        // The empty material is stored all the same: the quarters using it are skipped later
        // without another warning.
        if (material.empty()) warnings.push_back("floor pattern " + name + " has no material");
        materials.emplace(id, std::move(material));
    }

    LotMeshMap scratch;
    const uint64_t lightSetTiles = layout.lightSetQuarters.size() / 4;
    // Counted in 64 bits, so that firstLevel + levelCount cannot overflow.
    for (int64_t level64 = lot.firstLevel; level64 < int64_t{lot.firstLevel} + lot.levelCount; ++level64) {
        const auto level = static_cast<int32_t>(level64);
        const float lift = level == 0 ? kGroundLift : 0.0f;
        EdgeSet edges;
        for (uint32_t x = 0; x < lot.width; ++x) {
            for (uint32_t y = 0; y < lot.height; ++y) {
                const uint16_t* quarters = lot.tileQuarters(level, x, y);
                if (quarters[0] == 0 && quarters[1] == 0 && quarters[2] == 0 && quarters[3] == 0) continue;
                const auto tx = static_cast<int32_t>(x), ty = static_cast<int32_t>(y);
                const bool hidden = level > visibleLevel || (level == visibleLevel && upperLevelLimit < visibleLevel &&
                                                             lot.hasStandardFloorHeight(level, tx, ty));
                LotMeshMap& target = hidden ? scratch : meshes;

                const auto fx = static_cast<float>(x), fy = static_cast<float>(y);
                const auto corner = [&](int dx, int dy) {
                    return simd_float3{fx + static_cast<float>(dx), fy + static_cast<float>(dy),
                                       lot.elevation(level, tx + dx, ty + dy) + lift};
                };
                // The ring c0 .. c3, c4 = c0: quarter q is (centre, c[q], c[q + 1]).
                const std::array<simd_float3, 5> ring{corner(0, 0), corner(0, 1), corner(1, 1), corner(1, 0),
                                                      corner(0, 0)};
                const simd_float3 centre{fx + 0.5f, fy + 0.5f, (ring[0].z + ring[1].z + ring[2].z + ring[3].z) / 4};
                // Counted from the lowest level, unlike the calls on the lot, which take the level
                // itself.
                const uint64_t tile = static_cast<uint64_t>(lot.tileIndex(level64 - lot.firstLevel, x, y));

                for (int q = 0; q < 4; ++q) {
                    // A quarter skipped here or for want of a material toggles no edges, so its
                    // neighbours on an upper floor get a rim towards it.
                    if (quarters[q] == 0 || !lot.floorQuarterShown(level, tx, ty, q)) continue;
                    const auto found = materials.find(quarters[q]);
                    if (found == materials.end() || found->second.empty()) continue;
                    const std::string& material = found->second;
                    MeshData& mesh = target["floor:" + material];
                    if (tile < lightSetTiles) layout.lightSetQuarters[tile * 4 + static_cast<uint64_t>(q)] = layout.lightSetFor(material);

                    const simd_float3& o = ring[static_cast<size_t>(q)];
                    const simd_float3& p = ring[static_cast<size_t>(q) + 1];
                    const simd_float3 normal = triangleNormal(p, o, centre);
                    const int turns = turnsOf(lot.floorQuarterTurn(level, tx, ty, q));
                    uint32_t first = 0;
                    // The centre goes first, then o and p; the triangle below relies on the three
                    // indices being consecutive.
                    for (const simd_float3* v : {&centre, &o, &p}) {
                        float dx = v->x - fx - 0.5f, dy = v->y - fy - 0.5f;
                        // Each turn takes (dx, dy) to (-dy, dx) about the tile's centre. On tile
                        // (3, 5) the corner (3, 5) has texture coordinates (5, 3) unturned and (5,
                        // 4) after one turn, as u follows y and v follows x.
                        for (int k = 0; k < turns; ++k) {
                            const float turned = -dy;
                            dy = dx;
                            dx = turned;
                        }
                        const uint32_t index = mesh.addLitVertex(*v, normal, fy + 0.5f + dy, fx + 0.5f + dx,
                                                                 layout.texel(level, v->x, v->y));
                        if (v == &centre) first = index;
                    }
                    // The ring runs clockwise seen from above, so the order is reversed to face
                    // the triangle up, matching the normal.
                    mesh.addTriangle(first + 2, first + 1, first);
                    if (level > 0) {
                        toggle(edges, p, o, !hidden);
                        toggle(edges, o, centre, !hidden);
                        toggle(edges, centre, p, !hidden);
                    }
                }
            }
        }
        std::vector<const EdgeSet::value_type*> outline;
        outline.reserve(edges.size());
        for (const auto& entry : edges) outline.push_back(&entry);
        // The hash map's order is unspecified; sorting by key gives the rim the same vertex order
        // on every build.
        std::sort(outline.begin(), outline.end(), [](const auto* a, const auto* b) { return a->first < b->first; });
        for (const auto* entry : outline) addRim((entry->second.drawn ? meshes : scratch)[kFloorThicknessMesh], entry->second);
    }
}

}  // namespace qvt
