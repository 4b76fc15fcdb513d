/*
 * Recasts a lot's imposter model in standard materials, and lays the neighborhood's terrain layers
 * over the lot's ground mesh. The first job notes each material's type before replacing it,
 * because the later passes pick the ground and roof parts by that former type. The second measures
 * the mesh once, giving it texture coordinates, normals, bounds and a terrain cell for each
 * triangle, then copies it into each terrain part, filtering triangles by paint variant and
 * cropping the mask to the bounds. A separate test on the vertex count tells whether the lot's
 * ground replaces the terrain beneath.
 */
#include "modes/hood_world/lot_imposter.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <map>
#include <string>

#include "modes/hood_world/scene_math.h"

namespace qvt::hood {
namespace {

constexpr std::string_view kWall = "ImposterWallMaterial";
constexpr std::string_view kSlice = "ImposterDualPackedSliceMaterial";
constexpr std::string_view kRoof = "ImposterRoofMaterial";
constexpr std::string_view kGround = "ImposterTerrainMaterial";
// Not looked for in incoming materials: it is the type noted for the light map copies added here,
// which keeps them apart from the ground they were copied from.
constexpr std::string_view kGroundLightMap = "ImposterTerrainLightMap";

// The replacement keeps the former material's versions, resource id and name; its type and
// properties stay those of the new one.
void keepIdentity(MaterialDefinition& made, const MaterialDefinition& former) {
    made.version = former.version;
    made.resourceId = former.resourceId;
    made.resourceVersion = former.resourceVersion;
    made.resourceName = former.resourceName;
}

// "paint P N": P and N; false for any other subset.
bool paintSubset(std::string_view subset, int& variant, int& count) {
    // Both numbers must fill their text: "paint 2 3" gives 2 and 3, while "paint 2 3x" and "paint
    // 2 3 4" are refused. The outputs may be changed even when the answer is false, so they count
    // only after true.
    if (!subset.starts_with("paint ")) return false;
    subset.remove_prefix(6);
    const size_t blank = subset.find(' ');
    if (blank == std::string_view::npos) return false;
    const std::string_view p = subset.substr(0, blank), n = subset.substr(blank + 1);
    const auto a = std::from_chars(p.data(), p.data() + p.size(), variant);
    const auto b = std::from_chars(n.data(), n.data() + n.size(), count);
    return !p.empty() && !n.empty() && a.ec == std::errc() && a.ptr == p.data() + p.size() && b.ec == std::errc() &&
           b.ptr == n.data() + n.size();
}

// The texel range [first, last] of a layer over world coordinates lo..hi, kept within a
// texel of the layer on each side.
std::pair<int64_t, int64_t> texelRange(float lo, float hi, float origin, float spacing, uint32_t size) {
    // Limits a bound to -1..size, one step outside the layer's texels at either end, however far
    // the mesh reaches beyond it.
    const auto bound = [&](double v) {
        return std::clamp<int64_t>(saturatingTrunc(v), -1, static_cast<int64_t>(size));
    };
    // Rounded outward so the range covers the whole span: from 12 to 27 with origin 0 and spacing
    // 10 gives texels 1 to 3.
    const int64_t first = bound(std::floor((double{lo} - origin) / spacing));
    const int64_t last = bound(std::ceil((double{hi} - origin) / spacing));
    // The range holds at least one texel, so a crop made from it has no zero width or height.
    return {first, std::max(first, last)};
}

}  // namespace

// Works in three passes whose order matters: materials are replaced first, then ground parts are
// doubled for the light map using the replaced materials, and last the roof's texture coordinates
// are made.
void buildLotImposter(ObjectModel& model, std::string_view texturePrefix, const simd_float3& shade) {
    char text[96];
    std::snprintf(text, sizeof text, "%g,%g,%g,1", shade.x, shade.y, shade.z);
    const std::string diffuse = text;
    // Filled before the loop overwrites the materials; afterwards the imposter types could no
    // longer be told from the materials themselves.
    std::map<std::string, std::string> types;
    for (const auto& [name, material] : model.materials) types[name] = material.type;

    for (auto& [name, material] : model.materials) {
        // Read from the former material, since the replacement does not carry it over. Page "0" of
        // a wall selects the texture "walls_0".
        const std::string page = material.property("page");
        MaterialDefinition made;
        if (material.type == kWall) {
            made = makeStandardMaterial(texturePrefix, diffuse, "walls_" + page, true);
            made.properties.insert(made.properties.end(), {{"stdMatAlphaTestEnabled", "true"},
                                                           {"stdMatAlphaRefValue", "65"},
                                                           {"stdMatAlphaBlendMode", "premultiplied"}});
        } else if (material.type == kSlice) {
            // Culling is off, so a slice shows from both sides.
            made = makeStandardMaterial(texturePrefix, diffuse, "slices_" + page, true);
            made.properties.insert(made.properties.end(), {{"stdMatAlphaTestEnabled", "true"},
                                                           {"stdMatAlphaRefValue", "128"},
                                                           {"stdMatAlphaBlendMode", "premultiplied"},
                                                           {"stdMatCullMode", "none"}});
        } else if (material.type == kRoof) {
            // Roofs share a single texture without pages. Clamping makes coordinates outside 0..1
            // repeat the border texel instead of wrapping to the opposite side.
            made = makeStandardMaterial(texturePrefix, diffuse, "roofs", true);
            made.properties.insert(made.properties.end(), {{"stdMatCullMode", "none"},
                                                           {"stdMatBaseTextureAddressingU", "clamp"},
                                                           {"stdMatBaseTextureAddressingV", "clamp"}});
        } else if (material.type == kGround) {
            made = makeStandardMaterial(texturePrefix, diffuse, "terrain", false);
            made.properties.insert(made.properties.end(), {{"stdMatAlphaBlendMode", "premultiplied"},
                                                           {"stdMatCullMode", "none"},
                                                           {"stdMatLayer", "-3"},
                                                           {"stdMatBaseTextureAddressingU", "clamp"},
                                                           {"stdMatBaseTextureAddressingV", "clamp"}});
        } else {
            // Materials of other types stay as they are.
            continue;
        }
        keepIdentity(made, material);
        material = std::move(made);
    }

    // A part naming a material the model lacks gets an empty type, which matches none of the
    // imposter types.
    const auto typeOf = [&](const std::string& material) {
        const auto found = types.find(material);
        return found == types.end() ? std::string() : found->second;
    };
    // Fixed before the loop, which appends to the same list, so the added copies are not visited.
    const size_t earlier = model.parts.size();
    for (size_t p = 0; p < earlier; ++p) {
        if (typeOf(model.parts[p].materialName) != kGround) continue;
        // A copy, not a reference: the push_back below can reallocate the parts.
        ObjectModel::Part overlay = model.parts[p];
        const std::string former = overlay.materialName;
        overlay.materialName = former + "_lmap";
        // Ground parts sharing a material also share one light map material, made for the first of
        // them.
        if (!model.materials.contains(overlay.materialName)) {
            MaterialDefinition lightMap = makeStandardMaterial(texturePrefix, diffuse, "terrainLmap", false);
            lightMap.properties.insert(lightMap.properties.end(), {{"stdMatAlphaBlendMode", "multiply"},
                                                                   {"stdMatCullMode", "none"},
                                                                   {"stdMatLayer", "-4"}});
            // The lookup cannot fail, as a material with a noted type came from this same map.
            keepIdentity(lightMap, model.materials.at(former));
            model.materials[overlay.materialName] = std::move(lightMap);
            types[overlay.materialName] = std::string(kGroundLightMap);
        }
        model.parts.push_back(std::move(overlay));
    }

    // The roof is mapped straight down from its x and y, 64 units to the texture, with v running
    // against y: a vertex at (32, 16) gets (0.5, 0.75).
    for (ObjectModel::Part& part : model.parts) {
        if (typeOf(part.materialName) != kRoof) continue;
        MeshData& mesh = part.mesh;
        mesh.uvs.resize(mesh.positions.size());
        for (size_t i = 0; i < mesh.positions.size(); ++i)
            mesh.uvs[i] = {mesh.positions[i].x / 64, 1 - mesh.positions[i].y / 64};
    }
}

ObjectModel buildImposterTerrain(const ObjectModel& terrainModel, const Terrain& terrain, const MeshData& lotTerrainMesh,
                                 const VariantMap& variants) {
    ObjectModel model;
    model.name = "lot imposter terrain";
    model.materials = terrainModel.materials;

    // The shared copy is prepared once; each terrain part below takes its own copy of it.
    MeshData mesh = lotTerrainMesh;
    const size_t count = mesh.positions.size();
    const std::vector<simd_float3> normals = terrainNormals(terrain);
    const uint32_t w = terrain.cellsX, d = terrain.cellsY;
    const float spanX = static_cast<float>(w) * kCellSize, spanY = static_cast<float>(d) * kCellSize;
    mesh.uvs.resize(count);
    mesh.uvs2.resize(count);
    // Straight up, kept for a vertex whose grid point has no entry in the terrain's normals.
    mesh.normals.assign(count, simd_float3{0, 0, 1});
    // Starts inverted so the first vertex sets both corners. With no vertices it stays inverted,
    // which is why the cropping below asks for count > 0.
    simd_float3 lo{1e30f, 1e30f, 0}, hi{-1e30f, -1e30f, 0};
    for (size_t i = 0; i < count; ++i) {
        const simd_float3& p = mesh.positions[i];
        // The first set holds the position itself, the second the fraction of the whole terrain:
        // halfway across gives 0.5.
        mesh.uvs[i] = {p.x, p.y};
        mesh.uvs2[i] = {p.x / spanX, p.y / spanY};
        const auto nearest = [](float v, uint32_t cells) {
            return static_cast<uint64_t>(std::clamp<int64_t>(saturatingTrunc(std::nearbyint(double{v} / kCellSize)), 0,
                                                             int64_t{cells}));
        };
        // Rows have w + 1 points, one more than the cells. With w = 128, the point at column 3 of
        // row 2 is 2 × 129 + 3 = 261. The normal is that of the nearest point, not blended between
        // neighbors.
        const uint64_t at = nearest(p.y, d) * (uint64_t{w} + 1) + nearest(p.x, w);
        if (at < normals.size()) mesh.normals[i] = normals[at];
        lo = {std::min(lo.x, p.x), std::min(lo.y, p.y), 0};
        hi = {std::max(hi.x, p.x), std::max(hi.y, p.y), 0};
    }

    // The cell of each triangle's centroid.
    const size_t triangles = mesh.indices.size() / 3;
    // Worked out once here and used again for each paint variant. A triangle belongs wholly to one
    // cell, so one that crosses a cell border is not split.
    std::vector<std::pair<uint32_t, uint32_t>> cells(triangles);
    for (size_t t = 0; t < triangles; ++t) {
        double sx = 0, sy = 0;
        for (int k = 0; k < 3; ++k) {
            const uint32_t index = mesh.indices[t * 3 + static_cast<size_t>(k)];
            // An index past the vertices is skipped instead of being read.
            if (index >= count) continue;
            sx += mesh.positions[index].x;
            sy += mesh.positions[index].y;
        }
        const auto cell = [](double mean, uint32_t cellsOnAxis) {
            // The last cell is cells - 1, so a centroid on the far edge falls into it; an axis
            // without cells uses 0.
            const int64_t top = cellsOnAxis == 0 ? 0 : int64_t{cellsOnAxis} - 1;
            return static_cast<uint32_t>(std::clamp<int64_t>(saturatingTrunc(std::floor(mean / kCellSize)), 0, top));
        };
        cells[t] = {cell(sx / 3, w), cell(sy / 3, d)};
    }

    for (const ObjectModel::Part& source : terrainModel.parts) {
        ObjectModel::Part part = source;
        part.mesh = mesh;
        int variant = 0, variantCount = 0;
        // A subset that is not a paint variant, such as the canvas, keeps all the triangles.
        if (paintSubset(source.subsetName, variant, variantCount)) {
            std::vector<uint32_t> kept;
            for (size_t t = 0; t < triangles; ++t)
                if (variants.variant(cells[t].first, cells[t].second, variantCount) == variant)
                    kept.insert(kept.end(), mesh.indices.begin() + static_cast<std::ptrdiff_t>(t * 3),
                                mesh.indices.begin() + static_cast<std::ptrdiff_t>(t * 3 + 3));
            // A variant with no triangles on this lot yields no part. Leaving here, before the
            // crop, also avoids adding a mask nobody refers to.
            if (kept.empty()) continue;
            part.mesh.indices = std::move(kept);
        }
        // The index must point into the terrain model's masks; otherwise the part goes without a
        // mask (-1).
        if (source.maskIndex >= 0 && static_cast<size_t>(source.maskIndex) < terrainModel.masks.size() && count > 0) {
            const MaskImage& layer = terrainModel.masks[static_cast<size_t>(source.maskIndex)];
            const float s = layer.texelSize;
            const auto [x0, x1] = texelRange(lo.x, hi.x, layer.originX, s, layer.width);
            const auto [y0, y1] = texelRange(lo.y, hi.y, layer.originY, s, layer.height);
            MaskImage crop;
            // Both ends are included: texels 1 to 3 make a width of 3.
            crop.width = static_cast<uint32_t>(x1 - x0 + 1);
            crop.height = static_cast<uint32_t>(y1 - y0 + 1);
            crop.texelSize = s;
            // The origin moves with the first texel kept, so the crop stays at the same place in
            // the world.
            crop.originX = layer.originX + static_cast<float>(x0) * s;
            crop.originY = layer.originY + static_cast<float>(y0) * s;
            crop.texels.assign(uint64_t{crop.width} * crop.height, 0);
            for (int64_t y = y0; y <= y1; ++y)
                for (int64_t x = x0; x <= x1; ++x) {
                    // Texels of the range outside the layer keep the 0 assigned above, as do those
                    // its texel list is too short for.
                    if (x < 0 || y < 0 || x >= int64_t{layer.width} || y >= int64_t{layer.height}) continue;
                    const uint64_t from = static_cast<uint64_t>(y) * layer.width + static_cast<uint64_t>(x);
                    if (from < layer.texels.size())
                        crop.texels[static_cast<uint64_t>(y - y0) * crop.width + static_cast<uint64_t>(x - x0)] =
                            layer.texels[from];
                }
            // Texel j of the crop is the source's texel x0 + j, at its own place.
            const float cw = static_cast<float>(crop.width), ch = static_cast<float>(crop.height);
            crop.explicitProjection = true;
            // Puts texel centers on their world positions. With spacing 10, origin 10 and width 3,
            // x = 20 gives (2 + 0.5 - 1) / 3 = 0.5, the center of the middle texel.
            crop.rows[0] = {1 / (s * cw), 0, 0, (0.5f - crop.originX / s) / cw};
            crop.rows[1] = {0, 1 / (s * ch), 0, (0.5f - crop.originY / s) / ch};
            // Taken before the push, so it is the index the crop is about to get; it counts in the
            // new model's masks, not the terrain's.
            part.maskIndex = static_cast<int>(model.masks.size());
            model.masks.push_back(std::move(crop));
        } else {
            part.maskIndex = -1;
        }
        model.parts.push_back(std::move(part));
    }
    return model;
}

// A 3x5 lot has 4 × 6 = 24 tile corners, so 4 or 24 vertices leave the terrain showing and a count
// such as 100 hides it. The product is taken in 64 bits, so large sizes do not wrap.
bool hidesTerrain(uint64_t vertexCount, uint32_t lotWidth, uint32_t lotDepth) {
    return vertexCount != 4 && vertexCount != (uint64_t{lotWidth} + 1) * (uint64_t{lotDepth} + 1);
}

}  // namespace qvt::hood
