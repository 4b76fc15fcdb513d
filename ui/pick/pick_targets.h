// Picking on a lot: the targets registered for what the lot draws (pick meshes placed by a
// transform, plain boxes, live posed models) and the ray that finds the VM object under
// the mouse, with a widened search that catches small objects a ray just misses.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "scene/object_model.h"
#include "scene/vector_types.h"
#include "ui/pick/pick_bvh.h"
#include "ui/pick_mesh.h"

namespace qvt {

namespace vm {
class VM;
}

struct PickTarget {
    int16_t id = 0;
    simd_float4 worldMin{};
    simd_float4 worldMax{};
    bool requiresTransform = false;  // pickable only once the transform hook places it
    std::shared_ptr<const PickMesh> mesh;
    simd_float4x4 transform;  // model to world
    simd_float4 localMin{};
    simd_float4 localMax{};
    const ObjectModel* liveModel = nullptr;  // posed every frame; not owned
    bool refitted = false;
};

// The box of the eight corners of (lo, hi) under the matrix.
void transformedBox(const simd_float4x4& matrix, const simd_float4& lo, const simd_float4& hi, simd_float4& outMin,
                    simd_float4& outMax);

// Whether "QVT_PICK_BOXES" is set, read on the first call of the run.
bool pickBoxesSwitch();

class PickTargets {
public:
    explicit PickTargets(const vm::VM* vm) : vm_(vm) {}

    std::function<bool(simd_float3 min, simd_float3 max)> boxFilter;
    std::function<bool(int16_t id)> idFilter;
    std::function<std::optional<float>(simd_float3 origin, simd_float3 direction)> pickHook;
    std::function<std::optional<simd_float4x4>(int16_t id)> transformHook;
    // Every target counts as a plain box; "QVT_PICK_BOXES" sets it, read once a run.
    bool boxesOnly = pickBoxesSwitch();

    // Nothing unless the VM has the object and the corners differ; a mesh's bounds
    // replace the corners. This one follows its object through the transform hook.
    void addPickTarget(int16_t id, simd_float4 min, simd_float4 max, std::shared_ptr<const PickMesh> mesh);
    // This one stays at the placement given.
    void addPickTargetAt(int16_t id, simd_float4 min, simd_float4 max, const simd_float4x4& transform,
                         std::shared_ptr<const PickMesh> mesh);
    // Equal corners remove the id's box.
    void setPickBox(int16_t id, simd_float4 min, simd_float4 max, const ObjectModel* liveModel);
    void setPickOverride(int16_t id, simd_float4 min, simd_float4 max, const ObjectModel* liveModel);
    bool hasPickTarget(int16_t id) const;
    void removePickTargets(int16_t id);

    // The object under the ray, 0 for none; distances are ray parameters.
    uint16_t pickRay(simd_float3 origin, simd_float3 direction);

    const std::vector<PickTarget>& pickTargets() const { return targets_; }
    const std::map<int16_t, PickTarget>& boxTargets() const { return boxes_; }
    const std::map<const ObjectModel*, PickBvh>& hierarchies() const { return hierarchies_; }

protected:
    const vm::VM* vm_ = nullptr;

private:
    struct Search {
        float bound;
        int16_t best = 0;
        bool widened = false;
    };
    bool objectExists(int16_t id) const;
    std::optional<PickTarget> posed(const PickTarget& target) const;
    void meshPass(const simd_float3& origin, const simd_float3& direction, Search& search);
    void test(PickTarget& target, const simd_float3& origin, const simd_float3& direction, Search& search);

    std::vector<PickTarget> targets_;
    std::map<int16_t, PickTarget> boxes_;
    std::map<int16_t, PickTarget> overrides_;
    std::map<const ObjectModel*, PickBvh> hierarchies_;
};

}  // namespace qvt
