// The float vector and matrix types every layer above the formats shares.
#pragma once

namespace qvt {

struct simd_float2 {
    float x = 0, y = 0;
    friend bool operator==(const simd_float2&, const simd_float2&) = default;
};

struct simd_float3 {
    float x = 0, y = 0, z = 0;
    friend bool operator==(const simd_float3&, const simd_float3&) = default;
};

struct simd_float4 {
    float x = 0, y = 0, z = 0, w = 0;
    friend bool operator==(const simd_float4&, const simd_float4&) = default;
};

// Column-major: columns[c] is column c.
struct simd_float4x4 {
    simd_float4 columns[4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
    friend bool operator==(const simd_float4x4&, const simd_float4x4&) = default;
};

}  // namespace qvt
