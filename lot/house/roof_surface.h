// The mesh of one sloped roof: its top, textured per triangle from a 5 × 5 tile atlas by
// the ridges, hip lines and roofs it meets; its underside; and the two bands that close its
// edges. Triangles under another roof, or that a roof met at the same height owns, are
// left out, so crossing roofs show one surface.
#pragma once

#include <array>
#include <cstddef>

#include "lot/house/roof_model.h"
#include "scene/mesh_data.h"

namespace qvt {

// Scratch meshes of buildRoofSurface.
enum RoofSurfacePart : size_t { kSurfaceTop = 0, kSurfaceUnderside = 1, kSurfaceUpperBand = 2, kSurfaceLowerBand = 3 };

// Appends roof i of the set to the four meshes (positions, normals, texture coordinates and
// indices, counter-clockwise seen from the normal's side).
void buildRoofSurface(const RoofSet& set, size_t i, std::array<MeshData, 4>& scratch);

}  // namespace qvt
