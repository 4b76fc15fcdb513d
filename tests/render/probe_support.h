// Small scenes for the renderer's probes: flat quads and triangles in the plane z, materials
// by their keys, an orthographic camera over a square of the world, and pixel reads.
#pragma once

#include <cmath>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "media/image.h"
#include "render/renderer.h"
#include "res/resource_index.h"
#include "scene/matrix.h"
#include "scene/object_model.h"

namespace qvt::test {

inline ResourceIndex& emptyIndex() {
    static ResourceIndex index(std::vector<std::filesystem::path>{}, nullptr);
    return index;
}

// A quad x0..x1 × y0..y1 at height z, counter-clockwise seen from above, normal +z.
inline ObjectModel::Part quadPart(float x0, float y0, float x1, float y1, float z, std::string material = "",
                                  std::string name = "quad") {
    ObjectModel::Part p;
    p.partName = std::move(name);
    p.materialName = std::move(material);
    p.mesh.positions = {{x0, y0, z}, {x1, y0, z}, {x1, y1, z}, {x0, y1, z}};
    p.mesh.normals.assign(4, {0, 0, 1});
    p.mesh.uvs = {{0, 1}, {1, 1}, {1, 0}, {0, 0}};
    p.mesh.indices = {0, 1, 2, 0, 2, 3};
    return p;
}

inline MaterialDefinition material(std::string type, std::vector<std::pair<std::string, std::string>> properties) {
    MaterialDefinition m;
    m.type = std::move(type);
    m.properties = std::move(properties);
    return m;
}

// An unlit flat colour, with extra keys.
inline MaterialDefinition flat(const std::string& rgb, std::vector<std::pair<std::string, std::string>> more = {}) {
    more.insert(more.begin(), {{"stdMatDiffCoef", rgb}, {"stdMatLightingEnabled", "0"}});
    return material("StandardMaterial", std::move(more));
}

inline ObjectModel modelOf(std::vector<ObjectModel::Part> parts, std::map<std::string, MaterialDefinition> materials = {}) {
    ObjectModel m;
    m.name = "probe";
    m.parts = std::move(parts);
    m.materials = std::move(materials);
    return m;
}

// World x0..x0+size and y0..y0+size fill the image, y up; heights -2..2 map to depths 1..0.
inline RenderCamera orthoCamera(float x0, float y0, float size) {
    RenderCamera c;
    c.projection.columns[0] = {2 / size, 0, 0, 0};
    c.projection.columns[1] = {0, 2 / size, 0, 0};
    c.projection.columns[2] = {0, 0, -0.25f, 0};
    c.projection.columns[3] = {-1 - 2 * x0 / size, -1 - 2 * y0 / size, 0.5f, 1};
    return c;
}

// A perspective camera at the eye looking at the target, z up, `fov` rad of vertical view,
// depth from 0.5 to `farDepth`.
inline RenderCamera lookAtCamera(simd_float3 eye, simd_float3 target, float aspect, float fov = 0.9f,
                                 float farDepth = 50) {
    using m4::cross, m4::dot, m4::normalise, m4::sub;
    const simd_float3 f = normalise(sub(target, eye));
    const simd_float3 s = normalise(cross(f, {0, 0, 1}));
    const simd_float3 u = cross(s, f);
    RenderCamera c;
    const simd_float3 rows[3] = {s, u, {-f.x, -f.y, -f.z}};
    const auto at = [&](int row, int column) -> float& { return (&c.view.columns[column].x)[row]; };
    for (int r = 0; r < 3; ++r) {
        at(r, 0) = rows[r].x, at(r, 1) = rows[r].y, at(r, 2) = rows[r].z;
        at(r, 3) = -dot(rows[r], eye);
    }
    const float ys = 1 / std::tan(0.5f * fov), zn = 0.5f, zf = farDepth;
    c.projection = simd_float4x4{{{ys / aspect, 0, 0, 0}, {0, ys, 0, 0}, {0, 0, zf / (zn - zf), -1}, {0, 0, zn * zf / (zn - zf), 0}}};
    return c;
}

inline simd_float4x4 viewProjectionOf(const RenderCamera& c) { return m4::multiply(c.projection, c.view); }

struct Rgba {
    int r = 0, g = 0, b = 0, a = 0;
    friend bool operator==(const Rgba&, const Rgba&) = default;
};

inline Rgba pixel(const RgbaImage& image, int x, int y) {
    const uint8_t* p = &image.pixels[(static_cast<size_t>(y) * image.width + x) * 4];
    return {p[0], p[1], p[2], p[3]};
}

inline bool near(const Rgba& a, const Rgba& b, int tolerance) {
    return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance && std::abs(a.b - b.b) <= tolerance &&
           std::abs(a.a - b.a) <= tolerance;
}

inline std::string text(const Rgba& c) {
    return "(" + std::to_string(c.r) + ", " + std::to_string(c.g) + ", " + std::to_string(c.b) + ", " +
           std::to_string(c.a) + ")";
}

inline std::optional<RgbaImage> readPng(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return decodeImage(bytes);
}

// The regions of rw × rh pixels in which two images of one size differ: a channel's mean
// difference above 3, or more than a twentieth of the pixels more than 24 apart.
struct RegionMismatch {
    int x = 0, y = 0;  // in regions
    int channel = -1;  // the first channel above the mean, -1 when only far pixels count
    int far = 0;
};
inline std::vector<RegionMismatch> regionMismatches(const RgbaImage& actual, const RgbaImage& expected, int rw, int rh) {
    std::vector<RegionMismatch> out;
    for (int ry = 0; ry < actual.height / rh; ++ry)
        for (int rx = 0; rx < actual.width / rw; ++rx) {
            long sum[4] = {0, 0, 0, 0};
            int far = 0;
            for (int y = ry * rh; y < (ry + 1) * rh; ++y)
                for (int x = rx * rw; x < (rx + 1) * rw; ++x) {
                    const Rgba a = pixel(actual, x, y), e = pixel(expected, x, y);
                    const int d[4] = {std::abs(a.r - e.r), std::abs(a.g - e.g), std::abs(a.b - e.b), std::abs(a.a - e.a)};
                    for (int c = 0; c < 4; ++c) sum[c] += d[c];
                    far += std::max(std::max(d[0], d[1]), std::max(d[2], d[3])) > 24;
                }
            int channel = -1;
            for (int c = 0; c < 4 && channel < 0; ++c)
                if (sum[c] > 3L * rw * rh) channel = c;
            if (channel >= 0 || far > rw * rh / 20) out.push_back({rx, ry, channel, far});
        }
    return out;
}

inline RgbaImage filledImage(int width, int height, Rgba c) {
    RgbaImage image{width, height, {}};
    for (int i = 0; i < width * height; ++i)
        image.pixels.insert(image.pixels.end(), {uint8_t(c.r), uint8_t(c.g), uint8_t(c.b), uint8_t(c.a)});
    return image;
}

}  // namespace qvt::test
