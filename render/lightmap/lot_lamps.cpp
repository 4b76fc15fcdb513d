/*
 * Carries object lights from the model to the light map and reads the baked result back.
 * lightingApplyHelper places one model light in the world as a LotLamp, and lightingSetHelper
 * turns the switched-on lamps into light-map sources with a signature that identifies the set.
 * sampleLotLightMap goes the other way and gives the brightness stored for a tile, mixed from two
 * maps. Switch levels run from 0 to 100 and are separate from the storey, which a lamp keeps in
 * floor.
 */
#include "render/lightmap/lot_lamps.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "scene/matrix.h"

namespace qvt {
namespace {

// The luminance the VM reads of a texel, or none when it lies outside the map's image.
std::optional<float> texelLight(const LotLightMap& map, const simd_float2& texel) {
    // Written as a negated comparison so that NaN is turned away too, before the casts to
    // unsigned.
    if (!(texel.x >= 0) || !(texel.y >= 0)) return std::nullopt;
    const auto x = static_cast<uint64_t>(texel.x), y = static_cast<uint64_t>(texel.y);
    if (x >= map.width || y >= map.height || (y * map.width + x) * 4 + 2 >= map.pixels.size()) return std::nullopt;
    const uint8_t* p = &map.pixels[(y * map.width + x) * 4];
    // The weights add up to 1, so the result runs from 0 to 2 and a grey of 128 gives about 1.
    return 2 * (0.3f * p[0] / 255.0f + 0.59f * p[1] / 255.0f + 0.11f * p[2] / 255.0f);
}

}  // namespace

LotLamp lightingApplyHelper(int16_t objectId, const ModelLight& light, const Xform& placement, int32_t level,
                            int32_t floor, bool windowOrDoor, bool portal, bool door) {
    LotLamp lamp;
    lamp.objectId = objectId;
    lamp.name = light.name;
    // The position is rotated first and then moved; the direction further down is only rotated,
    // since an offset has no meaning for it.
    const simd_float3 turned = Quat::rotate(placement.rotation, light.position);
    lamp.position = {turned.x + placement.translation.x, turned.y + placement.translation.y,
                     turned.z + placement.translation.z};
    lamp.color = m4::scale(light.color, light.intensity);
    lamp.falloff = light.falloff;
    lamp.spot = light.spot;
    lamp.cone = light.cone;
    lamp.penumbra = light.penumbra;
    lamp.direction = Quat::rotate(placement.rotation, light.direction);
    lamp.level = std::clamp(level, 0, 100);
    lamp.floor = floor;
    lamp.diffusionColor = m4::scale(light.diffusionColor, light.diffusionIntensity);
    lamp.diffusionFalloff = light.diffusionFalloff;
    lamp.floorIntensityScale = light.floorIntensityScale;
    lamp.wallIntensityScale = light.wallIntensityScale;
    lamp.interfloorFalloff = light.interfloorFalloff;
    lamp.diffusionDirectional = light.diffusionDirectional;
    lamp.directionalFalloff = light.directionalFalloff;
    lamp.windowOrDoor = windowOrDoor;
    // Both flags are forced to 0 for an ordinary lamp, whatever the caller passes.
    lamp.portal = windowOrDoor && portal;
    lamp.door = windowOrDoor && door;
    return lamp;
}

std::vector<LotLightSource> lightingSetHelper(const std::vector<LotLamp>& lamps, const std::string& stateName,
                                              std::string& signature) {
    std::vector<LotLightSource> sources;
    signature = stateName;
    char number[16];
    for (const LotLamp& lamp : lamps) {
        if (lamp.level == 0) continue;
        // Appended piece by piece: the key is made for every lamp each frame.
        signature += '|';
        // Sixteen bytes hold the longest 32-bit number, so the return value of snprintf is exactly
        // the length written. State "day" with object 12, light "bulb" at level 50 gives
        // "day|12:bulb:50".
        signature.append(number, static_cast<size_t>(std::snprintf(number, sizeof number, "%d", lamp.objectId)));
        signature += ':';
        signature += lamp.name;
        signature += ':';
        signature.append(number, static_cast<size_t>(std::snprintf(number, sizeof number, "%d", lamp.level)));
        const float share = static_cast<float>(lamp.level) / 100;
        LotLightSource s;
        s.x = lamp.position.x;
        s.y = lamp.position.y;
        s.z = lamp.position.z;
        // Sources carry the diffusion colour, not lamp.color, and the switch level is already
        // multiplied in: a red of 0.8 at level 50 becomes 0.4.
        s.r = lamp.diffusionColor.x * share;
        s.g = lamp.diffusionColor.y * share;
        s.b = lamp.diffusionColor.z * share;
        s.falloff = lamp.diffusionFalloff;
        s.floorIntensityScale = lamp.floorIntensityScale;
        s.wallIntensityScale = lamp.wallIntensityScale;
        s.interfloorFalloff = lamp.interfloorFalloff;
        s.isDirectional = lamp.diffusionDirectional;
        s.directionalFalloff = lamp.directionalFalloff;
        s.facingX = lamp.direction.x;
        s.facingY = lamp.direction.y;
        s.facingZ = lamp.direction.z;
        // The source's level is the storey, not the switch level.
        s.level = lamp.floor;
        s.isPortal = lamp.portal;
        s.isDoor = lamp.door;
        s.objectId = lamp.objectId;
        s.name = lamp.name;
        sources.push_back(std::move(s));
    }
    return sources;
}

std::optional<float> sampleLotLightMap(const LotLightMapLayout& layout, const LotLightMap* second,
                                       const LotLightMap* map, float blend, int32_t level, float x, float y) {
    if (!map) return std::nullopt;
    // VM levels count from 1 and the layout's from firstLevel, so with firstLevel -1, VM level 1
    // has index 1. The subtraction is done in 64 bits so that no level can overflow.
    const int64_t index = int64_t{level} - 1 - layout.firstLevel;
    if (index < 0 || index >= layout.levelCount || !(x >= 0) || !(y >= 0) || x >= static_cast<float>(layout.tileWidth) ||
        y >= static_cast<float>(layout.tileHeight))
        return 0.0f;
    const simd_float2 texel = layout.texel(level - 1, std::floor(x), std::floor(y));
    const std::optional<float> own = texelLight(*map, texel);
    if (!own) return 0.0f;
    // A texel that the second map lacks falls back to the first map's value, so the blend leaves
    // it unchanged. With 1 here, 0.5 there and blend 0.25 the result is 0.25 + 0.375 = 0.625.
    const std::optional<float> other = second ? texelLight(*second, texel) : own;
    return *own * blend + other.value_or(*own) * (1 - blend);
}

// Hour 18 still counts as day in full; values outside 0 to 23 give "night".
const char* dayOrNight(int32_t hour) { return hour >= 7 && hour <= 18 ? "day" : "night"; }

}  // namespace qvt
