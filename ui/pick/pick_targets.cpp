/*
 * Finds the object a ray points at. Targets live in three tables: targets_, a list that may hold
 * several per id, and boxes_ and overrides_, with one entry per id in world coordinates. pickRay
 * tests boxes_ first, then meshPass goes through targets_ and overrides_, and one Search carries
 * the nearest distance and its id from test to test. Eight slightly tilted rays follow, to make
 * small things easier to hit. The answer 0 means that nothing was found.
 */
#include "ui/pick/pick_targets.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <numbers>

#include "scene/matrix.h"
#include "ui/pick/pick_math.h"
#include "ui/pick/pick_mesh_builder.h"
#include "vm/vm.h"

namespace qvt {
namespace {

constexpr float kHuge = std::numeric_limits<float>::max();

// Compared exactly: equal corners stand for "no box", which the add functions ignore and the set
// functions take as a removal.
bool sameCorners(const simd_float4& a, const simd_float4& b) { return a.x == b.x && a.y == b.y && a.z == b.z; }

// The slab test of the box: the entry parameter, none when missed.
std::optional<float> slab(const simd_float4& lo, const simd_float4& hi, const simd_float3& origin,
                          const simd_float3& direction) {
    // An entry of 0 as the start makes a box around the origin count as entered at once and a box
    // behind it miss. With a direction component of 2 and faces 4 and 10 away, the axis gives 2
    // and 5.
    float entry = 0, exit = kHuge;
    for (int axis = 0; axis < 3; ++axis) {
        const float o = pick::component(origin, axis), d = pick::component(direction, axis);
        const float l = pick::component(pick::xyz(lo), axis), h = pick::component(pick::xyz(hi), axis);
        // A ray almost parallel to the slab is judged by its origin alone, which avoids dividing
        // by a value near zero.
        if (std::fabs(d) < 1e-8f) {
            if (o < l || o > h) return std::nullopt;
            continue;
        }
        float t0 = (l - o) / d, t1 = (h - o) / d;
        if (t0 > t1) std::swap(t0, t1);
        entry = std::max(entry, t0);
        exit = std::min(exit, t1);
        if (entry > exit) return std::nullopt;
    }
    // NaN corners or rays miss.
    if (!(entry <= exit)) return std::nullopt;
    return entry;
}

}  // namespace

bool pickBoxesSwitch() {
    // Read once, at the first call; later changes to the environment have no effect. The
    // variable's presence counts, not its value.
    static const bool set = std::getenv("QVT_PICK_BOXES") != nullptr;
    return set;
}

void transformedBox(const simd_float4x4& matrix, const simd_float4& lo, const simd_float4& hi, simd_float4& outMin,
                    simd_float4& outMax) {
    outMin = {kHuge, kHuge, kHuge, 0};
    outMax = {-kHuge, -kHuge, -kHuge, 0};
    // The three bits of k choose the corner: 5 takes the high x, low y and high z. All eight are
    // needed, since after a rotation any of them can be the outermost.
    for (int k = 0; k < 8; ++k) {
        const simd_float3 corner{(k & 1) ? hi.x : lo.x, (k & 2) ? hi.y : lo.y, (k & 4) ? hi.z : lo.z};
        const simd_float3 p = m4::point(matrix, corner);
        outMin = {std::min(outMin.x, p.x), std::min(outMin.y, p.y), std::min(outMin.z, p.z), 0};
        outMax = {std::max(outMax.x, p.x), std::max(outMax.y, p.y), std::max(outMax.z, p.z), 0};
    }
}

bool PickTargets::objectExists(int16_t id) const { return vm_ && vm_->objectById(id) != nullptr; }

void PickTargets::addPickTarget(int16_t id, simd_float4 min, simd_float4 max, std::shared_ptr<const PickMesh> mesh) {
    if (!objectExists(id) || sameCorners(min, max)) return;
    // The mesh's own bounds replace the box given, so the box test cannot cut off its triangles.
    // The given corners must still differ, or the target is refused above.
    if (mesh) {
        min = mesh->boundsMin;
        max = mesh->boundsMax;
    }
    PickTarget target;
    target.id = id;
    target.worldMin = target.localMin = min;
    target.worldMax = target.localMax = max;
    // This target has no placement of its own. Until transformHook supplies one, posed returns
    // none and the target is passed over.
    target.requiresTransform = true;
    target.mesh = std::move(mesh);
    targets_.push_back(std::move(target));
}

void PickTargets::addPickTargetAt(int16_t id, simd_float4 min, simd_float4 max, const simd_float4x4& transform,
                                  std::shared_ptr<const PickMesh> mesh) {
    if (!objectExists(id) || sameCorners(min, max)) return;
    if (mesh) {
        min = mesh->boundsMin;
        max = mesh->boundsMax;
    }
    PickTarget target;
    target.id = id;
    target.localMin = min;
    target.localMax = max;
    // This world box serves while transformHook gives no placement for the id; otherwise posed
    // computes another.
    transformedBox(transform, min, max, target.worldMin, target.worldMax);
    target.transform = transform;
    target.mesh = std::move(mesh);
    targets_.push_back(std::move(target));
}

namespace {
// Replaces the entry as a whole, so the old one's refitted mark is not carried over. liveModel is
// kept as a plain pointer and is read when a ray is tested, so the model must outlive the entry.
void setBoxIn(std::map<int16_t, PickTarget>& table, int16_t id, simd_float4 min, simd_float4 max,
              const ObjectModel* liveModel) {
    if (sameCorners(min, max)) {
        table.erase(id);
        return;
    }
    PickTarget target;
    target.id = id;
    target.worldMin = min;
    target.worldMax = max;
    target.liveModel = liveModel;
    table[id] = std::move(target);
}
}  // namespace

void PickTargets::setPickBox(int16_t id, simd_float4 min, simd_float4 max, const ObjectModel* liveModel) {
    setBoxIn(boxes_, id, min, max, liveModel);
}

void PickTargets::setPickOverride(int16_t id, simd_float4 min, simd_float4 max, const ObjectModel* liveModel) {
    setBoxIn(overrides_, id, min, max, liveModel);
}

// Looks at targets_ only; ids in boxes_ or overrides_ do not count. removePickTargets is limited
// in the same way.
bool PickTargets::hasPickTarget(int16_t id) const {
    return std::any_of(targets_.begin(), targets_.end(), [&](const PickTarget& t) { return t.id == id; });
}

void PickTargets::removePickTargets(int16_t id) {
    std::erase_if(targets_, [&](const PickTarget& t) { return t.id == id; });
}

// Works on a copy, so the stored target is unchanged and the hook is asked afresh for each ray.
std::optional<PickTarget> PickTargets::posed(const PickTarget& target) const {
    std::optional<simd_float4x4> placement;
    if (transformHook) placement = transformHook(target.id);
    if (!placement) {
        if (target.requiresTransform) return std::nullopt;
        return target;
    }
    PickTarget copy = target;
    // Starts from the local box each time. Transforming the last world box again would make it
    // grow from pick to pick.
    transformedBox(*placement, copy.localMin, copy.localMax, copy.worldMin, copy.worldMax);
    copy.transform = *placement;
    copy.requiresTransform = false;
    return copy;
}

void PickTargets::test(PickTarget& target, const simd_float3& origin, const simd_float3& direction, Search& search) {
    if (boxFilter && !boxFilter(pick::xyz(target.worldMin), pick::xyz(target.worldMax))) return;
    // The tilted rays are meant for small things: a target longer than 2 on any axis is left to
    // the exact ray, while one of exactly 2 is still tested.
    if (search.widened && (target.worldMax.x - target.worldMin.x > 2 || target.worldMax.y - target.worldMin.y > 2 ||
                           target.worldMax.z - target.worldMin.z > 2))
        return;
    const std::optional<float> entry = slab(target.worldMin, target.worldMax, origin, direction);
    // Whatever the box holds lies at or beyond its entry, so it cannot beat the current bound.
    if (!entry || *entry >= search.bound) return;

    std::optional<float> hit;
    if (!target.liveModel || boxesOnly) {
        if (!target.mesh || boxesOnly) {
            // A plain box must be nearer by more than 0.0001, so that of two boxes entered at
            // practically the same distance the one tested first stays.
            if (*entry < search.bound - 1e-4f) hit = *entry;
        } else {
            // The ray is moved into the model's space instead of moving every triangle. d is not
            // normalised afterwards, so the hit parameter still measures along the world ray and
            // can be compared with search.bound.
            const simd_float4x4 inverse = Mat4::inverse(target.transform);
            const simd_float3 o = m4::point(inverse, origin);
            const simd_float3 d = m4::vector(inverse, direction);
            const std::optional<float> meshHit = rayHitsPickMesh(*target.mesh, o, d);
            if (std::getenv("QVT_DEBUG_PICK")) {
                const simd_float3 at = pick::add(o, pick::scale(d, *entry));
                const PickMesh& m = *target.mesh;
                std::fprintf(stderr,
                             "pick: box of %d entered at %.2f, %zu triangles: %s %.2f (at %.2f %.2f %.2f; model ray %.2f "
                             "%.2f %.2f; mesh %.2f %.2f %.2f - %.2f %.2f %.2f)\n",
                             target.id, *entry, m.positions.size() / 3, meshHit ? "hit at" : "missed",
                             meshHit ? *meshHit : 0.0f, target.transform.columns[3].x, target.transform.columns[3].y,
                             target.transform.columns[3].z, at.x, at.y, at.z, m.boundsMin.x, m.boundsMin.y,
                             m.boundsMin.z, m.boundsMax.x, m.boundsMax.y, m.boundsMax.z);
            }
            if (meshHit && *meshHit < search.bound) hit = meshHit;
        }
    } else {
        const ObjectModel& model = *target.liveModel;
        auto found = hierarchies_.find(&model);
        // Hierarchies are kept by the model's address. The hash shows when the counts have
        // changed, or when another model with different counts now sits at that address.
        if (found == hierarchies_.end() || found->second.topologyHash != pickTopologyHash(model)) {
            found = hierarchies_.insert_or_assign(&model, buildPickBvh(model)).first;
            // buildPickBvh has already fitted the boxes, so no refit is due.
            target.refitted = true;
        } else if (!target.refitted) {
            // Counts that hash alike can still hide another topology: build anew.
            if (!found->second.refit(model)) found->second = buildPickBvh(model);
            target.refitted = true;
        }
        const std::optional<float> bvhHit = found->second.raycast(model, origin, direction);
        if (bvhHit && *bvhHit < search.bound) hit = bvhHit;
    }
    if (hit) {
        // Tightening the shared bound makes every later target compete with this hit.
        search.bound = *hit;
        search.best = target.id;
    }
}

void PickTargets::meshPass(const simd_float3& origin, const simd_float3& direction, Search& search) {
    for (const PickTarget& target : targets_) {
        // An id in boxes_ or overrides_ is represented by that entry alone, and boxes_ also
        // outranks overrides_ below.
        if (boxes_.count(target.id) || overrides_.count(target.id)) continue;
        if (idFilter && !idFilter(target.id)) continue;
        std::optional<PickTarget> copy = posed(target);
        if (copy) test(*copy, origin, direction, search);
    }
    // Taken by reference, so that the refitted mark set in test lasts beyond this ray.
    for (auto& [id, target] : overrides_) {
        if (boxes_.count(id)) continue;
        if (idFilter && !idFilter(id)) continue;
        test(target, origin, direction, search);
    }
}

uint16_t PickTargets::pickRay(simd_float3 origin, simd_float3 direction) {
    std::optional<float> floor;
    if (pickHook) floor = pickHook(origin, direction);
    // The allowance lets a target lying on or just behind the surface reported by the hook still
    // be picked: a distance of 10 gives a bound of 10.05.
    const float startBound = floor ? *floor + 0.05f : kHuge;
    Search search{startBound};
    // These entries are not put to idFilter, and the tilted rays below do not test them again.
    for (auto& [id, target] : boxes_) test(target, origin, direction, search);
    meshPass(origin, direction, search);
    // A zero direction has no perpendicular to tilt towards, so the first pass decides.
    if (pick::length(direction) == 0) return static_cast<uint16_t>(search.best);

    const int16_t exact = search.best;
    const float exactBound = exact != 0 ? search.bound : 0;
    // e1 and e2 span the plane across the ray. For a vertical ray the cross product vanishes, and
    // the x axis takes its place.
    simd_float3 e1 = pick::cross(direction, {0, 0, 1});
    if (pick::length(e1) < 1e-4f) e1 = {1, 0, 0};
    e1 = pick::normalise(e1);
    const simd_float3 e2 = pick::normalise(pick::cross(e1, direction));
    int16_t widenedBest = 0;
    float widenedDistance = kHuge;
    bool widenedHit = false;
    for (int k = 0; k < 8; ++k) {
        // Steps of 45 degrees round the ray. The tilt of 0.0045 moves a ray of unit direction
        // about 0.045 aside at a distance of 10.
        const float a = static_cast<float>(k) * std::numbers::pi_v<float> / 4;
        const simd_float3 tilt = pick::add(pick::scale(e1, std::cos(a)), pick::scale(e2, std::sin(a)));
        const simd_float3 d = pick::normalise(pick::add(direction, pick::scale(tilt, 0.0045f)));
        // A small target may lie up to 0.25 behind the exact hit and still win: with a hit at 5,
        // up to 5.25. The tilted directions are normalised, so these distances match the exact one
        // only when the caller's direction has unit length.
        Search widened{exact != 0 ? exactBound + 0.25f : startBound, 0, true};
        meshPass(origin, d, widened);
        if (widened.best != 0 && (!widenedHit || widened.bound < widenedDistance)) {
            widenedHit = true;
            widenedDistance = widened.bound;
            widenedBest = widened.best;
        }
    }
    // Any hit by a tilted ray takes precedence over the exact one, even if it is slightly farther
    // away.
    return static_cast<uint16_t>(widenedHit ? widenedBest : exact);
}

}  // namespace qvt
