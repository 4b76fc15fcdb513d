// Face inheritance: a child's face data blended from its parents' region by region, the
// regions chosen by genetics, then the height relations of region pairs corrected with the
// face blend data.
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "scene/face_meshes.h"
#include "scene/face_structure.h"
#include "scene/genetics.h"

namespace qvt::morv {

// The masks of one face key's entries: per region text, one weight an entry of the first
// parent's list, from the region's mask (list 4) at the entry's texture coordinate nearest
// to its neutral position.
class RegionMasks {
public:
    RegionMasks(FaceBuilder& builder, const std::vector<FaceVertexOffset>& entries,
                const std::vector<simd_float3>& neutral, uint32_t age, uint32_t gender);
    // Empty when the region has no mask that fits or no mesh; computed once a region text.
    const std::vector<float>& maskFor(const std::string& region);

private:
    FaceBuilder& builder_;
    const std::vector<FaceVertexOffset>& entries_;
    const std::vector<simd_float3>& neutral_;
    uint32_t age_, gender_;
    std::map<std::string, std::vector<float>> cache_;
};

// The child's displacements of one key as regions are laid in.
class RegionBlend {
public:
    RegionBlend(const std::map<std::string, bool>& takeFirst, const std::vector<simd_float3>& first,
                const std::vector<simd_float3>& second);
    // Each entry of weight 0.001 or more moves toward the region's parent by the weight.
    void applyRegion(const std::string& region, const std::vector<float>& weights);
    bool applied(const std::string& region) const;
    std::vector<simd_float3>& displacements() { return result_; }

private:
    const std::map<std::string, bool>& takeFirst_;  // lower-case region -> from the first parent
    const std::vector<simd_float3>& first_;
    const std::vector<simd_float3>& second_;
    std::vector<simd_float3> result_;
    std::set<std::string> applied_;
};

// The keys of the first parent that the second shares, in the first's order (version 3).
// The readers' errors of the masks and neutral faces pass.
FaceStructure blendFaceStructures(FaceBuilder& builder, const FaceStructure& first, const FaceStructure& second,
                                  const std::vector<genetics::RegionChoice>& choices);

}  // namespace qvt::morv
