/*
 * Turns material definitions into render settings and checks which property keys, type names and
 * resource names decide the result. Text that does not parse leaves the field at its default, so a
 * bad value does not show up as an error here. The last test covers model bounds, where shadow
 * parts set bits and skipped parts count for nothing.
 */
#include "scene/render_material.h"

#include <gtest/gtest.h>

#include "scene/object_model.h"

namespace qvt {
namespace {

// The name matters as well as the properties, since the alpha order is read from it.
MaterialDefinition definition(std::string type, std::vector<std::pair<std::string, std::string>> properties,
                              std::string name = "thing_txmt") {
    MaterialDefinition d;
    d.type = std::move(type);
    d.resourceName = std::move(name);
    d.properties = std::move(properties);
    return d;
}

TEST(RenderMaterialFrom, KeysFillTheFieldsAndWhatDoesNotParseKeepsItsDefault) {
    const RenderMaterial m = renderMaterialFrom(definition(
        "StandardMaterial", {{"stdMatBaseTextureName", "wood"},
                             {"stdMatDiffCoef", "0.5, 0.25,1"},
                             {"stdMatSpecCoef", "0.1,0.2"},  // two numbers: not a colour
                             {"stdMatSpecPower", "12.5"},
                             {"stdMatEmissiveCoef", "1,x,1"},
                             {"stdMatAlphaMultiplier", "0.5"},
                             {"stdMatUntexturedDiffAlpha", "half"},
                             {"stdMatAlphaBlendMode", "additive"},
                             {"stdMatAlphaTestEnabled", "1"},
                             {"stdMatAlphaRefValue", "255"},
                             {"stdMatCullMode", "none"},
                             {"stdMatLightingEnabled", "false"},
                             {"stdMatLayer", "2"},
                             {"qvtHairPart", "1"}}));
    EXPECT_EQ(m.baseTexture, "wood_txtr");
    EXPECT_EQ(m.diffuse, (simd_float3{0.5f, 0.25f, 1}));
    EXPECT_EQ(m.specular, (simd_float3{0, 0, 0}));
    EXPECT_EQ(m.specularPower, 12.5f);
    EXPECT_EQ(m.emissive, (simd_float3{0, 0, 0}));
    EXPECT_EQ(m.alphaMultiplier, 0.5f);
    // "half" is no number, so the alpha stays at 1, just as the two-number colour and "1,x,1" left
    // theirs black.
    EXPECT_EQ(m.untexturedAlpha, 1.0f);
    EXPECT_EQ(m.blendMode, 2);
    EXPECT_TRUE(m.alphaTest);
    EXPECT_EQ(m.alphaRef, 1.0f);
    EXPECT_EQ(m.cullMode, 2);
    EXPECT_FALSE(m.lighting);
    // The layer is worth 8 per step and the blend state fills the steps between: 2 for blended, 1
    // for alpha-tested. Both are set here, giving 16 + 2 = 18 and not 16 + 3.
    EXPECT_EQ(m.drawOrder, 2 * 8 + 2) << "blended outranks alpha-tested";
    EXPECT_TRUE(m.hairPart);
    // Blending alone does not turn depth writing off.
    EXPECT_TRUE(m.depthWrite);
    EXPECT_TRUE(m.drawn);

    const RenderMaterial plain = renderMaterialFrom(definition("StandardMaterial", {}));
    EXPECT_EQ(plain.alphaRef, 127.0f / 255.0f);
    EXPECT_EQ(plain.diffuse, (simd_float3{1, 1, 1}));
    EXPECT_TRUE(plain.lighting);
    EXPECT_EQ(plain.drawOrder, 0);
    EXPECT_TRUE(plain.baseTexture.empty());
    // Alpha-tested without blending adds 1, and a negative layer is kept: -8 + 1 = -7, below the
    // plain material's 0.
    EXPECT_EQ(renderMaterialFrom(definition("", {{"stdMatAlphaTestEnabled", "true"}, {"stdMatLayer", "-1"}})).drawOrder,
              -8 + 1);
}

TEST(RenderMaterialFrom, TypesNamesAndFamilies) {
    // The columns after the name are what renderMaterialFrom should yield. The kind follows the
    // type, while lotSurface can come from the type or from a property, and alphaOrder from the
    // digits after "alpha" in the name, in either case and with 0 when there are none: "x_ALPHA12"
    // gives 12.
    struct Case {
        const char* type;
        std::vector<std::pair<std::string, std::string>> properties;
        const char* name;
        int kind;
        bool lotSurface, drawn, mirror;
        int alphaOrder;
    } const cases[] = {
        {"TaviSkin", {}, "skin_txmt", 1, false, true, false, 0},
        {"CelShadedMaterial", {}, "a", 2, false, true, false, 0},
        {"StandardVertexAlpha", {}, "a", 3, false, true, false, 0},
        {"AnimatedWaterMaterial", {}, "a", 4, false, true, false, 0},
        {"TerrainWater", {}, "a", 5, false, true, false, 0},
        {"PoolWaterSurface", {}, "a", 6, false, true, false, 0},
        {"Terrain", {}, "a", 0, true, true, false, 0},
        {"StandardMaterial", {{"qvLotSurface", "true"}}, "floor", 0, true, true, false, 0},
        {"Null", {}, "a", 0, false, false, false, 0},
        {"WallMask", {}, "a", 0, false, false, false, 0},
        {"SimpleMirrorReflection", {}, "a", 0, false, true, true, 0},
        {"StandardMaterial", {}, "leaves_alpha3_txmt", 0, false, true, false, 3},
        {"StandardMaterial", {}, "x_ALPHA12", 0, false, true, false, 12},
        {"StandardMaterial", {}, "x_alpha", 0, false, true, false, 0},
    };
    for (const Case& c : cases) {
        const RenderMaterial m = renderMaterialFrom(definition(c.type, c.properties, c.name));
        EXPECT_EQ(m.kind, c.kind) << c.type;
        EXPECT_EQ(m.lotSurface, c.lotSurface) << c.type;
        EXPECT_EQ(m.drawn, c.drawn) << c.type;
        EXPECT_EQ(m.mirror, c.mirror) << c.type;
        EXPECT_EQ(m.alphaOrder, c.alphaOrder) << c.name;
    }
}

TEST(ObjectModelBounds, TheKeptPartsBoxAndTheShadowPartsBits) {
    ObjectModel model;
    const auto part = [](std::string name, simd_float3 a, simd_float3 b, bool skip = false) {
        ObjectModel::Part p;
        p.partName = std::move(name);
        p.mesh.positions = {a, b};
        p.skip = skip;
        return p;
    };
    EXPECT_FALSE(ObjectModel::bounds(model).valid);
    model.parts = {part("body", {0, 0, 0}, {1, 2, 3}), part("GroundShadow", {-5, -5, 0}, {5, 5, 0}),
                   part("westwallshadow", {0, 0, 0}, {9, 9, 9}), part("hidden", {-9, 0, 0}, {0, 0, 0}, true)};
    const ModelBounds b = ObjectModel::bounds(model);
    EXPECT_TRUE(b.valid);
    // Two shadow parts set two separate bits, 0 and 5, and leave the box alone; otherwise the max
    // would reach 9. The skipped part would have pulled min x to -9.
    EXPECT_EQ(b.shadowParts, 0b100001);
    EXPECT_EQ(b.min, (simd_float3{0, 0, 0}));
    EXPECT_EQ(b.max, (simd_float3{1, 2, 3}));
}

}  // namespace
}  // namespace qvt
