// The mean colour of a texture of the resource index, for what is drawn by its colour
// alone: the light sets' tints, the lot's picture in the neighborhood.
#pragma once

#include <optional>
#include <string>

#include "scene/vector_types.h"

namespace qvt {

class ResourceIndex;

// Over the texture's smallest level of at least 8 by 8 (the first when none is), 0 to 1 a
// channel; none when the index has no texture of the name (without "_txtr"). Throws the
// texture's errors, and std::runtime_error "no pixels".
std::optional<simd_float3> meanTextureColour(const ResourceIndex& resources, const std::string& texture);

}  // namespace qvt
