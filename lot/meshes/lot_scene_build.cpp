/*
 * Turns a house into one ObjectModel: the ground, roof, floor, wall and water meshes are built in
 * turn, wrapped as parts, and their material names then given definitions. The meshes share one
 * LotLightMapLayout, whose texel coordinates stay in uvs2 until a late step divides them by the
 * atlas size. Parts must be complete before TXMT materials are loaded, since the parts' names say
 * which are needed, and light set tints and floor scales are read from the loaded materials. An
 * optional cache carries wall mask items, materials and tints between builds.
 */
#include "lot/meshes/lot_scene_build.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <set>

#include "lot/house/build_catalog.h"
#include "lot/house/lot.h"
#include "lot/house/roof_mesh.h"
#include "lot/meshes/floor_meshes.h"
#include "lot/meshes/lot_mesh_map.h"
#include "lot/meshes/mean_colour.h"
#include "lot/meshes/terrain_mesh.h"
#include "lot/meshes/wall_masks.h"
#include "lot/meshes/wall_meshes.h"
#include "lot/meshes/water_meshes.h"
#include "render/lightmap/light_map_layout.h"
#include "res/hex_string.h"
#include "res/resource_index.h"
#include "res/text_config.h"
#include "scene/material_block.h"
#include "scene/rcol.h"
#include "scene/texture.h"

namespace qvt {
namespace {

using Properties = std::vector<std::pair<std::string, std::string>>;

MaterialDefinition builtIn(std::string type, Properties properties) {
    MaterialDefinition m;
    m.type = std::move(type);
    m.properties = std::move(properties);
    return m;
}

// Material properties are text, so numbers are written with six decimals: 0.05f becomes
// "0.050000". The buffer suits small constants like those used here; snprintf would cut a longer
// number short.
std::string fixed(float value) {
    char text[32];
    std::snprintf(text, sizeof text, "%f", static_cast<double>(value));
    return text;
}

// The ground itself is opaque, while paint layers pass blend to fade by their mask. The detail
// texture is named only when the caller has found it, so the material never refers to one that is
// absent.
MaterialDefinition terrainMaterial(const std::string& name, bool blend, bool detail) {
    Properties p = {{"stdMatBaseTextureName", name}, {"stdMatDiffCoef", "0.9,0.9,0.9,1"}, {"qvTextureScale", fixed(0.05f)}};
    if (detail) {
        p.emplace_back("qvDetailTextureName", name + "_detail");
        p.emplace_back("qvDetailTextureScale", fixed(0.25f));
    }
    if (blend) {
        p.emplace_back("stdMatAlphaBlendMode", "blend");
        p.emplace_back("stdMatAlphaTestEnabled", "true");
        p.emplace_back("stdMatAlphaRefValue", "11");
        p.emplace_back("qvMaskAlphaOnly", "true");
    }
    return builtIn("Terrain", std::move(p));
}

// The top surface gets about half the diffuse strength of the other roof surfaces. An empty
// normalMap leaves both normal map properties out rather than naming an empty texture.
MaterialDefinition roofMaterial(const std::string& texture, const std::string& normalMap, bool top) {
    Properties p = {{"stdMatBaseTextureName", texture},
                    {"stdMatDiffCoef", top ? "0.4,0.385,0.38,1" : "0.8,0.8,0.8,1"},
                    {"stdMatSpecPower", "0"},
                    {"stdMatCullMode", "none"}};
    if (!normalMap.empty()) {
        p.emplace_back("stdMatNormalMapTextureEnabled", "true");
        p.emplace_back("stdMatNormalMapTextureName", normalMap);
    }
    return builtIn("StandardMaterial", std::move(p));
}

// A maskIndex of -1 means the part has no mask; otherwise it is an index into the model's masks.
MeshPart partOf(std::string name, std::string material, MeshData mesh, int maskIndex = -1) {
    MeshPart part;
    part.partName = std::move(name);
    part.materialName = std::move(material);
    part.mesh = std::move(mesh);
    part.maskIndex = maskIndex;
    return part;
}

// Goes through findNamed, so a name with an unparsable group prefix counts as absent instead of
// throwing.
bool textureExists(const ResourceIndex& resources, const std::string& name) {
    return findNamed(resources, name, type::TXTR).has_value();
}

// The skirt: quads from the ground's edge corners down to the bottom.
MeshData skirtMesh(const Lot& lot, const LotLightMapLayout& layout) {
    MeshData mesh;
    const float bottom = lot.bottomElevation();
    // Corners on the far edges have x equal to the width or y equal to the height, one past the
    // last tile. Pulling them back by 0.01 keeps the texel lookup in the last tile: on a lot 10
    // wide, x = 10 is looked up at 9.99. The positions themselves are not moved.
    const float maxX = static_cast<float>(lot.width) - 0.01f, maxY = static_cast<float>(lot.height) - 0.01f;
    const auto quad = [&](int32_t a, int32_t b, int32_t c, int32_t d, simd_float3 n) {
        const auto texel = [&](int32_t x, int32_t y) {
            return layout.texel(0, std::min(static_cast<float>(x), maxX), std::min(static_cast<float>(y), maxY));
        };
        // The texture runs along the edge, so sides facing along x take y as their u and the other
        // sides take x. With the height as v, neighbouring quads join without a seam.
        const auto along = [&](int32_t x, int32_t y) { return static_cast<float>(n.x != 0 ? y : x); };
        const auto fa = static_cast<float>(a), fb = static_cast<float>(b);
        const auto fc = static_cast<float>(c), fd = static_cast<float>(d);
        const float top0 = lot.elevation(0, a, b), top1 = lot.elevation(0, c, d);
        const uint32_t v0 = mesh.addLitVertex({fa, fb, top0}, n, along(a, b), top0, texel(a, b));
        const uint32_t v1 = mesh.addLitVertex({fc, fd, top1}, n, along(c, d), top1, texel(c, d));
        const uint32_t v2 = mesh.addLitVertex({fc, fd, bottom}, n, along(c, d), bottom, texel(c, d));
        const uint32_t v3 = mesh.addLitVertex({fa, fb, bottom}, n, along(a, b), bottom, texel(a, b));
        // With the corners given in the order used below, both triangles wind so that their cross
        // product points along n, out of the lot. Swapping two corners would turn the face inward.
        mesh.addTriangle(v0, v2, v1);
        mesh.addTriangle(v0, v3, v2);
    };
    // The limit keeps the cast to int32_t in range and lets x + 1 be formed without overflow.
    const auto w = static_cast<int32_t>(std::min<uint32_t>(lot.width, INT32_MAX - 1));
    const auto h = static_cast<int32_t>(std::min<uint32_t>(lot.height, INT32_MAX - 1));
    for (int32_t x = 0; x < w; ++x) {
        quad(x, 0, x + 1, 0, {0, -1, 0});
        // Opposite sides run in opposite directions, here from x + 1 back to x, so that the same
        // triangle order faces outward on each.
        quad(x + 1, h, x, h, {0, 1, 0});
    }
    for (int32_t y = 0; y < h; ++y) {
        quad(0, y + 1, 0, y, {-1, 0, 0});
        quad(w, y, w, y + 1, {1, 0, 0});
    }
    return mesh;
}

// The material of the TXMT named m + "_txmt": none with the warning when it is missing or
// unreadable.
std::optional<MaterialDefinition> loadMaterial(const ResourceIndex& resources, const std::string& m,
                                               std::vector<std::string>& warnings) {
    const auto found = findNamed(resources, m + "_txmt", type::TXMT);
    if (!found) {
        warnings.push_back("TXMT not found: " + m);
        return std::nullopt;
    }
    // Reading, parsing and decoding may each throw. Catching here costs a broken material only its
    // own definition and a warning, and the rest of the lot is still built.
    try {
        const std::vector<uint8_t> bytes = resources.readEntry(*found);
        const Rcol rcol = parseRcol(bytes);
        const RcolBlock* block = rcol.findBlock("cMaterialDefinition");
        if (!block) {
            warnings.push_back("TXMT without cMaterialDefinition: " + m);
            return std::nullopt;
        }
        return loadMaterialDefinition(block->body);
    } catch (const std::exception& error) {
        warnings.push_back("TXMT " + m + ": " + error.what());
        return std::nullopt;
    }
}

// The name "wall-top" stands whenever the TXMT gives nothing better: when it is not in the index,
// has no cMaterialDefinition, or leaves the texture name empty. Only an exception adds a warning.
std::string wallTopTexture(const ResourceIndex& resources, std::vector<std::string>& warnings) {
    std::string texture = "wall-top";
    try {
        if (const auto found = resources.findByName("wall_top_txmt", type::TXMT)) {
            const std::vector<uint8_t> bytes = resources.readEntry(*found);
            const Rcol rcol = parseRcol(bytes);
            if (const RcolBlock* block = rcol.findBlock("cMaterialDefinition")) {
                const std::string name = loadMaterialDefinition(block->body).property("stdMatBaseTextureName");
                if (!name.empty()) texture = name;
            }
        }
    } catch (const std::exception& error) {
        warnings.push_back(std::string("wall_top: ") + error.what());
    }
    return texture;
}

// A positive float of the material, else 1.
float scaleOf(const MaterialDefinition& material, const char* key) {
    const std::string text = material.property(key);
    char* end = nullptr;
    const float value = std::strtof(text.c_str(), &end);
    // When strtof reads no number, end stays at the start of the text. Zero, negative and
    // non-finite values also become 1, because callers divide by the result; text after a number
    // is ignored, so "2x" gives 2.
    return end != text.c_str() && std::isfinite(value) && value > 0 ? value : 1.0f;
}

// Records what can shade the lot from above: for each light map texel, eight to a tile side, the
// highest upper floor or roof over it, and apart from those the walls with the height of their
// tops. It needs the finished roof mesh for both.
void fillOccluders(const Lot& lot, const BuildCatalog& catalog, const RoofMesh& roofs, LotLightMapLayout& layout) {
    const uint64_t columns = uint64_t{lot.width} * 8, rows = uint64_t{lot.height} * 8;
    const int64_t last = int64_t{lot.firstLevel} + lot.levelCount;
    // The ground is level 0 when the lot has that level, else its lowest. With firstLevel -1 and
    // levelCount 3, last is 2 and ground is 0, so only level 1 counts as an upper floor.
    const int64_t ground = lot.firstLevel <= 0 && last > 0 ? 0 : lot.firstLevel;
    // The value -1e9 marks a texel with nothing above it and loses every max below.
    layout.occluderHeights.assign(columns * rows, -1e9f);
    // A set, so that several roofs on one level cost a single query per texel later.
    std::set<int32_t> roofLevels;
    for (const Roof& roof : roofs.roofs.roofs) roofLevels.insert(roof.level);
    for (const MeshRoof& roof : roofs.meshRoofs) roofLevels.insert(roof.level);
    // The quarter of each texel of a tile: its centre's offsets from the tile's centre.
    int quarterOf[8][8];
    for (int i = 0; i < 8; ++i)
        for (int j = 0; j < 8; ++j) {
            // The tile's diagonals split it into quarters: 0 towards low x, 1 towards high y, 2
            // towards high x, 3 towards low y. Texel i = 0, j = 3 has offsets -0.4375 and -0.0625,
            // so x dominates and it falls in quarter 0. Texels on a diagonal go to quarter 1 or 3,
            // as the comparison is strict.
            const float fx = (static_cast<float>(i) + 0.5f) / 8 - 0.5f, fy = (static_cast<float>(j) + 0.5f) / 8 - 0.5f;
            quarterOf[i][j] = std::fabs(fx) > std::fabs(fy) ? (fx < 0 ? 0 : 2) : (fy > 0 ? 1 : 3);
        }
    // Upper floors tile by tile: heightAt's bilinear blend of the tile's corners.
    for (int64_t level = std::max(ground + 1, int64_t{lot.firstLevel}); level < last; ++level) {
        const auto l = static_cast<int32_t>(level);
        for (uint32_t tx = 0; tx < lot.width; ++tx) {
            for (uint32_t ty = 0; ty < lot.height; ++ty) {
                const uint16_t* quarters = lot.tileQuarters(l, tx, ty);
                if (quarters[0] == 0 && quarters[1] == 0 && quarters[2] == 0 && quarters[3] == 0) continue;
                const auto x0 = static_cast<int32_t>(tx), y0 = static_cast<int32_t>(ty);
                const float e00 = lot.elevation(l, x0, y0), e10 = lot.elevation(l, x0 + 1, y0);
                const float e01 = lot.elevation(l, x0, y0 + 1), e11 = lot.elevation(l, x0 + 1, y0 + 1);
                for (int i = 0; i < 8; ++i) {
                    for (int j = 0; j < 8; ++j) {
                        // A tile may be only partly floored, so each texel asks for its own
                        // quarter.
                        if (quarters[quarterOf[i][j]] == 0) continue;
                        // The position within the tile at the texel's centre: for x0 = 2 and i = 3
                        // it is 19.5 / 8 - 2 = 0.4375.
                        const float fx = (static_cast<float>(x0 * 8 + i) + 0.5f) / 8 - static_cast<float>(x0);
                        const float fy = (static_cast<float>(y0 * 8 + j) + 0.5f) / 8 - static_cast<float>(y0);
                        const float low = e00 * (1 - fx) + e10 * fx, high = e01 * (1 - fx) + e11 * fx;
                        // Rows run along y and columns along x, the same order the roof pass below
                        // uses.
                        float& best = layout.occluderHeights[(uint64_t{ty} * 8 + static_cast<uint64_t>(j)) * columns +
                                                             uint64_t{tx} * 8 + static_cast<uint64_t>(i)];
                        best = std::max(best, low * (1 - fy) + high * fy);
                    }
                }
            }
        }
    }
    if (!roofLevels.empty()) {
        for (uint64_t r = 0; r < rows; ++r) {
            for (uint64_t c = 0; c < columns; ++c) {
                const float x = (static_cast<float>(c) + 0.5f) / 8, y = (static_cast<float>(r) + 0.5f) / 8;
                float& best = layout.occluderHeights[r * columns + c];
                // The roof is merged into the floor heights already stored, so the higher of the
                // two remains.
                for (const int32_t level : roofLevels) best = std::max(best, roofs.roofTopAt(x, y, level, -1e9f, 0));
            }
        }
    }
    const std::map<uint16_t, std::string> materials = wallMaterials(lot, catalog);
    for (const LotWall& wall : lot.walls) {
        const std::optional<WallProfile> profile = drawnWallProfile(lot, catalog, materials, wall);
        // Walls without a drawn profile, and those whose profile is of a kind other than 0 and 2,
        // are left out of the shadow walls.
        if (!profile || (profile->kind != 0 && profile->kind != 2)) continue;
        // Each end gets its own top, since ground or roof may differ between the two ends.
        layout.shadowWalls.push_back({wall.x1, wall.y1, wall.x2, wall.y2,
                                      wallFullTop(lot, roofs, *profile, wall.level1, wall.x1, wall.y1),
                                      wallFullTop(lot, roofs, *profile, wall.level1, wall.x2, wall.y2)});
    }
}

}  // namespace

void buildLotScene(ObjectModel& model, const Lot& lot, const ResourceIndex& resources, const BuildCatalog& catalog,
                   const LotViewOptions& options, LotLightMapLayout* layoutOut, LotSceneCache* cache) {
    // Starts from an empty model, so one that is passed in again keeps no parts, masks or warnings
    // from its last build.
    model = {};
    model.name = "lot";
    model.warnings = lot.warnings;
    if (const size_t bad = unusableHouseItems(lot); bad > 0)
        model.warnings.push_back(std::to_string(bad) + " house items with bad coordinates skipped");
    LotLightMapLayout layout;
    // The layout must be set up for this lot before any mesh is built, as the meshes take their
    // texel coordinates from it.
    layout.reset(lot);

    // The ground, its skirt and its paint layers.
    if (const std::string& t = lot.terrainPaintBase; !t.empty()) {
        const std::string material = "terrain:" + t;
        model.materials[material] = terrainMaterial(t, false, textureExists(resources, t + "_detail_txtr"));
        model.parts.push_back(partOf(material, material, buildTerrainMesh(lot, layout)));
        // The skirt shares the ground's material but is a part of its own. A lot without width or
        // height has no edge tiles to hang it from.
        if (lot.width != 0 && lot.height != 0) model.parts.push_back(partOf(material, material, skirtMesh(lot, layout)));

        const bool stored = lot.paintMaskWidth != 0 && lot.paintMaskHeight != 0;
        // Without a stored size the grid has four cells a tile and one more point to close the
        // last: 10 tiles give 41 points.
        const uint32_t gridWidth = stored ? lot.paintMaskWidth : 4 * lot.width + 1;
        const uint32_t gridHeight = stored ? lot.paintMaskHeight : 4 * lot.height + 1;
        // Points outnumber cells by one, hence the - 1: 10 tiles over 41 points give cells of
        // 0.25. Taking at least 2 points keeps the divisor from being zero.
        const float cellSize = lot.width == 0 ? 1.0f
                                              : static_cast<float>(lot.width) / static_cast<float>(std::max(gridWidth, 2u) - 1);
        // Holds pointers to the cells, not copies, so the lot's masks and the water array below
        // must outlive the loop over the layers.
        std::vector<std::pair<std::string, const std::vector<uint8_t>*>> layers;
        for (const PaintMask& mask : lot.paintMasks) layers.emplace_back(mask.name, &mask.cells);
        // The water masks are made on the same grid as the stored paints, so one size and cell
        // size serves every layer. They are added last and so come after the lot's own paints.
        const auto water = waterDepthPaintMasks(lot, catalog.waterParameters, gridWidth, gridHeight, cellSize);
        layers.emplace_back("terrain-seabed-shallow", &water[0]);
        layers.emplace_back("terrain-seabed-deep", &water[1]);
        layers.emplace_back("terrain-beach", &water[2]);
        for (const auto& [name, cells] : layers) {
            // A layer that paints nothing, which includes one with no cells, gets neither part nor
            // mask nor material.
            if (std::all_of(cells->begin(), cells->end(), [](uint8_t b) { return b == 0; })) continue;
            const TerrainPaintMask mask{gridWidth, gridHeight, cellSize, *cells};
            const std::string paint = "terrain:" + name;
            // The mask index is the size of model.masks before this layer's image is pushed below,
            // which is the place that image will take. Part and push must stay paired and in this
            // order.
            model.parts.push_back(
                partOf(paint, paint, buildTerrainPaintMesh(lot, layout, mask), static_cast<int>(model.masks.size())));
            MaskImage image;
            image.width = gridWidth;
            image.height = gridHeight;
            image.texels = *cells;
            image.texelSize = cellSize;
            model.masks.push_back(std::move(image));
            model.materials[paint] = terrainMaterial(name, true, textureExists(resources, name + "_detail_txtr"));
        }
    }

    // Built even when no roof is to be drawn, because the wall meshes and the occluders also take
    // it.
    const RoofMesh roofs = buildRoofMesh(lot);
    model.warnings.insert(model.warnings.end(), roofs.messages.begin(), roofs.messages.end());

    LotMeshMap meshes;
    buildFloorMeshes(lot, catalog, layout, meshes, model.warnings, options.level, options.upperLevel);

    std::vector<WallMaskItem> computed;
    // Points at whichever list is in use: the local one without a cache, else the cache's.
    const std::vector<WallMaskItem>* wallMasks = &computed;
    if (cache && cache->valid) {
        wallMasks = &cache->wallMaskItems;
    } else {
        computed = collectWallMaskItems(lot, resources);
        if (cache) {
            // The items are moved, which empties computed, so the pointer has to be turned to the
            // cache's list. Nothing here clears valid again, so later builds reuse the items until
            // the cache's owner resets it.
            cache->wallMaskItems = std::move(computed);
            cache->valid = true;
            wallMasks = &cache->wallMaskItems;
        }
    }
    // Unlike the other cached data, the lowered walls belong to a single build and are gathered
    // afresh.
    if (cache) cache->loweredWalls.clear();

    // Roofs appear only in wall mode 0, with showRoofs set and the view at the lot's top level or
    // above. The walls are told as well, so this must be settled before they are built.
    const bool roofsDrawn =
        roofs.hasRoofs() && options.wallMode == 0 && options.showRoofs && options.level >= lot.topLevel();
    // Maps a masked mesh's name to its index in model.masks, which already holds the paint masks;
    // the loop that makes the wall parts reads it back.
    std::map<std::string, int> maskIndices;
    buildWallMeshes(lot, catalog, roofs, options, roofsDrawn, *wallMasks, layout, meshes, model.warnings,
                    cache ? &cache->loweredWalls : nullptr, resources, cache, model.masks, maskIndices);

    buildShadedWaterMeshes(lot, catalog.waterParameters, layout, meshes);
    // Water materials are built in and registered under the full mesh name, so the TXMT loop below
    // finds them present and does not look them up.
    model.materials["water:terrain"] = builtIn("TerrainWater", {{"stdMatEnvCubeMode", "reflection"},
                                                                {"stdMatEnvCubeCoef", "1,1,1"},
                                                                {"stdMatEnvCubeTextureName", "reflectionoutdoorwater-envcube"},
                                                                {"stdMatCullMode", "none"}});
    model.materials["water:pool"] = builtIn("PoolWaterSurface", {{"stdMatEnvCubeTextureName", "swimming_pool-envcube"},
                                                                 {"wmXSpeed", "3"},
                                                                 {"wmXRepeat", "5"},
                                                                 {"wmXWaveHeight", "0.01"},
                                                                 {"wmYRepeat", "6"},
                                                                 {"stdMatCullMode", "none"}});
    for (int layer = 1; layer <= 3; ++layer)
        model.materials[kPoolLayerMesh + std::to_string(layer)] =
            builtIn("PoolWaterLayer", {{"stdMatBaseTextureName", "swimming_pool_deeplayer"},
                                       {"stdMatDiffCoef", "0,0.5,1,1"},
                                       {"stdMatAlphaMultiplier", "0.9"},
                                       {"stdMatAlphaBlendMode", "blend"},
                                       {"stdMatLightingEnabled", "false"},
                                       {"stdMatCullMode", "none"}});
    // Water leaves the map first, because its parts keep the whole name as their material, while
    // the later loop strips the kind. Erasing the entry keeps that loop from adding it a second
    // time.
    for (auto entry = meshes.begin(); entry != meshes.end();) {
        if (entry->first.starts_with("water:")) {
            model.parts.push_back(partOf(entry->first, entry->first, std::move(entry->second)));
            entry = meshes.erase(entry);
        } else {
            ++entry;
        }
    }

    if (roofsDrawn) {
        const auto pattern = catalog.roofPatterns.find(roofs.pattern);
        if (pattern == catalog.roofPatterns.end()) {
            // Without the pattern there are no texture names to draw with, so the roof parts are
            // left out and the rest of the build goes on.
            model.warnings.push_back("roof pattern " + hexString(roofs.pattern) + " not in the catalog");
        } else {
            RoofLayers layers = buildRoofLayers(roofs);
            const RoofTextures& t = pattern->second;
            // Paired by index with the layers of buildRoofLayers, so the order matters; only the
            // top has a bump texture.
            const std::pair<const std::string*, const std::string*> surfaces[4] = {
                {&t.top, &t.topBump}, {&t.edges, nullptr}, {&t.trim, nullptr}, {&t.under, nullptr}};
            // The highest level, counting an empty lot as one level: firstLevel -1 with 4 levels
            // gives 2.
            const int32_t top = lot.firstLevel + std::max(lot.levelCount, 1) - 1;
            for (size_t k = 0; k < 4; ++k) {
                MeshData& mesh = layers.layers[k];
                const std::string& texture = *surfaces[k].first;
                if (mesh.indices.empty() || texture.empty()) continue;
                // The roof's light map coordinates are made anew from the vertex positions, one
                // for each vertex, all on the top level.
                mesh.uvs2.clear();
                for (const simd_float3& p : mesh.positions) mesh.uvs2.push_back(layout.texel(top, p.x, p.y));
                const std::string name = "roof:" + texture;
                // emplace keeps a material that is already there, so surfaces sharing a texture
                // also share the definition of the first, which for the top is the darker one.
                model.materials.emplace(name, roofMaterial(texture, surfaces[k].second ? *surfaces[k].second : "", k == 0));
                model.parts.push_back(partOf(name, name, std::move(mesh)));
            }
        }
    }

    // What remains are floors, walls, wall tops and floor edges. Their meshes are moved out, so
    // the map must not be read after this loop.
    for (auto& [name, mesh] : meshes) {
        const size_t colon = name.find(':');
        std::string material = colon == std::string::npos ? name : name.substr(colon + 1);
        int maskIndex = -1;
        if (const auto masked = maskIndices.find(name); masked != maskIndices.end()) {
            // Cut only for names known to be masked: "wall:brick#mask2" then gives the material
            // "brick", the same one its unmasked walls use.
            material = material.substr(0, material.find("#mask"));
            maskIndex = masked->second;
        }
        model.parts.push_back(partOf(name, std::move(material), std::move(mesh), maskIndex));
    }

    // Lets the two built-in materials below be made only when some part needs them. They must be
    // in place before the TXMT loop, which would otherwise search for them by name.
    const auto uses = [&](const std::string& material) {
        return std::any_of(model.parts.begin(), model.parts.end(),
                           [&](const MeshPart& p) { return p.materialName == material; });
    };
    if (uses(kWallTopMaterial))
        model.materials[kWallTopMaterial] = builtIn("StandardMaterial", {{"stdMatBaseTextureName", wallTopTexture(resources, model.warnings)},
                                                                         {"stdMatDiffCoef", "2,2,2,1"},
                                                                         {"stdMatLightingEnabled", "false"},
                                                                         {"stdMatSpecPower", "0"}});
    if (uses("FloorThickness"))
        model.materials["FloorThickness"] = builtIn("StandardMaterial", {{"stdMatBaseTextureName", "floor-edge"},
                                                                         {"stdMatBaseTextureEnabled", "true"},
                                                                         {"stdMatDiffCoef", "0.5,0.5,0.5,1"},
                                                                         {"stdMatSpecPower", "0"}});

    for (const MeshPart& part : model.parts) {
        const std::string& m = part.materialName;
        // Skips built-in materials and those an earlier part has loaded, so parts sharing a
        // material load it once.
        if (m.empty() || model.materials.count(m)) continue;
        std::optional<MaterialDefinition> definition;
        if (cache)
            if (const auto cached = cache->materials.find(m); cached != cache->materials.end()) definition = cached->second;
        // Only successes are cached. A missing or broken TXMT is tried again by the next part or
        // build that names it, and warns again.
        if (!definition) {
            definition = loadMaterial(resources, m, model.warnings);
            // The cache takes its copy before the definition is moved into the model, and so
            // without the qvLotSurface flag set further down.
            if (definition && cache) cache->materials[m] = *definition;
        }
        if (definition) model.materials.emplace(m, std::move(*definition));
    }
    // Floors, walls and the water's surfaces take their light from the light map.
    for (const MeshPart& part : model.parts)
        if (part.partName.starts_with("floor:") || part.partName.starts_with("wall:") ||
            part.partName == kTerrainWaterMesh || part.partName == kPoolWaterMesh)
            if (const auto found = model.materials.find(part.materialName); found != model.materials.end())
                found->second.setProperty("qvLotSurface", "true");

    // Light sets carry material names; set 0 is passed over and keeps the tint the layout gave it.
    for (size_t i = 1; i < layout.lightSetNames.size(); ++i) {
        const std::string& name = layout.lightSetNames[i];
        const auto material = model.materials.find(name);
        if (material == model.materials.end()) continue;
        if (cache) {
            const auto known = cache->tints.find(name);
            if (known != cache->tints.end()) {
                // A name seen before is not measured again. If that attempt gave no colour, the
                // layout's own tint stays.
                if (known->second.done) layout.lightSetTints[i] = known->second.tint;
                continue;
            }
            // Entered before the attempt, so a texture that fails is not read again on each build.
            // Materials that were absent never get this far and can still be measured later.
            cache->tints[name] = {};
        }
        const std::string texture = material->second.property("stdMatBaseTextureName");
        if (texture.empty()) continue;
        try {
            if (const std::optional<simd_float3> tint = meanTextureColour(resources, texture)) {
                layout.lightSetTints[i] = *tint;
                if (cache) cache->tints[name] = {*tint, true};
            }
        } catch (const std::exception& error) {
            // A texture that cannot be read costs only its tint. With a cache the warning comes
            // from the first attempt alone.
            model.warnings.push_back("mean colour of " + texture + ": " + error.what());
        }
    }

    // Runs once the materials are known, since the scale is theirs. With floorMaterialScaleU at 2,
    // a u of 3 becomes 1.5, so the texture stretches over twice the width.
    for (MeshPart& part : model.parts) {
        if (!part.materialName.starts_with("floor:") && !part.partName.starts_with("floor:")) continue;
        const auto material = model.materials.find(part.materialName);
        if (material == model.materials.end()) continue;
        const float su = scaleOf(material->second, "floorMaterialScaleU");
        const float sv = scaleOf(material->second, "floorMaterialScaleV");
        if (su == 1.0f && sv == 1.0f) continue;
        for (simd_float2& uv : part.mesh.uvs) uv = {uv.x / su, uv.y / sv};
    }

    // An atlas side of 0 is taken as 1 to avoid dividing by zero.
    const float atlasWidth = layout.atlasWidth == 0 ? 1.0f : static_cast<float>(layout.atlasWidth);
    const float atlasHeight = layout.atlasHeight == 0 ? 1.0f : static_cast<float>(layout.atlasHeight);
    // Turns texels into fractions of the atlas: texel 128 of 512 becomes 0.25. It must run exactly
    // once, after the last part is added, because the mesh code above writes texels.
    for (MeshPart& part : model.parts)
        for (simd_float2& uv : part.mesh.uvs2) uv = {uv.x / atlasWidth, uv.y / atlasHeight};

    if (layoutOut) {
        // This pass visits every texel of the lot, so it is spared when no layout is asked for. It
        // has to come before the move, which gives the layout away.
        fillOccluders(lot, catalog, roofs, layout);
        *layoutOut = std::move(layout);
    }
}

}  // namespace qvt
