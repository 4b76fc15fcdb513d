// The roofs of a lot: its roof blocks built into sloped roofs and mesh roofs with the roof
// pattern, and the four meshes that draw them.
//
// The lot scene build calls buildRoofMesh once: hasRoofs() tells whether roofs are drawn,
// its messages go to the model's warnings, roofTopAt gives the height walls are cut to, and
// buildRoofLayers the four meshes it draws with the roof pattern's materials (tops: top
// texture with its bump map; upper bands: edges; lower bands: trim; undersides: under). The
// build tools call buildRoofMesh to test edits against the roofs.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "lot/house/lot.h"
#include "lot/house/mesh_roof.h"
#include "lot/house/roof_model.h"
#include "scene/mesh_data.h"

namespace qvt {

// The roof pattern drawn when the blocks name none.
inline constexpr uint32_t kDefaultRoofPattern = 0x0CDCC049;

struct RoofMesh {
    std::vector<std::string> messages;  // one per block not built
    std::vector<MeshRoof> meshRoofs;    // in block order
    RoofSet roofs;                      // the sloped roofs, in block order
    uint32_t pattern = 0;               // of every roof of the lot: the last block's

    bool hasRoofs() const { return !roofs.roofs.empty() || !meshRoofs.empty(); }
    // The highest roof over the point among the roofs of the level (the sloped ones within
    // their wall rectangle), minus drop; fallback where none is.
    float roofTopAt(float x, float y, int32_t level, float fallback, float drop) const;
};

// Positions, normals, texture coordinates and indices (counter-clockwise seen from the
// normal's side) only.
enum RoofLayer : size_t { kRoofTops = 0, kRoofUpperBands = 1, kRoofLowerBands = 2, kRoofUndersides = 3 };
struct RoofLayers {
    std::array<MeshData, 4> layers;
};

// Never throws: an unsupported roof type, or a block whose corners or slope are not finite
// or reach more than 16 tiles beyond the lot, gives a message and nothing else.
RoofMesh buildRoofMesh(const Lot& lot);
RoofLayers buildRoofLayers(const RoofMesh& mesh);

}  // namespace qvt
