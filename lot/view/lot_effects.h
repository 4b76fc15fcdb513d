// LotEffects: the visual effects of one lot scene. It reads the game's effects resource
// once, runs it in an fx::EffectSystem (seed 1), keeps the effects asked for by name
// running (each started again whenever it has run out) and, once a frame, advances the
// effects to the lot's time and hands their draws to the renderer. Effects of the VM's
// objects and of animation events, balloon icons, effect models and the lot's colliders
// are not built yet: a request on an object is kept but shows nothing.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "lot/effects/effect_draw.h"
#include "lot/effects/effect_library.h"
#include "lot/effects/effect_system.h"

namespace qvt {

class Renderer;
class ResourceIndex;
class TaviActor;
class VmObjectView;
namespace vm {
class VM;
}

class LotEffects {
public:
    // std::runtime_error "no effects resource (Res/Effects/effects.package)" when the game
    // has none; the reader's FormatError when it is damaged.
    LotEffects(Renderer& renderer, const ResourceIndex& resources, const std::filesystem::path& dataFolder);
    // Takes the draws back from the renderer first.
    ~LotEffects();
    LotEffects(const LotEffects&) = delete;
    LotEffects& operator=(const LotEffects&) = delete;

    // Asks for the effect "name[~variant][#guid]" at a world position (objectId 0) or on an
    // object (offset from its placement, slot -1 for the placement itself); false, and
    // nothing kept, for a name the library does not know. A '#' without hexadecimal digits
    // after it throws std::invalid_argument.
    bool requestEffect(const std::string& name, int16_t objectId, const fx::Float3& offset, int slot);
    // Starts what was asked for, advances the effects to `time` (seconds of lot time; the
    // first call only starts) and hands the renderer their draws.
    void update(double time, vm::VM* vm, VmObjectView* view,
                const std::function<const TaviActor*(int16_t)>& actorOf);

    const fx::EffectLibrary& library() const { return library_; }
    fx::EffectSystem& system() { return system_; }
    const std::vector<fx::EffectDraw>& draws() const { return draws_; }

private:
    struct RequestedEffect {
        std::string name;
        int16_t objectId = 0;
        fx::Float3 offset = {0, 0, 0};
        fx::EffectId effect = fx::kNoEffect;
        int slot = -1;
        int variant = 0;
        uint32_t thumbnailGuid = 0;
    };

    Renderer& renderer_;
    const ResourceIndex& resources_;
    fx::EffectLibrary library_;
    fx::EffectSystem system_;
    std::vector<RequestedEffect> requested_;
    std::vector<fx::EffectDraw> draws_;
    double lastUpdateTime_ = -1;
};

// The bytes of the effects resource: the one in a package named "effects.package", else
// the largest; none when the game has no resource of the type.
std::optional<std::vector<uint8_t>> findEffectsResource(const ResourceIndex& resources);

}  // namespace qvt
