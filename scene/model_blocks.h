// The records of model data that the VM reads: the data lists (cDataListExtension) and
// transform nodes (cTransformNode) of a model's "_cres" container, and a model's meshes
// as far as their vertex positions.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "scene/vector_types.h"

namespace qvt {

// Item kinds of a data list.
namespace data_list_kind {
inline constexpr uint32_t Array = 7;
inline constexpr uint32_t Binary = 9;
}  // namespace data_list_kind

struct DataListItem {
    uint32_t kind = 0;
    std::string name;
    std::vector<DataListItem> children;  // of an array
    std::vector<uint8_t> bytes;          // of binary data
};

struct DataListExtension {
    std::string name;
    std::vector<DataListItem> items;
};

struct TransformNode {
    std::string name;
};

struct ModelMesh {
    bool excluded = false;  // left out of the model's bounds
    std::vector<simd_float3> positions;
};

}  // namespace qvt
