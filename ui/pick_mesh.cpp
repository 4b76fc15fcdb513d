/*
 * Sums element counts times element sizes, so spare vector capacity and the mask records
 * themselves are not counted.
 */
#include "ui/pick_mesh.h"

namespace qvt {

uint64_t PickMesh::byteSize() const {
    uint64_t bytes = positions.size() * sizeof(simd_float4) + triangleMasks.size() * sizeof(int32_t) +
                     uvs.size() * sizeof(simd_float2);
    for (const PickAlphaMask& mask : masks) bytes += mask.texels.size();
    return bytes;
}

}  // namespace qvt
