/*
 * Decides which paints cover each terrain vertex and builds the drawable terrain from them.
 * computePaintMaps gives a vertex up to three weighted paints, chosen by slope, nearness to water,
 * height and distance to roads, and turns them into one mask a paint. buildTerrainModel lays a
 * black canvas first, then adds a part for each paint and texture variant that has cells to draw.
 * The parts share the same vertices and differ in their indices, material and mask. The Terrain,
 * the VariantMap and the hidden cells must describe the same grid.
 */
#include "modes/hood_world/terrain_model.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <numbers>
#include <stdexcept>
#include <tuple>

#include "modes/hood_world/scene_math.h"

namespace qvt::hood {
namespace {

// One paint at a vertex. Slots fill from the front and are never emptied again, so the search for
// a free one can stop at the first paint of 0.
struct Slot {
    uint32_t paint = 0;  // 0: empty
    uint32_t weight = 0;
};
using Slots = std::array<Slot, 3>;

// truncate(w * 255 + 1), held to 16 bits.
uint32_t storedWeight(float w) {
    // A weight of 1 is stored as 256, 0.5 as 128 and 0 as 1, so a paint added with a weight of 0
    // still holds a small share.
    return static_cast<uint32_t>(std::clamp<int64_t>(saturatingTrunc(double{w} * 255 + 1), 0, 0xFFFF));
}

// A paint already present keeps the larger of its two weights rather than their sum. With all
// three slots taken, the newcomer replaces the weakest if it is strictly heavier: against 256, 100
// and 60, a weight of 80 evicts the 60, while another 60 is dropped. The result can therefore
// depend on the order of the calls.
void addPaint(Slots& slots, uint32_t paint, float w) {
    if (paint == 0) return;
    const uint32_t weight = storedWeight(w);
    for (Slot& s : slots)
        if (s.paint == paint) {
            s.weight = std::max(s.weight, weight);
            return;
        }
    for (Slot& s : slots)
        if (s.paint == 0) {
            s = {paint, weight};
            return;
        }
    Slot* weakest = &slots[0];
    for (Slot& s : slots)
        if (s.weight < weakest->weight) weakest = &s;
    if (weakest->weight < weight) *weakest = {paint, weight};
}

// Distances in grid steps from the seeded vertices, each value the least of itself and its
// neighbours' plus one. Sweeps alternate their direction, which reaches the same values as
// any order of sweeps, in few of them.
void relax(std::vector<float>& values, uint64_t columns, uint64_t rows) {
    // Values can just fall, and the loop ends after a sweep that changes nothing. Steps run along
    // rows and columns, not diagonals, so a vertex 2 across and 1 up from a seed is 3 away. A
    // vertex that no seed improves keeps its starting value, which callers use as a cap.
    bool changed = true;
    bool forward = true;
    while (changed) {
        changed = false;
        for (uint64_t n = 0; n < values.size(); ++n) {
            const uint64_t at = forward ? n : values.size() - 1 - n;
            const uint64_t c = at % columns, r = at / columns;
            float best = values[at];
            if (c > 0) best = std::min(best, values[at - 1] + 1);
            if (c + 1 < columns) best = std::min(best, values[at + 1] + 1);
            if (r > 0) best = std::min(best, values[at - columns] + 1);
            if (r + 1 < rows) best = std::min(best, values[at + columns] + 1);
            if (best < values[at]) {
                values[at] = best;
                changed = true;
            }
        }
        forward = !forward;
    }
}

// Rounds to the closest vertex, with ties to even in the default rounding mode: 25 gives 2 and 35
// gives 4. Points off the grid land on its edge. size must be at least 1.
uint64_t nearestIndex(float v, uint64_t size) {
    return static_cast<uint64_t>(std::clamp<int64_t>(saturatingTrunc(std::nearbyint(double{v} / kCellSize)), 0,
                                                     static_cast<int64_t>(size) - 1));
}

}  // namespace

// Works in stages that must keep their order: distances to roads and to water, then the normals,
// then the paints of each vertex, and last the masks. Paints spread to neighbours while the
// vertices are still being visited, so masks cannot be made before that loop has ended. A terrain
// type without a paint map throws, whereas one without a cliff and beach pair uses the two
// fallback ids.
PaintMaps computePaintMaps(const Terrain& terrain, const Occupants& occupants, const TerrainConfig& config) {
    requireFittingHeights(terrain);
    uint32_t cliffPaint = 16, beachPaint = 17;
    if (const auto type = config.terrainTypes.find(terrain.typeName); type != config.terrainTypes.end())
        std::tie(cliffPaint, beachPaint) = type->second;
    const auto table = config.paintMapTables.find(terrain.typeName);
    if (table == config.paintMapTables.end() || table->second.empty())
        throw std::runtime_error("no paint map for terrain type \"" + terrain.typeName + "\"");
    const std::vector<std::vector<uint32_t>>& paintMap = table->second;

    const uint64_t columns = uint64_t{terrain.cellsX} + 1, rows = uint64_t{terrain.cellsY} + 1;
    const uint64_t count = columns * rows;
    const std::vector<float>& heights = terrain.heights;
    const float water = terrain.waterHeight();

    // Road proximity, 0 at the vertex nearest each corner of a road or bridge, in 0..15.
    const float maxRoad = config.maxRoadProximityValue;
    // Starting at the limit makes it the distance of all vertices farther from a road.
    std::vector<float> road(count, maxRoad);
    const auto markRoad = [&](const Road& r) {
        for (const RoadCorner& corner : r.corners)
            road[nearestIndex(corner.y, rows) * columns + nearestIndex(corner.x, columns)] = 0;
    };
    for (const Road& r : occupants.roads) markRoad(r);
    for (const Bridge& b : occupants.bridges) markRoad(b);
    relax(road, columns, rows);
    std::vector<uint32_t> proximity(count);
    for (uint64_t i = 0; i < count; ++i) {
        // With a limit of 20, a distance of 5 gives floor(5 * 16 / 20) = 4. A distance of 20 gives
        // 16, which the clamp brings back to 15.
        const double scaled = std::floor(double{std::min(road[i], maxRoad)} * 16 / maxRoad);
        proximity[i] = static_cast<uint32_t>(std::clamp<int64_t>(saturatingTrunc(scaled), 0, 15));
    }

    std::vector<float> waterDistance(count);
    // Seeds the vertices strictly under water with 0. The others start 2 beyond the beach width,
    // so ground far from water fails the width test in isBeach.
    for (uint64_t i = 0; i < count; ++i) waterDistance[i] = water > heights[i] ? 0 : config.maxBeachWidthInCells + 2;
    relax(waterDistance, columns, rows);

    const std::vector<simd_float3> normals = terrainNormals(terrain);
    const float toRadians = std::numbers::pi_v<float> / 180;
    // The cosine falls as the angle grows, so cMin is the larger of the two for the default
    // angles: about 0.616 at 52 degrees against 0.559 at 56.
    const float cMin = std::cos(config.cliffAngleMin * toRadians), cMax = std::cos(config.cliffAngleMax * toRadians);
    const auto strengthOf = [&](uint32_t paint) {
        const auto info = config.paints.find(paint);
        return info == config.paints.end() ? 1.0f : info->second.firstValue;
    };
    const auto tooDeep = [&](uint64_t i) { return water - heights[i] > config.waterDepthThresholdForPaint; };
    // With the default limits a submerged vertex passes as well, its distance being 0, so code
    // that means dry beach also compares the height with the water.
    const auto isBeach = [&](uint64_t i) {
        return heights[i] <= water + config.maxBeachAltitude && waterDistance[i] <= config.maxBeachWidthInCells;
    };

    std::vector<Slots> slots(count);
    // Carries a paint from one vertex to those around it, weighted by the paint's curve at their
    // distance in world units. The paint's strength takes part in the sign test alone; the weight
    // added is the curve's value. A paint without a curve does not spread.
    const auto spread = [&](uint32_t paint, uint64_t at, bool heightPaint) {
        const auto info = config.paints.find(paint);
        if (info == config.paints.end() || info->second.pairs.empty()) return;
        const std::vector<std::pair<float, float>>& curve = info->second.pairs;
        const float reach = curve.back().first;
        const float strength = info->second.firstValue;
        // The reach comes from a text file: the window stays on the grid.
        const int64_t k = std::clamp<int64_t>(saturatingTrunc(std::ceil(double{reach} / kCellSize)), 0,
                                              static_cast<int64_t>(std::max(columns, rows)));
        const int64_t c0 = static_cast<int64_t>(at % columns), r0 = static_cast<int64_t>(at / columns);
        for (int64_t r = std::max<int64_t>(0, r0 - k); r <= std::min<int64_t>(static_cast<int64_t>(rows) - 1, r0 + k); ++r)
            for (int64_t c = std::max<int64_t>(0, c0 - k); c <= std::min<int64_t>(static_cast<int64_t>(columns) - 1, c0 + k);
                 ++c) {
                const uint64_t i = static_cast<uint64_t>(r) * columns + static_cast<uint64_t>(c);
                if (i == at) continue;
                // Beach paint is spread with heightPaint false, so it can reach vertices too deep
                // for the other paints.
                if (heightPaint && tooDeep(i)) continue;
                // Dry beach takes no paint from its neighbours, beach paint included.
                if (isBeach(i) && heights[i] >= water) continue;
                const float dx = static_cast<float>(c - c0), dy = static_cast<float>(r - r0);
                const float d = kCellSize * std::sqrt(dx * dx + dy * dy);
                // Cuts the square window to a circle. A reach of 25 gives k = 3, but the vertex 2
                // across and 2 up, 28.3 away, is left out.
                if (!(d < reach)) continue;
                const float value = evalCurve(curve, d);
                if (value * strength > 0) addPaint(slots[i], paint, value);
            }
    };

    for (uint64_t i = 0; i < count; ++i) {
        // Such a vertex chooses no paint of its own, though beach paint may still spread to it.
        if (tooDeep(i)) continue;
        const float e = std::abs(normals[i].z);
        if (e < cMin) {
            // Ramps from 0 at the smaller angle to 1 at the larger: at 54 degrees e is 0.588 and t
            // about 0.49. The weight counts against what neighbours spread here; if nothing else
            // arrives, the mask is still full. Cliff paint itself is not spread.
            const float t = e <= cMax ? 1.0f : (cMin - e) / std::max(1e-6f, cMin - cMax);
            const float w = strengthOf(cliffPaint) * t;
            if (w > 0) addPaint(slots[i], cliffPaint, w);
        } else if (isBeach(i)) {
            addPaint(slots[i], beachPaint, 1);
            spread(beachPaint, i, false);
        } else {
            // Higher ground takes a lower row. With a range of 500, ground 100 above the water
            // gives floor(6.2) = 6 and so row 31 - 6 = 25, while ground at the water line gives
            // row 31. A shorter table holds the index to its last row.
            const double scaled =
                std::floor((double{heights[i]} - water) * 31 / config.heightRangeForTemperatureDistribution);
            const int64_t band = std::clamp<int64_t>(31 - std::clamp<int64_t>(saturatingTrunc(scaled), -64, 64), 0,
                                                     static_cast<int64_t>(paintMap.size()) - 1);
            const std::vector<uint32_t>& row = paintMap[static_cast<size_t>(band)];
            if (row.empty()) throw std::runtime_error("empty paint map row");
            // Entries run from the road outwards, and a short row repeats its last entry for the
            // remaining distances.
            const uint32_t paint = row[std::min<size_t>(proximity[i], row.size() - 1)];
            addPaint(slots[i], paint, 1);
            spread(paint, i, true);
        }
    }

    PaintMaps maps;
    for (uint64_t i = 0; i < count; ++i) {
        uint32_t sum = 0;
        for (const Slot& s : slots[i])
            if (s.paint != 0) sum += s.weight;
        // A vertex without paint stays 0 in all masks, which also avoids dividing by 0.
        if (sum == 0) continue;
        for (const Slot& s : slots[i]) {
            if (s.paint == 0) continue;
            auto found = std::find(maps.paints.begin(), maps.paints.end(), s.paint);
            if (found == maps.paints.end()) {
                maps.paints.push_back(s.paint);
                maps.masks.emplace_back(count, 0);
                // The push above may have moved the vector's storage, so the old iterator cannot
                // be used. Paints and masks grow together, which keeps their indices equal.
                found = maps.paints.end() - 1;
            }
            // Shares of 250, rounded down: stored weights of 256 and 128 give 166 and 83. The sum
            // stays at or below 250, and a very small weight can become 0.
            maps.masks[static_cast<size_t>(found - maps.paints.begin())][i] = static_cast<uint8_t>(s.weight * 250 / sum);
        }
    }
    return maps;
}

// Vertices are prepared once in a template mesh without indices, which each part copies before
// adding its own cells. messages and hiddenCells may both be null.
ObjectModel buildTerrainModel(const Terrain& terrain, const Occupants& occupants, const TerrainConfig& config,
                              const VariantMap& variants, std::vector<std::string>* messages,
                              const std::vector<uint8_t>* hiddenCells) {
    requireFittingHeights(terrain);
    const uint32_t w = terrain.cellsX, d = terrain.cellsY;
    const uint32_t columns = w + 1, rows = d + 1;
    ObjectModel model;
    model.name = "neighborhood terrain";

    MeshData mesh;
    mesh.name = "terrain";
    const std::vector<simd_float3> normals = terrainNormals(terrain);
    const size_t count = terrain.heights.size();
    mesh.positions.resize(count);
    mesh.normals = normals;
    mesh.uvs.resize(count);
    mesh.uvs2.resize(count);
    const float spanX = static_cast<float>(w) * kCellSize, spanY = static_cast<float>(d) * kCellSize;
    for (uint32_t r = 0; r < rows; ++r)
        for (uint32_t c = 0; c < columns; ++c) {
            const size_t i = size_t{r} * columns + c;
            const float x = static_cast<float>(c) * kCellSize, y = static_cast<float>(r) * kCellSize;
            mesh.positions[i] = {x, y, terrain.heights[i]};
            mesh.uvs[i] = {x, y};
            // Runs from 0 to 1 across the terrain, the same coordinates at which terrainLightAt
            // samples the light map.
            mesh.uvs2[i] = {x / spanX, y / spanY};
        }
    const auto hidden = [&](uint32_t k, uint32_t i) {
        const size_t at = size_t{i} * w + k;
        // Cells beyond the end of a short list count as visible.
        return hiddenCells && at < hiddenCells->size() && (*hiddenCells)[at] != 0;
    };
    const auto addCell = [&](std::vector<uint32_t>& indices, uint32_t k, uint32_t i) {
        const std::array<uint32_t, 6> quad = gridQuadIndices(columns, k, i);
        indices.insert(indices.end(), quad.begin(), quad.end());
    };

    ObjectModel::Part canvas;
    canvas.partName = "terrain";
    canvas.subsetName = "canvas";
    canvas.materialName = "nhood-canvas";
    canvas.mesh = mesh;
    canvas.mesh.indices.reserve(size_t{w} * d * 6);
    for (uint32_t i = 0; i < d; ++i)
        for (uint32_t k = 0; k < w; ++k)
            if (!hidden(k, i)) addCell(canvas.mesh.indices, k, i);
    MaterialDefinition black;
    black.resourceName = "nhood-canvas";
    black.type = "StandardMaterial";
    black.properties = {{"stdMatDiffCoef", "0,0,0,1"},
                        {"stdMatLightingEnabled", "false"},
                        {"stdMatCullMode", "none"},
                        {"stdMatLayer", "-8"}};
    model.materials["nhood-canvas"] = black;
    model.parts.push_back(std::move(canvas));

    const PaintMaps maps = computePaintMaps(terrain, occupants, config);
    std::vector<uint8_t> reached(size_t{w} * d);
    for (size_t p = 0; p < maps.paints.size(); ++p) {
        const uint32_t paint = maps.paints[p];
        const auto info = config.paints.find(paint);
        // The unknown paint already took its share in computePaintMaps, so other paints at the
        // same vertices stay weaker although this one is not drawn.
        if (info == config.paints.end()) {
            if (messages) {
                char id[16];
                std::snprintf(id, sizeof id, "0x%02X", paint);
                messages->push_back("paint " + std::string(id) + " is not in [PaintInfos]");
            }
            continue;
        }
        const std::vector<uint8_t>& mask = maps.masks[p];
        MaskImage layer;
        layer.width = columns;
        layer.height = rows;
        layer.texels = mask;
        layer.texelSize = kCellSize;
        // Texel k centred on vertex k.
        layer.originX = 0;
        layer.originY = 0;
        // Taken before the push, and not equal to p once a paint has been skipped.
        const int layerIndex = static_cast<int>(model.masks.size());
        model.masks.push_back(std::move(layer));

        // Cells with some weight of the paint at the vertices k-1 to k+1 of their row and
        // column: a vertex draws the 3 by 3 cells from the one south-west of it on.
        for (uint32_t i = 0; i < d; ++i)
            for (uint32_t k = 0; k < w; ++k) {
                // The break leaves just the inner loop, so the outer one tests any as well. The
                // checks for row and column 0 keep the unsigned subtraction from wrapping.
                bool any = false;
                for (uint32_t r = i == 0 ? 0 : i - 1; r < std::min(rows, i + 2) && !any; ++r)
                    for (uint32_t c = k == 0 ? 0 : k - 1; c < std::min(columns, k + 2); ++c)
                        if (mask[size_t{r} * columns + c] != 0) {
                            any = true;
                            break;
                        }
                reached[size_t{i} * w + k] = any;
            }

        const int n = std::max(1, info->second.variantCount);
        // VariantMap gives a cell one variant below n, so the cell lands in one of these parts and
        // is not drawn twice for the same paint.
        for (int v = 0; v < n; ++v) {
            const std::string texture = stripTextureSuffix(info->second.textureName(v));
            ObjectModel::Part part;
            part.partName = "terrain";
            part.subsetName = "paint " + std::to_string(v) + " " + std::to_string(n);
            part.materialName = "nhood-paint-" + texture;
            part.maskIndex = layerIndex;
            uint32_t cells = 0;
            for (uint32_t i = 0; i < d; ++i)
                for (uint32_t k = 0; k < w; ++k)
                    if (reached[size_t{i} * w + k] && !hidden(k, i) && variants.variant(k, i, n) == v) {
                        addCell(part.mesh.indices, k, i);
                        ++cells;
                    }
            if (messages) messages->push_back(texture + ": " + std::to_string(cells) + " tiles");
            if (cells == 0) continue;
            // Set aside first, because copying the template over part.mesh would erase the
            // indices.
            std::vector<uint32_t> indices = std::move(part.mesh.indices);
            part.mesh = mesh;
            part.mesh.indices = std::move(indices);
            // Parts whose textures have the same name share the material made for the first of
            // them.
            if (!model.materials.contains(part.materialName)) {
                MaterialDefinition material = makeTerrainMaterial(texture, true, -8, 1.0f / 13, false, "additive");
                material.resourceName = part.materialName;
                model.materials[part.materialName] = std::move(material);
            }
            model.parts.push_back(std::move(part));
        }
    }
    // The canvas is one part, so fewer than two means nothing was painted. Hiding all cells ends
    // here too.
    if (model.parts.size() < 2) throw std::runtime_error("neighborhood terrain: no paints");
    return model;
}

}  // namespace qvt::hood
