/*
 * Keeps the drawn house, fences and Tavis in step with the view. Once a frame refreshLotView asks
 * viewOptions for the view, and rebuild compares it with the one last applied; only a difference
 * builds the house again and raises version_, which also outdates the cached cutaway anchor.
 * lotToolChanged takes the same path with force, because an edited lot can look unchanged to that
 * comparison. Fence and Tavi instances that should not show are moved far below the lot, so their
 * renderer indices stay usable.
 */
#include "app/lot/lot_levels.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <exception>

#include "app/lot/go_here.h"
#include "lot/house/build_catalog.h"
#include "lot/house/lot.h"
#include "lot/meshes/lot_scene_build.h"
#include "lot/meshes/wall_masks.h"
#include "lot/view/tavi_actor.h"
#include "render/renderer.h"
#include "scene/matrix.h"
#include "scene/object_model.h"
#include "vm/vm.h"

namespace qvt {

namespace {

constexpr float kOutOfSight = -1000.0f;
constexpr float kLevelMargin = 0.5f;
constexpr int kMaxQuality = 3;

simd_float4x4 outOfSight() { return placementMatrix({}, {0, 0, kOutOfSight}); }

// Both edges count as inside: on a lot 64 wide, x = 64 still passes.
bool insideLot(const Lot& lot, float x, float y) {
    return x >= 0 && y >= 0 && x <= static_cast<float>(lot.width) && y <= static_cast<float>(lot.height);
}

// Only the dimensions are compared, not what the quarters hold; a forced rebuild replaces the
// models whatever this returns.
bool roomGridChanged(const LotSceneModels& a, const LotSceneModels& b) {
    return a.roomQuarters.size() != b.roomQuarters.size() || a.tileWidth != b.tileWidth ||
           a.tileHeight != b.tileHeight || a.levelCount != b.levelCount;
}

// The eye moves with the camera every frame; what it changes of the house is which walls
// the cutaway cuts, and the key holds those.
LotViewOptions withoutEye(LotViewOptions options) {
    options.hasEyePosition = false;
    options.eyePosition = {};
    return options;
}

// Matches the start of the name in any case: "Window Bay" is wall-hung, "Bay Window" is not. The
// lambda takes unsigned char because tolower is undefined for negative values.
bool isWallHung(const std::string& name) {
    std::string lower = name;
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
    return lower.starts_with("window") || lower.starts_with("door") || lower.starts_with("curtain");
}

}  // namespace

VisibleGeometryKey visibleGeometryKey(const Lot& lot, const LotViewOptions& options) {
    const std::vector<bool> cut = selectCutawayWalls(lot, options);
    VisibleGeometryKey key;
    // The count tells apart lots whose words agree: 33 and 34 uncut walls both give two zero
    // words.
    key.count = cut.size();
    // Rounded up to whole words: 33 walls take (33 + 31) / 32 = 2 words, and wall index 32 is bit
    // 0 of the second.
    key.words.assign((cut.size() + 31) / 32, 0);
    for (size_t i = 0; i < cut.size(); ++i)
        if (cut[i]) key.words[i / 32] |= uint32_t{1} << (i % 32);
    return key;
}

bool isShownByView(const Lot& lot, const LotViewOptions& options, simd_float3 point) {
    if (!insideLot(lot, point.x, point.y)) return false;
    if (options.level == INT_MAX) return true;
    const int64_t above = int64_t{options.level} + 1;
    // With no floor over the shown level nothing limits the height, and heightAt is not asked for
    // a level the lot lacks. With firstLevel 0 and two levels, showing level 1 gives above = 2 and
    // returns here.
    if (above < lot.firstLevel || above >= int64_t{lot.firstLevel} + lot.levelCount) return true;
    // With the next floor at 3.0, a point at 2.4 shows and one at 2.5 does not.
    return point.z < lot.heightAt(static_cast<int32_t>(above), point.x, point.y) - kLevelMargin;
}

int steppedViewLevel(int level, int step, const std::function<int(int)>& shownLevel, int lowest, int highest) {
    const auto shown = [&](int l) { return shownLevel ? shownLevel(l) : l; };
    int next = level;
    if (step > 0) {
        // With highest 2, a step up from level 2 gives min(3, 2) = 2 when level 2 is shown as
        // itself.
        next = std::min(shown(level) + 1, std::max(highest, level));
    } else if (step < 0) {
        // If levels 1 and 2 are both shown as 2, a step down from 2 passes over 1 and lands on 0,
        // so the key press has a visible effect.
        next = level - 1;
        while (next > lowest && shown(next) == shown(level)) --next;
    }
    // A level already below the lowest stays where it is: from -1 with lowest 0, a step down gives
    // max(-2, -1) = -1.
    return std::max(next, std::min(level, lowest));
}

// The lot, index, catalog and renderer are held by reference and must outlive this object.
LotLevels::LotLevels(const Lot& lot, const ResourceIndex& index, const BuildCatalog& catalog, Renderer& renderer,
                     int houseModel, LotSceneCache cache, LotSceneModels sceneModels)
    : lot_(lot),
      index_(index),
      catalog_(catalog),
      renderer_(renderer),
      houseModel_(houseModel),
      cache_(std::move(cache)),
      sceneModels_(std::move(sceneModels)) {}

void LotLevels::rebuild(const LotViewOptions& options, bool force) {
    VisibleGeometryKey key = visibleGeometryKey(lot_, options);
    // The key catches a cutaway that cuts other walls under equal options, as when only the eye
    // has moved.
    if (!force && applied_ && *applied_ == withoutEye(options) && key == appliedKey_) return;
    ObjectModel house;
    LotSceneModels models;
    buildLotScene(house, lot_, index_, catalog_, options, &models, &cache_);
    if (houseModel_ >= 0) renderer_.replaceModel(houseModel_, house, index_);
    // Fences depend on the lot and the levels, so a change of wall mode alone leaves them. This
    // has to read applied_ before it is overwritten below.
    if (force || !applied_ || applied_->level != options.level || applied_->upperLevel != options.upperLevel)
        placeFences(options.level, options.upperLevel);
    if (force || roomGridChanged(models, sceneModels_)) {
        sceneModels_ = std::move(models);
        if (lightingModels) lightingModels(sceneModels_);
    }
    applied_ = withoutEye(options);
    appliedKey_ = std::move(key);
    ++version_;
    ++rebuilds_;
}

// Without this call applied_ is empty and the first refresh rebuilds the house. It places no
// fences, and a later unforced rebuild at the same levels places none either; that takes a call to
// placeFences.
void LotLevels::markBuilt(const LotViewOptions& options) {
    applied_ = withoutEye(options);
    appliedKey_ = visibleGeometryKey(lot_, options);
}

void LotLevels::refreshLotView() {
    if (viewOptions) rebuild(viewOptions(), false);
    if (lightingQuality) lightingQuality(quality_);
}

// The view state is reset before viewOptions is read, so the rebuild sees the new levels. The
// light map comes last because it needs the scene models the forced rebuild has just stored.
void LotLevels::lotToolChanged() {
    if (resetViewState) resetViewState();
    renderer_.setLotBottom(lot_.bottomElevation());
    rebuild(viewOptions ? viewOptions() : LotViewOptions{}, true);
    if (lightMap) lightMap(sceneModels_);
}

// Only stored here; the next refreshLotView hands it to the lighting.
void LotLevels::setQuality(int quality) { quality_ = std::clamp(quality, 0, kMaxQuality); }

size_t LotLevels::placeFences(int level, int upperLevel) {
    LotViewOptions shown;
    shown.level = level;
    shown.upperLevel = upperLevel;
    std::vector<std::string> warnings;
    size_t used = 0;
    const std::vector<PlacedModel> pieces = placeFenceModels(lot_, catalog_, &warnings);
    if (!fenceWarned_)
        for (const std::string& warning : warnings) std::fprintf(stderr, "quolvet: %s\n", warning.c_str());
    fenceWarned_ = true;
    for (const PlacedModel& piece : pieces) {
        // The fourth row holds the piece's translation.
        const auto& at = piece.rows[3];
        if (!insideLot(lot_, at[0], at[1])) continue;
        if (!shown.showsLevel(piece.level)) continue;
        auto model = fenceModels_.find(piece.modelName);
        if (model == fenceModels_.end()) {
            int index = -1;
            try {
                index = renderer_.addModel(loadObjectModel(index_, piece.modelName), index_, false);
            } catch (const std::exception& error) {
                std::fprintf(stderr, "quolvet: fence %s: %s\n", piece.modelName.c_str(), error.what());
            }
            // A failed load is stored as -1 too, so that model is neither tried nor reported
            // again.
            model = fenceModels_.emplace(piece.modelName, index).first;
        }
        if (model->second < 0) continue;
        simd_float4x4 matrix;
        for (int c = 0; c < 4; ++c) matrix.columns[c] = {piece.rows[c][0], piece.rows[c][1], piece.rows[c][2], piece.rows[c][3]};
        // Instances are reused in order and the pool only grows: after 10 pieces, a view with 6
        // rewrites the first six, and the loop below moves the other four out of sight.
        if (used < fenceInstances_.size()) {
            renderer_.setInstanceModel(fenceInstances_[used], model->second);
            renderer_.setInstanceTransform(fenceInstances_[used], matrix);
        } else {
            fenceInstances_.push_back(renderer_.addInstance(model->second, matrix));
        }
        ++used;
    }
    for (size_t i = used; i < fenceInstances_.size(); ++i) renderer_.setInstanceTransform(fenceInstances_[i], outOfSight());
    return used;
}

void LotLevels::hideTavisOutOfView(const vm::VM& vm, const std::map<int16_t, const TaviActor*>& actors,
                                   const std::function<int16_t(int16_t)>& holderOf) {
    hidden_.clear();
    const LotViewOptions options = viewOptions ? viewOptions() : LotViewOptions{};
    for (const auto& [id, actor] : actors) {
        const TaviActor* standing = actor;
        // A carried Tavi is judged by where its holder stands; if the holder has no actor here, by
        // its own position.
        if (const int16_t holder = holderOf ? holderOf(id) : 0; holder != 0)
            if (const auto found = actors.find(holder); found != actors.end()) standing = found->second;
        const simd_float3 at = standing->body.xform().translation;
        const bool shown = topPlacedObject(vm, id).found && isShownByView(lot_, options, at);
        if (shown) {
            renderer_.setInstanceTransform(actor->rendererInstance, actor->body.placementMatrix());
        } else {
            renderer_.setInstanceTransform(actor->rendererInstance, outOfSight());
            hidden_.insert(id);
        }
    }
}

std::optional<simd_float3> LotLevels::objectScreenAnchor(const vm::VM& vm, int16_t selected,
                                                         const LotViewOptions& options, simd_float4 target) {
    // When the selection is no person, is off the map or is on another level, the earlier anchor
    // tile stays in use.
    if (const vm::Object* tavi = vm.objectById(selected);
        tavi && tavi->isPerson() && tavi->x >= 0 && tavi->y >= 0 && options.level != INT_MAX &&
        vm::levelDifference(tavi->level, options.level) == 1) {
        const Anchor here{vm::tileCoordinate(tavi->x), vm::tileCoordinate(tavi->y), options.level,
                          lot_.roomAt(options.level, tavi->x, tavi->y)};
        // Walking from tile (5, 5) to (6, 5) within room 3 keeps the anchor at (5, 5); in room 0
        // the same step moves it to (6, 5).
        const bool moved = !anchorTile_ || anchorTile_->level != here.level ||
                           (here.room != 0 ? here.room != anchorTile_->room
                                           : here.x != anchorTile_->x || here.y != anchorTile_->y);
        if (moved) anchorTile_ = here;
    }
    if (!anchorTile_) return std::nullopt;
    const simd_float4 eye{options.eyePosition.x, options.eyePosition.y, options.eyePosition.z, 1};
    const Anchor& tile = *anchorTile_;
    // The version is part of the match because a rebuild may follow a change in floor heights. The
    // room is left out, as the anchor is computed from the tile and level alone.
    if (anchorCache_ && anchorCache_->eye == eye && anchorCache_->target == target &&
        anchorCache_->version == version_ && anchorCache_->level == options.level && anchorCache_->tile.x == tile.x &&
        anchorCache_->tile.y == tile.y && anchorCache_->tile.level == tile.level)
        return anchorCache_->anchor;
    const auto x = static_cast<float>(tile.x), y = static_cast<float>(tile.y);
    const simd_float3 anchor{x, y, lot_.heightAt(tile.level, x, y)};
    anchorCache_ = AnchorCache{eye, target, version_, options.level, tile, anchor};
    return anchor;
}

bool LotLevels::placeVmObjectAt(const vm::VM& vm, int16_t id, const Xform& placement) const {
    const LotViewOptions options = viewOptions ? viewOptions() : LotViewOptions{};
    const simd_float3 at = placement.translation;
    if (!isShownByView(lot_, options, at)) return false;
    // Asked after the view test, so a mode's own objects skip the wall rule but not the limits of
    // the view.
    if (knownPlaceable && knownPlaceable(id)) return true;
    const vm::Object* object = vm.objectById(id);
    if (!object || !isWallHung(object->name())) return true;
    // A wall-hung object sits on the tile edge nearest its point, facing along its
    // rotation, on a wall of its level.
    const int level =
        options.level == INT_MAX ? std::max(vm::houseLevelOf(object->level), lot_.firstLevel) : options.level;
    // At (4.1, 7.4) the nearest grid lines are x = 4, off by 0.1, and y = 7, off by 0.4. The x
    // line wins, so a wall is looked for from (4, 7) to (4, 8).
    const auto ex = static_cast<int32_t>(std::lround(at.x)), ey = static_cast<int32_t>(std::lround(at.y));
    const auto tx = static_cast<int32_t>(std::floor(at.x)), ty = static_cast<int32_t>(std::floor(at.y));
    const bool onWall = std::fabs(at.x - static_cast<float>(ex)) <= std::fabs(at.y - static_cast<float>(ey))
                            ? lot_.findWallSegment(level, ex, ty, ex, ty + 1) != nullptr
                            : lot_.findWallSegment(level, tx, ey, tx + 1, ey) != nullptr;
    // The 0.05 lets an object count as on the floor when its height falls slightly short of it.
    return onWall && at.z >= lot_.heightAt(level, at.x, at.y) - 0.05f;
}

}  // namespace qvt
