// MeshData: one mesh as the renderer, picking and the body code read it: parallel vertex
// channels (any but the positions may be shorter than the positions, or empty) and a
// triangle list of indices into those vertices.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "scene/vector_types.h"

namespace qvt {

struct MeshData {
    std::string name = {};
    std::vector<simd_float3> positions = {};
    std::vector<simd_float3> normals = {};
    std::vector<simd_float2> uvs = {};
    std::vector<simd_float2> uvs2 = {};  // the second set: light-map coordinates
    std::vector<std::array<uint8_t, 4>> colors = {};
    std::vector<int32_t> ints = {};      // a per-vertex integer channel
    std::vector<uint32_t> indices = {};  // three a triangle

    MeshData() = default;
    MeshData(const MeshData&) = default;
    MeshData& operator=(const MeshData&) = default;
    // A move leaves the source empty, not merely valid, so a moved-from mesh is never
    // drawn with half its channels.
    MeshData(MeshData&& other) noexcept;
    MeshData& operator=(MeshData&& other) noexcept;
    ~MeshData() = default;

    // Appends a vertex of position, normal and texture coordinate (u, v); its index.
    uint32_t addVertex(const simd_float3& position, const simd_float3& normal, float u, float v);
    // The same with its light-map coordinate.
    uint32_t addLitVertex(const simd_float3& position, const simd_float3& normal, float u, float v,
                          const simd_float2& lightMap);
    void addTriangle(uint32_t a, uint32_t b, uint32_t c);

    friend bool operator==(const MeshData&, const MeshData&) = default;
};

// The unit normal (b - a) × (c - a); the zero vector for a degenerate triangle.
simd_float3 triangleNormal(const simd_float3& a, const simd_float3& b, const simd_float3& c);

}  // namespace qvt
