/*
 * Reads the lot's lighting scripts and puts them to use in one of two ways. lightLotForDay
 * computes a single light map for the "day" state, while startLotLighting hands the scripts over
 * to a LotLighting object and sets it up. Reading yields none when the main script is missing or
 * fails to load, and the caller then has no states to light with.
 */
#include "app/lot/lot_lighting_setup.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>

#include "render/lightmap/light_map.h"
#include "render/lightmap/light_map_config.h"
#include "render/lightmap/light_overrides.h"
#include "render/lot_lighting/lot_lighting.h"
#include "render/renderer.h"

namespace qvt {

namespace fs = std::filesystem;

std::optional<LotLightingScripts> readLotLightingScripts(const fs::path& dataFolder) {
    const fs::path lighting = dataFolder / "Lights" / "Lighting.txt";
    const fs::path lamps = dataFolder / "Lights" / "LotLights.txt";
    std::error_code error;
    // With an error code exists does not throw; a path that can't be checked counts as missing.
    if (!fs::exists(lighting, error)) {
        std::fprintf(stderr, "quolvet: no Lights/Lighting.txt: the lot is unlit\n");
        return std::nullopt;
    }
    try {
        LotLightingScripts scripts;
        scripts.states = loadLightingStates(lighting);
        // The lamp script is optional: without it the overrides keep their defaults. If it exists
        // but fails to load, the states are dropped with it.
        if (fs::exists(lamps, error)) scripts.overrides = loadLightAttributeOverrides(lamps);
        return scripts;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "quolvet: lighting scripts: %s: the lot is unlit\n", e.what());
        return std::nullopt;
    }
}

void lightLotForDay(Renderer& renderer, const LotLightMapLayout& layout, const LightingStates& states, bool sunShadows) {
    const LightingState* day = states.state("day");
    // Without a "day" state the renderer keeps the light map and lighting it had.
    if (!day) return;
    const LotLightMap map = computeLotLightMap(layout, *day, {}, readLightingConfig(states.values, sunShadows));
    renderer.setLightMap({static_cast<int32_t>(map.width), static_cast<int32_t>(map.height), map.pixels});
    renderer.setLighting(*day);
    std::printf("quolvet: light map %ux%u, lights %d objects / %d Tavis\n", map.width, map.height,
                renderer.objectLightCount(), renderer.taviLightCount());
}

std::unique_ptr<LotLighting> startLotLighting(Renderer& renderer, ResourceIndex& resources, LotSimulation& simulation,
                                              VmObjectView& view, LotLightingScripts scripts,
                                              const LotLightMapLayout& layout) {
    std::unique_ptr<LotLighting> lighting =
        makeLotLighting(renderer, resources, simulation, view, std::move(scripts.states), std::move(scripts.overrides));
    lighting->setLightMapLayout(layout);
    if (const char* forced = std::getenv("QVT_LIGHTING")) lighting->setForcedState(forced);
    if (const char* lamps = std::getenv("QVT_LAMPS")) {
        // As atoi reads it, saturated.
        const long level = std::strtol(lamps, nullptr, 10);
        // Where long has 64 bits, strtol can return more than int32_t holds: 5000000000 becomes
        // 2147483647. Text without a leading number reads as 0, which still sets the override.
        lighting->lampLevelOverride = static_cast<int32_t>(std::clamp<long>(level, INT32_MIN, INT32_MAX));
    }
    // Comes after the layout and both environment overrides have been set.
    lighting->installLightQuery();
    return lighting;
}

}  // namespace qvt
