// LotEffects: the visual effects of one lot scene. It reads the game's effects resource
// once and runs it in an fx::EffectSystem (seed 1); once a frame it starts and stops the
// effects the VM's objects carry (the Effect primitive's), those of the animation events
// the Tavis play and those asked for by name, keeps each on its object, slot or bone,
// supplies the balloon icons balloons show (object thumbnails, portraits, graphics), keeps
// renderer instances for effect models, and hands the particle draws to the renderer. With
// a lot set, particles meet its floors and walls.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "lot/effects/collider_world.h"
#include "lot/effects/effect_draw.h"
#include "lot/effects/effect_library.h"
#include "lot/effects/effect_system.h"
#include "media/image.h"
#include "res/dbpf_package.h"
#include "scene/xform.h"

namespace qvt {

class Renderer;
class ResourceIndex;
class TaviActor;
class VmObjectView;
struct Lot;
namespace vm {
class VM;
struct ActiveEffect;
}  // namespace vm

// The placement of an effect at a transform: its position, its rotation, scale 1.
fx::EffectTransform effectTransformOf(const Xform& at);
// The value of `key` in an animation event's text: "key=value" fields split by '|', CR
// and LF; empty without the key.
std::string eventValue(const std::string& text, const std::string& key);

// "name[~variant][#guid]": the guid the hexadecimal text after the first '#' as stoul reads
// it (std::invalid_argument "invalid stoul argument" without digits, std::out_of_range
// "stoul argument out of range" past 32 bits), then the variant the decimal text after the
// first '~' (saturated to int).
struct EffectName {
    std::string name;
    int variant = 0;
    uint32_t thumbnailGuid = 0;
};
EffectName parseEffectName(const std::string& text);

class LotEffects {
public:
    // std::runtime_error "no effects resource (Res/Effects/effects.package)" when the game
    // has none; the reader's FormatError when it is damaged.
    LotEffects(Renderer& renderer, const ResourceIndex& resources, const std::filesystem::path& dataFolder);
    // Takes the draws back from the renderer first.
    ~LotEffects();
    LotEffects(const LotEffects&) = delete;
    LotEffects& operator=(const LotEffects&) = delete;

    // An object's placement while the player carries it.
    void setPlacementOverride(std::function<std::optional<Xform>(int16_t)> override) {
        placementOverride_ = std::move(override);
    }
    // The balloon image an effect asks for (a Tavi's portrait, an object graphic).
    void setIconSource(std::function<std::optional<RgbaImage>(const vm::ActiveEffect&)> source) {
        iconSource_ = std::move(source);
    }

    // Asks for the effect "name[~variant][#guid]" at a world position (objectId 0) or on an
    // object (offset from its placement; slot -1 its placement, else the slot's bone); it
    // starts again whenever it has run out. False, and nothing kept, for a name the
    // library does not know. A '#' without hexadecimal digits after it throws
    // std::invalid_argument "invalid stoul argument", one past 32 bits std::out_of_range
    // "stoul argument out of range".
    bool requestEffect(const std::string& name, int16_t objectId, const fx::Float3& offset, int slot);
    // The effects the animation events of the actors fired since the last call (`time` in
    // seconds of lot time), each kept at its bone until its animation ends.
    void updateAnimationEffects(const std::vector<TaviActor*>& actors, double time);
    // The VM's effects and the requested ones, then the effects advanced to `time` and their
    // draws handed over. Each of vm and view may be null.
    void update(double time, vm::VM* vm, VmObjectView* view, const std::function<const TaviActor*(int16_t)>& actorOf);
    // The lot the particles meet (none: only their own planes).
    void setLot(const Lot* lot);

    const fx::EffectLibrary& library() const { return library_; }
    fx::EffectSystem& system() { return system_; }
    const std::vector<fx::EffectDraw>& draws() const { return draws_; }
    size_t vmEffectCount() const { return vmEffects_.size(); }

private:
    struct VmEffectKey {
        int16_t objectId = 0;
        uint32_t serial = 0;
        friend auto operator<=>(const VmEffectKey&, const VmEffectKey&) = default;
    };
    struct VmEffectState {
        fx::EffectId effect = fx::kNoEffect;
        bool seen = false;
    };
    struct RequestedEffect {
        std::string name;  // empty: a timed stop
        int16_t objectId = 0;
        fx::Float3 offset = {0, 0, 0};  // a timed stop's expiry in the first
        fx::EffectId effect = fx::kNoEffect;
        int slot = -1;
        int variant = 0;
        uint32_t thumbnailGuid = 0;
    };
    struct AnimationEffect {
        const TaviActor* actor = nullptr;
        std::string effectName;
        std::string boneName;
        fx::EffectId effect = fx::kNoEffect;
        double endTime = 0;
    };

    std::optional<fx::EffectTransform> attachTransform(int16_t objectId, int slotKind, int slotIndex,
                                                       std::string boneName, VmObjectView* view,
                                                       const std::function<const TaviActor*(int16_t)>& actorOf,
                                                       vm::VM* vm);
    std::string thumbnailIcon(vm::VM* vm, uint32_t guid);
    void setThumbnail(fx::EffectId effect, vm::VM* vm, uint32_t guid);
    bool uploadIcon(const std::string& name, const std::vector<uint8_t>& bytes);
    void syncEffectModels();

    std::function<std::optional<Xform>(int16_t)> placementOverride_;
    std::function<std::optional<RgbaImage>(const vm::ActiveEffect&)> iconSource_;
    Renderer& renderer_;
    const ResourceIndex& resources_;
    std::map<std::string, int> modelIndexByName_;
    std::map<std::pair<int, int>, int> modelInstanceByKey_;
    std::vector<int> freeModelInstances_;
    std::map<int, int> modelOfInstance_;
    std::vector<fx::EffectModelDraw> modelDraws_;
    std::optional<DbpfPackage> thumbnails_;
    std::map<uint32_t, DbpfEntry> thumbnailEntries_;
    std::map<uint32_t, std::string> iconByGuid_;
    int iconCounter_ = 0;
    std::set<std::string> uploadedIcons_;
    fx::EffectLibrary library_;
    fx::EffectSystem system_;
    std::unique_ptr<fx::ColliderWorld> colliders_;
    const Lot* colliderLot_ = nullptr;
    std::map<VmEffectKey, VmEffectState> vmEffects_;
    std::vector<RequestedEffect> requested_;
    std::vector<AnimationEffect> animationEffects_;
    double lastAnimationTime_ = -1;
    std::vector<fx::EffectDraw> draws_;
    double lastUpdateTime_ = -1;
};

// The bytes of the effects resource: the one in a package named "effects.package", else
// the largest; none when the game has no resource of the type.
std::optional<std::vector<uint8_t>> findEffectsResource(const ResourceIndex& resources);

}  // namespace qvt
