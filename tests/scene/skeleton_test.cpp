/*
 * Builds skeletons from container blocks, composes their bones into model space and samples
 * animations over them. Bones hold transforms relative to their parent, with parents placed before
 * children, so modelXforms can finish in one pass; the refusal test guards that order. Poses are
 * full lists of such local transforms, and a bone that nothing overrides or animates keeps its
 * rest. The last test pins the hash text that keys a posed model.
 */
#include "scene/skeleton.h"

#include <gtest/gtest.h>

#include <cmath>

#include "scene/resource_node.h"
#include "scene/transform_node.h"
#include "tests/support/error_text.h"
#include "tests/support/scene_fixtures.h"

namespace qvt {
namespace {

// A quarter turn about z.
const Quat kQuarter{0, 0, std::sqrt(0.5f), std::sqrt(0.5f)};

void expectXformNear(const Xform& a, const Xform& b) {
    const float got[] = {a.rotation.x, a.rotation.y, a.rotation.z, a.rotation.w, a.translation.x, a.translation.y, a.translation.z};
    const float want[] = {b.rotation.x, b.rotation.y, b.rotation.z, b.rotation.w, b.translation.x, b.translation.y, b.translation.z};
    for (size_t i = 0; i < 7; ++i) EXPECT_NEAR(got[i], want[i], 1e-5f) << i;
}

Rcol parsed(const std::vector<uint8_t>& bytes) { return parseRcol(bytes); }

TEST(Skeleton, BonesFromTheTransformNodesInBlockOrder) {
    // Blocks: the resource node, root, a light block between, spine (child of root), arm
    // (child of spine); root also lists the light block and a block that is not there.
    std::vector<test::BlockBytes> blocks = test::skeletonBlocks("auskel", {
        {"root", -1, {{}, {0, 0, 1}}},
        {"spine", 0, {kQuarter, {0, 0, 0.5f}}},
        {"arm", 1, {{}, {1, 0, 0}}},
    });
    TransformNode root = parseTransformNodeBlock(blocks[1].body);
    // Children are block numbers, given as they will be after the insertion below: 2 is the extra
    // block, 3 the spine and 99 lies past the end. The entries that are no bone have to be
    // skipped.
    root.children = {2, 3, 99};
    blocks[1].body = writeTransformNodeBlock(root);
    blocks.insert(blocks.begin() + 2, {"cResourceNode", kResourceNodeTypeId, writeResourceNodeBlock({.resourceName = "other"})});
    // The insertion moved the spine from block 2 to 3 and the arm to 4, so these indices are right
    // only after it.
    TransformNode spine = parseTransformNodeBlock(blocks[3].body);
    spine.children = {4};
    blocks[3].body = writeTransformNodeBlock(spine);
    const std::vector<uint8_t> bytes = test::rcolBytes({}, blocks);

    for (const bool jointSet : {false, true}) {
        const std::shared_ptr<const Skeleton> skeleton = skeletonFromCres(parsed(bytes), jointSet);
        ASSERT_NE(skeleton, nullptr);
        EXPECT_EQ(skeleton->name, "auskel");
        EXPECT_EQ(skeleton->bones, (std::vector<Bone>{
                                       {"root", -1, {{}, {0, 0, 1}}},
                                       {"spine", 0, {kQuarter, {0, 0, 0.5f}}},
                                       {"arm", 1, {{}, {1, 0, 0}}},
                                   }));
        EXPECT_EQ(skeleton->boneIndex("arm"), 2);
        EXPECT_EQ(skeleton->boneIndex("leg"), -1);
        // Rest transforms stay relative to the parent: the spine's z is 0.5, not the 1.5 it has in
        // model space.
        EXPECT_EQ(skeleton->restXforms()[1], (Xform{kQuarter, {0, 0, 0.5f}}));
    }

    // A container without any bone gives a null pointer, not an error.
    EXPECT_EQ(skeletonFromCres(parsed(test::rcolBytes({}, test::skeletonBlocks("none", {}))), false), nullptr);
}

TEST(Skeleton, RefusesChildListsThatModelXformsCannotComposeInOnePass) {
    auto withChildren = [](std::vector<std::vector<uint32_t>> children) {
        std::vector<test::BlockBytes> blocks = test::skeletonBlocks("s", {{"a"}, {"b"}, {"c"}});
        // Block 0 is the resource node, so bone i sits in block i + 1 and child number 2 means
        // bone 1.
        for (size_t i = 0; i < children.size(); ++i) {
            TransformNode node = parseTransformNodeBlock(blocks[1 + i].body);
            node.children = children[i];
            blocks[1 + i].body = writeTransformNodeBlock(node);
        }
        return test::rcolBytes({}, blocks);
    };
    const struct {
        const char* name;
        std::vector<uint8_t> bytes;
        std::string error;
    } cases[] = {
        {"parent after its child", withChildren({{}, {}, {2}}), "CRES: bone 1 is listed as a child by bone 2, at or after it"},
        {"its own child", withChildren({{1}}), "CRES: bone 0 is listed as a child by bone 0, at or after it"},
        {"listed by two nodes", withChildren({{3}, {3}}), "CRES: bone 2 is listed as a child twice"},
        {"listed twice by one node", withChildren({{2, 2}}), "CRES: bone 1 is listed as a child twice"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(test::errorText<FormatError>([&] { skeletonFromCres(parsed(c.bytes), false); }), c.error) << c.name;
    }
}

TEST(Skeleton, ModelXformsComposeThroughTheParents) {
    Skeleton skeleton;
    skeleton.bones = {{"root", -1, {{}, {0, 0, 1}}}, {"spine", 0, {kQuarter, {0, 0, 0.5f}}}, {"arm", 1, {{}, {1, 0, 0}}}};
    const std::vector<Xform> model = skeleton.modelXforms(skeleton.restXforms());
    ASSERT_EQ(model.size(), 3u);
    expectXformNear(model[1], {kQuarter, {0, 0, 1.5f}});
    // The turned spine carries the arm's offset round to +y.
    expectXformNear(model[2], {kQuarter, {0, 1, 1.5f}});
    expectXformNear(model[2], Xform::compose(model[1], skeleton.bones[2].rest));

    // A shorter list keeps the rest transforms of the bones past it.
    const Xform lifted{{}, {0, 0, 3}};
    // Just the root is given: 3 + 0.5 = 3.5, with the spine and arm taken from their rest.
    const std::vector<Xform> partial = skeleton.modelXforms(std::vector<Xform>{lifted});
    expectXformNear(partial[2], {kQuarter, {0, 1, 3.5f}});
}

TEST(PosedXforms, HasAValueOnlyWhenAnOverrideDiffers) {
    Skeleton skeleton;
    skeleton.bones = {{"root", -1, {{}, {1, 2, 3}}}, {"head", 0, {{}, {0, 0, 1}}}};
    // These go into the quaternion as sine and cosine directly, so cos(angle) is its dot product
    // with the identity rest: 0.9989 falls just past the limit and 0.9991 just short of it.
    const float angle = std::acos(0.9989f);  // a dot product 0.0011 from 1
    const float within = std::acos(0.9991f);
    using Overrides = std::vector<std::pair<std::string, Xform>>;
    const struct {
        const char* name;
        Overrides overrides;
        bool posed;
    } cases[] = {
        {"none", {}, false},
        {"the rest itself", {{"head", {{}, {0, 0, 1}}}}, false},
        {"moved 0.0009 in all", {{"root", {{}, {1.0003f, 2.0003f, 3.0003f}}}}, false},
        {"moved 0.0011", {{"head", {{}, {0.0011f, 0, 1}}}}, true},
        {"turned just past the threshold", {{"head", {{0, 0, std::sin(angle), std::cos(angle)}, {0, 0, 1}}}}, true},
        {"turned within it", {{"head", {{0, 0, std::sin(within), std::cos(within)}, {0, 0, 1}}}}, false},
        {"the opposite quaternion is the same turn", {{"head", {{0, 0, 0, -1}, {0, 0, 1}}}}, false},
        {"an unknown bone", {{"tail", {{}, {5, 5, 5}}}}, false},
    };
    // The opposite quaternion has a dot product of -1 with the rest, so the comparison has to
    // ignore the sign or it would count as posed.
    for (const auto& c : cases) EXPECT_EQ(posedXforms(skeleton, c.overrides).has_value(), c.posed) << c.name;

    // The unknown bone is dropped and the untouched root filled in from rest, so the result has
    // one entry per bone.
    const Overrides mixed{{"tail", {{}, {9, 9, 9}}}, {"head", {{}, {0, 0, 2}}}};
    const std::optional<std::vector<Xform>> pose = posedXforms(skeleton, mixed);
    ASSERT_TRUE(pose);
    EXPECT_EQ(*pose, (std::vector<Xform>{{{}, {1, 2, 3}}, {{}, {0, 0, 2}}}));
}

TEST(SamplePose, ChannelsMoveTheirBonesAndMissingCurvesKeepTheRest) {
    Skeleton skeleton;
    skeleton.bones = {{"root", -1, {{}, {1, 2, 3}}}, {"head", 0, {kQuarter, {0, 0, 1}}}, {"tail", 0, {{}, {0, -1, 0}}}};
    Animation animation;
    animation.length = 1000;
    // A channel's curves run translation x, y, z, then rotation x, y, z, w. An empty or absent
    // curve takes that component from the rest, and a present one replaces it instead of adding:
    // root y goes from 2 to 5 at time 500.
    animation.channels = {
        // Translation y only.
        {"root", {{}, {{{0, 0}, {1000, 10}}}}},
        // Rotation from identity to twice a quarter turn's z, unnormalised; translation z.
        {"head", {{}, {}, {{{0, 5}}}, {{{0, 0}}}, {{{0, 0}}}, {{{0, 0}, {1000, 2}}}, {{{0, 1}, {1000, 0}}}}},
        {"nobody", {{{{0, 100}}}}},
    };
    const std::vector<Xform> pose = samplePose(animation, skeleton, 500);
    ASSERT_EQ(pose.size(), 3u);
    EXPECT_EQ(pose[0], (Xform{{}, {1, 5, 3}}));
    // (0, 0, 1, 0.5) normalised.
    expectXformNear(pose[1], {{0, 0, 1 / std::sqrt(1.25f), 0.5f / std::sqrt(1.25f)}, {0, 0, 5}});
    EXPECT_EQ(pose[2], skeleton.bones[2].rest);

    // Past the last key the curves hold their end values, z 2 and w 0, which normalise to z 1;
    // nothing wraps back to the start.
    expectXformNear(samplePose(animation, skeleton, 2000)[1], {{0, 0, 1, 0}, {0, 0, 5}});
    EXPECT_EQ(samplePose(Animation{}, skeleton, 0), skeleton.restXforms());
}

// The hash that keys a posed model: each float times 10000, rounded, folded byte by byte.
TEST(Skeleton, PoseHashText) {
    EXPECT_EQ(poseHashText({}), "14650fb0739d0383");
    const std::vector<Xform> pose = {{{0, 0, 0, 1}, {0.5f, -2.25f, 0}}};
    EXPECT_EQ(poseHashText(pose), "119725f0c1ce6025");
    const std::vector<Xform> near = {{{0, 0, 0, 1}, {0.50001f, -2.25f, 0}}};
    EXPECT_EQ(poseHashText(near), poseHashText(pose)) << "below the ten-thousandth";
    // Converting NaN, infinity or 1e30 times 10000 straight to an integer is undefined in C++, so
    // the check asks for a full-length text and no particular digits.
    const std::vector<Xform> wild = {{{NAN, INFINITY, -INFINITY, 1}, {1e30f, 0, 0}}};
    EXPECT_EQ(poseHashText(wild).size(), 16u);
}

}  // namespace
}  // namespace qvt
