/*
 * Bakes one lot's light map in a fixed order, sharing a Bake that collects lights and room sums as
 * it goes. The lamps become diffusion lights first and are spread through the floor grids; portals
 * then read the resulting wall light and may add lights of their own, in which case the grids are
 * built again. Only then are the final wall charts made, the state's directional light laid over
 * outdoor texels, and both floors and walls written to the atlas. Room sums gather along the way
 * and are divided into averages near the end, and those averages decide which dark rooms get the
 * unlit colour added.
 */
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "render/lightmap/light_map.h"
#include "render/lightmap/light_map_bake.h"
#include "render/lightmap/light_map_numbers.h"
#include "render/lightmap/sun_shadow.h"
#include "render/lightmap/wall_runs.h"
#include "res/text_config.h"
#include "scene/matrix.h"

namespace qvt {
namespace lightmap_internal {
namespace {

using m4::dot;
using m4::operator+;
using m4::operator*;

}  // namespace

// The sky fills whatever share the directional lights leave, so a shadowed surface turns towards
// the sky colour instead of black. With a sun of intensity 0.8 at a cosine of 0.5, w is 0.4 and
// the sky's share 0.6; a sunFactor of 0.25 cuts w to 0.1 and lifts the sky to 0.9. Weights summing
// to more than 1 make the sky term negative.
simd_float3 Bake::directionalLight(const simd_float3& normal, float sunFactor) const {
    simd_float3 sum{};
    float weights = 0;
    for (size_t i = 0; i < lights.size(); ++i) {
        float w = std::max(0.0f, dot(normal, lights[i].direction)) * lights[i].intensity;
        if (sun && static_cast<int>(i) == sunIndex) w *= sunFactor;
        sum = sum + lights[i].colour * w;
        weights += w;
    }
    return sum + skyAmbient * (1 - weights);
}

// The neutral result of ones lets callers multiply by any element without checking whether the
// state has the entry.
Modifier Bake::modifier(const char* name) const {
    const auto it = state.modifiers.find(name);
    return it == state.modifiers.end() ? Modifier{1, 1, 1, 1} : it->second;
}

// Returns an index counted from layout.firstLevel, so callers add firstLevel to get the lot level
// that the layout queries take.
int32_t Bake::levelIndexOf(const LotLightSource& source) const {
    const int32_t top = std::max(layout.levelCount - 1, 0);
    // The subtraction is done in 64 bits so that extreme level numbers cannot overflow before the
    // clamp.
    int32_t index = static_cast<int32_t>(std::clamp<int64_t>(int64_t{source.level} - layout.firstLevel, 0, top));
    // The loop runs on after a match, so the highest matching level wins. A source has to be at
    // least 0.05 above a floor to count: with floors at 0 and 3, z = 3.02 stays on the lower one
    // and z = 3.1 goes to the upper. If no floor matches, the clamped own level stands.
    for (int32_t i = 0; i < layout.levelCount; ++i)
        if (source.z - 0.05f >= layout.elevationAt(layout.firstLevel + i, source.x, source.y)) index = i;
    return index;
}

// Colour and falloff come from the caller because they depend on the state's modifiers; the other
// properties are copied from the source or derived from its position. The level is the lot level,
// not an index.
DiffusionLight Bake::diffusionLight(const LotLightSource& s, int32_t level, const simd_float3& colour, float falloff) const {
    DiffusionLight d;
    d.colour = colour;
    d.x = s.x;
    d.y = s.y;
    d.minX = s.x - 0.5f;
    d.minY = s.y - 0.5f;
    d.maxX = s.x + 0.5f;
    d.maxY = s.y + 0.5f;
    d.level = level;
    d.room = layout.litRoomAt(level, s.x, s.y);
    d.falloff = falloff;
    d.floorIntensityScale = s.floorIntensityScale;
    d.wallIntensityScale = s.wallIntensityScale;
    d.interfloorFalloff = s.interfloorFalloff;
    d.isDirectional = s.isDirectional;
    // In radians from the +x axis; a source whose facing is zero in x and y gets angle 0.
    d.directionAngle = std::atan2(s.facingY, s.facingX);
    d.directionalFalloff = s.directionalFalloff;
    return d;
}

void accumulateWallLight(RoomSums& room, float nx, float ny, const simd_float3& colour) {
    if (nx > 0) {
        room.sums[0] = room.sums[0] + colour * nx;
        room.weights[0] += nx;
    } else if (nx < 0) {
        room.sums[1] = room.sums[1] + colour * -nx;
        room.weights[1] -= nx;
    }
    if (ny > 0) {
        room.sums[2] = room.sums[2] + colour * ny;
        room.weights[2] += ny;
    } else if (ny < 0) {
        room.sums[3] = room.sums[3] + colour * -ny;
        room.weights[3] -= ny;
    }
}

}  // namespace lightmap_internal

namespace {

using lightmap_internal::Bake;
using lightmap_internal::RoomSums;
using lightmap_numbers::toByte;

// The first number of a diffusion parameter, or the default.
float diffParam(const LightingState& state, const char* name, float fallback) {
    // An entry that exists but holds no numbers also gives the fallback, since front() needs at
    // least one element.
    const auto it = state.diffParams.find(name);
    return it == state.diffParams.end() || it->second.empty() ? fallback : it->second.front();
}

// The weights are the Rec. 601 luma coefficients and add up to 1, so a grey keeps its value.
float luminance(const simd_float3& c) { return 0.299f * c.x + 0.587f * c.y + 0.114f * c.z; }

// The sun's share at a point of the height: 1 above the shadow height, fading below it.
float sunFactor(float shadowHeight, float height, float zone) {
    // zone is a slope per unit of height, not a width: at 0.5, a point 1 unit below the shadow
    // height keeps half the sun and one 2 units below gets none.
    const float d = shadowHeight - height;
    return d <= 0 ? 1.0f : std::max(0.0f, 1 - d * zone);
}

// Both vectors are indexed like the grids; rgb holds three bytes a texel and mask one.
struct FloorImages {
    std::vector<std::vector<uint8_t>> rgb, mask;
};

// The images are copies of the grids' state at this moment, so they have to be made again whenever
// the grids are rebuilt.
FloorImages rasterizeAll(const std::vector<LevelLightGrid>& grids) {
    FloorImages images;
    images.rgb.resize(grids.size());
    images.mask.resize(grids.size());
    for (size_t i = 0; i < grids.size(); ++i) grids[i].rasterize(images.rgb[i], images.mask[i]);
    return images;
}

}  // namespace

float LotLightMap::sunVisibility(float x, float y, float z, float transitionZone) const {
    if (sunShadowHeights.empty() || sunShadowWidth <= 0) return 1;
    const float tx = x * 8, ty = y * 8;
    // The row count is derived from the array's size, so only the width needs to be stored with
    // the heights.
    const int64_t rows = static_cast<int64_t>(sunShadowHeights.size()) / sunShadowWidth;
    // The negated comparisons also send NaN coordinates to the early return, before they can be
    // cast to an index.
    if (!(tx > 0) || !(ty > 0) || tx >= static_cast<float>(sunShadowWidth - 1) || ty >= static_cast<float>(rows - 1))
        return 1;
    // Eight texels cover a tile, so x = 2.3 gives 18.4 and column 18. Truncation equals rounding
    // down here because both coordinates are positive by now.
    const float d =
        sunShadowHeights[static_cast<size_t>(static_cast<int64_t>(tx) + int64_t{sunShadowWidth} * static_cast<int64_t>(ty))] - z;
    if (d <= 0) return 1;
    return std::max(0.0f, 1 - d * transitionZone);
}

// The order of the stages matters: portals need the lamps' wall light, the room averages need the
// portals' light, and the unlit colour needs the averages and the finished texels.
LotLightMap computeLotLightMap(const LotLightMapLayout& layout, const LightingState& state,
                               const std::vector<LotLightSource>& sources, const LightMapConfig& config) {
    // The bake keeps references to the arguments, so it must not outlive this call.
    Bake bake{layout, state, sources, config};
    bake.debug = std::getenv("QVT_DEBUG_LIGHTMAP") != nullptr;

    LotLightMap result;
    result.width = layout.atlasWidth;
    // A layout without atlas rows still gets an image one row high.
    result.height = layout.atlasHeight == 0 ? 1 : layout.atlasHeight;
    result.pixels.assign(static_cast<size_t>(result.width) * result.height * 4, 0);
    // Alpha is set once here; the later passes write just the first three bytes of a texel.
    for (size_t i = 3; i < result.pixels.size(); i += 4) result.pixels[i] = 255;
    // Gives null outside the atlas, so writers skip texels that do not fit. The 64-bit coordinates
    // keep sums such as atlasX + j from wrapping round to a valid position.
    const auto pixel = [&](uint64_t x, uint64_t y) -> uint8_t* {
        if (x >= result.width || y >= result.height) return nullptr;
        return &result.pixels[(y * result.width + x) * 4];
    };

    for (const LightingState::Light& light : state.lights) {
        const std::string name = toLower(light.name);
        if (name != "sun" && name != "sky" && name != "fill1" && name != "fill2") continue;
        const float length = m4::length(light.direction);
        // Drops directions of zero length, and NaN ones, before the division that makes them unit
        // vectors.
        if (!(length > 0)) continue;
        const lightmap_internal::StateLight l{m4::scale(light.direction, 1 / length), light.color, light.intensity};
        if (name == "sun") {
            bake.sun = l;
            // Read before the push, so the size is the index the sun is about to take. If several
            // lights are named sun, the last one is the sun that shadows dim.
            bake.sunIndex = static_cast<int>(bake.lights.size());
        }
        bake.lights.push_back(l);
    }
    bake.skyAmbient = m4::scale(state.skyColor, state.skyIntensity);
    bake.directScale = config.directLightScale * config.terrainStrength;
    // Of these modifiers the lamps use element 1 as the colour scale and element 3 as the falloff
    // scale.
    const lightmap_internal::Modifier inside = bake.modifier("insideobjects"), outside = bake.modifier("outsideobjects");

    LightGridSettings& settings = bake.settings;
    // White unless the state gives at least three numbers; the floor and wall ambients below are
    // this colour scaled by their own parameters.
    simd_float3 insideAmbient{1, 1, 1};
    if (const auto it = state.diffParams.find("insideambientcolor"); it != state.diffParams.end() && it->second.size() >= 3)
        insideAmbient = {it->second[0], it->second[1], it->second[2]};
    settings.insideFloorAmbient = m4::scale(insideAmbient, diffParam(state, "insidefloorambient", 0.001f));
    settings.insideWallAmbient = m4::scale(insideAmbient, diffParam(state, "insidewallambient", 0.001f));
    settings.outsideFloorAmbient = config.outsideFloorAmbient;
    settings.outsideWallAmbient = config.outsideWallAmbient;
    settings.floorThreshold = diffParam(state, "floorthreshold", 0.4f);
    settings.wallThreshold = diffParam(state, "wallthreshold", 0.4f);
    settings.propagationSteps = config.wallPropagationSteps;
    settings.brightWallFloorContribution = config.brightWallFloorContribution;
    settings.darkWallFloorContribution = config.darkWallFloorContribution;
    settings.wallTexelScale = config.directLightScale;

    bool anyPortal = false;
    for (const LotLightSource& s : sources) {
        // Portals wait until the lamps have been spread, because their records are built from the
        // wall light that the lamps alone produce.
        if (s.isPortal) {
            anyPortal = true;
            continue;
        }
        const int32_t level = layout.firstLevel + bake.levelIndexOf(s);
        const uint16_t room = layout.litRoomAt(level, s.x, s.y);
        // Room 0 means outdoors, so the lamp's position, not its kind, chooses the modifier.
        const lightmap_internal::Modifier& m = room != 0 ? inside : outside;
        const DiffusionLight d =
            bake.diffusionLight(s, level, m4::scale({s.r, s.g, s.b}, m[1]), std::max(0.0f, m[3] * s.falloff));
        // A lamp needs one channel above 0.0001 to be kept, so lamps that are switched off or
        // scaled to nothing cost no spreading.
        if (d.colour.x > 1e-4f || d.colour.y > 1e-4f || d.colour.z > 1e-4f) bake.diffusion.push_back(d);
    }

    std::vector<LevelLightGrid> grids = buildLevelLightGrids(layout, bake.diffusion, settings);
    FloorImages floors = rasterizeAll(grids);

    std::vector<lightmap_internal::PortalRecord> portals;
    if (anyPortal) {
        // This first wall pass is just input for the portal records; its texels are dropped, and
        // the pass that reaches the atlas comes after the portals.
        const std::vector<simd_float3> chartColours = computeWallChartLight(layout, bake.diffusion, settings, grids);
        portals = lightmap_internal::buildPortalRecords(bake, chartColours);
        // Grids hold light that has already been spread, so new lights mean building them again
        // from the full list. When no light was appended, the first grids and images still match
        // the list and are kept.
        if (lightmap_internal::addPortalLights(bake, portals, result)) {
            grids = buildLevelLightGrids(layout, bake.diffusion, settings);
            floors = rasterizeAll(grids);
        }
    }
    if (bake.debug)
        for (const DiffusionLight& d : bake.diffusion)
            std::fprintf(stderr, "lightmap source level %d room %d colour %.2f %.2f %.2f falloff %.2f%s\n", d.level, d.room,
                         d.colour.x, d.colour.y, d.colour.z, d.falloff, d.isDirectional ? " directional" : "");

    std::vector<simd_float3> chartLight;
    // Has to follow any rebuilding of the grids, since it reads them. Besides the texels it fills
    // chartLight, which feeds the room averages further down.
    const std::vector<std::vector<uint8_t>> charts = computeWallLight(layout, bake.diffusion, settings, grids, &chartLight);

    const uint64_t groundWidth = uint64_t{layout.tileWidth} * 8, groundHeight = uint64_t{layout.tileHeight} * 8;
    // Shadows need a sun above the horizon and exactly one occluder height per ground texel;
    // otherwise the heights stay empty and the outdoor surfaces get full sun.
    if (config.sunShadows && bake.sun && bake.sun->direction.z > 0 &&
        layout.occluderHeights.size() == groundWidth * groundHeight) {
        std::vector<float> heights = computeSunShadowHeights(layout, bake.sun->direction);
        if (!heights.empty()) {
            result.sunShadowHeights = std::move(heights);
            result.sunShadowWidth = static_cast<int32_t>(std::min<uint64_t>(groundWidth, INT32_MAX));
        }
    }
    // True implies that bake.sun is set, which the wall pass relies on when it reads the sun's
    // direction.
    const bool sunShaded = !result.sunShadowHeights.empty();
    const float zone = config.hmSunLightTransitionZone;

    // Floors: the grids' light, outdoors the state's light over it.
    for (size_t li = 0; li < grids.size(); ++li) {
        const int32_t level = layout.firstLevel + static_cast<int32_t>(li);
        for (uint64_t j = 0; j < groundHeight; ++j) {
            for (uint64_t k = 0; k < groundWidth; ++k) {
                const size_t texel = static_cast<size_t>(j * groundWidth + k);
                // Texels the grid did not draw keep the black they were initialised with.
                if (!floors.mask[li][texel]) continue;
                // Turned back into light values so that the directional light can be added before
                // the result is clamped to a byte.
                simd_float3 c{floors.rgb[li][texel * 3] / 255.0f, floors.rgb[li][texel * 3 + 1] / 255.0f,
                              floors.rgb[li][texel * 3 + 2] / 255.0f};
                const float x = (static_cast<float>(k) + 0.5f) / 8, y = (static_cast<float>(j) + 0.5f) / 8;
                if (layout.litRoomAt(level, x, y) == 0) {
                    // The shadow heights have the same 8 texels a tile as the floor image, so one
                    // index serves both. Comparing with the level's own elevation lets a high
                    // terrace stand in the sun above a shadowed ground.
                    const float s =
                        sunShaded ? sunFactor(result.sunShadowHeights[texel], layout.elevationAt(level, x, y), zone) : 1.0f;
                    simd_float3 normal{0, 0, 1};
                    // Bare ground on level 0 follows the terrain's slope; floors and other levels
                    // count as flat.
                    if (level == 0 && !layout.hasFloor(0, x, y)) {
                        const auto e = [&](float px, float py) { return layout.elevationAt(0, px, py); };
                        // The two samples lie half a tile apart, so doubling their difference
                        // gives the slope. A rise of 0.1 between them makes nx = -0.2, tilting the
                        // normal away from the climb.
                        const float nx = -2 * (e(x + 0.25f, y) - e(x - 0.25f, y));
                        const float ny = -2 * (e(x, y + 0.25f) - e(x, y - 0.25f));
                        const float length = std::sqrt(nx * nx + ny * ny + 1);
                        normal = {nx / length, ny / length, 1 / length};
                    }
                    simd_float3 l = bake.directionalLight(normal, s);
                    // Light with more blue than red is pulled towards its own grey, the more so
                    // the larger the excess. For (0.4, 0.5, 0.8), t is 0.5 and the grey about
                    // 0.504, giving roughly (0.45, 0.50, 0.65). Requiring blue above 0 protects
                    // the division.
                    if (l.z > l.x && l.z > 0) {
                        const float t = (l.z - l.x) / l.z;
                        const float grey = luminance(l);
                        l = {grey * t + l.x * (1 - t), grey * t + l.y * (1 - t), grey * t + l.z * (1 - t)};
                    }
                    c = m4::add(c, m4::scale(l, bake.directScale));
                }
                // The levels are stacked down the left edge of the atlas, each groundHeight rows
                // below the one before: with 64 tiles of height, index 2 starts at row 1024.
                if (uint8_t* p = pixel(k, li * groundHeight + j)) {
                    p[0] = toByte(c.x);
                    p[1] = toByte(c.y);
                    p[2] = toByte(c.z);
                }
            }
        }
    }

    // Floor and ceiling light of the rooms, from the grids' cells.
    for (const LevelLightGrid& grid : grids) {
        for (int cy = 0; cy < 2 * grid.height; ++cy) {
            for (int cx = 0; cx < 2 * grid.width; ++cx) {
                // Cells are half a tile wide, so this is the cell's centre in tiles.
                const float x = (static_cast<float>(cx) + 0.5f) / 2, y = (static_cast<float>(cy) + 0.5f) / 2;
                for (const LightCellLayer& layer : grid.cellAt(cx, cy)->layers) {
                    // A cell can hold two layers, which may belong to different rooms, so each is
                    // tested and counted by itself. Outdoor layers and places without a floor do
                    // not count towards a room.
                    if (!layer.present || layer.outside || !layout.hasFloor(grid.level, x, y)) continue;
                    RoomSums& room = bake.rooms[{grid.level, static_cast<uint16_t>(layer.room)}];
                    const simd_float3 c = m4::scale(layer.colour, 2);
                    // roomSaturation blends from white at 0 to the full floor tint at 1.
                    const simd_float3 tint = m4::add(m4::scale(layout.tintAt(grid.level, x, y), config.roomSaturation),
                                                     {1 - config.roomSaturation, 1 - config.roomSaturation,
                                                      1 - config.roomSaturation});
                    // Together with the doubling above, the factor 0.25 halves the cell's light:
                    // 0.8 under a white tint adds 0.4. Each layer weighs 1, so the average is that
                    // of the halved values.
                    room.sums[4] = m4::add(room.sums[4], m4::scale(m4::times(c, tint), 0.25f));
                    room.weights[4] += 1;
                    // The ceiling is estimated from the light on the floor cells, without the
                    // floor's tint.
                    room.sums[5] = m4::add(room.sums[5], m4::scale(c, config.roomCeilingStrength * 0.25f));
                    room.weights[5] += 1;
                }
            }
        }
    }

    // Walls: the charts' light, outdoors the state's light over it.
    for (size_t c = 0; c < layout.charts.size(); ++c) {
        const LightMapChart& chart = layout.charts[c];
        // Charts on levels outside the layout are left out of both the atlas and the room sums.
        // The sum is 64-bit so that it cannot overflow.
        if (int64_t{chart.level} < layout.firstLevel || int64_t{chart.level} >= int64_t{layout.firstLevel} + layout.levelCount)
            continue;
        const bool outdoor = layout.isOutsideRoom(chart.level, chart.room);
        const simd_float3 normal{chart.normalX, chart.normalY, 0};
        simd_float3 a{};
        bool facesSun = false;
        if (outdoor) {
            // One value serves the whole chart unless its wall faces the sun while shadows exist.
            // A wall turned away has a sun weight of 0, so shadows could not change its light.
            a = m4::scale(bake.directionalLight(normal, 1), bake.directScale);
            facesSun = sunShaded && bake.sun->direction.x * normal.x + bake.sun->direction.y * normal.y > 0;
        }
        // The images are in the order of layout.charts, three bytes a texel, row by row.
        const std::vector<uint8_t>& image = charts[c];
        for (uint32_t i = 0; i < chart.texelHeight; ++i) {
            for (uint32_t j = 0; j < chart.texelWidth; ++j) {
                const size_t texel = (static_cast<size_t>(i) * chart.texelWidth + j) * 3;
                simd_float3 colour{image[texel] / 255.0f, image[texel + 1] / 255.0f, image[texel + 2] / 255.0f};
                if (outdoor) {
                    if (facesSun) {
                        // Texel 1 is centred on the first eighth of a tile, at 0.0625, and texel 0
                        // would fall before the wall's start, so it is clamped to the edge. The
                        // max keeps the upper bound from dropping below the lower one, which
                        // std::clamp does not allow.
                        const float u = std::clamp((static_cast<float>(j) - 0.5f) * 0.125f, 0.0f, std::max(chart.width, 0.0f));
                        // Rows run downwards from the chart's top, with the same one-texel margin
                        // as the columns.
                        const float h = std::clamp(chart.top - (static_cast<float>(i) - 0.5f) * 0.125f, chart.bottom,
                                                   std::max(chart.top, chart.bottom));
                        // The sixteenth of a tile along the normal is half a ground texel; it
                        // moves the sample off the wall's own line to the ground in front of it.
                        const int gx = lightmap_numbers::floorToInt(
                            (chart.originX + u * chart.directionX + chart.normalX / 16) * 8);
                        const int gy = lightmap_numbers::floorToInt(
                            (chart.originY + u * chart.directionY + chart.normalY / 16) * 8);
                        // Stays 0, meaning full sun, where the sample falls off the ground grid.
                        float d = 0;
                        if (gx >= 0 && gy >= 0 && static_cast<uint64_t>(gx) < groundWidth &&
                            static_cast<uint64_t>(gy) < groundHeight)
                            d = result.sunShadowHeights[static_cast<size_t>(gy) * groundWidth + static_cast<size_t>(gx)] - h;
                        const float s = d <= 0 ? 1.0f : std::max(0.0f, 1 - d * zone);
                        a = m4::scale(bake.directionalLight(normal, s), bake.directScale);
                    }
                    colour = m4::add(colour, a);
                }
                if (uint8_t* p = pixel(uint64_t{chart.atlasX} + j, uint64_t{chart.atlasY} + i)) {
                    p[0] = toByte(colour.x);
                    p[1] = toByte(colour.y);
                    p[2] = toByte(colour.z);
                }
            }
        }
        // A chart counts once, by its average light and its normal, whatever its size in texels.
        // The texel check keeps empty charts out of the sums.
        if (!outdoor && chart.texelWidth > 0 && chart.texelHeight > 0) {
            // A light set without a tint in the layout counts as white.
            const simd_float3 tint = chart.lightSet < layout.lightSetTints.size() ? layout.lightSetTints[chart.lightSet]
                                                                                  : simd_float3{1, 1, 1};
            const simd_float3 weighted = m4::add(m4::scale(tint, config.roomSaturation),
                                                 {1 - config.roomSaturation, 1 - config.roomSaturation,
                                                  1 - config.roomSaturation});
            const simd_float3 light = c < chartLight.size() ? chartLight[c] : simd_float3{};
            lightmap_internal::accumulateWallLight(bake.rooms[{chart.level, chart.room}], chart.normalX, chart.normalY,
                                                   m4::scale(m4::times(light, weighted), 0.5f));
        }
    }

    // Adds to the same sums as the charts, so it has to come before they are divided by their
    // weights.
    lightmap_internal::addPortalWallLight(bake, portals);

    for (const auto& [key, sums] : bake.rooms) {
        if (bake.debug)
            std::fprintf(stderr, "lightmap room %d on level %d: floor weight %.0f, wall weights %.1f %.1f %.1f %.1f\n",
                         key.second, key.first, sums.weights[4], sums.weights[0], sums.weights[1], sums.weights[2],
                         sums.weights[3]);
        LightMapRoom& room = result.rooms[key];
        // A face that received no weight is black instead of a division by zero.
        for (size_t f = 0; f < 6; ++f)
            room.faces[f] = sums.weights[f] > 0 ? m4::scale(sums.sums[f], 1 / sums.weights[f]) : simd_float3{};
    }

    if (!state.unlitRoomColors.empty()) {
        // When the state lists several unlit colours, the last one applies.
        const LightingState::UnlitRoomColor& unlit = state.unlitRoomColors.back();
        const simd_float3 u = unlit.color;
        if (unlit.threshold > 0 && (u.x != 0 || u.y != 0 || u.z != 0)) {
            std::map<lightmap_internal::RoomKey, float> dark;
            for (auto& [key, room] : result.rooms) {
                simd_float3 sum{};
                for (const simd_float3& f : room.faces) sum = m4::add(sum, f);
                // The brightness of a room is its strongest channel, averaged over the six faces.
                const float a = std::max({std::fabs(sum.x), std::fabs(sum.y), std::fabs(sum.z)}) / 6;
                if (!(a < unlit.threshold)) continue;
                // Runs from 1 in a black room to 0 at the threshold: with a threshold of 0.2, a
                // room at 0.05 gets 0.75 of the unlit colour.
                const float darkness = 1 - a / unlit.threshold;
                dark[key] = darkness;
                // Stops before index 5, so the ceiling keeps its baked light.
                for (size_t f = 0; f < 5; ++f) room.faces[f] = m4::add(room.faces[f], m4::scale(u, darkness));
            }
            // Bytes of the colour added to the texel's, saturating.
            const auto add = [](uint8_t* p, const simd_float3& v) {
                // The sum is formed as an int, so 200 + 100 gives 255 instead of wrapping round to
                // 44.
                p[0] = static_cast<uint8_t>(std::min(255, p[0] + toByte(v.x)));
                p[1] = static_cast<uint8_t>(std::min(255, p[1] + toByte(v.y)));
                p[2] = static_cast<uint8_t>(std::min(255, p[2] + toByte(v.z)));
            };
            // Works on bytes already in the atlas, so it has to run after the floor and wall
            // passes. Floors and walls get the same colour and darkness but their own scales from
            // the tuning.
            if (!dark.empty()) {
                for (size_t li = 0; li < grids.size(); ++li) {
                    const int32_t level = layout.firstLevel + static_cast<int32_t>(li);
                    for (uint64_t j = 0; j < groundHeight; ++j) {
                        for (uint64_t k = 0; k < groundWidth; ++k) {
                            const float x = (static_cast<float>(k) + 0.5f) / 8, y = (static_cast<float>(j) + 0.5f) / 8;
                            if (!layout.hasFloor(level, x, y)) continue;
                            // Looked up by the texel's position, so only the floor of dark rooms
                            // is raised, even where rooms share a level's image.
                            const uint16_t room = layout.roomAt(level, x, y);
                            if (layout.isOutsideRoom(level, room)) continue;
                            const auto it = dark.find({level, room});
                            if (it == dark.end()) continue;
                            if (uint8_t* p = pixel(k, li * groundHeight + j))
                                add(p, m4::scale(u, it->second * config.directLightScale));
                        }
                    }
                }
                // Each texel of a dark room's chart gets the same addition, which keeps the
                // contrast of the baked light until a channel saturates.
                for (const LightMapChart& chart : layout.charts) {
                    if (layout.isOutsideRoom(chart.level, chart.room)) continue;
                    const auto it = dark.find({chart.level, chart.room});
                    if (it == dark.end()) continue;
                    const simd_float3 v = m4::scale(u, it->second * config.unlitWallScale);
                    for (uint32_t i = 0; i < chart.texelHeight; ++i)
                        for (uint32_t j = 0; j < chart.texelWidth; ++j)
                            if (uint8_t* p = pixel(uint64_t{chart.atlasX} + j, uint64_t{chart.atlasY} + i)) add(p, v);
                }
            }
        }
    }
    return result;
}

}  // namespace qvt
