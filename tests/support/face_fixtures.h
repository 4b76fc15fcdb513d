// Face fixtures for tests, seeds, benchmarks and the demo: a generated set of face parts
// (neutral faces a life stage and gender with their low-detail meshes, an archetype head,
// two region archetypes, region and seam masks, two modifiers, eyes and brows with their
// textures, the face blend data) over one grid of texture coordinates, made by the
// project's writers. Every face mesh wraps the head at the height of the demo Tavi's.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "scene/face_blend_data.h"
#include "scene/face_meshes.h"
#include "scene/part_catalog.h"
#include "tests/support/package_builder.h"
#include "tests/support/scene_fixtures.h"

namespace qvt::test {

struct FaceSetSpec {
    size_t columns = 14, rows = 10;  // vertices of every face mesh: columns × rows
    std::vector<uint32_t> ages = {0x08, 0x10};
    std::vector<uint32_t> genders = {1};
    bool lowDetail = true;  // a LOD15 mesh beside each neutral face
};

// Families (lower-case GUID texts, none of the numbered form).
inline constexpr const char* kFaceArchetypeFamily = "0de0fa00-1111-4a00-8000-000000000001";
inline constexpr const char* kNoseArchetypeFamily = "0de0fa00-1111-4a00-8000-000000000002";
inline constexpr const char* kJawArchetypeFamily = "0de0fa00-1111-4a00-8000-000000000003";
inline constexpr const char* kEyeModifierFamily = "0de0fa00-1111-4a00-8000-000000000011";
inline constexpr const char* kMouthModifierFamily = "0de0fa00-1111-4a00-8000-000000000012";
inline constexpr const char* kDemoEyesFamily = "0de0fa00-1111-4a00-8000-000000000021";
inline constexpr const char* kDemoBrowsFamily = "0de0fa00-1111-4a00-8000-000000000022";
inline constexpr const char* kDemoEyesName = "uuface_eye_dkbrown";
inline constexpr uint32_t kFacePartGroup = 0x7F0B0D1F;

// "<age/gender code>face_neutral", the neutral face part's name and its model's stem.
std::string neutralFaceName(uint32_t age, uint32_t gender);
std::vector<PackageResource> faceSetResources(const FaceSetSpec& spec = {});
// The resource of the face blend data in its stored layout.
PackageResource faceBlendDataResource(const morv::FaceBlendData& data);

// A face mesh: "<stem>_shpe" -> "<stem>_gmnd" -> the GMDC `gmdc` of the mesh (its colours'
// fourth bytes the mask weights).
std::vector<PackageResource> faceMeshResources(const std::string& stem, const std::string& gmdc, const MeshData& mesh);
// A catalogue part of the list type (a property set and its 3IDR in kFacePartGroup) whose
// "shapekeyidx" selects the shape of stem.
std::vector<PackageResource> facePartResources(uint32_t type, uint32_t instance, std::vector<std::pair<std::string, std::string>> fields,
                                               const std::string& stem);

// A game in memory with its part catalogue and a face builder over both.
struct FaceGame {
    MemoryIndex memory;
    morv::PartCatalog catalog;
    morv::FaceBuilder builder;

    explicit FaceGame(const std::vector<PackageResource>& resources)
        : memory(resources), catalog(morv::loadPartCatalog(*memory.index)), builder(*memory.index, catalog) {}
    const ResourceIndex& index() const { return *memory.index; }
};

}  // namespace qvt::test
