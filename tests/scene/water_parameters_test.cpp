/*
 * Checks how water settings are read from sectioned text and how mesh data is collected. The
 * settings tests compare against defaults, which stay in force for a key that is absent, unusable
 * or outside its section. The mesh test covers vertex numbering, the second set of texture
 * coordinates and the direction of triangle normals.
 */
#include "scene/water_parameters.h"

#include <gtest/gtest.h>

#include "scene/mesh_data.h"

namespace qvt {
namespace {

TEST(WaterRenderParameters, EmptyTextKeepsTheDefaults) {
    const WaterRenderParameters p = readWaterRenderParameters("");
    EXPECT_EQ(p, WaterRenderParameters{});
    // The parentheses keep the preprocessor from splitting the macro's arguments at the commas
    // inside the braces.
    EXPECT_EQ(p.alphaVsDepth, (std::vector<std::pair<float, float>>{{0, 0}, {4, 255}}));
    EXPECT_FLOAT_EQ(p.beachPaintPeakDepth, -0.02f);
    EXPECT_FLOAT_EQ(p.maxBeachWidth, 0.8f);
}

TEST(WaterRenderParameters, TheSectionsKeysReplaceTheirDefaults) {
    const WaterRenderParameters p = readWaterRenderParameters(
        "ShallowPaintDepthMin = 9 ; outside the section\n"
        "[WaterRenderParameters]\r\n"
        "AlphaVsDepthCurve = (0, 20) (1.5, 120) (3, 250)\n"
        "ShallowPaintDepthMax = 0.7\n"
        "DeepPaintDepthMin = not a number\n"
        "BeachIntensityFactor = 2.5 ; a comment\n"
        "[Other]\nMaxBeachWidth = 7\n");
    EXPECT_EQ(p.alphaVsDepth, (std::vector<std::pair<float, float>>{{0, 20}, {1.5f, 120}, {3, 250}}));
    // The 9 stands before the section header, so it is ignored, as is the 7 under [Other] below.
    EXPECT_FLOAT_EQ(p.shallowPaintDepthMin, -0.1f);
    EXPECT_FLOAT_EQ(p.shallowPaintDepthMax, 0.7f);
    EXPECT_FLOAT_EQ(p.deepPaintDepthMin, 0.4f) << "a value that is no number keeps the default";
    EXPECT_FLOAT_EQ(p.beachIntensityFactor, 2.5f);
    EXPECT_FLOAT_EQ(p.maxBeachWidth, 0.8f);
}

TEST(WaterRenderParameters, ACurveNeedsOneWholePair) {
    // Wraps one value in a minimal section, so each check differs only in the curve's text.
    const auto curve = [](const char* value) {
        return readWaterRenderParameters(std::string("[WaterRenderParameters]\nAlphaVsDepthCurve = ") + value + "\n")
            .alphaVsDepth;
    };
    EXPECT_EQ(curve("2, 30"), (std::vector<std::pair<float, float>>{{2, 30}})) << "one pair replaces the default";
    EXPECT_EQ(curve("1, 2, 3"), (std::vector<std::pair<float, float>>{{1, 2}})) << "an odd last number is dropped";
    EXPECT_EQ(curve("7").size(), 2u) << "no pair: the default";
    EXPECT_EQ(curve("").size(), 2u);
}

TEST(MeshData, VerticesTrianglesAndTheTriangleNormal) {
    MeshData mesh;
    EXPECT_EQ(mesh.addVertex({1, 2, 3}, {0, 0, 1}, 0.5f, 0.25f), 0u);
    EXPECT_EQ(mesh.addLitVertex({4, 5, 6}, {0, 1, 0}, 1, 0, {7, 8}), 1u);
    mesh.addTriangle(1, 0, 1);
    EXPECT_EQ(mesh.uvs, (std::vector<simd_float2>{{0.5f, 0.25f}, {1, 0}}));
    // Only the lit vertex adds an entry, so uvs2[0] belongs to vertex 1 here and the two lists
    // differ in length.
    EXPECT_EQ(mesh.uvs2, (std::vector<simd_float2>{{7, 8}}));
    EXPECT_EQ(mesh.indices, (std::vector<uint32_t>{1, 0, 1}));
    // The normal follows the winding: x to y gives +z, and swapping the last two corners flips it.
    EXPECT_EQ(triangleNormal({0, 0, 0}, {1, 0, 0}, {0, 1, 0}), (simd_float3{0, 0, 1}));
    EXPECT_EQ(triangleNormal({0, 0, 0}, {0, 1, 0}, {1, 0, 0}), (simd_float3{0, 0, -1}));
    // A triangle without area gives zero, not the NaN that dividing by a zero length would
    // produce.
    EXPECT_EQ(triangleNormal({1, 1, 1}, {1, 1, 1}, {1, 1, 1}), (simd_float3{0, 0, 0}));
}

}  // namespace
}  // namespace qvt
