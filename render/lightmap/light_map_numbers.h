// The bake's conversions of floats to integers and bytes: every one saturates and takes NaN
// as 0, for script and lot values may be anything.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace qvt::lightmap_numbers {

// floor(v) as an int, saturated; NaN 0.
inline int floorToInt(float v) {
    if (!(v == v)) return 0;
    const double f = std::floor(static_cast<double>(v));
    if (f <= -2147483648.0) return INT32_MIN;
    if (f >= 2147483647.0) return INT32_MAX;
    return static_cast<int>(f);
}

// Truncated towards 0, saturated; NaN 0.
inline int truncToInt(double v) {
    if (!(v == v)) return 0;
    if (v <= -2147483648.0) return INT32_MIN;
    if (v >= 2147483647.0) return INT32_MAX;
    return static_cast<int>(v);
}

// A light value as the grids' byte: clamp(nearbyint(256 v), 0, 255).
inline uint8_t byteOf(float v) {
    if (!(v == v)) return 0;
    const float scaled = std::nearbyint(v * 256.0f);
    return static_cast<uint8_t>(std::clamp(scaled, 0.0f, 255.0f));
}

// A light value as the atlas' byte: clamp(v, 0, 1) × 255, rounded half away from zero.
inline uint8_t toByte(float v) {
    if (!(v == v)) return 0;
    return static_cast<uint8_t>(std::round(std::clamp(v, 0.0f, 1.0f) * 255.0f));
}

}  // namespace qvt::lightmap_numbers
