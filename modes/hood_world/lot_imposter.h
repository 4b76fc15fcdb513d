// Lots in the neighborhood view: a lot's imposter model (its walls, slices, roof and
// ground drawn by the imposter shaders) turned into standard materials of the lot's own
// textures, and the lot's imposter terrain: the neighborhood's canvas and paints laid
// over the lot's ground mesh, so that the two grounds blend.
#pragma once

#include <cstdint>
#include <string_view>

#include "modes/hood_world/terrain.h"
#include "modes/hood_world/terrain_light.h"
#include "scene/object_model.h"

namespace qvt::hood {

// Rewrites the model's imposter materials in place, their textures named
// "<texturePrefix>!<texture>", walls, slices and roof tinted by the shade; each ground part
// gets a copy drawn with the lot's light map ("<material>_lmap") after all the parts.
void buildLotImposter(ObjectModel& model, std::string_view texturePrefix, const simd_float3& shade);

// "lot imposter terrain": each part of the terrain model (canvas and paints) over the lot's
// ground mesh (in neighborhood coordinates), a paint variant's part keeping the triangles
// of its variant's cells, each mask cropped to the mesh.
ObjectModel buildImposterTerrain(const ObjectModel& terrainModel, const Terrain& terrain, const MeshData& lotTerrainMesh,
                                 const VariantMap& variants);

// Whether a lot's imposter ground of that many vertices hides the terrain under the lot:
// not for a flat quad (4) nor for one vertex a tile ((w + 1) × (d + 1)).
bool hidesTerrain(uint64_t vertexCount, uint32_t lotWidth, uint32_t lotDepth);

}  // namespace qvt::hood
