/*
 * Turns the lighting script's text into numbers and lays them over the defaults of the tuning
 * struct. A value's text is scanned leniently, and a setting changes when the scan finds a finite
 * number, so a missing or garbled key keeps its default. The two ambient colours are products of a
 * shared base colour and a strength for each surface.
 */
#include "render/lightmap/light_map_config.h"

#include <cmath>
#include <cstdlib>

#include "res/text_config.h"

namespace qvt {
namespace {

using Values = std::map<std::string, std::string>;

// Takes the first number and ignores the rest, so "0.5 0.7" gives 0.5; without a number the target
// keeps what the caller put there.
void readFloat(const Values& values, const char* key, float& target) {
    const std::vector<float> numbers = readConfigFloats(values, key);
    if (!numbers.empty()) target = numbers.front();
}

}  // namespace

std::vector<float> readConfigFloats(const Values& values, const std::string& key) {
    std::vector<float> numbers;
    const auto it = values.find(toLower(key));
    if (it == values.end()) return numbers;
    const char* at = it->second.c_str();
    while (*at != '\0') {
        char* end = nullptr;
        const float value = std::strtof(at, &end);
        if (end == at) {
            // Stepping over one character guarantees progress, and makes any separator work: "1,
            // 2;x3" yields 1, 2 and 3.
            ++at;
            continue;
        }
        if (std::isfinite(value)) numbers.push_back(value);
        at = end;
    }
    return numbers;
}

LightMapConfig readLightingConfig(const Values& values, bool sunShadows) {
    LightMapConfig c;
    const std::vector<float> colour = readConfigFloats(values, "outsideDiffusionAmbientColor");
    // With fewer than three numbers the base is 1 in each channel, so the ambients become plain
    // greys. A colour of 0.8, 0.6, 0.4 with strength 0.5 gives 0.4, 0.3, 0.2.
    const simd_float3 base = colour.size() >= 3 ? simd_float3{colour[0], colour[1], colour[2]} : simd_float3{1, 1, 1};
    float floorAmbient = 0.25f, wallAmbient = 0.25f;
    readFloat(values, "outsideFloorAmbient", floorAmbient);
    readFloat(values, "outsideWallAmbient", wallAmbient);
    c.outsideFloorAmbient = {base.x * floorAmbient, base.y * floorAmbient, base.z * floorAmbient};
    c.outsideWallAmbient = {base.x * wallAmbient, base.y * wallAmbient, base.z * wallAmbient};

    readFloat(values, "terrainStrength", c.terrainStrength);
    readFloat(values, "hmSunLightTransitionZone", c.hmSunLightTransitionZone);
    readFloat(values, "roomSaturation", c.roomSaturation);
    readFloat(values, "roomCeilingStrength", c.roomCeilingStrength);
    readFloat(values, "roomPortalStrength", c.roomPortalStrength);
    readFloat(values, "brightWallFloorContribution", c.brightWallFloorContribution);
    readFloat(values, "darkWallFloorContribution", c.darkWallFloorContribution);
    readFloat(values, "spillPlaneOffset", c.spillPlaneOffset);
    readFloat(values, "doorOrArchDirectMultiplier", c.doorOrArchDirectMultiplier);
    readFloat(values, "portalSuppressionRadius", c.portalSuppressionRadius);
    readFloat(values, "portalSuppressionAmount", c.portalSuppressionAmount);
    // The corner amount follows the general one unless its own key overrides it, so this copy has
    // to stand between the two reads.
    c.portalCornerSuppressionAmount = c.portalSuppressionAmount;
    readFloat(values, "portalCornerSuppressionAmount", c.portalCornerSuppressionAmount);

    float affects = c.portalSuppressionAffectsRoomLighting ? 1.0f : 0.0f;
    // This find bypasses the lower-casing in readConfigFloats, hence the lower-case literal. The
    // words true and false contain nothing strtof can read, so the numeric read further down
    // leaves their result alone.
    if (const auto it = values.find("portalsuppressionaffectsroomlighting"); it != values.end()) {
        if (it->second == "true") affects = 1;
        if (it->second == "false") affects = 0;
    }
    readFloat(values, "portalSuppressionAffectsRoomLighting", affects);
    c.portalSuppressionAffectsRoomLighting = affects != 0;

    // Held as a float so the range can be checked before the cast: 12.9 becomes 12, -3 becomes 0
    // and 3e9 becomes 2147483647.
    float steps = 50;
    readFloat(values, "wallPropagationSteps", steps);
    // Truncated; the numbers are finite, and a huge count is as good as the most a run needs.
    c.wallPropagationSteps = steps <= 0 ? 0 : steps >= 2147483647.0f ? 2147483647 : static_cast<int32_t>(steps);
    c.sunShadows = sunShadows;
    return c;
}

}  // namespace qvt
