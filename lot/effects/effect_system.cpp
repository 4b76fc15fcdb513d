/*
 * Keeps the running top-level effects in a map from id to node tree and moves them through their
 * life: started by name, advanced by update, erased once they run out or are stopped hard.
 * Building, advancing and collecting are handed to EffectRuntime, which works on the system's
 * shared generator, budget and counters. Effects queued by name wait in pending_ until the end of
 * an update.
 */
#include "lot/effects/effect_system.h"

#include <algorithm>

#include "lot/effects/effect_runtime.h"

namespace qvt::fx {
namespace {

constexpr uint32_t kFacesCamera = 0x1 | 0x2 | 0x200;
constexpr float kLevelOfDetail = 4.9999f;

// Effects that would face a camera keep their position and scale but stand upright: the
// system has no camera.
EffectTransform worldOf(const EffectNode& node) {
    EffectTransform world = node.placement;
    if (node.flags & kFacesCamera) world.rotation = EffectTransform{}.rotation;
    return world;
}

}  // namespace

EffectNode::EffectNode(EffectBudget& budget) : budget_(&budget) { ++budget.nodes; }

// Counts only this node's own holdings; nested nodes are destroyed with the members after this
// body and subtract themselves, so the budget must outlive the whole tree.
EffectNode::~EffectNode() {
    size_t particles = 0;
    for (const ParticleEmitter& e : particleEmitters) particles += e.particles.count();
    for (const MetaParticleEmitter& e : metaEmitters) particles += e.metaParticles.size();
    budget_->nodes -= 1;
    budget_->components -= componentCount();
    budget_->particles -= particles;
}

size_t EffectNode::componentCount() const {
    return particleEmitters.size() + decals.size() + models.size() + sounds.size() + metaEmitters.size() +
           sequences.size();
}

EffectSystem::EffectSystem(const EffectLibrary& library, uint32_t seed)
    : library_(&library), random_(seed != 0 ? seed : 1), lod_(kLevelOfDetail) {}

EffectSystem::~EffectSystem() = default;

// The state is multiplied modulo 2^32 and read as signed, giving about -0.5 to 0.5. An odd
// multiplier never turns a nonzero state into 0, where it would stick; hence the constructor's
// swap of seed 0. From state 1, random(2, 4) gets u = 0.1545 and returns about 3.309.
float EffectSystem::random(float a, float b) {
    random_ *= 663608941u;
    const float u = static_cast<float>(static_cast<int32_t>(random_)) * 2.3283064e-10f;
    const float span = b - a;
    return static_cast<float>((static_cast<double>(u) + 0.5) * static_cast<double>(span) + static_cast<double>(a));
}

EffectId EffectSystem::start(std::string_view name, const EffectTransform& placement, bool warm) {
    const std::optional<uint32_t> index = library_->findEffect(name);
    if (!index) return kNoEffect;
    std::unique_ptr<EffectNode> node = EffectRuntime::newNode(*this);
    if (!node) return kNoEffect;
    node->placement = placement;
    node->flags = library_->effects[*index].flags;
    node->world = worldOf(*node);
    node->serial = nextSerial_++;
    EffectRuntime::buildComponents(*this, *node, static_cast<int32_t>(*index), EffectTransform{}, LodPath{}, 1, 0, -1,
                                   0, false);
    EffectRuntime::startComponents(*this, *node, warm);
    const EffectId id = nextId_++;
    nodes_.emplace(id, std::move(node));
    return id;
}

void EffectSystem::stop(EffectId id, bool hard) {
    const auto found = nodes_.find(id);
    if (found == nodes_.end()) return;
    if (hard || found->second->stopsAtOnce) {
        nodes_.erase(found);
    } else {
        // The node stays in the map; update then advances it with emission off until isAlive
        // fails.
        found->second->ending = true;
    }
}

void EffectSystem::setTransform(EffectId id, const EffectTransform& placement) {
    const auto found = nodes_.find(id);
    if (found == nodes_.end()) return;
    found->second->placement = placement;
    // Refreshed here too, so a collect before the next update sees the new placement.
    found->second->world = worldOf(*found->second);
}

void EffectSystem::update(float dt) {
    // Written as a negation so that NaN is turned away as well.
    if (!(dt > 0)) return;
    births_ = 0;
    moveSteps_ = 0;
    const float step = std::min(dt, 1.0f);
    for (auto it = nodes_.begin(); it != nodes_.end();) {
        EffectNode& node = *it->second;
        node.world = worldOf(node);
        EffectRuntime::advanceNode(*this, node, step, !node.ending);
        if (EffectRuntime::isAlive(node)) {
            ++it;
        } else {
            it = nodes_.erase(it);
        }
    }
    // Taken out first, so a name queued while these start waits for the next update and cannot
    // disturb the loop.
    const std::vector<PendingStart> starts = std::move(pending_);
    pending_.clear();
    for (const PendingStart& p : starts) {
        // The rest of the list is dropped, not kept: with 250 effects running and 10 queued, 6
        // start and 4 are lost.
        if (nodes_.size() >= kPendingEffectLimit) break;
        EffectTransform placement;
        placement.position = p.position;
        start(p.name, placement, false);
    }
}

void EffectSystem::queueStart(std::string_view name, const Float3& position) {
    if (pending_.size() >= kPendingEffectLimit || !library_->findEffect(name)) return;
    pending_.push_back({std::string(name), position});
}

bool EffectSystem::isRunning(EffectId id) const { return nodes_.count(id) != 0; }

// The pointer holds only until the effect is erased, by stop or by an update.
const EffectNode* EffectSystem::node(EffectId id) const {
    const auto found = nodes_.find(id);
    return found == nodes_.end() ? nullptr : found->second.get();
}

void EffectSystem::setIcon(EffectId id, std::string name, int frame) {
    const auto found = nodes_.find(id);
    if (found == nodes_.end()) return;
    found->second->iconName = std::move(name);
    found->second->iconFrame = frame;
}

void EffectSystem::hideIcon(EffectId id) {
    const auto found = nodes_.find(id);
    // setIcon does not clear this flag.
    if (found != nodes_.end()) found->second->iconsHidden = true;
}

void EffectSystem::setVariant(EffectId id, int variant) {
    const auto found = nodes_.find(id);
    if (found != nodes_.end()) found->second->variant = std::clamp(variant, 0, 3);
}

void EffectSystem::collectDraws(std::vector<EffectDraw>& out) const {
    // Both counters run on across effects, visited in ascending id order.
    int order = 0, group = 0;
    for (const auto& [id, node] : nodes_) EffectRuntime::collectNode(*this, *node, out, order, group);
}

void EffectSystem::collectSounds(std::vector<EffectSoundCue>& out) const {
    for (const auto& [id, node] : nodes_) EffectRuntime::collectNodeSounds(*node, id, out);
}

void EffectSystem::collectModels(std::vector<EffectModelDraw>& out) const {
    for (const auto& [id, node] : nodes_) EffectRuntime::collectNodeModels(*node, id, out);
}

}  // namespace qvt::fx
