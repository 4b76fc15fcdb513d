#include "lot/view/lot_effects.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>

#include "platform/environment.h"
#include "render/renderer.h"
#include "res/resource_index.h"

namespace qvt {
namespace {

uint32_t entrySize(const DbpfEntry& entry) {
    return entry.compressed && entry.uncompressedSize != 0 ? entry.uncompressedSize : entry.size;
}

fx::EffectLibrary readLibrary(const ResourceIndex& resources) {
    const std::optional<std::vector<uint8_t>> bytes = findEffectsResource(resources);
    if (!bytes) throw std::runtime_error("no effects resource (Res/Effects/effects.package)");
    return fx::readEffects(*bytes);
}

}  // namespace

std::optional<std::vector<uint8_t>> findEffectsResource(const ResourceIndex& resources) {
    std::optional<std::vector<uint8_t>> bytes;
    uint32_t readSize = 0;
    for (const ResourceRef& ref : resources.entriesOfType(fx::kEffectsType)) {
        const bool named = ref.package->path().filename() == "effects.package";
        if (named || !bytes || entrySize(*ref.entry) > readSize) {
            bytes = resources.readEntry(ref);
            readSize = entrySize(*ref.entry);
        }
        if (named) break;
    }
    return bytes;
}

LotEffects::LotEffects(Renderer& renderer, const ResourceIndex& resources, const std::filesystem::path& dataFolder)
    : renderer_(renderer), resources_(resources), library_(readLibrary(resources)), system_(library_, 1) {
    (void)dataFolder;  // the balloon thumbnails' package lies under it
}

LotEffects::~LotEffects() { renderer_.setEffectDraws({}, nullptr); }

bool LotEffects::requestEffect(const std::string& name, int16_t objectId, const fx::Float3& offset, int slot) {
    RequestedEffect request;
    request.name = name;
    request.objectId = objectId;
    request.offset = offset;
    request.slot = slot;
    if (const size_t hash = request.name.find('#'); hash != std::string::npos) {
        request.thumbnailGuid = static_cast<uint32_t>(std::stoul(request.name.substr(hash + 1), nullptr, 16));
        request.name.resize(hash);
    }
    if (const size_t tilde = request.name.find('~'); tilde != std::string::npos) {
        request.variant = std::atoi(request.name.c_str() + tilde + 1);
        request.name.resize(tilde);
    }
    if (!library_.findEffect(request.name)) return false;
    requested_.push_back(std::move(request));
    return true;
}

void LotEffects::update(double time, vm::VM* vm, VmObjectView* view,
                        const std::function<const TaviActor*(int16_t)>& actorOf) {
    (void)vm, (void)view, (void)actorOf;
    const double previous = lastUpdateTime_;
    lastUpdateTime_ = time;
    for (RequestedEffect& r : requested_) {
        if (r.objectId != 0) continue;  // placed on objects by the object view, not built yet
        fx::EffectTransform placement;
        placement.position = r.offset;
        if (system_.isRunning(r.effect)) {
            system_.setTransform(r.effect, placement);
        } else {
            r.effect = system_.start(r.name, placement, false);
        }
        system_.setVariant(r.effect, r.variant);
    }
    system_.update(previous < 0 ? 0.0f : static_cast<float>(std::max(0.0, time - previous)));
    draws_.clear();
    system_.collectDraws(draws_);
    renderer_.setEffectDraws(draws_, &resources_);
    if (env::isSet("QVT_DEBUG_FX")) {
        std::fprintf(stderr, "quolvet: effects at %.2f s: %zu running, %zu particles (LOD %.2f, environment %.2f)\n",
                     time, system_.runningCount(), draws_.size(), static_cast<double>(system_.lod()), 1.0);
        if (!draws_.empty()) {
            const fx::EffectDraw& d = draws_.front();
            std::fprintf(stderr, "quolvet:   first at (%.2f %.2f %.2f) size %.3f rgba (%.2f %.2f %.2f %.2f)\n",
                         static_cast<double>(d.position[0]), static_cast<double>(d.position[1]),
                         static_cast<double>(d.position[2]), static_cast<double>(d.size),
                         static_cast<double>(d.color[0]), static_cast<double>(d.color[1]),
                         static_cast<double>(d.color[2]), static_cast<double>(d.alpha));
        }
    }
}

}  // namespace qvt
