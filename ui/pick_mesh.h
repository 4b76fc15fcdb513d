// PickMesh: the triangles of an object model as picking tests them, with the alpha masks
// that let a ray through the transparent texels of alpha-tested materials. Immutable once
// built and shared. The builder comes with picking; this is the record.
#pragma once

#include <cstdint>
#include <vector>

#include "scene/vector_types.h"

namespace qvt {

struct PickAlphaMask {
    uint32_t width = 0;   // 1..64
    uint32_t height = 0;  // 1..64
    std::vector<uint8_t> texels;  // width × height alpha values, row 0 first
    uint8_t threshold = 0;
};

struct PickMesh {
    std::vector<simd_float4> positions;  // three a triangle, w 0, model space
    simd_float4 boundsMin{};
    simd_float4 boundsMax{};
    std::vector<PickAlphaMask> masks;
    std::vector<int32_t> triangleMasks;  // into masks, -1 for none
    std::vector<simd_float2> uvs;        // one a position

    // The byte lengths of its element arrays and of its masks' texels.
    uint64_t byteSize() const;
};

}  // namespace qvt
