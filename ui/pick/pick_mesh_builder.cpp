/*
 * Turns a model's parts into one flat list of triangles and tests rays against it. buildPickMesh
 * chooses the parts, asks pickPartTexture for each chosen part's mask and writes three positions,
 * three texture coordinates and one mask index per triangle. rayHitsPickMesh walks that list and
 * lets the ray pass through texels below the mask's threshold. Masks come from a cache shared by
 * the whole process, while a finished mesh carries its own copies.
 */
#include "ui/pick/pick_mesh_builder.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <exception>
#include <limits>
#include <map>
#include <string>

#include "res/resource_index.h"
#include "res/warn_once.h"
#include "scene/render_material.h"
#include "scene/texture.h"
#include "ui/pick/pick_math.h"

namespace qvt {
namespace {

constexpr uint32_t kTextureType = 0x1C4A276C;
constexpr uint32_t kMaxMaskSide = 64;

// The cache is created on first use. An empty optional in it records a texture that gave no mask,
// which differs from a key not yet tried.
std::map<std::string, std::optional<PickAlphaMask>>& maskCache() {
    static std::map<std::string, std::optional<PickAlphaMask>> cache;
    return cache;
}

std::string lower(std::string_view text) {
    std::string out(text);
    // The cast matters: std::tolower is undefined for negative values, which a plain char may
    // hold.
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

bool namesShadow(const ObjectModel::Part& part) {
    return lower(part.partName).find("shadow") != std::string::npos ||
           lower(part.materialName).find("shadow") != std::string::npos;
}

bool takesPart(const ObjectModel::Part& part) {
    return !part.mesh.positions.empty() && part.mesh.indices.size() >= 3 && !namesShadow(part);
}

// Height is measured along z, and both limits must hold: a part 0.01 thick at height 0.05 counts,
// the same part at 0.5 does not. It expects at least one position, which takesPart has checked
// before the call.
bool lowAndFlat(const ObjectModel::Part& part) {
    float lowest = std::numeric_limits<float>::max(), highest = std::numeric_limits<float>::lowest();
    for (const simd_float3& p : part.mesh.positions) {
        lowest = std::min(lowest, p.z);
        highest = std::max(highest, p.z);
    }
    return highest - lowest < 0.02f && highest < 0.1f;
}

}  // namespace

PickAlphaMask makePickAlphaMask(const RgbaImage& image, uint8_t threshold) {
    const auto w = static_cast<uint32_t>(image.width), h = static_cast<uint32_t>(image.height);
    PickAlphaMask mask;
    // Sides are capped but not enlarged: a 16 × 16 image keeps a 16 × 16 mask.
    mask.width = std::min(w, kMaxMaskSide);
    mask.height = std::min(h, kMaxMaskSide);
    mask.threshold = threshold;
    mask.texels.assign(size_t{mask.width} * mask.height, 0);
    for (uint32_t y = 0; y < mask.height; ++y) {
        const uint32_t row0 = h * y / mask.height;
        // The lower limit of one row keeps a block from being empty. With 256 rows and 64 cells,
        // cell 3 covers rows 12 to 15.
        const uint32_t row1 = std::max(h * (y + 1) / mask.height, row0 + 1);
        for (uint32_t x = 0; x < mask.width; ++x) {
            const uint32_t col0 = w * x / mask.width;
            const uint32_t col1 = std::max(w * (x + 1) / mask.width, col0 + 1);
            // Taking the highest alpha, not the average, keeps thin opaque details pickable after
            // the reduction. A pixel has four bytes, alpha last.
            uint8_t highest = 0;
            for (uint32_t r = row0; r < row1 && r < h; ++r)
                for (uint32_t c = col0; c < col1 && c < w; ++c)
                    highest = std::max(highest, image.pixels[(size_t{r} * w + c) * 4 + 3]);
            mask.texels[size_t{y} * mask.width + x] = highest;
        }
    }
    return mask;
}

// No mask means that the part is hit over its whole surface. That covers materials without an
// alpha test as well as textures that are missing or fail to load.
std::optional<PickAlphaMask> pickPartTexture(const ObjectModel& model, std::string_view materialName,
                                             const ResourceIndex* index) {
    if (!index) return std::nullopt;
    const auto found = model.materials.find(std::string(materialName));
    if (found == model.materials.end()) return std::nullopt;
    const RenderMaterial material = renderMaterialFrom(found->second);
    if (!material.alphaTest || material.baseTexture.empty()) return std::nullopt;

    const float reference = material.alphaRef * 255.0f;
    // A reference out of any sane range must not overflow the key's integer.
    const long long keyNumber = std::isfinite(reference) ? static_cast<long long>(std::clamp(reference, -1e9f, 1e9f)) : 0;
    // Materials with the same texture and the same whole threshold share one mask. A reference of
    // 0.5 gives 127.5 and so the key number 127.
    const std::string key = material.baseTexture + "@" + std::to_string(keyNumber);
    auto& cache = maskCache();
    if (const auto cached = cache.find(key); cached != cache.end()) return cached->second;

    std::optional<PickAlphaMask> mask;
    try {
        const auto ref = index->findByName(material.baseTexture, kTextureType);
        if (!ref) throw std::runtime_error("texture not found");
        const RgbaImage image = loadTextureImage(index->readEntry(*ref), index);
        if (!image.empty()) {
            // Clamped before the cast, because converting a float outside the range of uint8_t is
            // undefined.
            const float clamped = std::isfinite(reference) ? std::clamp(reference, 0.0f, 255.0f) : 0.0f;
            mask = makePickAlphaMask(image, static_cast<uint8_t>(clamped));
        }
    } catch (const std::exception& error) {
        reportOnce("pick mask", material.baseTexture, error.what());
        mask.reset();
    }
    // Storing an empty result too spares the lookup and decoding for later parts with the same
    // texture.
    cache[key] = mask;
    return mask;
}

std::shared_ptr<const PickMesh> buildPickMesh(const ObjectModel& model, const ResourceIndex* index) {
    // Two passes are needed: whether flat parts are dropped is known only when all parts have been
    // looked at. flat and taking run in parallel, so entry k of both describes the same part.
    std::vector<const ObjectModel::Part*> taking;
    bool anyStanding = false;
    std::vector<bool> flat;
    for (const ObjectModel::Part& part : model.parts) {
        if (!takesPart(part)) continue;
        taking.push_back(&part);
        flat.push_back(lowAndFlat(part));
        anyStanding = anyStanding || !flat.back();
    }

    auto mesh = std::make_shared<PickMesh>();
    for (size_t k = 0; k < taking.size(); ++k) {
        // One standing part is enough to drop all the flat ones; a model made only of flat parts
        // keeps them.
        if (anyStanding && flat[k]) continue;
        const ObjectModel::Part& part = *taking[k];
        const MeshData& data = part.mesh;
        int32_t maskIndex = -1;
        // Without texture coordinates a mask could not be sampled, so none is fetched and the
        // index stays -1, opaque.
        if (!data.uvs.empty()) {
            if (auto mask = pickPartTexture(model, part.materialName, index)) {
                mesh->masks.push_back(std::move(*mask));
                maskIndex = static_cast<int32_t>(mesh->masks.size() - 1);
            }
        }
        const size_t count = data.positions.size();
        for (size_t i = 0; i + 2 < data.indices.size(); i += 3) {
            const uint32_t tri[3] = {data.indices[i], data.indices[i + 1], data.indices[i + 2]};
            // A triangle with a bad index is left out as a whole. Dropping single corners would
            // shift the groups of three against triangleMasks.
            if (tri[0] >= count || tri[1] >= count || tri[2] >= count) continue;
            for (const uint32_t v : tri) {
                const simd_float3& p = data.positions[v];
                mesh->positions.push_back({p.x, p.y, p.z, 0});
                // A coordinate is pushed even when unused, so that uvs stays in step with
                // positions.
                mesh->uvs.push_back(maskIndex >= 0 && v < data.uvs.size() ? data.uvs[v] : simd_float2{});
            }
            mesh->triangleMasks.push_back(maskIndex);
        }
    }
    if (mesh->positions.empty()) return nullptr;
    // The bounds cover the triangles kept, not the whole model. The mesh is not empty here, so
    // front() is valid.
    simd_float4 lo = mesh->positions.front(), hi = lo;
    for (const simd_float4& p : mesh->positions) {
        lo = {std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z), 0};
        hi = {std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z), 0};
    }
    mesh->boundsMin = lo;
    mesh->boundsMax = hi;
    return mesh;
}

std::optional<float> rayHitsPickMesh(const PickMesh& mesh, const simd_float3& origin, const simd_float3& direction) {
    if (mesh.positions.size() < 3) return std::nullopt;
    std::optional<float> best;
    const size_t triangles = mesh.positions.size() / 3;
    for (size_t t = 0; t < triangles; ++t) {
        pick::TriangleHit hit;
        if (!pick::rayTriangle(origin, direction, pick::xyz(mesh.positions[3 * t]), pick::xyz(mesh.positions[3 * t + 1]),
                               pick::xyz(mesh.positions[3 * t + 2]), hit))
            continue;
        // Farther hits are dropped before the mask is read. At equal distance the earlier triangle
        // stays.
        if (best && !(hit.distance < *best)) continue;
        const int32_t maskIndex = t < mesh.triangleMasks.size() ? mesh.triangleMasks[t] : -1;
        if (maskIndex >= 0 && static_cast<size_t>(maskIndex) < mesh.masks.size() && 3 * t + 2 < mesh.uvs.size()) {
            const PickAlphaMask& mask = mesh.masks[static_cast<size_t>(maskIndex)];
            if (mask.width > 0 && mask.height > 0 && mask.texels.size() >= size_t{mask.width} * mask.height) {
                const simd_float2 &ta = mesh.uvs[3 * t], &tb = mesh.uvs[3 * t + 1], &tc = mesh.uvs[3 * t + 2];
                // The hit's u and v weigh the second and third corners, and the first gets the
                // remainder, so the three weights add up to 1.
                const float w0 = 1 - hit.u - hit.v;
                const float u = w0 * ta.x + hit.u * tb.x + hit.v * tc.x;
                const float v = w0 * ta.y + hit.u * tb.y + hit.v * tc.y;
                // The texture repeats, so only the fraction counts: -0.25 becomes 0.75, which in a
                // mask 64 wide is column 48.
                const float fu = u - std::floor(u), fv = v - std::floor(v);
                // Non-finite coordinates read as 0, not as an index out of the mask.
                const double cu = std::isfinite(fu) ? fu * mask.width : 0, cv = std::isfinite(fv) ? fv * mask.height : 0;
                // The upper limit is needed because the fraction of a tiny negative coordinate can
                // round to exactly 1, one column past the end.
                const uint32_t column = std::min(static_cast<uint32_t>(std::max(cu, 0.0)), mask.width - 1);
                const uint32_t row = std::min(static_cast<uint32_t>(std::max(cv, 0.0)), mask.height - 1);
                // A see-through texel leaves best as it was, so a triangle farther along the ray
                // can still be the hit.
                if (mask.texels[size_t{row} * mask.width + column] < mask.threshold) continue;
            }
        }
        best = hit.distance;
    }
    return best;
}

void resetPickMaskCacheForTesting() { maskCache().clear(); }

}  // namespace qvt
