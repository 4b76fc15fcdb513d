// What the VM reads of a model's data: the data lists and transform nodes of its "_cres"
// container, and its meshes as far as their vertex positions.
#pragma once

#include <vector>

#include "scene/data_list_extension.h"
#include "scene/transform_node.h"
#include "scene/vector_types.h"

namespace qvt {

struct ModelMesh {
    bool excluded = false;  // left out of the model's bounds
    std::vector<simd_float3> positions;
};

}  // namespace qvt
