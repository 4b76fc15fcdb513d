// Building the pick mesh of an object model (its pickable triangles with the alpha masks
// of its alpha-tested materials) and the ray test against it.
#pragma once

#include <memory>
#include <optional>
#include <string_view>

#include "media/image.h"
#include "scene/object_model.h"
#include "scene/vector_types.h"
#include "ui/pick_mesh.h"

namespace qvt {

class ResourceIndex;

// The triangles of the parts that have positions and indices and whose mesh and material
// names hold no "shadow" (in any case); low flat parts (under 0.1, less than 0.02 high)
// only when every part is one. Null when no triangle is left.
std::shared_ptr<const PickMesh> buildPickMesh(const ObjectModel& model, const ResourceIndex* index);

// The alpha mask of the material when it is alpha-tested and has a base texture: at most
// 64 × 64 cells, each the highest alpha of its block of texels. Cached for the process
// by texture and threshold, failures too (reported once, "pick mask").
std::optional<PickAlphaMask> pickPartTexture(const ObjectModel& model, std::string_view materialName,
                                             const ResourceIndex* index);

// The mask of an image at that threshold, as pickPartTexture makes it.
PickAlphaMask makePickAlphaMask(const RgbaImage& image, uint8_t threshold);

// The nearest ray parameter at which the ray meets a triangle of the mesh through an
// opaque texel; none when it meets none.
std::optional<float> rayHitsPickMesh(const PickMesh& mesh, const simd_float3& origin, const simd_float3& direction);

// Test-only: forgets the masks cached.
void resetPickMaskCacheForTesting();

}  // namespace qvt
