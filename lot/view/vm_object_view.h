// VmObjectView: what the renderer draws for each object of the lot's VM (Tavis aside, whose
// actors the lot scene draws): which model, with which materials, where, and whether it
// is shown. The lot scene hands it the objects it placed from the house model
// (adoptLotObject); objects the VM makes later are drawn by update, which brings every
// entry to the VM's state once a frame. It never runs behaviour: it reads the VM's objects
// and drives renderer models and instances, which outlive it.
//
// A placement comes from the object's own tile and facing, from where the lot file put it
// (kept as an offset from its anchor when the VM moves or turns it), or through its chain
// of containers and slots down to a bone of a container or of a Tavi's body. Models with
// shadow parts have them switched by the wall mode and the walls around the object.
//
// Broken or missing models, skeletons and definitions never throw out of the view: they
// are logged, cached as failures, and the object is drawn without them or not at all.
#pragma once

#include <array>
#include <compare>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "lot/meshes/lot_view_options.h"
#include "scene/skeleton.h"
#include "scene/vector_types.h"
#include "scene/xform.h"

namespace qvt {

class LotSimulation;
class Renderer;
class ResourceIndex;
class TaviActor;
struct Objd;
struct ObjectModel;
namespace vm {
class Object;
class VM;
}  // namespace vm

// A unit wall segment the shadow parts look at: orientation 1 runs along x, 0 along y;
// the coordinate constant along it, the smaller varying corner coordinate, the lot level.
struct WallSegment {
    int32_t orientation = 0;
    int32_t coordinate = 0;
    int32_t start = 0;
    int32_t level = 0;
    friend auto operator<=>(const WallSegment&, const WallSegment&) = default;
};
using WallSegments = std::set<WallSegment>;

struct Lot;
// The lot's walls along tile edges as unit segments; fences (types from 256) left out.
WallSegments unitWallSegments(const Lot& lot);

// Out of sight: the identity turned 1000 below the lot.
Xform parkedTransform();
simd_float4x4 parkedMatrix();
// A body whose placement is this low counts as parked.
inline constexpr float kParkedBodyHeight = -100.0f;

class VmObjectView {
public:
    struct Drawn {
        // The object's change stamp when update last found nothing left to do for the
        // entry; 0 while something may still change it.
        uint64_t settledStamp = 0;
        // A number, never reused, that changes whenever update brings the entry up to date
        // or a call changes it: while it is the same, so is everything the entry draws.
        uint64_t revision = 0;
        // How the last placement came about: from the object's stamped state alone, from
        // that and the floor under it (at these heights), or from more (a container, a
        // body), which is computed again every frame.
        enum class Rule : uint8_t { Volatile, Stable, Floors };
        Rule rule = Rule::Volatile;
        bool shadowsDirty = true;
        float floorZ = 0, savedFloorZ = 0;
        std::optional<Xform> computed;
        std::string model;  // the resource name before "_cres"
        int instance = -1;  // the renderer instance of a static model
        TaviActor* body = nullptr;  // drawn as an animated body instead (the lot scene's)
        std::optional<Xform> savedPlacement;
        std::map<std::string, std::string> materials;  // part -> material
        std::vector<Xform> pose;                       // the lot's bone overrides
        std::map<std::string, std::string> vmMaterials;  // the overrides drawn, "" every part
        // The VM object's own map as last followed: a change there replaces what a
        // preview (setOverride) put in vmMaterials.
        std::map<std::string, std::string> vmSeen;
        std::optional<int16_t> graphic;
        float savedX = -1, savedY = -1;
        int32_t savedLevel = 0;
        int16_t savedDirection = 0;
        int16_t savedContainer = 0;
        int16_t savedSlot = -1;
        bool parked = false;
        // What the instance was last given, so that a still object costs no matrix.
        std::optional<Xform> appliedPlacement;
        bool loggedMoved = false;
        std::string loggedMaterials;
        std::optional<Xform> shadowPlacement;
        int shadowModel = -1;
    };

    VmObjectView(Renderer& renderer, const ResourceIndex& resources, LotSimulation& simulation);
    ~VmObjectView();
    VmObjectView(const VmObjectView&) = delete;
    VmObjectView& operator=(const VmObjectView&) = delete;

    // The object the lot file placed, when the VM has it as that definition (the name
    // without "_objt") and it has a place of its own; false leaves its instance as scenery.
    bool adoptLotObject(int16_t id, const std::string& objectName, const std::string& model, int instance,
                        const std::optional<Xform>& saved, const std::map<std::string, std::string>& materials,
                        std::vector<Xform> pose);
    void setActor(int16_t id, TaviActor* actor);
    void removeActor(int16_t id) { actors_.erase(id); }
    // The object is drawn as an animated body from now on: its static instance is parked.
    void setBody(int16_t id, TaviActor* body);
    // Parks and drops the entry; the next update may draw the object anew. The count of
    // model names dropped.
    size_t forget(int16_t id);

    std::string modelName(int16_t id) const;
    std::map<std::string, std::string> materialsOf(int16_t id);
    // Each subset of the object's model with the material it is drawn with: materialsOf.
    std::map<std::string, std::string> meshesOf(int16_t id) { return materialsOf(id); }
    // The material-override map the object is drawn with (subset -> material): the VM
    // object's own, or what setOverride put there since; empty when not drawn.
    std::map<std::string, std::string> overridesOf(int16_t id) const;
    // Draws the object with these overrides (a preview: the VM object keeps its own until
    // it changes); a body gets onBodyMaterials. Nothing for an object not drawn.
    void setOverride(int16_t id, const std::map<std::string, std::string>& overrides);
    void setMaterials(int16_t id, const std::map<std::string, std::string>& materials);
    void setHidden(int16_t id, bool hide);
    // True for an object the view does not draw.
    bool isShown(int16_t id) const;
    short rootContainer(int16_t id) const;
    const Drawn* drawn(int16_t id) const;
    // (object id, renderer instance, the body drawn for it or null) of each entry, in id
    // order.
    void forEachDrawn(const std::function<void(int16_t, int, TaviActor*)>& visit) const;
    size_t drawnCount() const { return drawnIds_.size(); }
    size_t animatedCount() const;

    // Once a frame, after the VM stepped. An entry whose object's change stamp, the view's
    // options and the floor under it are as before costs a compare: acceptPlacement is asked
    // again only when one of them changed, so its answer must follow from those.
    void update();
    // After the house changed: every entry is brought up to date again.
    void houseChanged();

    // Placement (one per object and frame; empty: not in the world).
    std::optional<Xform> placement(int16_t id);
    // The world transform of the bone of the object's model whose name hashes (instance-high
    // hash of the lower-cased name) to boneHash; none for Tavis and what they hold.
    std::optional<Xform> objectFrame(int16_t id, uint32_t boneHash);
    // A named bone of a Tavi or an object.
    std::optional<Xform> boneTransform(int16_t id, const std::string& bone);
    // Where a Tavi sitting in an object's slot is placed.
    std::optional<Xform> seatTransform(int16_t taviId, double time);
    int16_t holdingTavi(int16_t id) const;
    int16_t drawnIdFor(int16_t id) const;
    // The bone at which the container's index-th slot of the type holds an object.
    std::string slotBoneName(int16_t container, int index, int type);
    std::optional<Xform> containerBoneTransform(int16_t container, const std::string& bone, double time, int depth);

    // The shadow parts.
    void setViewState(int wallMode, int level);
    void setWallSegments(const WallSegments& segments);

    std::function<void(int16_t)> onBodyMaterials;
    std::function<void(ObjectModel&, const std::map<std::string, std::string>&)> onModelLoaded;
    std::function<bool(int16_t, const Xform&)> acceptPlacement;
    std::function<LotViewOptions()> viewOptions;

private:
    // The object's container, none when it names none or itself.
    const vm::Object* containerOf(const vm::Object& object) const;
    // Bone `index` of the object's animated body, when one is drawn for it and placed.
    std::optional<Xform> drawnBodyBone(int16_t id, int index) const;
    const vm::VM& vm() const;
    std::optional<Xform> computePlacement(int16_t id, int depth);
    void drawNewObject(int16_t id);
    std::string resolveModelName(int16_t id);
    int modelIndexFor(const std::string& model, const std::map<std::string, std::string>& materials,
                      const std::vector<Xform>& pose);
    const Skeleton* skeletonOf(const std::string& model);
    std::vector<Xform> poseFor(int16_t id, const Skeleton& skeleton) const;
    void refreshGraphic(int16_t id, const vm::Object* object, Drawn& d);
    void refreshVmMaterials(int16_t id, const vm::Object* object, Drawn& d);
    void logPlacement(int16_t id, Drawn& d, const std::optional<Xform>& p);
    void applyPlacement(Drawn& d, const std::optional<Xform>& p);
    void updateGuobs(int16_t id, Drawn& d, const std::optional<Xform>& p);
    // Whether updateGuobs would change nothing more with the same placement.
    bool guobsSettled(const Drawn& d, const std::optional<Xform>& applied) const;
    bool floorsUnchanged(const Drawn& d, const vm::Object& object) const;
    Drawn* entry(int16_t id);
    const Drawn* entry(int16_t id) const;
    Drawn& addEntry(int16_t id, Drawn d);
    void markTiles(const std::set<std::array<int32_t, 3>>& tiles);

    Renderer& renderer_;
    const ResourceIndex& resources_;
    LotSimulation& simulation_;
    // The entries by object id, and their ids in ascending order.
    std::vector<std::unique_ptr<Drawn>> drawnTable_;
    std::vector<int16_t> drawnIds_;
    std::map<int16_t, TaviActor*> actors_;
    std::map<std::string, std::shared_ptr<const Skeleton>> skeletons_;  // null: none, or it failed
    std::map<int16_t, std::string> modelNames_;
    std::map<std::string, int> modelIndices_;
    std::map<std::string, std::vector<std::string>> modelParts_;
    // By object id: the definition and change stamp last seen (and whether one was),
    // whether the view has dealt with the object, and this frame's placements (those of an
    // older stamp are none).
    struct Definition {
        bool seen = false;
        const Objd* definition = nullptr;
        uint64_t stamp = 0;
    };
    struct CachedPlacement {
        uint32_t stamp = 0;
        std::optional<Xform> placement;
    };
    std::vector<Definition> definitions_;
    std::vector<uint8_t> known_;
    std::set<int16_t> hidden_;
    std::vector<CachedPlacement> placements_;
    uint32_t placementStamp_ = 1;
    uint64_t revisions_ = 0;
    std::optional<WallSegments> walls_;
    int wallMode_ = -1;
    std::optional<LotViewOptions> lastOptions_;
    int viewLevel_ = -2;
    // A placement came out empty because a container chain ran past the depth limit: such
    // a result is not kept, as the object may be reached by a short chain of its own.
    bool depthCut_ = false;
};

}  // namespace qvt
