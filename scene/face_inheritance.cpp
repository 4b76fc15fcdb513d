/*
 * Blends two parents' displacement lists into a child's, one face key at a time. For a key, the
 * second parent's entries are matched to the first's by texture coordinate and neutral positions
 * are looked up, because both masks and heights depend on them. RegionMasks then supplies weights
 * while RegionBlend mixes the chosen parent into one running result, in the order the blend data
 * lists its pairs. Each pair's height difference is measured on that running result, so a
 * correction made for one pair affects the pairs after it.
 */
#include "scene/face_inheritance.h"

#include <unordered_map>

#include "res/text_config.h"
#include "scene/face_blend_data.h"
#include "scene/part_filters.h"

namespace qvt::morv {
namespace {

// The mean of z of the entries whose weight is 0.9 or more; 0 without one.
float meanHeight(const std::vector<simd_float3>& result, const std::vector<simd_float3>& neutral,
                 const std::vector<float>& weights) {
    double sum = 0;
    size_t count = 0;
    for (size_t j = 0; j < result.size() && j < weights.size(); ++j) {
        // Written as a negated comparison so that a NaN weight is skipped too. neutral is indexed
        // without a check of its own and must be at least as long as result.
        if (!(weights[j] >= 0.9f)) continue;
        sum += static_cast<double>(result[j].z + neutral[j].z);
        ++count;
    }
    return count == 0 ? 0.0f : static_cast<float>(sum / static_cast<double>(count));
}

const FaceMesh* neutralMesh(FaceBuilder& builder, uint32_t age, uint32_t gender, bool lowDetail) {
    const BodyPart* part = firstGroup5PartForAgeGender(builder.catalog(), age, gender);
    if (!part) return nullptr;
    const FaceMesh* mesh = builder.faceMeshForPart(*part, lowDetail);
    // Without a low detail mesh the full one serves, since the lookup goes by texture coordinate
    // and not by vertex index.
    if (!mesh && lowDetail) mesh = builder.faceMeshForPart(*part, false);
    return mesh;
}

}  // namespace

// Keeps references, so entries and neutral must outlive this object. neutral must also be filled
// before the first maskFor, because the weights found with it are cached.
RegionMasks::RegionMasks(FaceBuilder& builder, const std::vector<FaceVertexOffset>& entries,
                         const std::vector<simd_float3>& neutral, uint32_t age, uint32_t gender)
    : builder_(builder), entries_(entries), neutral_(neutral), age_(age), gender_(gender) {}

const std::vector<float>& RegionMasks::maskFor(const std::string& region) {
    if (const auto it = cache_.find(region); it != cache_.end()) return it->second;
    // The entry is made before the search, so a region without a mask is remembered as empty and
    // not searched again. References into a std::map stay valid as it grows, which lets a caller
    // hold several masks at once.
    std::vector<float>& weights = cache_[region];
    const std::string wanted = toLower(region);
    const BodyPart* maskPart = nullptr;
    for (const BodyPart& part : builder_.catalog().list(part_list::FaceMasks)) {
        // There is no break, so when several parts fit, the last one in the list is used.
        if (toLower(property_set::name(part.properties)) == wanted && partMatchesAgeGender(part, age_, gender_))
            maskPart = &part;
    }
    const FaceMesh* mask = maskPart ? builder_.faceMeshForPart(*maskPart, false) : nullptr;
    if (!mask) return weights;
    weights.assign(entries_.size(), 0.0f);
    for (size_t j = 0; j < entries_.size(); ++j) {
        const int32_t k = mask->nearestWithUv(entries_[j].u, entries_[j].v, neutral_[j]);
        // An entry whose texture coordinate is not on the mask keeps weight 0 and is left alone by
        // the region.
        if (k >= 0) weights[j] = mask->weights[static_cast<size_t>(k)];
    }
    return weights;
}

RegionBlend::RegionBlend(const std::map<std::string, bool>& takeFirst, const std::vector<simd_float3>& first,
                         const std::vector<simd_float3>& second)
    : takeFirst_(takeFirst), first_(first), second_(second), result_(first.size()) {}

void RegionBlend::applyRegion(const std::string& region, const std::vector<float>& weights) {
    const std::string key = toLower(region);
    const auto it = takeFirst_.find(key);
    // A region that genetics made no choice for comes from the first parent.
    const std::vector<simd_float3>& source = it == takeFirst_.end() || it->second ? first_ : second_;
    for (size_t j = 0; j < result_.size() && j < weights.size(); ++j) {
        const float w = weights[j];
        if (!(w >= 0.001f)) continue;
        const simd_float3 r = result_[j], s = source[j];
        // Regions are mixed over what is already there, so their order matters. Starting from 0, a
        // source of 4 at weight 0.5 gives 2, and a second region with source 4 at weight 0.5 then
        // gives 3.
        result_[j] = {r.x * (1 - w) + s.x * w, r.y * (1 - w) + s.y * w, r.z * (1 - w) + s.z * w};
    }
    applied_.insert(key);
}

bool RegionBlend::applied(const std::string& region) const { return applied_.count(toLower(region)) != 0; }

FaceStructure blendFaceStructures(FaceBuilder& builder, const FaceStructure& first, const FaceStructure& second,
                                  const std::vector<genetics::RegionChoice>& choices) {
    std::map<std::string, bool> takeFirst;
    // When a region is listed twice, ignoring case, the later choice replaces the earlier one.
    for (const genetics::RegionChoice& choice : choices) takeFirst[toLower(choice.region)] = choice.fromSecondParent == 0;
    const FaceBlendData& blend = builder.blendData();
    FaceStructure result;

    for (const uint32_t key : first.keyOrder) {
        const std::vector<FaceVertexOffset>* a = first.listFor(key);
        const std::vector<FaceVertexOffset>* b = second.listFor(key);
        if (!a || !b) continue;
        const size_t n = a->size();
        const FaceKeyParts parts = decodeFaceKey(key);

        std::unordered_map<int64_t, size_t> secondByUv;
        // emplace keeps the first entry of a texture coordinate, so later duplicates in the second
        // parent's list are ignored.
        for (size_t j = 0; j < b->size(); ++j) secondByUv.emplace(uvKey((*b)[j].u, (*b)[j].v), j);
        std::vector<simd_float3> da(n), db(n), neutral(n);
        for (size_t j = 0; j < n; ++j) {
            const FaceVertexOffset& o = (*a)[j];
            da[j] = {o.dx, o.dy, o.dz};
            // Without a counterpart db stays zero, so the second parent counts as having the
            // neutral face at this entry.
            if (const auto it = secondByUv.find(uvKey(o.u, o.v)); it != secondByUv.end()) {
                const FaceVertexOffset& p = (*b)[it->second];
                db[j] = {p.dx, p.dy, p.dz};
            }
        }
        if (const FaceMesh* mesh = neutralMesh(builder, parts.age, parts.gender, parts.lowDetail)) {
            for (size_t j = 0; j < n; ++j) {
                // Where several vertices share the coordinate, the one nearest the origin is
                // taken. An entry without a match keeps a neutral position of zero.
                const int32_t k = mesh->nearestWithUv((*a)[j].u, (*a)[j].v, {0, 0, 0});
                if (k >= 0) neutral[j] = mesh->positions[static_cast<size_t>(k)];
            }
        }

        RegionMasks masks(builder, *a, neutral, parts.age, parts.gender);
        RegionBlend regions(takeFirst, da, db);
        // This refers to the live result, so the heights below include the regions and corrections
        // laid in so far.
        std::vector<simd_float3>& r = regions.displacements();
        for (const FaceBlendPair& pair : blend.pairs) {
            const std::vector<float>& h = masks.maskFor(pair.first);
            const std::vector<float>& j = masks.maskFor(pair.second);
            if (h.empty() || j.empty()) continue;
            // A region can occur in several pairs; laying it in again would blend over its
            // corrected heights.
            if (!regions.applied(pair.first)) regions.applyRegion(pair.first, h);
            if (!regions.applied(pair.second)) regions.applyRegion(pair.second, j);
            const float d = meanHeight(r, neutral, h) - meanHeight(r, neutral, j);
            const auto [minimum, maximum] = blend.rangeFor(key & 0xFF, (key >> 8) & 1, pair.first, pair.second);
            const std::string* correction = d < minimum ? &pair.below : d > maximum ? &pair.above : nullptr;
            if (!correction) continue;
            // The excess is signed. With a range of 1 to 3, d = 3.5 gives 0.5 and raises the
            // region named above, while d = 0.25 gives -0.75 and lowers the region named below.
            // Each entry moves by its mask weight times that amount.
            const float excess = d < minimum ? d - minimum : d - maximum;
            const std::vector<float>& k = masks.maskFor(*correction);
            for (size_t e = 0; e < n && e < k.size(); ++e)
                if (k[e] >= 0.0001f) r[e].z += k[e] * excess;
        }

        // Copying the first parent's list keeps its entry order and texture coordinates; just the
        // displacements are replaced. Entries that no pair's region reaches end at zero
        // displacement.
        std::vector<FaceVertexOffset> child = *a;
        for (size_t e = 0; e < n; ++e) child[e].dx = r[e].x, child[e].dy = r[e].y, child[e].dz = r[e].z;
        result.setKey(key, std::move(child));
    }
    return result;
}

}  // namespace qvt::morv
