/*
 * Checks the scene's bookkeeping with no frame drawn. Models and instances are numbered from 0 in
 * the order they are added, later calls refer to them by that number, and a list of shadows longer
 * than the limit is cut.
 */
#include "render/render_scene.h"

#include <gtest/gtest.h>

#include "res/resource_index.h"

namespace qvt {
namespace {

TEST(RenderScene, KeepsWhatItIsHandedByIndex) {
    ResourceIndex index(std::vector<std::filesystem::path>{}, nullptr);
    RenderScene scene;
    ObjectModel box;
    box.name = "box";
    EXPECT_EQ(scene.addModel(box, index, false), 0);
    EXPECT_EQ(scene.addModel(box, index, true), 1);
    simd_float4x4 moved;
    moved.columns[3] = {1, 2, 3, 1};
    EXPECT_EQ(scene.addInstance(1, moved), 0);
    EXPECT_EQ(scene.addInstance(0, {}), 1);
    scene.setInstanceModel(1, 1);
    // 7 is past the two instances and -1 below them; both calls must neither add an instance nor
    // change one.
    scene.setInstanceModel(7, 0);  // no such instance
    scene.setInstanceTransform(-1, moved);
    ASSERT_EQ(scene.instances().size(), 2u);
    EXPECT_EQ(scene.instances()[0].transform, moved);
    EXPECT_EQ(scene.instances()[1].model, 1);
    EXPECT_EQ(scene.instances()[1].transform, simd_float4x4{});
    EXPECT_FALSE(scene.canDraw());
    EXPECT_FALSE(scene.mirrorBounds());
}

TEST(RenderScene, KeepsAtMostSixteenShadows) {
    RenderScene scene;
    // Numbered 0 to 19, so a last entry of 15 shows the first sixteen stay.
    std::vector<ShadowEntry> shadows(20);
    for (size_t i = 0; i < shadows.size(); ++i) shadows[i].instance = static_cast<int>(i);
    scene.setShadows(shadows);
    EXPECT_EQ(scene.shadowCount(), 16u);
    EXPECT_EQ(scene.shadows().back().instance, 15);
    scene.setCensorBoxes({{}, {}});
    EXPECT_EQ(scene.censorCount(), 2u);
    EXPECT_EQ(scene.effectDrawCount(), 0u);
}

}  // namespace
}  // namespace qvt
