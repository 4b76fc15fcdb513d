/*
 * Sorts the roof blocks of a lot by type: 1 to 6 become sloped roofs sampled on a grid, the rest
 * mesh roofs made of pieces. Both kinds end in the same four drawing layers, and roofTopAt asks
 * both for a height. A block that fails its checks leaves a message and the loop goes on. Block
 * order counts, as earlier mesh roofs are cut by later ones and the last usable block sets the
 * pattern.
 */
#include "lot/house/roof_mesh.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "lot/house/roof_surface.h"

namespace qvt {
namespace {

// A roof block reaching further than this beyond the lot is refused: its grids and cells
// are sized from its corners.
constexpr float kRoofReach = 16.0f;

// On a lot 30 tiles wide, x may run from -16 to 46. The slope need only be finite, so zero and
// negative ones pass.
bool usableBlock(const LotRoof& block, const Lot& lot) {
    const auto within = [](float v, uint32_t size) {
        return std::isfinite(v) && v >= -kRoofReach && v <= static_cast<float>(size) + kRoofReach;
    };
    return within(block.x1, lot.width) && within(block.x2, lot.width) && within(block.y1, lot.height) &&
           within(block.y2, lot.height) && std::isfinite(block.shapeParameter);
}

// The caller must test supported rather than the list, since an empty list alone does not tell an
// unknown type.
std::vector<RoofPiece> meshRoofPieces(const LotRoof& block, float base, bool& supported) {
    supported = true;
    switch (block.type) {
        case 10: return gableRoofPieces(block, base, true, false, true);
        case 11: return gableRoofPieces(block, base, false, false, true);
        case 12: return hipRoofPieces(block, base, false, true);
        case 13: return shedRoofPieces(block, base, false, true);
        case 14: return shedHipRoofPieces(block, base, true);
        case 16: return hipRoofPieces(block, base, true, false);
        case 17: return gableRoofPieces(block, base, true, true, false);
        case 18: return shedRoofPieces(block, base, true, false);
        case 19: return hipRoofPieces(block, base, true, true);
        case 20: return gableRoofPieces(block, base, true, true, true);
        case 21: return shedRoofPieces(block, base, true, true);
        default: supported = false; return {};
    }
}

// The offset is taken before the positions grow: with 100 vertices already in the layer, index 3
// of the part becomes 103.
void append(MeshData& layer, const MeshData& part) {
    const auto offset = static_cast<uint32_t>(layer.positions.size());
    layer.positions.insert(layer.positions.end(), part.positions.begin(), part.positions.end());
    layer.normals.insert(layer.normals.end(), part.normals.begin(), part.normals.end());
    layer.uvs.insert(layer.uvs.end(), part.uvs.begin(), part.uvs.end());
    for (const uint32_t index : part.indices) layer.indices.push_back(index + offset);
}

}  // namespace

RoofMesh buildRoofMesh(const Lot& lot) {
    RoofMesh mesh;
    for (const LotRoof& block : lot.roofs) {
        const std::string id = std::to_string(static_cast<int32_t>(block.id));
        if (!usableBlock(block, lot)) {
            mesh.messages.push_back("roof " + id + ": bad corners or slope");
            continue;
        }
        // Set before the type is looked at, so a block of an unsupported type still names the
        // pattern, while one with bad corners does not.
        mesh.pattern = block.pattern;
        // Corners may lie outside the lot, so the height is read at the nearest point within it.
        // That one height carries the whole roof.
        const float x = std::clamp(block.x1, 0.0f, static_cast<float>(lot.width));
        const float y = std::clamp(block.y1, 0.0f, static_cast<float>(lot.height));
        const float base = lot.heightAt(block.level, x, y);
        if (block.type >= 1 && block.type <= 6) {
            mesh.roofs.roofs.push_back(makeRoof(block, base));
            continue;
        }
        bool supported = false;
        MeshRoof roof;
        roof.level = block.level;
        roof.pieces = meshRoofPieces(block, base, supported);
        if (!supported) {
            mesh.messages.push_back("roof " + id + ": type " + std::to_string(block.type) + " not supported");
            continue;
        }
        // Must come before the push_back, which moves the pieces out of roof and would make it one
        // of the roofs being cut.
        for (MeshRoof& earlier : mesh.meshRoofs) earlier.cutBy(roof);
        mesh.meshRoofs.push_back(std::move(roof));
    }
    if (mesh.pattern == 0) mesh.pattern = kDefaultRoofPattern;
    return mesh;
}

RoofLayers buildRoofLayers(const RoofMesh& mesh) {
    RoofLayers out;
    auto& layers = out.layers;
    for (size_t i = 0; i < mesh.roofs.roofs.size(); ++i) {
        // Fresh for each roof, since append copies whole buffers and leftovers would be drawn
        // twice.
        std::array<MeshData, 4> scratch;
        buildRoofSurface(mesh.roofs, i, scratch);
        append(layers[kRoofTops], scratch[kSurfaceTop]);
        append(layers[kRoofUndersides], scratch[kSurfaceUnderside]);
        append(layers[kRoofUpperBands], scratch[kSurfaceUpperBand]);
        append(layers[kRoofLowerBands], scratch[kSurfaceLowerBand]);
    }
    for (const MeshRoof& roof : mesh.meshRoofs)
        for (const RoofPiece& piece : roof.pieces)
            emitRoofPiece(piece, layers[kRoofTops], layers[kRoofUpperBands], layers[kRoofLowerBands],
                          layers[kRoofUndersides]);
    return out;
}

float RoofMesh::roofTopAt(float x, float y, int32_t level, float fallback, float drop) const {
    float top = -std::numeric_limits<float>::infinity();
    for (const Roof& roof : roofs.roofs) {
        if (roof.level != level) continue;
        const RoofRect wall = roof.wallRect();
        // NaN fails all four comparisons and would count as inside, hence the explicit tests.
        if (x < wall.minX || x > wall.maxX || y < wall.minY || y > wall.maxY || std::isnan(x) || std::isnan(y)) continue;
        top = std::max(top, roof.heightAt(x, y, 0));
    }
    for (const MeshRoof& roof : meshRoofs) {
        if (roof.level != level) continue;
        const float h = roof.heightAt(x, y);
        // Infinity from a mesh roof is no height here; let through, it would win over the real
        // ones.
        if (h != std::numeric_limits<float>::infinity()) top = std::max(top, h);
    }
    // The drop applies to a roof found, not to the fallback.
    return top == -std::numeric_limits<float>::infinity() ? fallback : top - drop;
}

}  // namespace qvt
