/*
 * Gives a mesh moves that empty their source, and builds it piece by piece: adding a vertex
 * returns the index that addTriangle takes.
 */
#include "scene/mesh_data.h"

#include <cmath>
#include <utility>

#include "scene/matrix.h"

namespace qvt {
namespace {

template <typename T>
T take(T& value) {
    // A moved-from string may still hold characters; the clear is what makes the source empty.
    T out = std::move(value);
    value.clear();
    return out;
}

}  // namespace

MeshData::MeshData(MeshData&& other) noexcept
    : name(take(other.name)),
      positions(take(other.positions)),
      normals(take(other.normals)),
      uvs(take(other.uvs)),
      uvs2(take(other.uvs2)),
      colors(take(other.colors)),
      ints(take(other.ints)),
      indices(take(other.indices)) {}

MeshData& MeshData::operator=(MeshData&& other) noexcept {
    // Each channel is taken before it is stored, so a self-move keeps the mesh.
    name = take(other.name);
    positions = take(other.positions);
    normals = take(other.normals);
    uvs = take(other.uvs);
    uvs2 = take(other.uvs2);
    colors = take(other.colors);
    ints = take(other.ints);
    indices = take(other.indices);
    return *this;
}

uint32_t MeshData::addVertex(const simd_float3& position, const simd_float3& normal, float u, float v) {
    positions.push_back(position);
    normals.push_back(normal);
    uvs.push_back({u, v});
    return static_cast<uint32_t>(positions.size() - 1);
}

// Vertex i finds its light-map coordinate at uvs2[i] only when the vertices before it were added
// this way too.
uint32_t MeshData::addLitVertex(const simd_float3& position, const simd_float3& normal, float u, float v,
                                const simd_float2& lightMap) {
    uvs2.push_back(lightMap);
    return addVertex(position, normal, u, v);
}

// The indices are stored unchecked; the caller passes ones that addVertex returned.
void MeshData::addTriangle(uint32_t a, uint32_t b, uint32_t c) { indices.insert(indices.end(), {a, b, c}); }

// The winding sets the side: (0,0,0), (1,0,0), (0,1,0) gives (0,0,1), and swapping b and c gives
// (0,0,-1).
simd_float3 triangleNormal(const simd_float3& a, const simd_float3& b, const simd_float3& c) {
    return m4::normalise(m4::cross(m4::sub(b, a), m4::sub(c, a)));
}

}  // namespace qvt
