// TaviBody: one Tavi's assembled body: its skeleton and every mesh it wears (body, hair,
// face, accessories, face overlays) bound to that skeleton in its skin tone; where it
// stands; its animator and the timed starts and ends queued for it; and the bones it is
// posed in. Built once from the character package and moved, never copied.
//
// Skinning runs on the processor: a posed copy of the model moves each vertex by the sum,
// over its used bone slots, of weight × (posed bone ∘ inverse rest bone), bones in model
// space and the slots mapped through partBoneMaps; a zero weight sum leaves it at rest, a
// part without weights follows its attach bone, and normals follow the rotations alone.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "scene/animation.h"
#include "scene/animator.h"
#include "scene/body_parts.h"
#include "scene/object_model.h"
#include "scene/skeleton.h"
#include "scene/vector_types.h"
#include "scene/xform.h"

namespace qvt {

class ResourceIndex;

inline constexpr uint32_t kSlotHair = 1;
inline constexpr uint32_t kSlotFace = 2;

// The actor's pose hook: it may change the local pose sampled at the time before it is used.
using PoseHook = std::function<void(std::vector<Xform>&, double)>;

class TaviBody {
public:
    TaviBody() = default;
    // The skeleton's name and bones moved in.
    explicit TaviBody(Skeleton skeleton);
    TaviBody(TaviBody&& other) noexcept;
    TaviBody& operator=(TaviBody&& other) noexcept;
    TaviBody(const TaviBody&) = delete;
    TaviBody& operator=(const TaviBody&) = delete;
    ~TaviBody();

    // The body of the character package at `path` (its AGED, own parts and materials; the
    // game's parts `parts`, from loadBodyParts of `index`) dressed in the outfit category.
    // Throws the package's errors, "<file>: no AGED/3IDR 1" and "<skeleton>_cres not
    // found"; everything else becomes a warning of the model.
    static TaviBody build(const ResourceIndex& index, const std::vector<BodyPart>& parts,
                          const std::filesystem::path& path, uint32_t category);

    void assign(TaviBody&& other) noexcept;
    // Appends the model's parts, binding them to the body's bones by name; its materials
    // where the body has none of the name; its warnings prefixed "<model name>: ".
    void attachModel(ObjectModel model);

    // Where the body stands: its explicit placement when set, else its position turned
    // by its facing about z.
    Xform xform() const;
    simd_float4x4 placementMatrix() const;

    // The animation of that name through the body's cache; AnimationNotFound when no
    // package holds it.
    std::shared_ptr<const Animation> animation(const ResourceIndex& resources, std::string_view name);
    // A start of the animation on the request's track at the time.
    void queueTimedEvent(double time, std::shared_ptr<const Animation> animation, const TrackRequest& request);
    // An end of the track with that fade (s) at the time.
    void queueTimedValue(double time, int track, float fade);
    // Applies the queued starts and ends at or before now, oldest first.
    void advanceAnimation(double now);
    // Poses the bones at the time: queued events applied, the animator's pose through the
    // hook, model-space and world bones.
    void update(double time);
    void update(double time, const PoseHook& hook);
    // A bone's world transform sampled at an animation time; none without the bone.
    std::optional<Xform> boneTransformAt(std::string_view bone, double time) const;
    const Skeleton& skeleton() const { return skeleton_; }
    // The model-space bones of the last update (the rest pose before the first).
    const std::vector<Xform>& modelBones() const { return modelBones_; }

    std::string skeletonName;
    std::vector<Bone> bones;
    ObjectModel model;
    std::vector<std::vector<int32_t>> partBoneMaps;
    std::vector<int32_t> partAttachBones;
    std::vector<Xform> restXforms;  // model space

    float x = 0, y = 0, z = 0;
    float facing = 0;  // radians about z
    bool explicitPlacement = false;
    Xform placement;
    std::vector<Xform> worldBones;
    Animator animator;

private:
    struct Timed {
        double time = 0;
        std::shared_ptr<const Animation> animation;  // null for an end
        TrackRequest request;
        int track = -1;
        float fade = 0;
    };
    std::vector<Timed> timed_;  // by time, the order of queueing among equals
    std::vector<std::pair<std::string, std::shared_ptr<const Animation>>> animations_;
    Skeleton skeleton_;  // the bones, for sampling
    std::vector<Xform> localPose_;
    std::vector<Xform> modelBones_;
};

// The body's model posed: each part's positions and normals skinned to the model-space
// bones (one a body bone). `copy` is a copy of body.model; only its positions and normals
// are written, so a frame allocates nothing.
void skinBodyModel(const TaviBody& body, std::span<const Xform> modelBones, ObjectModel& copy);

// A copy of the model posed by local transforms, one a bone of its skeleton; the model
// itself when it has no skeleton or the pose another count.
ObjectModel instantiateModel(const ObjectModel& model, std::span<const Xform> pose);

// A body without a character package: the adult skeleton, the named body and hair parts,
// the code's shared face model in the tone with up to two overlay textures.
struct NamedBodySpec {
    std::string code;      // age/gender code, e.g. "af"
    std::string bodyName;  // the body part's "name"
    std::string hairName;  // empty for none
    int32_t skinTone = 1;
    std::string overlayTexture1;
    std::string overlayTexture2;
};
// FormatError "auskel_cres not found"; a part missing from the list is a warning; errors
// loading a found part or the face pass.
TaviBody buildNamedBody(const ResourceIndex& index, const std::vector<BodyPart>& parts, const NamedBodySpec& spec);

}  // namespace qvt
