// The demo game's lighting scripts, for the demo, the tests and the fuzz seeds:
// "Lights/Lighting.txt", "Lights/LotLights.txt" and the file that one includes,
// "Lights/LotLightsWindows.txt".
#pragma once

#include <string_view>

#include "tests/support/scene_fixtures.h"

namespace qvt::test {

// The lighting: the global tuning, then a day of sun and sky, the neighborhood's day under a
// lower sun and a moonlit night (a blue sky light, the moon as its "sun" on the sun's side
// and bluish fills, half the day's light on the ground), each with the modifiers and diffusion parameters of
// the light map.
inline constexpr std::string_view kDemoLighting =
    "# The demo's lighting states\n"
    "setf lightRangeCutoff 0.05\n"
    "setf hmSunLightTransitionZone 1.0\n"
    "setf hmNHoodShadowStrength 0.5\n"
    "setf hmBlobHeightModifier 0.1\n"
    "setf hmBlobWidthModifier 0.06\n"
    "setf outsideDiffusionAmbientColor (1.0, 1.0, 1.0)\n"
    "setf outsideFloorAmbient 0.2\n"
    "setf roomSaturation 0.5\n"
    "setf portalSuppressionAmount 0.2\n"
    "setf shadowStrengthLimit 1.0\n"
    "lightingstate day\n"
    "  skylight (0.55 0.6 0.7) 0.6\n"
    "  light sun (0.5 -0.4 0.77) (1.0 0.95 0.85) 0.9\n"
    "  light sky (0 0 1) (0.5 0.6 0.8) 0.3\n"
    "  light fill1 (-0.6 0.5 0.6) (0.9 0.9 1.0) 0.15\n"
    "  light taviFill (0.3 0.3 0.9) (1 1 1) 0.2\n"
    "  environment (1 1 1)\n"
    "  projectiveshadowstrength 0.6\n"
    "  transitiontimes 2 2\n"
    "  modifiers insideobjects 1.0 1.0 1.0 1.0\n"
    "  modifiers outsideportals 1.0 1.0 1.0 1.0\n"
    "  diffparam insideAmbientColor (0.9 0.85 0.8)\n"
    "  diffparam insideFloorAmbient 0.05\n"
    "  diffparam insideWallAmbient 0.05\n"
    "  diffparam floorThreshold 0.4\n"
    "  unlitroomcolor (0.05 0.05 0.08) -threshold 0.05\n"
    "end\n"
    "lightingstate neighbourhood : day\n"
    "  light sun (0.6 -0.5 0.6) (1.0 0.95 0.85) 0.9\n"
    "end\n"
    "lightingstate night : day\n"
    "  skylight (0.18 0.22 0.42) 0.55\n"
    "  light sun (0.4 -0.3 0.85) (0.55 0.6 0.85) 0.7\n"
    "  light sky (0 0 1) (0.25 0.3 0.55) 0.3\n"
    "  light fill1 (-0.6 0.5 0.6) (0.4 0.45 0.7) 0.15\n"
    "  light taviFill (0.3 0.3 0.9) (0.55 0.6 0.85) 0.4\n"
    "  environment (0.6 0.6 0.8)\n"
    "end\n";

// The lamps' light-rig overrides: a macro that sets a lamp's diffusion, and an include.
inline constexpr std::string_view kDemoLotLights =
    "# The demo's lamp lights\n"
    "define lamp(name)\n"
    "  lightattriboverride &name diffusionsourceintensity 1.0\n"
    "  lightattriboverride &name diffusionsourcefalloff 0.8\n"
    "enddef\n"
    "create lamp(lamp_demo_bulb)\n"
    "include \"LotLightsWindows.txt\"\n";
inline constexpr std::string_view kDemoLotLightsWindows =
    "lightattriboverride window_demo_light diffusionsourceintensity 1.0\n";

// The demo lamp's one point light, 1.5 above its foot.
inline LampLightSpec demoLampBulb() {
    return {"lamp_demo_bulb", false, {1.2f, 0, 1, 0.9f, 0.7f, 0.6f, 0}, {{}, {0, 0, 1.5f}}};
}

}  // namespace qvt::test
