// The placement of a running effect and the ids of running effects: the plain types the
// effects runtime shares with the lot that places its effects.
#pragma once

#include <array>
#include <cstdint>

namespace qvt::fx {

using Float3 = std::array<float, 3>;

// A running top-level effect; ids count up from 1 and are never reused in one system.
using EffectId = int32_t;
inline constexpr EffectId kNoEffect = -1;

// A point p is placed at position + (rotation p) × scale; the rotation's rows in order.
struct EffectTransform {
    Float3 position = {0, 0, 0};
    std::array<float, 9> rotation = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    float scale = 1;
    friend bool operator==(const EffectTransform&, const EffectTransform&) = default;
};

inline Float3 rotate(const std::array<float, 9>& r, const Float3& p) {
    return {r[0] * p[0] + r[1] * p[1] + r[2] * p[2], r[3] * p[0] + r[4] * p[1] + r[5] * p[2],
            r[6] * p[0] + r[7] * p[1] + r[8] * p[2]};
}

inline Float3 transformPoint(const EffectTransform& t, const Float3& p) {
    const Float3 r = rotate(t.rotation, p);
    return {t.position[0] + r[0] * t.scale, t.position[1] + r[1] * t.scale, t.position[2] + r[2] * t.scale};
}

// The local placement inside the parent.
inline EffectTransform compose(const EffectTransform& parent, const EffectTransform& local) {
    EffectTransform out;
    out.position = transformPoint(parent, local.position);
    const std::array<float, 9>& a = parent.rotation;
    const std::array<float, 9>& b = local.rotation;
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 3; ++col)
            out.rotation[row * 3 + col] =
                a[row * 3] * b[col] + a[row * 3 + 1] * b[3 + col] + a[row * 3 + 2] * b[6 + col];
    out.scale = parent.scale * local.scale;
    return out;
}

}  // namespace qvt::fx
