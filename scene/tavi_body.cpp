/*
 * Assembles a body from a skeleton and part models, then animates and skins it. build and
 * buildNamedBody load the parts and hand them to attachModel, which translates their bone indices
 * into the body's by bone name and keeps the results in lists parallel to model.parts. update runs
 * due events, poses the bones, applies the hook and derives model and world transforms.
 * skinBodyModel then writes vertices into a separate copy, reading the untouched rest mesh in
 * model, so poses do not pile up from frame to frame.
 */
#include "scene/tavi_body.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <map>

#include "res/byte_reader.h"
#include "res/dbpf_package.h"
#include "res/hex_string.h"
#include "res/resource_index.h"
#include "res/resource_writers.h"
#include "res/text_config.h"
#include "scene/aged_data.h"
#include "scene/character_materials.h"
#include "scene/matrix.h"
#include "scene/part_catalog.h"
#include "scene/part_models.h"
#include "scene/rcol.h"

namespace qvt {
namespace {

constexpr uint8_t kNoSlot = 255;

// Throws when the name has no CRES, but a CRES without transform nodes gives a skeleton with no
// bones.
Skeleton skeletonNamed(const ResourceIndex& index, const std::string& name) {
    const std::string cres = name + "_cres";
    const std::optional<ResourceRef> ref = index.findByName(cres, type::CRES);
    if (!ref) throw FormatError(cres + " not found");
    const std::vector<uint8_t> bytes = index.readEntry(*ref);
    const std::shared_ptr<const Skeleton> skeleton = skeletonFromCres(parseRcol(bytes), false);
    if (!skeleton) return Skeleton{name, {}};
    return *skeleton;
}

// Every part of the model whose material is a "TaviSkin" shows the skin texture.
void showSkin(ObjectModel& model, const std::string& skinTexture, bool hair) {
    for (MeshPart& part : model.parts) {
        const auto it = model.materials.find(part.materialName);
        if (it == model.materials.end() || it->second.type != "TaviSkin") continue;
        part.baseTextureOverride = skinTexture;
        part.hair = hair;
    }
}

// A rotation and translation as a 3 by 4 matrix, rows first.
struct Affine {
    float m[3][4];
    static Affine of(const Xform& x) {
        // Expects a unit quaternion; another length would distort the result. A quarter turn about
        // z, (0, 0, 0.7071, 0.7071), has zz and wz 0.5, giving rows (0, -1, 0) and (1, 0, 0),
        // which take (1, 0, 0) to (0, 1, 0).
        const Quat& q = x.rotation;
        const float xx = q.x * q.x, yy = q.y * q.y, zz = q.z * q.z;
        const float xy = q.x * q.y, xz = q.x * q.z, yz = q.y * q.z;
        const float wx = q.w * q.x, wy = q.w * q.y, wz = q.w * q.z;
        return {{{1 - 2 * (yy + zz), 2 * (xy - wz), 2 * (xz + wy), x.translation.x},
                 {2 * (xy + wz), 1 - 2 * (xx + zz), 2 * (yz - wx), x.translation.y},
                 {2 * (xz - wy), 2 * (yz + wx), 1 - 2 * (xx + yy), x.translation.z}}};
    }
    simd_float3 point(const simd_float3& v) const {
        return {m[0][0] * v.x + m[0][1] * v.y + m[0][2] * v.z + m[0][3],
                m[1][0] * v.x + m[1][1] * v.y + m[1][2] * v.z + m[1][3],
                m[2][0] * v.x + m[2][1] * v.y + m[2][2] * v.z + m[2][3]};
    }
    simd_float3 vector(const simd_float3& v) const {
        // A direction has no position, so the translation column is left out.
        return {m[0][0] * v.x + m[0][1] * v.y + m[0][2] * v.z, m[1][0] * v.x + m[1][1] * v.y + m[1][2] * v.z,
                m[2][0] * v.x + m[2][1] * v.y + m[2][2] * v.z};
    }
};

inline simd_float3 unit(const simd_float3& v, const simd_float3& fallback) {
    const float squared = v.x * v.x + v.y * v.y + v.z * v.z;
    if (!(squared > 0)) return fallback;
    const float inverse = 1.0f / std::sqrt(squared);
    return {v.x * inverse, v.y * inverse, v.z * inverse};
}

inline void addScaled(simd_float3& sum, const simd_float3& v, float w) {
    sum.x += w * v.x;
    sum.y += w * v.y;
    sum.z += w * v.z;
}

// One part's vertices skinned by the per-bone matrices (null where a bone is not posed).
void skinPart(const MeshPart& source, std::span<const int32_t> boneMap, int32_t attach,
              const std::vector<Affine>& skin, MeshPart& target) {
    // A part without weights moves rigidly with its attach bone, or is copied unmoved when it has
    // none. A weighted vertex follows its one usable bone, or a weighted sum over several, and
    // stays at rest with none. The target's arrays must already have their size, since nothing is
    // resized here.
    const std::vector<simd_float3>& positions = source.mesh.positions;
    const std::vector<simd_float3>& normals = source.mesh.normals;
    std::vector<simd_float3>& outPositions = target.mesh.positions;
    std::vector<simd_float3>& outNormals = target.mesh.normals;
    const size_t n = std::min(positions.size(), outPositions.size());
    const size_t nn = std::min({normals.size(), outNormals.size(), n});
    // From a part's slot to a body bone in two steps: the slot indexes boneMap, and the entry
    // there indexes skin. A slot of 255, a slot past the map, a bone the body lacks (-1) or one
    // without a matrix all give -1.
    const auto bodyBone = [&](uint8_t slot) -> int32_t {
        if (slot == kNoSlot || slot >= boneMap.size()) return -1;
        const int32_t b = boneMap[slot];
        return b >= 0 && static_cast<size_t>(b) < skin.size() ? b : -1;
    };
    if (source.boneWeights.empty()) {
        if (attach < 0 || static_cast<size_t>(attach) >= skin.size()) {
            std::copy_n(positions.begin(), n, outPositions.begin());
            std::copy_n(normals.begin(), nn, outNormals.begin());
            return;
        }
        const Affine& a = skin[static_cast<size_t>(attach)];
        for (size_t v = 0; v < n; ++v) outPositions[v] = a.point(positions[v]);
        for (size_t v = 0; v < nn; ++v) outNormals[v] = a.vector(normals[v]);
        return;
    }
    const size_t weighted = std::min({n, source.boneSlots.size(), source.boneWeights.size()});
    for (size_t v = 0; v < n; ++v) {
        int used = 0;
        int32_t bonesOf[4];
        float weightsOf[4];
        if (v < weighted) {
            const auto& slots = source.boneSlots[v];
            const auto& weights = source.boneWeights[v];
            for (int k = 0; k < 4; ++k) {
                const int32_t b = bodyBone(slots[k]);
                if (b < 0 || weights[k] == 0) continue;
                bonesOf[used] = b;
                weightsOf[used++] = weights[k];
            }
        }
        if (used == 0) {
            outPositions[v] = positions[v];
            if (v < nn) outNormals[v] = normals[v];
            continue;
        }
        if (used == 1) {
            // One bone: a rotation keeps the normal's length.
            const Affine& a = skin[static_cast<size_t>(bonesOf[0])];
            simd_float3 p{};
            addScaled(p, a.point(positions[v]), weightsOf[0]);
            outPositions[v] = p;
            if (v < nn) outNormals[v] = a.vector(normals[v]);
            continue;
        }
        simd_float3 p{}, d{};
        for (int k = 0; k < used; ++k) {
            const Affine& a = skin[static_cast<size_t>(bonesOf[k])];
            addScaled(p, a.point(positions[v]), weightsOf[k]);
            if (v < nn) addScaled(d, a.vector(normals[v]), weightsOf[k]);
        }
        outPositions[v] = p;
        // Blending shortens normals: two at right angles, weighted 0.5 each, sum to length 0.707.
        // The result is brought back to length 1, or the rest normal is taken when the sum cancels
        // out.
        if (v < nn) outNormals[v] = unit(d, normals[v]);
    }
}

// The inverse rest transform takes a vertex from model space into the bone's own space, and the
// posed one takes it back out. A bone still at rest therefore gives the identity, up to rounding.
std::vector<Affine> skinMatrices(std::span<const Xform> posed, std::span<const Xform> rest) {
    std::vector<Affine> out(std::min(posed.size(), rest.size()));
    for (size_t b = 0; b < out.size(); ++b) out[b] = Affine::of(Xform::compose(posed[b], Xform::inverse(rest[b])));
    return out;
}

void modelSpace(const std::vector<Bone>& bones, std::span<const Xform> local, std::vector<Xform>& out) {
    out.resize(bones.size());
    for (size_t i = 0; i < bones.size(); ++i) {
        const Xform& l = i < local.size() ? local[i] : bones[i].rest;
        const int parent = bones[i].parent;
        // One forward pass is enough when parents come before children. A parent index at or after
        // the bone is ignored and the bone is treated as a root, so an entry not yet computed is
        // never read.
        out[i] = parent >= 0 && static_cast<size_t>(parent) < i ? Xform::compose(out[static_cast<size_t>(parent)], l) : l;
    }
}

}  // namespace

TaviBody::TaviBody(Skeleton skeleton) {
    // Name and bones are copied before the skeleton is moved from; the order matters. The bones
    // start at rest, so there are usable transforms before the first update.
    skeletonName = skeleton.name;
    bones = skeleton.bones;
    skeleton_ = std::move(skeleton);
    modelSpace(bones, {}, restXforms);
    modelBones_ = restXforms;
}

TaviBody::TaviBody(TaviBody&& other) noexcept { assign(std::move(other)); }

TaviBody& TaviBody::operator=(TaviBody&& other) noexcept {
    assign(std::move(other));
    return *this;
}

TaviBody::~TaviBody() = default;

// Both move operations go through here, so a new member has to be moved here, and cleared in the
// source if it owns data.
void TaviBody::assign(TaviBody&& other) noexcept {
    if (this == &other) return;
    skeletonName = std::move(other.skeletonName);
    bones = std::move(other.bones);
    model = std::move(other.model);
    partBoneMaps = std::move(other.partBoneMaps);
    partAttachBones = std::move(other.partAttachBones);
    restXforms = std::move(other.restXforms);
    x = other.x;
    y = other.y;
    z = other.z;
    facing = other.facing;
    explicitPlacement = other.explicitPlacement;
    placement = other.placement;
    worldBones = std::move(other.worldBones);
    animator = std::move(other.animator);
    timed_ = std::move(other.timed_);
    animations_ = std::move(other.animations_);
    skeleton_ = std::move(other.skeleton_);
    localPose_ = std::move(other.localPose_);
    modelBones_ = std::move(other.modelBones_);
    // A moved-from container is valid but its contents are unspecified; clearing leaves the source
    // as a body with no bones and no parts.
    other.skeletonName.clear();
    other.bones.clear();
    other.model = {};
    other.partBoneMaps.clear();
    other.partAttachBones.clear();
    other.restXforms.clear();
    other.worldBones.clear();
    other.animator = {};
    other.timed_.clear();
    other.animations_.clear();
    other.skeleton_ = {};
    other.localPose_.clear();
    other.modelBones_.clear();
}

void TaviBody::attachModel(ObjectModel source) {
    // map[i] is the body's bone for bone i of the source skeleton. If the source has root and arm
    // and the body has only arm, at 5, the map is -1, 5, and a vertex in slot 1 follows body bone
    // 5. Without a source skeleton the map is empty and no slot resolves.
    std::vector<int32_t> map;
    if (source.skeleton) {
        map.reserve(source.skeleton->bones.size());
        for (const Bone& bone : source.skeleton->bones) map.push_back(skeleton_.boneIndex(bone.name));
    }
    for (MeshPart& part : source.parts) {
        int32_t attach = -1;
        if (part.boneWeights.empty() && part.attachBone >= 0 && static_cast<size_t>(part.attachBone) < map.size())
            attach = map[static_cast<size_t>(part.attachBone)];
        // These two lists and model.parts grow together, so one index means the same part in all
        // three.
        partBoneMaps.push_back(map);
        partAttachBones.push_back(attach);
        model.parts.push_back(std::move(part));
    }
    if (restXforms.size() != bones.size()) modelSpace(bones, {}, restXforms);
    // emplace keeps a material already present, so on a name clash the part attached first decides
    // for both.
    for (auto& [name, material] : source.materials) model.materials.emplace(name, std::move(material));
    for (const std::string& warning : source.warnings) model.warnings.push_back(source.name + ": " + warning);
}

TaviBody TaviBody::build(const ResourceIndex& index, const std::vector<BodyPart>& parts,
                         const std::filesystem::path& path, uint32_t category) {
    // Failing to open the package or to find its skeleton throws out of this function. In the two
    // part loops further down, a part that fails to load only adds a warning and the body goes on
    // without it.
    const ResourceIndex local(std::vector<std::filesystem::path>{path}, &index);
    DbpfPackage package(path);
    const AgedData aged = skeletonKeyFor(package);

    TaviBody body(skeletonNamed(local, aged.skeletonName));
    const std::string stem = path.stem().string();
    body.model.name = stem;
    const std::string skinTexture =
        aged.ageGenderCode(true) + "bodynaked-nude-s" + std::to_string(aged.skinTone) + "_txtr";

    std::map<uint32_t, BodyPart> own;
    for (const DbpfEntry& entry : package.entries()) {
        // Parts are keyed by instance alone and the first that reads successfully wins; an entry
        // that throws a FormatError is not recorded, so a later one with the same instance can
        // still fill its place.
        if (entry.type != body_type::VXPS || own.count(entry.instance) != 0) continue;
        try {
            BodyPart part;
            part.key = entry.key();
            part.properties = readPropertySet(package.read(entry));
            if (const auto keys = findPackageEntry(package, body_type::IDR3, entry.instance)) part.keys = read3idr(*keys);
            own.emplace(entry.instance, std::move(part));
        } catch (const FormatError&) {
        }
    }

    std::map<std::string, std::string> materials;
    for (const ResourceRef& ref : local.entriesOfType(type::TXMT)) {
        try {
            const std::string name = scenegraphResourceName(local, ref.entry->key());
            if (name.empty()) continue;
            materials.emplace(materialKey(name), withoutTxmt(name));
        } catch (const FormatError&) {
        }
    }
    // Holds pointers to the three locals, which must stay alive through both loops below.
    const CharacterMaterialContext context{&materials, &local, &aged};

    for (const auto& [slot, k] : aged.dressMap(category)) {
        const BodyPart* part = nullptr;
        // Group 0xFFFFFFFF selects a part of the package itself, looked up by instance; other
        // groups are searched for in the given parts by type, group and instance.
        if (k.group == 0xFFFFFFFF) {
            if (const auto it = own.find(k.instance); it != own.end()) part = &it->second;
        } else {
            for (const BodyPart& p : parts) {
                if (p.key.type == k.type && p.key.group == k.group && p.key.instance == k.instance) {
                    part = &p;
                    break;
                }
            }
        }
        if (!part) {
            body.model.warnings.push_back("part " + hexString(k.group) + ":" + hexString(k.instance) + " (" +
                                          std::to_string(slot) + ") not found");
            continue;
        }
        try {
            ObjectModel model = loadPartModel(local, *part);
            if (slot == kSlotFace) {
                applyCharacterMaterials(context, model, *part);
            } else {
                if (slot == kSlotHair) markHairMaterials(model);
                showSkin(model, skinTexture, slot == kSlotHair);
            }
            body.attachModel(std::move(model));
        } catch (const std::exception& e) {
            body.model.warnings.push_back(property_set::name(part->properties) + ": " + e.what());
        }
    }

    for (const ResourceKey& k : aged.faceOverlays(category)) {
        // Overlays are taken only from the package itself. One that is not found is passed over
        // without a warning, unlike a dress part, and they are attached after the dress parts.
        if (k.group != 0xFFFFFFFF) continue;
        const auto it = own.find(k.instance);
        if (it == own.end()) continue;
        try {
            ObjectModel model = loadPartModel(local, it->second);
            applyCharacterMaterials(context, model, it->second);
            body.attachModel(std::move(model));
        } catch (const std::exception& e) {
            body.model.warnings.push_back("face overlay " + hexString(k.instance) + ": " + e.what());
        }
    }
    body.model.name = stem;
    return body;
}

Xform TaviBody::xform() const {
    if (explicitPlacement) return placement;
    // Facing is in radians about z, and a quaternion takes the half angle: a facing of pi gives
    // (0, 0, 1, 0).
    return {{0, 0, std::sin(facing / 2), std::cos(facing / 2)}, {x, y, z}};
}

simd_float4x4 TaviBody::placementMatrix() const {
    const Xform at = xform();
    return qvt::placementMatrix(at.rotation, at.translation);
}

std::shared_ptr<const Animation> TaviBody::animation(const ResourceIndex& resources, std::string_view name) {
    // The lower-cased resource name is the key, so spellings that differ in case share an entry. A
    // null result is kept as well and not searched for again. The index is not part of the key.
    const std::string key = toLower(animationResourceName(name));
    for (const auto& [cached, animation] : animations_)
        if (cached == key) return animation;
    std::shared_ptr<const Animation> found = findAnimation(resources, name);
    animations_.emplace_back(key, found);
    return found;
}

void TaviBody::queueTimedEvent(double time, std::shared_ptr<const Animation> animation, const TrackRequest& request) {
    // upper_bound puts an event after those of equal time, so the list stays sorted and ties run
    // in the order they were queued.
    const auto at = std::upper_bound(timed_.begin(), timed_.end(), time,
                                     [](double t, const Timed& e) { return t < e.time; });
    timed_.insert(at, Timed{time, std::move(animation), request, request.track, request.fade});
}

void TaviBody::queueTimedValue(double time, int track, float fade) {
    const auto at = std::upper_bound(timed_.begin(), timed_.end(), time,
                                     [](double t, const Timed& e) { return t < e.time; });
    timed_.insert(at, Timed{time, nullptr, {}, track, fade});
}

void TaviBody::advanceAnimation(double now) {
    size_t done = 0;
    // The list is sorted, so the scan stops at the first event still to come. Each is started or
    // ended at its own time, not at now, so a late frame does not shift it. With 100, 200, 200,
    // 300 queued and now 200, three run and are erased.
    for (; done < timed_.size() && timed_[done].time <= now; ++done) {
        Timed& e = timed_[done];
        if (e.animation) animator.start(e.time, std::move(e.animation), e.request);
        else animator.end(e.time, e.track, e.fade);
    }
    timed_.erase(timed_.begin(), timed_.begin() + static_cast<std::ptrdiff_t>(done));
}

void TaviBody::update(double time) { update(time, PoseHook{}); }

void TaviBody::update(double time, const PoseHook& hook) {
    // Events come first so that those due now are in this pose. The hook changes local transforms
    // before modelSpace runs, and so its change to a bone carries on to the bones below it.
    advanceAnimation(time);
    animator.prune(time);
    animator.pose(skeleton_, time, localPose_);
    if (hook) hook(localPose_, time);
    modelSpace(bones, localPose_, modelBones_);
    const Xform at = xform();
    worldBones.resize(modelBones_.size());
    for (size_t i = 0; i < modelBones_.size(); ++i) worldBones[i] = Xform::compose(at, modelBones_[i]);
}

std::optional<Xform> TaviBody::boneTransformAt(std::string_view bone, double time) const {
    // Works on local vectors and leaves the body's stored pose unchanged. Queued events and the
    // hook play no part, so the result can differ from worldBones for the same time. The body's
    // present placement is used whatever the time.
    const int b = skeleton_.boneIndex(bone);
    if (b < 0) return std::nullopt;
    std::vector<Xform> local, modelBones;
    animator.pose(skeleton_, time, local);
    modelSpace(bones, local, modelBones);
    return Xform::compose(xform(), modelBones[static_cast<size_t>(b)]);
}

void skinBodyModel(const TaviBody& body, std::span<const Xform> modelBones, ObjectModel& copy) {
    thread_local std::vector<Affine> skin;
    skin.resize(std::min(modelBones.size(), body.restXforms.size()));
    for (size_t b = 0; b < skin.size(); ++b)
        skin[b] = Affine::of(Xform::compose(modelBones[b], Xform::inverse(body.restXforms[b])));
    // Parts are paired by index, so copy must come from this body's model and keep its order.
    const size_t parts = std::min(body.model.parts.size(), copy.parts.size());
    for (size_t i = 0; i < parts; ++i) {
        const std::span<const int32_t> map =
            i < body.partBoneMaps.size() ? std::span<const int32_t>(body.partBoneMaps[i]) : std::span<const int32_t>();
        const int32_t attach = i < body.partAttachBones.size() ? body.partAttachBones[i] : -1;
        skinPart(body.model.parts[i], map, attach, skin, copy.parts[i]);
    }
}

ObjectModel instantiateModel(const ObjectModel& model, std::span<const Xform> pose) {
    ObjectModel copy = model;
    // Without a skeleton, or with a pose of another length, the copy is returned unposed.
    if (!model.skeleton || pose.size() != model.skeleton->bones.size()) return copy;
    const std::vector<Bone>& bones = model.skeleton->bones;
    std::vector<Xform> rest, posed;
    modelSpace(bones, {}, rest);
    modelSpace(bones, pose, posed);
    const std::vector<Affine> skin = skinMatrices(posed, rest);
    std::vector<int32_t> identity(bones.size());
    for (size_t b = 0; b < identity.size(); ++b) identity[b] = static_cast<int32_t>(b);
    for (size_t i = 0; i < model.parts.size(); ++i) {
        const MeshPart& part = model.parts[i];
        const int32_t attach = part.boneWeights.empty() ? part.attachBone : -1;
        skinPart(part, identity, attach, skin, copy.parts[i]);
    }
    return copy;
}

TaviBody buildNamedBody(const ResourceIndex& index, const std::vector<BodyPart>& parts, const NamedBodySpec& spec) {
    // Parts that are not found by name add a warning, but an exception from loading is not caught
    // here, unlike in build.
    TaviBody body(skeletonNamed(index, "auskel"));
    const std::string tone = "s" + std::to_string(spec.skinTone);
    const std::string skinTexture = spec.code + "bodynaked-nude-" + tone + "_txtr";

    if (const BodyPart* part = morv::findPartByName(parts, spec.bodyName)) {
        ObjectModel model = loadPartModel(index, *part);
        for (MeshPart& mesh : model.parts) {
            const auto it = model.materials.find(mesh.materialName);
            if (it != model.materials.end() && it->second.type == "TaviSkin") mesh.baseTextureOverride = skinTexture;
        }
        body.attachModel(std::move(model));
    } else {
        body.model.warnings.push_back("body part not found: " + spec.bodyName);
    }

    ObjectModel face = loadObjectModel(index, spec.code + "Face", {{"face", spec.code + "face_" + tone}});
    for (MeshPart& mesh : face.parts) {
        if (!spec.overlayTexture1.empty()) mesh.compositeTextures.push_back(spec.overlayTexture1 + "_txtr");
        if (!spec.overlayTexture2.empty()) mesh.compositeTextures.push_back(spec.overlayTexture2 + "_txtr");
    }
    body.attachModel(std::move(face));

    if (!spec.hairName.empty()) {
        if (const BodyPart* part = morv::findPartByName(parts, spec.hairName)) {
            ObjectModel model = loadPartModel(index, *part);
            markHairMaterials(model);
            showSkin(model, skinTexture, true);
            body.attachModel(std::move(model));
        } else {
            body.model.warnings.push_back("hair part not found: " + spec.hairName);
        }
    }
    body.model.name = spec.bodyName;
    return body;
}

}  // namespace qvt
