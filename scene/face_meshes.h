// Face meshes: the GMDC meshes all face work compares vertex by vertex (neutral faces,
// archetype heads, region and seam masks, modifier shapes), loaded once per FaceBuilder and
// reached from face parts of the catalogue; and the rule that matches two meshes' vertices:
// the same texture coordinate to the nearest 1/4096, and among those the nearest one.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "res/resource_index.h"
#include "scene/geometry.h"
#include "scene/part_catalog.h"
#include "scene/vector_types.h"

namespace qvt::morv {

struct FaceBlendData;

// (lround(u × 4096) << 32) | lround(v × 4096) as u32, in double precision, the shift on
// 64 unsigned bits.
int64_t uvKey(float u, float v);

struct FaceMesh {
    std::string name;  // the GMDC resource name
    std::vector<simd_float3> positions;
    std::vector<simd_float2> uvs;
    std::vector<float> weights;  // the colour's fourth byte / 255; 0 without a colour
    // Every vertex under its UV key, equal keys in insertion order.
    std::unordered_map<int64_t, std::vector<int32_t>> byUv;
    std::vector<uint8_t> resourceBytes;  // the GMDC as read
    int64_t blockOffset = 0;  // of the cGeometryDataContainer body in resourceBytes
    GeometryDataContainer geometry;

    // Among the vertices under uvKey(u, v), the nearest to p (the first on ties); -1 when
    // none has that key.
    int32_t nearestWithUv(float u, float v, simd_float3 p) const;
};

// The face service: the index and catalogue every face resource comes from, the meshes
// loaded so far and the blend data. One owner's thread; pointers to its meshes live as
// long as it does.
class FaceBuilder {
public:
    FaceBuilder(const ResourceIndex& index, const PartCatalog& catalog);
    ~FaceBuilder();
    FaceBuilder(const FaceBuilder&) = delete;
    FaceBuilder& operator=(const FaceBuilder&) = delete;

    const ResourceIndex& index() const { return *index_; }
    const PartCatalog& catalog() const { return *catalog_; }

    // The GMDC of that resource name, loaded on first use. FormatError "face mesh <name>
    // not found", "<name>: no cGeometryDataContainer" and the readers' errors; a failure is
    // tried again by a later call.
    const FaceMesh* loadFaceMesh(const std::string& name);
    // The mesh a face part's shape leads to; null when it leads to none. The low-detail
    // mesh is the full one's name with "LOD15" before its "_dvlocator_gmdc"; a failure to
    // load it is reported once under "face mesh (low detail)" and gives null.
    const FaceMesh* faceMeshForPart(const BodyPart& part, bool lowDetail);
    // The first face archetype (list 2) of the family that fits the age and gender, or null.
    const BodyPart* archetypeByFamily(std::string_view family, uint32_t age, uint32_t gender) const;
    // The face package's blend data, read on first use; empty without it (a damaged one is
    // reported once under "face blend data").
    const FaceBlendData& blendData();

private:
    const FaceMesh* meshOfShape(const ResourceKey& shapeKey, bool lowDetail);

    const ResourceIndex* index_;
    const PartCatalog* catalog_;
    std::unique_ptr<FaceBlendData> blendData_;
    std::map<std::string, std::unique_ptr<FaceMesh>> meshes_;
    // What a shape key led to (null included), so a fit reads each shape once.
    std::map<std::array<uint32_t, 5>, const FaceMesh*> byShape_;  // key words, detail
};

// find(key), else the key with instance-high 0.
std::optional<ResourceRef> findWithoutHighId(const ResourceIndex& index, const ResourceKey& key);

}  // namespace qvt::morv
