/*
 * Builds a skeleton from the transform nodes of a CRES and derives poses from it. A pose is a
 * vector of local transforms indexed like the bones; posedXforms and samplePose both start from
 * the rest pose and replace what they have values for, and modelXforms turns such a pose into
 * model space. That last step relies on the order skeletonFromCres enforces, parents before their
 * children. poseHashText reduces a pose to sixteen digits.
 */
#include "scene/skeleton.h"

#include <cmath>
#include <cstdint>
#include <cstdio>

#include "scene/resource_node.h"
#include "scene/transform_node.h"

namespace qvt {
namespace {

constexpr double kPoseThreshold = 0.001;

bool differs(const Xform& a, const Xform& b) {
    const double moved = std::fabs(double{a.translation.x} - b.translation.x) +
                         std::fabs(double{a.translation.y} - b.translation.y) +
                         std::fabs(double{a.translation.z} - b.translation.z);
    const Quat &p = a.rotation, &q = b.rotation;
    const double dot = double{p.x} * q.x + double{p.y} * q.y + double{p.z} * q.z + double{p.w} * q.w;
    // A quaternion and its negative are the same rotation, hence the absolute dot product. For
    // unit quaternions it is the cosine of half the angle between them, so turns of up to about
    // 5.1 degrees count as no difference.
    return moved > kPoseThreshold || std::fabs(1 - std::fabs(dot)) > kPoseThreshold;
}

}  // namespace

int Skeleton::boneIndex(std::string_view boneName) const {
    for (size_t i = 0; i < bones.size(); ++i) {
        if (bones[i].name == boneName) return static_cast<int>(i);
    }
    return -1;
}

std::vector<Xform> Skeleton::restXforms() const {
    std::vector<Xform> rest;
    rest.reserve(bones.size());
    for (const Bone& bone : bones) rest.push_back(bone.rest);
    return rest;
}

std::vector<Xform> Skeleton::modelXforms(std::span<const Xform> local) const {
    std::vector<Xform> model(bones.size());
    for (size_t i = 0; i < bones.size(); ++i) {
        const Xform& own = i < local.size() ? local[i] : bones[i].rest;
        const int parent = bones[i].parent;
        // The parent's entry is already final because a parent index is smaller than its child's.
        model[i] = parent < 0 ? own : Xform::compose(model[static_cast<size_t>(parent)], own);
    }
    return model;
}

std::shared_ptr<const Skeleton> skeletonFromCres(const Rcol& cres, bool /*jointSet*/) {
    // Which joints the flag would leave out is not known; every node is a bone.
    auto skeleton = std::make_shared<Skeleton>();
    // Child lists count blocks of every class, bones only transform nodes. With blocks resource
    // node, transform node, other, transform node this becomes -1, 0, -1, 1, so child 3 means bone
    // 1.
    std::vector<int> boneOfBlock(cres.blocks.size(), -1);
    std::vector<TransformNode> nodes;
    for (size_t b = 0; b < cres.blocks.size(); ++b) {
        const RcolBlock& block = cres.blocks[b];
        if (block.className == "cResourceNode" && skeleton->name.empty()) {
            skeleton->name = parseResourceNodeBlock(block.body).resourceName;
        } else if (block.className == "cTransformNode") {
            boneOfBlock[b] = static_cast<int>(nodes.size());
            nodes.push_back(parseTransformNodeBlock(block.body));
        }
    }
    if (nodes.empty()) return nullptr;

    skeleton->bones.resize(nodes.size());
    for (size_t i = 0; i < nodes.size(); ++i) {
        skeleton->bones[i].name = nodes[i].name;
        skeleton->bones[i].rest = nodes[i].placement;
    }
    // Children are checked here so that modelXforms can compose in one pass.
    for (size_t i = 0; i < nodes.size(); ++i) {
        for (const uint32_t child : nodes[i].children) {
            const int bone = child < boneOfBlock.size() ? boneOfBlock[child] : -1;
            if (bone < 0) continue;  // a block of another class, or none
            Bone& b = skeleton->bones[static_cast<size_t>(bone)];
            if (b.parent >= 0) throw FormatError("CRES: bone " + std::to_string(bone) + " is listed as a child twice");
            // Equality counts too: a node that lists itself is refused. With parents strictly
            // earlier there can be no cycle.
            if (static_cast<size_t>(bone) <= i) {
                throw FormatError("CRES: bone " + std::to_string(bone) + " is listed as a child by bone " +
                                  std::to_string(i) + ", at or after it");
            }
            b.parent = static_cast<int>(i);
        }
    }
    return skeleton;
}

std::optional<std::vector<Xform>> posedXforms(const Skeleton& skeleton,
                                              std::span<const std::pair<std::string, Xform>> overrides) {
    std::vector<Xform> pose = skeleton.restXforms();
    bool changed = false;
    for (const auto& [name, xform] : overrides) {
        const int bone = skeleton.boneIndex(name);
        if (bone < 0) continue;
        Xform& local = pose[static_cast<size_t>(bone)];
        // Compared with the rest transform, not with the pose so far. Of two overrides for one
        // bone the later wins, and a difference seen once keeps changed set.
        changed = changed || differs(xform, skeleton.bones[static_cast<size_t>(bone)].rest);
        local = xform;
    }
    if (!changed) return std::nullopt;
    return pose;
}

std::vector<Xform> samplePose(const Animation& animation, const Skeleton& skeleton, float time) {
    std::vector<Xform> pose = skeleton.restXforms();
    for (size_t i = 0; i < pose.size(); ++i) {
        const AnimationChannel* channel = animation.channel(skeleton.bones[i].name);
        if (!channel) continue;
        Xform& local = pose[i];
        float* const fields[] = {&local.translation.x, &local.translation.y, &local.translation.z,
                                 &local.rotation.x,    &local.rotation.y,    &local.rotation.z, &local.rotation.w};
        bool turned = false;
        for (size_t c = 0; c < 7 && c < channel->curves.size(); ++c) {
            const Curve& curve = channel->curves[c];
            if (curve.keys.empty()) continue;
            *fields[c] = curve.valueAt(time);
            turned = turned || c >= 3;
        }
        // The four components are sampled from separate curves, so the result need not have unit
        // length. An untouched rest rotation is left as it is.
        if (turned) local.rotation = Quat::normalize(local.rotation);
    }
    return pose;
}

std::string poseHashText(std::span<const Xform> pose) {
    uint64_t hash = 0x14650FB0739D0383ull;
    const auto fold = [&hash](float value) {
        const double scaled = std::round(static_cast<double>(value) * 10000.0);
        int64_t n = 0;
        // Converting an out-of-range double to int64_t is undefined, so both ends are caught
        // first; INT64_MAX as a double rounds up to 2^63, which is why the test is >=.
        if (scaled >= 9223372036854775807.0)
            n = INT64_MAX;
        else if (scaled <= -9223372036854775808.0)
            n = INT64_MIN;
        else if (!std::isnan(scaled))
            n = static_cast<int64_t>(scaled);
        const auto bits = static_cast<uint64_t>(n);
        for (int i = 0; i < 8; ++i) {
            // 0.5 becomes 5000, 0x1388, folded as 88, 13 and six zero bytes.
            hash ^= (bits >> (8 * i)) & 0xFF;
            hash *= 0x100000001B3ull;
        }
    };
    for (const Xform& x : pose) {
        for (const float f : {x.rotation.x, x.rotation.y, x.rotation.z, x.rotation.w, x.translation.x,
                              x.translation.y, x.translation.z})
            fold(f);
    }
    // Sixteen digits and the terminating zero.
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(hash));
    return text;
}

}  // namespace qvt
