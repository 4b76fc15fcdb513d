// The lot scene's share of the lot's lighting: the data folder's lighting scripts, the
// light map of the "day" state the scene starts with, and the lighting that then follows
// the clock and the lamps.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>

#include "render/lightmap/lighting_states.h"
#include "scene/model_lights.h"

namespace qvt {

class LotLighting;
class LotSimulation;
class Renderer;
class ResourceIndex;
class VmObjectView;
struct LotLightMapLayout;

struct LotLightingScripts {
    LightingStates states;
    LightAttributeOverrides overrides;  // empty without "Lights/LotLights.txt"
};

// "Lights/Lighting.txt" and "Lights/LotLights.txt" of the data folder. None, with one line
// on standard error, without the first or when either cannot be read: the lot is unlit.
std::optional<LotLightingScripts> readLotLightingScripts(const std::filesystem::path& dataFolder);

// The "day" state's light map without lamps into the renderer with the state's light
// sets, and its line "quolvet: light map WxH, lights n objects / n Tavis"; nothing without
// a "day" state.
void lightLotForDay(Renderer& renderer, const LotLightMapLayout& layout, const LightingStates& states, bool sunShadows);

// The lot's lighting over the layout, with the graphics switches and the environment's
// "QVT_LIGHTING" (a forced state) and "QVT_LAMPS" (the lamp level); the VM's light query
// answers from it while it lives.
std::unique_ptr<LotLighting> startLotLighting(Renderer& renderer, ResourceIndex& resources, LotSimulation& simulation,
                                              VmObjectView& view, LotLightingScripts scripts,
                                              const LotLightMapLayout& layout);

}  // namespace qvt
