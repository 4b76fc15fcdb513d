// Flat quads over lots (the hovered lot, a lot being placed, the lots related to a chosen
// one), the relationship arches, and the lot a pointer ray hits.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "modes/hood/hood_view.h"
#include "modes/hood_world/light_map.h"
#include "modes/hood_world/site_rules.h"
#include "render/renderer.h"
#include "scene/matrix.h"

namespace qvt {
namespace {

// A unit square from the origin, facing up, so that scaledAt turns it into any lot's rectangle:
// the translation is the low corner and the scale is the size. A rectangle from (100, 50) to (130,
// 90) is the quad at (100, 50) scaled by 30 and 40.
MeshData quadMesh() {
    MeshData mesh;
    mesh.name = "highlight";
    mesh.addVertex({0, 0, 0}, {0, 0, 1}, 0, 0);
    mesh.addVertex({1, 0, 0}, {0, 0, 1}, 1, 0);
    mesh.addVertex({1, 1, 0}, {0, 0, 1}, 1, 1);
    mesh.addVertex({0, 1, 0}, {0, 0, 1}, 0, 1);
    mesh.addTriangle(0, 1, 2);
    mesh.addTriangle(0, 2, 3);
    return mesh;
}

// Builds a one-part model in memory, with no resource to load for the model itself. The part and
// the materials map must use the same material string, as that is how the part's material is
// found.
ObjectModel markModel(const std::string& name, const std::string& material, MeshData mesh,
                      const std::vector<std::pair<std::string, std::string>>& properties) {
    ObjectModel model;
    model.name = name;
    ObjectModel::Part part;
    // Read before the mesh is moved from two lines below.
    part.partName = mesh.name;
    part.materialName = material;
    part.mesh = std::move(mesh);
    model.parts.push_back(std::move(part));
    MaterialDefinition definition;
    definition.resourceName = material;
    definition.type = "StandardMaterial";
    for (const auto& [key, value] : properties) definition.setProperty(key, value);
    model.materials[material] = definition;
    return model;
}

// The colour must stay the first entry: makeHighlights copies this list and overwrites entry 0 to
// get the colour for a bad placement.
const std::vector<std::pair<std::string, std::string>> kPlopOk = {
    {"stdMatDiffCoef", "0.35,1,0.35,1"}, {"stdMatUntexturedDiffAlpha", "0.45"}, {"stdMatAlphaBlendMode", "blend"},
    {"stdMatLightingEnabled", "false"},  {"stdMatCullMode", "none"},            {"stdMatLayer", "-1"}};

// Unlike the quads, the arch leaves lighting, culling and layer unset, and it has specular values.
ObjectModel archModel(MeshData mesh) {
    mesh.name = "arch";
    return markModel("RelationshipArchGreen", "RelationshipArchGreen", std::move(mesh),
                     {{"stdMatDiffCoef", "0.3,1,0.3"},
                      {"stdMatSpecCoef", "1,1,1"},
                      {"stdMatSpecPower", "20"},
                      {"stdMatAlphaMultiplier", "0.6"},
                      {"stdMatAlphaBlendMode", "blend"}});
}

}  // namespace

// The default highlight gets a model only, because showRelationships adds as many instances of it
// as it needs. The other three quads get one instance each, hidden until a call moves it over a
// lot. The instance numbers are -1 before this runs, and the methods that use them test for that.
void HoodView::makeHighlights() {
    defaultHighlightModel = renderer_.addModel(
        markModel("DefaultLotHighlight", "DefaultLotHighlight", quadMesh(),
                  {{"stdMatBaseTextureEnabled", "true"},
                   {"stdMatBaseTextureName", "lotselection-good"},
                   {"stdMatDiffCoef", "1,1,1,1"},
                   {"stdMatAlphaMultiplier", "0.25"},
                   {"stdMatAlphaBlendMode", "blend"},
                   {"stdMatLightingEnabled", "false"},
                   {"stdMatCullMode", "none"},
                   {"stdMatLayer", "-1"}}),
        resources_, false);
    std::vector<std::pair<std::string, std::string>> bad = kPlopOk;
    bad[0].second = "1,0.3,0.25,1";
    plopOkInstance = renderer_.addInstance(
        renderer_.addModel(markModel("nhood-lot-plop-ok", "nhood-lot-plop-ok", quadMesh(), kPlopOk), resources_, false),
        kHiddenTransform);
    plopBadInstance = renderer_.addInstance(
        renderer_.addModel(markModel("nhood-lot-plop-bad", "nhood-lot-plop-bad", quadMesh(), bad), resources_, false),
        kHiddenTransform);
    highlightInstance = renderer_.addInstance(
        renderer_.addModel(markModel("lot highlight", "nhood-lot-highlight", quadMesh(),
                                     {{"stdMatDiffCoef", "1,1,1,1"},
                                      {"stdMatUntexturedDiffAlpha", "0.3"},
                                      {"stdMatAlphaBlendMode", "blend"},
                                      {"stdMatLightingEnabled", "false"},
                                      {"stdMatCullMode", "none"},
                                      {"stdMatLayer", "-1"}}),
                           resources_, false),
        kHiddenTransform);
}

void HoodView::setHighlight(const HoodLot* lot) {
    // Compares addresses, so a pointer that rests on one lot costs the renderer nothing. A lot
    // whose rectangle changed while it stayed highlighted is not moved by calling this again.
    if (lot == highlightedLot || highlightInstance < 0) return;
    highlightedLot = lot;
    if (lot) {
        // Lifted above the ground height so that the quad does not lie in the same plane as the
        // lot. The relationship markers use 0.7, which keeps the two quads apart when a related
        // lot is also hovered.
        renderer_.setInstanceTransform(highlightInstance, scaledAt(lot->rect[0], lot->rect[1], lot->groundHeight + 0.6f,
                                                                   lot->rect[2] - lot->rect[0], lot->rect[3] - lot->rect[1], 1));
    } else {
        renderer_.setInstanceTransform(highlightInstance, kHiddenTransform);
    }
}

void HoodView::showLotPlacement(const std::optional<std::array<int32_t, 4>>& footprint, bool valid, float height) {
    // Both quads are hidden first, so going from a valid to an invalid spot cannot leave the two
    // showing together, and an empty footprint simply ends here.
    if (plopOkInstance >= 0) renderer_.setInstanceTransform(plopOkInstance, kHiddenTransform);
    if (plopBadInstance >= 0) renderer_.setInstanceTransform(plopBadInstance, kHiddenTransform);
    if (!footprint) return;
    const int instance = valid ? plopOkInstance : plopBadInstance;
    if (instance < 0) return;
    const auto& f = *footprint;
    // The footprint is in cells of 10 world units, low corner first and the high edges exclusive.
    // Cells 3, 4, 6, 8 give a quad at (30, 40) that measures 30 by 40.
    renderer_.setInstanceTransform(instance, scaledAt(10.0f * static_cast<float>(f[0]), 10.0f * static_cast<float>(f[1]),
                                                      height + 0.6f, 10.0f * static_cast<float>(f[2] - f[0]),
                                                      10.0f * static_cast<float>(f[3] - f[1]), 1));
}

namespace {

constexpr size_t kPickRun = 16;  // triangles a run

// A ray for box tests: its origin and the reciprocals of its direction's components, none
// along an axis it is parallel to.
struct BoxRay {
    double eye[3]{}, inverse[3]{};
    bool parallel[3]{};

    BoxRay(const simd_float3& e, const simd_float3& d) {
        const float eyes[3] = {e.x, e.y, e.z}, steps[3] = {d.x, d.y, d.z};
        for (int axis = 0; axis < 3; ++axis) {
            eye[axis] = eyes[axis];
            // A near-zero component would give a huge or infinite reciprocal, and zero times
            // infinity is NaN. Such an axis is flagged instead, and meets only checks that the eye
            // lies between the box's two planes.
            parallel[axis] = std::fabs(steps[axis]) < 1e-9f;
            inverse[axis] = parallel[axis] ? 0 : 1 / static_cast<double>(steps[axis]);
        }
    }

    // Whether the ray meets the box before the limit.
    bool meets(const simd_float3& low, const simd_float3& high, double limit) const {
        const float lo[3] = {low.x, low.y, low.z}, hi[3] = {high.x, high.y, high.z};
        // Starting near at 0 rejects boxes behind the eye, and gives 0 for an eye inside the box,
        // which then passes any positive limit.
        double near = 0, far = 1e30;
        for (int axis = 0; axis < 3; ++axis) {
            if (parallel[axis]) {
                if (eye[axis] < lo[axis] || eye[axis] > hi[axis]) return false;
                continue;
            }
            double t0 = (lo[axis] - eye[axis]) * inverse[axis], t1 = (hi[axis] - eye[axis]) * inverse[axis];
            if (t0 > t1) std::swap(t0, t1);
            near = std::max(near, t0);
            far = std::min(far, t1);
            if (near > far) return false;
        }
        return near < limit;
    }
};

// Boxes a little larger than their triangles, so that no hit the triangle test takes at an
// edge falls outside.
void buildPickRuns(const HoodLot& lot) {
    lot.pickRuns.clear();
    // Whole triangles only: one or two left-over vertices are ignored, here and in pickLot. With
    // 40 triangles the runs hold 16, 16 and 8.
    const size_t triangles = lot.pickTriangles.size() / 3;
    for (size_t first = 0; first < triangles; first += kPickRun) {
        PickRun run{lot.pickTriangles[3 * first], lot.pickTriangles[3 * first]};
        for (size_t i = 3 * first; i < 3 * std::min(first + kPickRun, triangles); ++i) {
            const simd_float3& p = lot.pickTriangles[i];
            run.low = {std::min(run.low.x, p.x), std::min(run.low.y, p.y), std::min(run.low.z, p.z)};
            run.high = {std::max(run.high.x, p.x), std::max(run.high.y, p.y), std::max(run.high.z, p.z)};
        }
        const float extent = std::max({std::fabs(run.low.x), std::fabs(run.low.y), std::fabs(run.low.z),
                                       std::fabs(run.high.x), std::fabs(run.high.y), std::fabs(run.high.z)});
        // The margin grows with the coordinates because float rounding does: at a largest
        // coordinate of 1000 it is 0.001 + 0.01 = 0.011.
        const float room = 1e-3f + extent * 1e-5f;
        run.low = m4::sub(run.low, {room, room, room});
        run.high = m4::add(run.high, {room, room, room});
        lot.pickRuns.push_back(run);
    }
}

}  // namespace

// Finds the nearest hit over all lots, or null. Distances are multiples of the direction's length,
// which works unnormalized because they are only compared along this one ray. The result points
// into lots, so it is valid only until that vector is changed.
const HoodLot* HoodView::pickLot(const simd_float3& eye, const simd_float3& direction) const {
    double best = 1e30;
    const HoodLot* result = nullptr;
    const BoxRay ray(eye, direction);
    for (const HoodLot& lot : lots) {
        // The best distance so far is the limit, so a lot whose box starts behind the current hit
        // is skipped. The bounds also gate the flat test below, so they must take in the lot's
        // ground rectangle.
        if (!ray.meets(m4::xyz(lot.boundsMin), m4::xyz(lot.boundsMax), best)) continue;
        // A lot without triangles is picked as its flat rectangle at ground height. A nearly level
        // ray is left out, as the division by its z would be useless.
        if (lot.pickTriangles.empty()) {
            if (std::fabs(direction.z) > 1e-6f) {
                const double t = (static_cast<double>(lot.groundHeight) - eye.z) / direction.z;
                const double x = eye.x + direction.x * t, y = eye.y + direction.y * t;
                if (t > 0 && t < best && x >= lot.rect[0] && x <= lot.rect[2] && y >= lot.rect[1] && y <= lot.rect[3]) {
                    best = t;
                    result = &lot;
                }
            }
            continue;
        }
        // The expected number of runs is the triangle count over 16, rounded up: 40 triangles give
        // 55 / 16 = 3. The runs are built when the count differs, so replacing the triangles by as
        // many others would need pickRuns cleared.
        if (lot.pickRuns.size() != (lot.pickTriangles.size() / 3 + kPickRun - 1) / kPickRun) buildPickRuns(lot);
        for (size_t run = 0; run < lot.pickRuns.size(); ++run) {
            // A hit inside the box is no nearer than the box: none nearer than the best.
            if (!ray.meets(lot.pickRuns[run].low, lot.pickRuns[run].high, best)) continue;
            // The last run may be short. For 40 triangles, run 2 starts at vertex 96 and ends at
            // min(144, 120) = 120, which is 8 triangles.
            const size_t end = std::min(3 * (run + 1) * kPickRun, lot.pickTriangles.size() / 3 * 3);
            for (size_t i = 3 * run * kPickRun; i < end; i += 3) {
                const simd_float3 a = lot.pickTriangles[i], b = lot.pickTriangles[i + 1], c = lot.pickTriangles[i + 2];
                const simd_float3 e1 = m4::sub(b, a), e2 = m4::sub(c, a);
                // The Möller-Trumbore test: u and v are the hit's weights along the edges e1 and
                // e2, and the hit is inside when neither is negative and their sum is at most 1.
                // The determinant is compared by size and not by sign, so triangles are hit from
                // both sides; near zero the ray runs along the triangle's plane.
                const simd_float3 p = m4::cross(direction, e2);
                const float det = m4::dot(e1, p);
                if (std::fabs(det) < 1e-9f) continue;
                const float inv = 1.0f / det;
                const simd_float3 s = m4::sub(eye, a);
                const float u = m4::dot(s, p) * inv;
                if (u < 0 || u > 1) continue;
                const simd_float3 q = m4::cross(s, e1);
                const float v = m4::dot(direction, q) * inv;
                if (v < 0 || u + v > 1) continue;
                const float t = m4::dot(e2, q) * inv;
                if (t > 0 && t < best) {
                    best = t;
                    result = &lot;
                }
            }
        }
    }
    return result;
}

const HoodLot* HoodView::lotById(uint32_t id) const {
    for (const HoodLot& lot : lots)
        if (lot.id == id) return &lot;
    return nullptr;
}

simd_float4 HoodView::lotCentre(const HoodLot& lot) const {
    // The middle in x and y but the top in z, so this is a point on the top of the box and not its
    // centre.
    return {(lot.boundsMin.x + lot.boundsMax.x) / 2, (lot.boundsMin.y + lot.boundsMax.y) / 2, lot.boundsMax.z, 0};
}

// Hides the marks of the previous call, then gives each related lot a marker and, if there is a
// source, an arch. An empty list therefore just clears the marks.
void HoodView::showRelationships(const HoodLot* source, const std::vector<const HoodLot*>& related) {
    for (const int instance : markerInstances) renderer_.setInstanceTransform(instance, kHiddenTransform);
    for (const int instance : archInstances) renderer_.setInstanceTransform(instance, kHiddenTransform);
    // The lists only grow, since instances are never removed; entries beyond this call's lots stay
    // hidden. New arch instances borrow the highlight model, because an instance needs some model
    // before its arch has been made.
    while (markerInstances.size() < related.size())
        markerInstances.push_back(renderer_.addInstance(defaultHighlightModel, kHiddenTransform));
    while (archInstances.size() < related.size())
        archInstances.push_back(renderer_.addInstance(defaultHighlightModel, kHiddenTransform));
    if (related.empty()) return;
    // An arch ends at the centre of the lot's footprint, or of its rectangle when the neighborhood
    // has no record of the lot. It ends 2 units below the unflattened ground, so its foot is sunk
    // in the terrain.
    const auto endOf = [this](const HoodLot& lot) {
        float x = (lot.rect[0] + lot.rect[2]) / 2, y = (lot.rect[1] + lot.rect[3]) / 2;
        if (const hood::Lot* record = neighborhood.lot(lot.id)) {
            const hood::TileRect r = hood::footprint(record->info);
            // Half the sum of the two edges times 10 units a cell: edges 3 and 6 give 45, the
            // middle of 30 and 60.
            x = 5.0f * static_cast<float>(r.x0 + r.x1);
            y = 5.0f * static_cast<float>(r.y0 + r.y1);
        }
        return simd_float3{x, y, unflattenedTerrain.heightAt(x, y) - 2};
    };
    for (size_t i = 0; i < related.size(); ++i) {
        const HoodLot& lot = *related[i];
        renderer_.setInstanceTransform(markerInstances[i], scaledAt(lot.rect[0], lot.rect[1], lot.groundHeight + 0.7f,
                                                                    lot.rect[2] - lot.rect[0], lot.rect[3] - lot.rect[1], 1));
        // Without a source the lots are marked but no arches are drawn.
        if (!source) continue;
        const simd_float3 from = endOf(*source), to = endOf(lot);
        std::printf("quolvet: relationship arch from lot %u (%.0f, %.0f, %.1f) to lot %u (%.0f, %.0f, %.1f)\n", source->id,
                    static_cast<double>(from.x), static_cast<double>(from.y), static_cast<double>(from.z), lot.id,
                    static_cast<double>(to.x), static_cast<double>(to.y), static_cast<double>(to.z));
        const ObjectModel arch = archModel(hood::makeArchMesh(from, to, 1, 45, 32, 8));
        if (arch.parts.front().mesh.positions.empty()) continue;
        if (i < archModels.size()) {
            renderer_.replaceModel(archModels[i], arch, resources_);
        } else {
            archModels.push_back(renderer_.addModel(arch, resources_, false));
            renderer_.setInstanceModel(archInstances[i], archModels.back());
        }
        renderer_.setInstanceTransform(archInstances[i], simd_float4x4{});
    }
}

}  // namespace qvt
