// What the player sees of the house as the view level, wall mode and cutaway change, and
// as the modes change the lot: the house model rebuilt only when the view's options or the
// walls they cut change, the fences of the levels in view, the Tavis outside the levels in
// view moved out of sight, the cutaway's anchor on the selected Tavi's room, and the level
// steps of the Page keys.
#pragma once

#include <climits>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "lot/meshes/lot_scene_cache.h"
#include "lot/meshes/lot_view_options.h"
#include "render/lot_scene_models.h"
#include "scene/vector_types.h"
#include "scene/xform.h"

namespace qvt {

class Renderer;
class ResourceIndex;
class TaviActor;
struct BuildCatalog;
struct Lot;
namespace vm {
class VM;
}

// The cut walls of the options, one bit a wall, packed 32 to a word: two views that cut
// the same walls draw the same house.
struct VisibleGeometryKey {
    std::vector<uint32_t> words;
    size_t count = 0;
    friend bool operator==(const VisibleGeometryKey&, const VisibleGeometryKey&) = default;
};
VisibleGeometryKey visibleGeometryKey(const Lot& lot, const LotViewOptions& options);

// Inside the lot's extent and drawn by the options: not above the floor of the level over
// the one shown (less 0.5).
bool isShownByView(const Lot& lot, const LotViewOptions& options, simd_float3 point);

// The level step of the Page keys from the follow's level: up to one above the level shown
// for it, at most the lot's highest (or the level itself when higher); down past the levels
// shown as the same one; never below the lower of the level and the lowest.
int steppedViewLevel(int level, int step, const std::function<int(int)>& shownLevel, int lowest, int highest);

class LotLevels {
public:
    // The house model (renderer model `houseModel`) of the lot, its scene cache and models
    // kept here from now on.
    LotLevels(const Lot& lot, const ResourceIndex& index, const BuildCatalog& catalog, Renderer& renderer,
              int houseModel, LotSceneCache cache, LotSceneModels sceneModels);

    // The scene's view options of this frame.
    std::function<LotViewOptions()> viewOptions;
    // The lighting takes new scene models; its quality level, and whether it changed.
    std::function<void(const LotSceneModels&)> lightingModels;
    std::function<bool(int quality)> lightingQuality;
    // The light map for new scene models (the lighting's current state).
    std::function<void(const LotSceneModels&)> lightMap;
    // The view state's levels from the lot, after a mode changed it.
    std::function<void()> resetViewState;
    // The objects a mode placed by its own rules (what buy mode holds or put down), drawn
    // wherever they stand on the levels in view; empty: none.
    std::function<bool(int16_t)> knownPlaceable;

    // The house model as built for the options: a frame with the same view rebuilds
    // nothing.
    void markBuilt(const LotViewOptions& options);
    // Once a frame: the house rebuilt when the options or their cut walls changed, the
    // fences placed again when the level changed, the scene models replaced when their
    // room grid changed.
    void refreshLotView();
    // After buy or build mode changed the lot: everything built again from it.
    void lotToolChanged();
    // The lot's fence pieces on the level (INT_MAX every level) inside the lot, and on the
    // levels from upperLevel up to below it, which the view shows with it; the count.
    // The catalog's warnings about them are printed the first time.
    size_t placeFences(int level, int upperLevel = INT_MAX);
    // The lighting quality the options panel asks for, 0 to 3.
    void setQuality(int quality);

    // The Tavis out of sight this frame: those standing on no placed object, or outside
    // the lot or the levels the view shows, whose instances are moved out of sight.
    // `holderOf` names the Tavi actor that carries one, 0 for none.
    void hideTavisOutOfView(const vm::VM& vm, const std::map<int16_t, const TaviActor*>& actors,
                            const std::function<int16_t(int16_t)>& holderOf);
    const std::set<int16_t>& hidden() const { return hidden_; }
    bool isHidden(int16_t id) const { return hidden_.count(id) != 0; }

    // The cutaway's anchor: the selected Tavi's tile on the options' level, kept while the
    // Tavi stays in the same room (or, outside, on the same tile); none before it stood
    // there.
    std::optional<simd_float3> objectScreenAnchor(const vm::VM& vm, int16_t selected, const LotViewOptions& options,
                                                  simd_float4 target);

    // Whether a mode may put the VM object at the placement: never outside the lot or the
    // levels in view; a door, window or curtain only against a wall, at or above its floor.
    bool placeVmObjectAt(const vm::VM& vm, int16_t id, const Xform& placement) const;

    const LotSceneModels& sceneModels() const { return sceneModels_; }
    uint64_t geometryVersion() const { return version_; }
    int quality() const { return quality_; }
    size_t fenceInstances() const { return fenceInstances_.size(); }
    uint64_t rebuilds() const { return rebuilds_; }

private:
    void rebuild(const LotViewOptions& options, bool force);

    const Lot& lot_;
    const ResourceIndex& index_;
    const BuildCatalog& catalog_;
    Renderer& renderer_;
    int houseModel_ = -1;
    LotSceneCache cache_;
    LotSceneModels sceneModels_;
    std::optional<LotViewOptions> applied_;
    VisibleGeometryKey appliedKey_;
    uint64_t version_ = 0;
    uint64_t rebuilds_ = 0;
    int quality_ = 3;
    std::map<std::string, int> fenceModels_;  // negative: failed
    std::vector<int> fenceInstances_;
    bool fenceWarned_ = false;  // the catalog's warnings are printed once
    std::set<int16_t> hidden_;
    struct Anchor {
        int32_t x = 0, y = 0, level = 0;
        uint16_t room = 0;
    };
    std::optional<Anchor> anchorTile_;
    struct AnchorCache {
        simd_float4 eye, target;
        uint64_t version = 0;
        int level = 0;
        Anchor tile;
        simd_float3 anchor;
    };
    std::optional<AnchorCache> anchorCache_;
};

}  // namespace qvt
