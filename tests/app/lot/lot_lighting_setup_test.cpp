/*
 * Reads the lighting scripts from a temporary folder that starts empty and gains files step by
 * step, so each stage builds on the one before. A missing or broken Lighting.txt gives no scripts
 * and one message, while a missing LotLights.txt only leaves the overrides empty.
 */
#include "app/lot/lot_lighting_setup.h"

#include <gtest/gtest.h>

#include "tests/support/lighting_scripts.h"
#include "tests/support/temp_dir.h"

namespace qvt {
namespace {

TEST(LotLightingScripts, WithoutOrWithABrokenLightingScriptTheLotIsUnlit) {
    test::TempDir data;
    testing::internal::CaptureStderr();
    EXPECT_FALSE(readLotLightingScripts(data.path()));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "quolvet: no Lights/Lighting.txt: the lot is unlit\n");

    // Two numbers stand where a triple is expected. The error discards the whole result, not just
    // this state.
    data.write("Lights/Lighting.txt", "lightingstate day\n skylight 1 2\n");
    testing::internal::CaptureStderr();
    EXPECT_FALSE(readLotLightingScripts(data.path()));
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "quolvet: lighting scripts: expected (x, y, z): the lot is unlit\n");

    // Without the light-rig script the lamps keep their own values.
    data.write("Lights/Lighting.txt", std::string(test::kDemoLighting));
    std::optional<LotLightingScripts> scripts = readLotLightingScripts(data.path());
    ASSERT_TRUE(scripts);
    EXPECT_TRUE(scripts->states.state("night"));
    EXPECT_TRUE(scripts->overrides.empty());

    data.write("Lights/LotLights.txt", std::string(test::kDemoLotLights));
    data.write("Lights/LotLightsWindows.txt", std::string(test::kDemoLotLightsWindows));
    scripts = readLotLightingScripts(data.path());
    ASSERT_TRUE(scripts);
    EXPECT_EQ(scripts->overrides.at("lamp_demo_bulb").at("diffusionsourcefalloff"), std::vector<float>{0.8f});
    // Uses count, not at, so that a missing entry fails with the message instead of throwing.
    EXPECT_EQ(scripts->overrides.count("window_demo_light"), 1u) << "through the include";
}

}  // namespace
}  // namespace qvt
