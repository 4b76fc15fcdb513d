// Skeleton: the bones of a model, built from the transform nodes of its CRES, shared by
// reference count and immutable; and the poses laid over it: local transforms, one a
// bone, as overrides, animations and model-space placements produce and read them.
#pragma once

#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "scene/animation.h"
#include "scene/rcol.h"
#include "scene/xform.h"

namespace qvt {

struct Bone {
    std::string name = {};
    int parent = -1;  // always before the bone
    Xform rest = {};  // local to the parent
    friend bool operator==(const Bone&, const Bone&) = default;
};

struct Skeleton {
    std::string name = {};
    std::vector<Bone> bones = {};

    // The first bone of that name, or -1.
    int boneIndex(std::string_view name) const;
    std::vector<Xform> restXforms() const;
    // Each bone's local transform (its rest one past the end of `local`) composed with its
    // parent's model-space transform.
    std::vector<Xform> modelXforms(std::span<const Xform> local) const;
};

// The bones of a CRES: its cTransformNode blocks in block order, each named as the node;
// a bone's parent is the node that lists its block as a child (-1 when none does), its
// rest transform the node's placement; the skeleton is named as the cResourceNode. Null
// when the CRES has no transform node. FormatError "CRES: ..." for a node listed as a
// child twice, or by a node at or after it. The joint-set flag is taken and selects
// nothing yet: every transform node is a bone.
std::shared_ptr<const Skeleton> skeletonFromCres(const Rcol& cres, bool jointSet);

// The rest transforms with each named bone's replaced by its override (unknown names
// skipped); a value only when some override differs from the rest transform: by a sum of
// absolute translation differences above 0.001, or a rotation whose absolute dot product
// with the rest rotation is more than 0.001 from 1.
std::optional<std::vector<Xform>> posedXforms(const Skeleton& skeleton,
                                              std::span<const std::pair<std::string, Xform>> overrides);

// A pose's 64-bit hash as 16 lower-case hexadecimal digits: each float of each transform
// in order, times 10000 and rounded to the nearest 64-bit integer (saturating; NaN 0), its
// eight bytes from the lowest folded in FNV fashion from 0x14650FB0739D0383.
std::string poseHashText(std::span<const Xform> pose);

// The local transforms of the skeleton at an animation time (ms): a bone with a channel
// of its name takes the channel's curves (translation 0 to 2, rotation 3 to 6, the
// rotation normalised) where they have keys and keeps its rest value elsewhere.
std::vector<Xform> samplePose(const Animation& animation, const Skeleton& skeleton, float time);

}  // namespace qvt
