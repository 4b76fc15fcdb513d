// The lot scene's placement of the lot's objects: the model that draws each one (one per
// model and properties, with its bounds and pick mesh), its renderer instance, its pick target and the record the object
// view follows. A model that fails to load is reported once and draws nothing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "lot/house/lot.h"
#include "render/headless/object_models.h"
#include "res/resource_key.h"
#include "scene/skeleton.h"
#include "scene/vector_types.h"
#include "scene/xform.h"
#include "ui/pick_mesh.h"

namespace qvt {

class Renderer;
class ResourceIndex;

// The model name, then "|key=value" for each property in key order.
std::string lotObjectModelKey(const std::string& modelName, const std::map<std::string, std::string>& properties);

// At (0, 0) an object has no place of its own and follows its VM object.
struct LotPickTarget {
    bool atOrigin = false;
    int16_t objectId = 0;
    std::string modelKey;
    simd_float4x4 placement;
};

// One object as the lot scene placed it, for the object view to adopt.
struct LotViewRecord {
    std::string modelName;  // the model key without its properties
    std::map<std::string, std::string> properties;
    std::string displayName;
    int instance = -1;  // the renderer instance; negative when nothing is drawn
    std::vector<Xform> posedBones;
    // Objects not at the origin: where the lot file put them.
    std::optional<simd_float3> position;
    std::optional<Quat> rotation;
};

struct LotModelEntry {
    int rendererModel = -1;  // negative: nothing is drawn for the key
    std::shared_ptr<const Skeleton> skeleton;
    // The box of every vertex and the triangles picking tests (null: picked by the box).
    simd_float4 boundsMin{};
    simd_float4 boundsMax{};
    std::shared_ptr<const PickMesh> pickMesh;
};

struct LotObjectPlacement {
    size_t placed = 0;  // instances of objects not at the origin
    std::vector<LotPickTarget> pickTargets;
    std::map<int16_t, LotViewRecord> views;
    std::map<std::string, LotModelEntry> models;  // by model key
};

// Objects at the origin are put this far below the ground.
inline constexpr float kUnplacedDepth = -1000.0f;

class VmObjectView;
// Hands the object view every object placed that the VM runs (adoptLotObject); how many
// it took.
int adoptLotObjects(VmObjectView& view, const LotObjectPlacement& placement);

// The lot's object blocks as read, before the saved objects take the place of theirs: the
// scene draws them, and the object view adopts those the VM runs.
LotObjectPlacement placeLotObjects(const Lot& lot, const ResourceIndex& index, Renderer& renderer, ObjdNameCache& cache);

}  // namespace qvt
