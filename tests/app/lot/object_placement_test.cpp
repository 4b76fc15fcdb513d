/*
 * Puts a lot of nine objects on an offscreen renderer and checks the models, instances, pick
 * targets and views that come back. A second test resolves an object's model name against a
 * resource index. Both build their objects with the same helper, over an index whose one model is
 * "box", so a name other than "box" takes the path for a model without a resource.
 */
#include "app/lot/object_placement.h"

#include <gtest/gtest.h>

#include "render/renderer.h"
#include "res/warn_once.h"
#include "tests/support/offscreen_renderer.h"
#include "tests/support/scene_fixtures.h"

namespace qvt {
namespace {

MeshData bodyTriangle() {
    MeshData m;
    m.name = "body";
    m.positions = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    m.indices = {0, 1, 2};
    return m;
}

LotObject object(uint32_t id, std::string model, simd_float3 at, std::map<std::string, std::string> properties = {}) {
    LotObject o;
    o.instance = id;
    o.name = model + "_objt";
    o.headerText = std::move(model);
    o.position = at;
    o.properties = std::move(properties);
    return o;
}

TEST(PlaceLotObjects, OneModelPerModelAndPropertiesAndTheOriginBelowGround) {
    // Reports that appear once are remembered across calls, so an earlier "ghost" report in this
    // process would otherwise leave nothing to find in stderr below.
    resetReportOnceForTesting();
    test::MemoryIndex index(test::modelResources("box", {bodyTriangle()}));
    Lot lot;
    lot.objects = {
        object(1, "box", {2, 3, 0}),
        object(2, "box", {4, 3, 0}),
        object(3, "box", {5, 5, 0}, {{"colour", "red"}}),
        object(4, "box", {0, 0, 0.5f}),
        object(5, "ghost", {6, 6, 0}),
        object(6, "ghost", {7, 7, 0}),
        object(7, "nullModel", {1, 1, 0}),
        object(8, "", {1, 1, 0}),
    };
    // The person has a model that resolves, so only isPerson keeps it out; were it placed, the
    // renderer would hold five instances, not four.
    LotObject person = object(9, "box", {3, 3, 0});
    person.isPerson = true;
    lot.objects.push_back(person);

    std::unique_ptr<Renderer> renderer = test::offscreenRenderer();
    ObjdNameCache cache;
    testing::internal::CaptureStderr();
    const LotObjectPlacement placed = placeLotObjects(lot, *index.index, *renderer, cache);
    const std::string errors = testing::internal::GetCapturedStderr();

    EXPECT_EQ(renderer->modelCount(), 2) << "box, and box with a colour";
    EXPECT_EQ(placed.models.at("box").rendererModel, placed.models.at(lotObjectModelKey("box", {})).rendererModel);
    EXPECT_NE(placed.models.at("box|colour=red").rendererModel, placed.models.at("box").rendererModel);
    // Objects 1, 2 and 3 count. Object 4 gets an instance but no count, and the two ghosts,
    // "nullModel" and the empty model get neither.
    EXPECT_EQ(placed.placed, 3u) << "the object at the origin is not counted";
    ASSERT_EQ(renderer->instanceCount(), 4);
    // Instances follow the order of the lot, so index 3 is object 4; its own height of 0.5 gives
    // way to kUnplacedDepth.
    EXPECT_EQ(renderer->instance(3)->transform.columns[3], (simd_float4{0, 0, kUnplacedDepth, 1}));
    EXPECT_EQ(renderer->instance(0)->transform.columns[3], (simd_float4{2, 3, 0, 1}));

    ASSERT_EQ(placed.pickTargets.size(), 4u);
    EXPECT_TRUE(placed.pickTargets[3].atOrigin);
    EXPECT_EQ(placed.pickTargets[3].objectId, 4);
    ASSERT_EQ(placed.views.size(), 4u);
    EXPECT_FALSE(placed.views.at(4).position) << "it follows its VM object";
    EXPECT_EQ(placed.views.at(1).position, (simd_float3{2, 3, 0}));
    EXPECT_EQ(placed.views.at(3).displayName, "box_objt");

    // A model that fails stays in the map as -1, under the same key for both ghosts.
    EXPECT_EQ(placed.models.at("ghost").rendererModel, -1);
    const std::string report = "quolvet: object model (ghost): ";
    const size_t first = errors.find(report);
    EXPECT_NE(first, std::string::npos) << errors;
    EXPECT_EQ(errors.find(report, first + 1), std::string::npos) << "reported once: " << errors;
}

TEST(LotObjectModelName, TheObjectsOwnModelWhenItsResourceExists) {
    test::MemoryIndex index(test::modelResources("box", {bodyTriangle()}));
    ObjdNameCache cache;
    EXPECT_EQ(lotObjectModelName(*index.index, object(1, "box", {1, 1, 0}), cache), "box");
    EXPECT_FALSE(cache) << "no OBJD scan needed";
    // A model without a resource makes the lookup fill the cache, and with no match there the
    // object's own name comes back.
    EXPECT_EQ(lotObjectModelName(*index.index, object(1, "crate", {1, 1, 0}), cache), "crate");
    EXPECT_TRUE(cache);
}

}  // namespace
}  // namespace qvt
