// Body fixtures for tests, seeds, benchmarks and the demo: body parts (a VXPS and the 3IDR
// of its key), skinned part models, the Tavi skeleton, Tavi materials, plain textures and
// a character package's AGED and 3IDR of instance 1, all by the project's writers.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "res/resource_key.h"
#include "scene/mesh_data.h"
#include "tests/support/package_builder.h"
#include "tests/support/scene_fixtures.h"

namespace qvt::test {

// Fields of a property set, every value as text.
using Fields = std::vector<std::pair<std::string, std::string>>;

// The VXPS (binary property set of the fields) and its 3IDR (version 2) under one group,
// instance and instance-high.
std::vector<PackageResource> bodyPartResources(uint32_t group, uint32_t instance, const Fields& fields,
                                               const std::vector<ResourceKey>& keys, uint32_t instanceHigh = 0);
// The AGED and 3IDR of instance 1 of a character package, group 0xFFFFFFFF.
std::vector<PackageResource> agedResources(const Fields& fields, const std::vector<ResourceKey>& keys);

// Bones a Tavi skeleton names: root, pelvis, spine0, spine1, spine2, neck, head, the hands
// and the feet, each a little above its parent.
std::vector<BoneSpec> taviBones();
inline constexpr const char* kTaviBoneNames[] = {"root_trans", "pelvis", "spine0", "spine1", "spine2", "neck",
                                                 "head",       "l_hand", "r_hand", "l_foot", "r_foot"};

// A mesh whose vertices each follow up to four bones of its model's skeleton.
struct SkinnedMesh {
    MeshData mesh;
    std::vector<std::array<uint8_t, 4>> slots;  // 255 none
    std::vector<std::array<float, 3>> weights;  // of the first three slots; empty: no weights
};
// modelResources with the bone elements of each mesh.
std::vector<PackageResource> skinnedModelResources(std::string_view name, const std::vector<SkinnedMesh>& meshes,
                                                   const std::vector<std::string>& materials,
                                                   const std::vector<BoneSpec>& bones);
// A box of `vertices` corners' worth of a strip from z0 to z1 around the axis, each vertex
// following the bone whose band it lies in (the bands' bones of the skeleton, bottom up).
SkinnedMesh bandedMesh(std::string name, size_t vertices, float z0, float z1, const std::vector<uint8_t>& bandBones);

// A TXMT of that type whose base texture is `texture` (omitted when empty).
PackageResource taviMaterial(std::string_view name, std::string_view type, std::string_view texture,
                             const Fields& extra = {});
// A TXTR named <name>_txtr of one colour, RGBA8, one level.
PackageResource plainTexture(std::string_view name, int width, int height, std::array<uint8_t, 4> rgba);

}  // namespace qvt::test

namespace qvt::test {

// A small game of Tavi parts: the skeleton "auskel", a skinned body, a hair (a "hair" mesh
// of a standard material and a "hairline" of the skin) and a face, each a part of group
// kTaviPartGroup with a "TaviSkin" material; the tone-1 body and face textures; the adult
// idle. `vertices` sizes each mesh.
inline constexpr uint32_t kTaviPartGroup = 0x7F0B0D1E;
inline constexpr uint32_t kTaviBodyPart = 1, kTaviHairPart = 2, kTaviFacePart = 3;
inline constexpr const char* kAdultIdle = "a-idle-neutral-armsSide-wtC-breatheLoop";
std::vector<PackageResource> taviPartResources(size_t vertices = 96);
// The AGED (adult female of tone 1 on "auskel", category 1 dressed in the body, hair and
// face parts) and its 3IDR; `extra` fields are added.
std::vector<PackageResource> taviCharacterResources(const Fields& extra = {});
ResourceKey taviPartKey(uint32_t instance);

}  // namespace qvt::test
