// Lighting-script seeds: the demo's lighting script and light-rig scripts, a few more
// shapes of their lines, and the demo lamp's CRES (named as the fuzz target names it).
#include <string>

#include "tests/support/lighting_scripts.h"
#include "tests/support/scene_fixtures.h"
#include "tools/seeds/seeds.h"

QVT_FUZZ_SEEDS(lighting_scripts) {
    using namespace qvt;
    const auto text = [](std::string_view s) { return std::vector<uint8_t>(s.begin(), s.end()); };
    seeds::Seeds out = {
        text(test::kDemoLighting),
        text(test::kDemoLotLights),
        text(test::kDemoLotLightsWindows),
        text("setf portalSuppressionAffectsRoomLighting false\nsetf wallPropagationSteps 7.9\n"
             "lightingstate a\n unlitroomcolor (0.1 0.1 0.1) -threshold 0.5\n light sun (0 0 1) (1 1 1) 1\nend\n"
             "lightingstate b : a\n modifiers insideportals 1 0.5\n diffparam wallthreshold ()\nend\n"),
        text("define m(x)\n lightattriboverride &x intensity (1, 2)\nenddef\ncreate m(&x)\ninclude \"none.txt\"\n"),
    };
    out.push_back(test::lampModelResources("fuzz_lamp", {}, {test::demoLampBulb()})[0].bytes);
    return out;
}
