/*
 * Checks how a model's lights are read: resources for a lamp are built in memory and
 * readModelLights turns them into ModelLight values. A light's own numbers come first, its
 * placement is carried through the bone it hangs on, and overrides found under its lower-case name
 * then replace single values. A model without lights gives an empty list, while a light that
 * cannot be read throws.
 */
#include "scene/model_lights.h"

#include <gtest/gtest.h>

#include <cmath>

#include "res/resource_key.h"
#include "tests/support/error_text.h"
#include "tests/support/scene_fixtures.h"

namespace qvt {
namespace {

using test::LampLightSpec;

// The smallest mesh that makes a model; the lights do not depend on its shape.
MeshData unitBox() {
    MeshData mesh;
    mesh.name = "box";
    mesh.positions = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    mesh.indices = {0, 1, 2};
    return mesh;
}

void expectPointNear(const simd_float3& a, const simd_float3& b) {
    EXPECT_NEAR(a.x, b.x, 1e-5f);
    EXPECT_NEAR(a.y, b.y, 1e-5f);
    EXPECT_NEAR(a.z, b.z, 1e-5f);
}

TEST(ModelLights, PointAndSpotLightsAreReadWithTheirPlacementThroughTheirBone) {
    // Half the angle goes into the quaternion: the sine and cosine of 45 degrees are both 0.7071.
    const Quat quarterTurn{0, 0, 0.70710677f, 0.70710677f};  // 90 degrees about z
    const std::vector<test::BoneSpec> bones = {{"root", -1, {quarterTurn, {1, 0, 0}}}};
    const test::MemoryIndex index(test::lampModelResources(
        "lamp", {unitBox()},
        {{"Bulb", false, {2, 0, 1, 0.5f, 0.25f, 0.3f, 0}, {{}, {0, 0, 1.5f}}, -1},
         {"", true, {1, 0, 1, 1, 1, 0.2f, 0, 0.6f, 0.2f}, {{}, {1, 0, 0}}, 0, "ShadeRef"}},
        bones));

    const std::vector<ModelLight> lights = readModelLights(*index.index, "lamp", {});
    ASSERT_EQ(lights.size(), 2u);
    const ModelLight& bulb = lights[0];
    EXPECT_EQ(bulb.name, "bulb");
    EXPECT_FALSE(bulb.spot);
    EXPECT_FLOAT_EQ(bulb.intensity, 2);
    expectPointNear(bulb.color, {1, 0.5f, 0.25f});
    EXPECT_FLOAT_EQ(bulb.falloff, 0.3f);
    expectPointNear(bulb.position, {0, 0, 1.5f});
    // A light without a turn points down its own z axis.
    expectPointNear(bulb.direction, {0, 0, -1});
    // Unset diffusion values are the light's own; the rest their defaults.
    EXPECT_FLOAT_EQ(bulb.diffusionIntensity, 2);
    expectPointNear(bulb.diffusionColor, {1, 0.5f, 0.25f});
    EXPECT_FLOAT_EQ(bulb.diffusionFalloff, 1);
    EXPECT_FLOAT_EQ(bulb.floorIntensityScale, 1);
    EXPECT_FLOAT_EQ(bulb.wallIntensityScale, 1);
    EXPECT_FLOAT_EQ(bulb.interfloorFalloff, 0.5f);

    // The spot has no name of its own, and its bone turns and moves it.
    const ModelLight& spot = lights[1];
    // The name of the reference node steps in, in lower case like the other.
    EXPECT_EQ(spot.name, "shaderef");
    EXPECT_TRUE(spot.spot);
    EXPECT_FLOAT_EQ(spot.cone, 0.6f);
    EXPECT_FLOAT_EQ(spot.penumbra, 0.2f);
    // The bone turns (1, 0, 0) to (0, 1, 0) and then adds its own offset (1, 0, 0), which gives
    // (1, 1, 0). Moving before turning would give (0, 2, 0).
    expectPointNear(spot.position, {1, 1, 0});
}

TEST(ModelLights, OverridesReplaceTheLightsValuesByName) {
    const test::MemoryIndex index(
        test::lampModelResources("lamp", {unitBox()}, {{"Bulb", false, {2, 0, 1, 1, 1, 0.3f, 0}, {}, -1}}));
    // The key is the light's name in lower case, so "bulb" reaches the light called "Bulb".
    LightAttributeOverrides overrides;
    overrides["bulb"] = {{"intensity", {3}},
                         {"color", {0.5f, 0.5f}},  // too few numbers: ignored
                         {"diffusionsourceintensity", {0.75f}},
                         {"diffusionsourcecolor", {1, 0.8f, 0.6f}},
                         {"diffusionsourcefalloff", {0.4f}},
                         {"diffusionsourcefloorintensityscale", {1.5f}},
                         {"diffusionsourcewallintensityscale", {0.5f}},
                         {"diffusionsourceinterfloorfalloff", {}},  // no number: ignored
                         {"diffusionsourcedirectional", {1}},
                         {"diffusionsourcedirectionalfalloff", {0.25f}}};
    // No light has this name, so its 9 must not turn up anywhere.
    overrides["other"] = {{"intensity", {9}}};
    const ModelLight light = readModelLights(*index.index, "lamp", overrides).at(0);
    EXPECT_FLOAT_EQ(light.intensity, 3);
    // The override had two numbers where a colour needs three, so the light's own colour stays.
    expectPointNear(light.color, {1, 1, 1});
    // The diffusion intensity has its own override and no longer follows the 3 set above.
    EXPECT_FLOAT_EQ(light.diffusionIntensity, 0.75f);
    expectPointNear(light.diffusionColor, {1, 0.8f, 0.6f});
    EXPECT_FLOAT_EQ(light.diffusionFalloff, 0.4f);
    EXPECT_FLOAT_EQ(light.floorIntensityScale, 1.5f);
    EXPECT_FLOAT_EQ(light.wallIntensityScale, 0.5f);
    EXPECT_FLOAT_EQ(light.interfloorFalloff, 0.5f);
    // The override is the number 1, read as a flag.
    EXPECT_TRUE(light.diffusionDirectional);
    EXPECT_FLOAT_EQ(light.directionalFalloff, 0.25f);
}

TEST(ModelLights, AModelWithoutLightsOrCresHasNoneAndABrokenLightThrows) {
    const test::MemoryIndex plain(test::modelResources("plain", {unitBox()}));
    EXPECT_TRUE(readModelLights(*plain.index, "plain", {}).empty());
    // A model that is not there counts as one without lights and does not throw.
    EXPECT_TRUE(readModelLights(*plain.index, "missing", {}).empty());

    std::vector<test::PackageResource> resources =
        test::lampModelResources("lamp", {unitBox()}, {{"Bulb", false, {2, 0, 1, 1, 1, 0.3f, 0}, {}, -1}});
    for (test::PackageResource& r : resources)
        if (r.key.type == type::LPNT) r.bytes.resize(r.bytes.size() - 3);
    const test::MemoryIndex broken(resources);
    EXPECT_THROW(readModelLights(*broken.index, "lamp", {}), FormatError);
}

}  // namespace
}  // namespace qvt
