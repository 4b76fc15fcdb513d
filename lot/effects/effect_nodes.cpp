// Effect nodes: their components built from an effect's description under the level of
// detail and the choice of alternatives, their advance by one step, when they are alive,
// and the sequences that play effects one after another.
#include <algorithm>

#include "lot/effects/effect_runtime.h"
#include "res/warn_once.h"

namespace qvt::fx {
namespace {

// Builds effect nodes from the library's descriptions, advances them and tells when they have run
// out. buildComponents flattens an effect and the effects it includes into one node,
// startComponents sets the parts going, and advanceNode then carries them on step by step; a
// sequence makes a fresh node for a step's effect and puts it through the same three. The parts
// point into the library, so it must outlive them unchanged. Counters in the effect system cap
// nodes, components and particles, and a refused part is left out.
constexpr int kDeepest = 8;
constexpr uint32_t kAttachesComponents = 0x20;
constexpr uint32_t kStopsAtOnce = 0x10;
constexpr uint32_t kLoops = 0x1, kStartsWarm = 0x2, kDropsLast = 0x4, kKeepsLast = 0x8;

// The component of each choice group that is built, by position; false for the others.
std::vector<uint8_t> chooseAlternatives(EffectSystem& s, const std::vector<EffectComponent>& components) {
    // Each nonzero group draws one number and takes its first member whose running sum of weights
    // exceeds it: weights 16384 and 49151 with a draw of 20000 take the second. When a group's
    // weights add up to less than the draw, none of it is built. Group 0 is no choice, and
    // buildComponents builds those components without asking.
    std::vector<uint8_t> chosen(components.size(), 0);
    std::vector<uint16_t> seen;
    for (size_t i = 0; i < components.size(); ++i) {
        const uint16_t group = components[i].choiceGroup;
        if (group == 0 || std::find(seen.begin(), seen.end(), group) != seen.end()) continue;
        seen.push_back(group);
        const float u = s.random(0, 65535);
        float sum = 0;
        for (size_t j = i; j < components.size(); ++j) {
            if (components[j].choiceGroup != group) continue;
            sum += components[j].choiceWeight;
            if (sum > u) {
                chosen[j] = 1;
                break;
            }
        }
    }
    return chosen;
}

template <typename T>
bool within(int32_t index, const std::vector<T>& list) {
    return index >= 0 && static_cast<size_t>(index) < list.size();
}

}  // namespace

// Each limit has its own bit, 0 to 4, in a byte of the system, so a system reports it once however
// often it is reached.
void EffectRuntime::reportLimit(EffectSystem& s, int limit, const char* key, const char* message) {
    const auto bit = static_cast<uint8_t>(1u << limit);
    if (s.reported_ & bit) return;
    s.reported_ |= bit;
    reportOnce("effects", key, message);
}

std::unique_ptr<EffectNode> EffectRuntime::newNode(EffectSystem& s) {
    if (s.budget_.nodes >= kNodeLimit) {
        reportLimit(s, 0, "nodes", "more than 4096 effect nodes; the rest are not made");
        return nullptr;
    }
    return std::make_unique<EffectNode>(s.budget_);
}

bool EffectRuntime::takeComponent(EffectSystem& s) {
    if (s.budget_.components >= kComponentLimit) {
        reportLimit(s, 1, "components", "more than 16384 effect components; the rest are not made");
        return false;
    }
    ++s.budget_.components;
    return true;
}

// Two limits apply, on particles alive and on births in one update. Both are tested before either
// count goes up, so a refusal leaves the counts as they were.
bool EffectRuntime::takeParticle(EffectSystem& s) {
    if (s.budget_.particles >= kParticleLimit) {
        reportLimit(s, 2, "particles", "more than 131072 particles; the rest are not made");
        return false;
    }
    if (s.births_ >= kBirthLimit) {
        reportLimit(s, 3, "births", "more than 131072 particles born in one update; the rest are not made");
        return false;
    }
    ++s.budget_.particles;
    ++s.births_;
    return true;
}

// A single step is granted even past the limit, so a particle can still move; only a request for
// more is cut down. With 262140 steps taken, a request for 8 gives 1.
int EffectRuntime::takeMoveSteps(EffectSystem& s, int wanted) {
    if (wanted > 1 && s.moveSteps_ + static_cast<size_t>(wanted) > kMoveStepLimit) {
        reportLimit(s, 4, "steps", "more than 262144 particle steps in one update; the rest take one step");
        wanted = 1;
    }
    s.moveSteps_ += static_cast<size_t>(wanted);
    return wanted;
}

// The level must pass each component on the path, from lodMin up to but not including lodMax, and
// the scales multiply. With lodMin 1, lodMax 5 and level 2, e is 0.25, and a scale from 1 to 3
// gives 1.5. After a false result the factors hold only the product up to the component that
// failed.
bool EffectRuntime::lodTest(const EffectSystem& s, const LodPath& path, LodFactors& factors) {
    factors = {path.base[0], path.base[1], path.base[2]};
    const float level = s.lod_;
    const int whole = static_cast<int>(level);
    for (const EffectComponent* c : path.components) {
        if (whole < c->lodMin || whole >= c->lodMax) return false;
        const int span = c->lodMax - c->lodMin;
        const float e = span < 2 ? level - static_cast<float>(whole)
                                 : (level - static_cast<float>(c->lodMin)) / static_cast<float>(span);
        factors.count *= c->lodScale1.first + (c->lodScale1.second - c->lodScale1.first) * e;
        factors.size *= c->lodScale2.first + (c->lodScale2.second - c->lodScale2.first) * e;
        factors.alpha *= c->lodScale3.first + (c->lodScale3.second - c->lodScale3.first) * e;
    }
    return true;
}

// Adds the components of one effect to the node, calling itself for included effects with their
// transform, rate and path passed down. A component whose level test fails is still added, with
// active false, and so counts against the limit. An unknown index or a depth above 8 adds nothing,
// which ends the recursion of an effect that includes itself.
void EffectRuntime::buildComponents(EffectSystem& s, EffectNode& node, int32_t effectIndex,
                                    const EffectTransform& parent, const LodPath& path, float rate, float start,
                                    float stop, int depth, bool attached) {
    const EffectLibrary& library = *s.library_;
    if (!within(effectIndex, library.effects) || depth > kDeepest) return;
    // A full system builds nothing more, however wide the effect's includes.
    if (s.budget_.components >= kComponentLimit) {
        takeComponent(s);
        return;
    }
    const EffectDesc& effect = library.effects[static_cast<size_t>(effectIndex)];
    attached = attached || (effect.flags & kAttachesComponents);
    if (depth == 0) node.stopsAtOnce = (effect.flags & kStopsAtOnce) != 0;
    const std::vector<uint8_t> chosen = chooseAlternatives(s, effect.components);
    // Kept as an index because push_back may move the emitters. It is local to this call, so a
    // follower never joins an emitter of an including or included effect.
    std::optional<size_t> lastMeta;  // the last meta-particle emitter of this build

    for (size_t i = 0; i < effect.components.size(); ++i) {
        const EffectComponent& c = effect.components[i];
        if (c.choiceGroup != 0 && !chosen[i]) continue;
        EffectTransform own;
        own.position = c.offset;
        own.rotation = c.orientation;
        own.scale = c.scale > 0 ? c.scale : 1.0f;
        const EffectTransform local = compose(parent, own);
        LodPath componentPath = path;
        componentPath.components.push_back(&c);
        LodFactors f;
        const bool active = lodTest(s, componentPath, f);
        const float childRate = (c.rate > 0 ? c.rate : 1.0f) * rate;

        switch (c.kind) {
            case kind::Effect: {
                LodPath childPath{componentPath.components, {f.count, f.size, f.alpha}};
                buildComponents(s, node, c.index, local, childPath, childRate, start, stop, depth + 1, attached);
                break;
            }
            case kind::Particles: {
                // The index is tested first, so a component with a bad index uses up none of the
                // limit.
                if (!within(c.index, library.particles) || !takeComponent(s)) break;
                ParticleEmitter e;
                e.desc = &library.particles[static_cast<size_t>(c.index)];
                e.local = local;
                e.path = std::move(componentPath);
                e.active = active;
                e.factors = f;
                e.rate = childRate;
                e.startTime = start;
                e.stopTime = stop;
                e.attached = attached;
                e.number = node.emitterNumber++;
                e.showsIcon = (e.desc->flags & 0x1000000) != 0;
                node.particleEmitters.push_back(std::move(e));
                break;
            }
            case kind::MetaParticles: {
                if (!within(c.index, library.metaParticles)) break;
                const MetaParticleDesc* desc = &library.metaParticles[static_cast<size_t>(c.index)];
                const std::optional<uint32_t> child = library.findEffect(desc->childEffect);
                const int32_t childIndex = child ? static_cast<int32_t>(*child) : -1;
                std::string death = desc->childEffect.empty() ? std::string() : desc->childEffect + "_death";
                // The death effect counts only when the library has it by that name; an empty
                // string stands for none.
                if (!library.findEffect(death)) death.clear();
                if (lastMeta) {
                    MetaParticleEmitter& previous = node.metaEmitters[*lastMeta];
                    // A follower adds its description, effect and death effect at the same index
                    // of three parallel lists instead of becoming an emitter, and its own
                    // transform, rate and factors are dropped. Flags 0x2, 0x2 and 0x6 in a row
                    // give one emitter with three descriptions; the 0x4 in the last closes it, so
                    // the next one starts anew. When the first has 0x8, the bits are 0x8 and 0x10.
                    if (previous.takesFollowers && (c.flags & (previous.multi ? 0x8u : 0x2u))) {
                        previous.descs.push_back(desc);
                        previous.effects.push_back(childIndex);
                        previous.deathEffects.push_back(std::move(death));
                        if (c.flags & (previous.multi ? 0x10u : 0x4u)) previous.takesFollowers = false;
                        break;
                    }
                }
                if (!takeComponent(s)) break;
                MetaParticleEmitter e;
                e.descs = {desc};
                e.effects = {childIndex};
                e.deathEffects = {std::move(death)};
                e.multi = (c.flags & 0x8) != 0;
                e.takesFollowers = (c.flags & (0x2 | 0x8)) && !(c.flags & 0x4);
                e.local = local;
                e.path = std::move(componentPath);
                e.active = active;
                e.factors = f;
                e.rate = childRate;
                e.startTime = start;
                e.stopTime = stop;
                e.attached = attached;
                e.depth = depth;
                e.number = node.emitterNumber;
                node.emitterNumber += 16;
                node.metaEmitters.push_back(std::move(e));
                lastMeta = node.metaEmitters.size() - 1;
                break;
            }
            case kind::Decal: {
                if (!within(c.index, library.decals) || !takeComponent(s)) break;
                DecalComponent d;
                d.desc = &library.decals[static_cast<size_t>(c.index)];
                d.local = local;
                d.sizeFactor = f.size;
                d.alphaFactor = f.alpha;
                d.start = start;
                d.path = std::move(componentPath);
                d.active = active;
                node.decals.push_back(std::move(d));
                break;
            }
            case kind::Sequence: {
                if (!within(c.index, library.sequences) || !takeComponent(s)) break;
                SequenceComponent q;
                q.desc = &library.sequences[static_cast<size_t>(c.index)];
                q.local = local;
                q.path = std::move(componentPath);
                q.active = active;
                q.attached = attached;
                q.rate = childRate;
                // Effects played by the sequence count as one deeper, so an effect whose sequence
                // plays that same effect builds nothing beyond kDeepest.
                q.depth = depth + 1;
                for (const SequenceStep& step : q.desc->steps) {
                    const std::optional<uint32_t> effect = library.findEffect(step.effectName);
                    q.stepEffects.push_back(effect ? static_cast<int32_t>(*effect) : -1);
                }
                node.sequences.push_back(std::move(q));
                break;
            }
            case kind::Sound: {
                if (!within(c.index, library.sounds) || !takeComponent(s)) break;
                SoundComponent q;
                q.desc = &library.sounds[static_cast<size_t>(c.index)];
                q.local = local;
                q.start = start;
                q.stop = stop;
                q.path = std::move(componentPath);
                q.active = active;
                node.sounds.push_back(std::move(q));
                break;
            }
            case kind::Model: {
                if (!within(c.index, library.models) || !takeComponent(s)) break;
                ModelComponent m;
                m.desc = &library.models[static_cast<size_t>(c.index)];
                m.local = local;
                m.sizeFactor = f.size;
                m.alphaFactor = f.alpha;
                m.start = start;
                m.stop = stop;
                m.path = std::move(componentPath);
                m.active = active;
                node.models.push_back(std::move(m));
                break;
            }
            default:
                break;
        }
    }
}

// The node's world transform must be set before this, as the sequences place their nodes by it.
// The advance by 0 lets a sequence begin its first step at once rather than at the next update.
// Emitters with a delay or a failed level test are passed over.
void EffectRuntime::startComponents(EffectSystem& s, EffectNode& node, bool warm) {
    for (ParticleEmitter& e : node.particleEmitters) {
        if (e.startTime > 0 || !e.active) continue;
        startEmitter(s, node, e, warm);
        advanceEmitter(s, node, e, 0);
    }
    for (MetaParticleEmitter& e : node.metaEmitters) {
        if (e.startTime > 0 || !e.active) continue;
        startMetaEmitter(s, e, warm);
        advanceMeta(s, node, e, 0, true);
    }
    for (SequenceComponent& q : node.sequences) {
        if (!q.active) continue;
        startSequence(q);
        advanceSequence(s, node, q, 0);
    }
}

// advanceSequence calls this at each advance, so a nested node follows its parent. Alpha is
// copied, not multiplied, and ending is left to the caller.
void EffectRuntime::inherit(EffectNode& child, const EffectNode& parent, const EffectTransform& world) {
    child.placement = world;
    child.world = world;
    child.origin = parent.origin;
    child.alpha = parent.alpha;
    child.iconName = parent.iconName;
    child.iconFrame = parent.iconFrame;
    child.iconsHidden = parent.iconsHidden;
    child.variant = parent.variant;
}

// The level of detail is fixed, so what its test found at the build holds: no component
// turns on or off, and none is held for a restart.
void EffectRuntime::advanceNode(EffectSystem& s, EffectNode& node, float step, bool mayEmit) {
    for (ParticleEmitter& e : node.particleEmitters) advanceEmitter(s, node, e, step);
    for (DecalComponent& d : node.decals) d.age += step;
    for (ModelComponent& m : node.models) m.age += step;
    for (SoundComponent& q : node.sounds) q.age += step;
    for (MetaParticleEmitter& e : node.metaEmitters) advanceMeta(s, node, e, step, mayEmit);
    for (SequenceComponent& q : node.sequences) advanceSequence(s, node, q, step);
}

// A node lives while some part of it is running, waiting or has something left to show. The nodes
// in finishing need no test of their own, since advanceSequence erases the dead ones as it goes.
// Until the node is ending, a sequence that is not active holds it alive too.
bool EffectRuntime::isAlive(const EffectNode& node) {
    for (const SequenceComponent& q : node.sequences)
        if ((q.current && isAlive(*q.current)) || !q.finishing.empty() || (!node.ending && (q.playing || !q.active)))
            return true;
    for (const DecalComponent& d : node.decals) {
        const float life = d.desc->life;
        // A decal that has not started counts as alive even in an ending node. With start 1 and
        // life 2 it lasts until age 3; with no life it lasts until the node ends.
        if (d.age < d.start || (life > 0 && life > d.age - d.start) || (!(life > 0) && !node.ending)) return true;
    }
    if (!node.ending) {
        for (const ModelComponent& m : node.models)
            if (m.stop < 0 || m.stop > m.age) return true;
        for (const SoundComponent& q : node.sounds)
            if (q.stop < 0 || q.stop > q.age) return true;
    }
    for (const ParticleEmitter& e : node.particleEmitters)
        if (e.particles.count() > 0 || emitterAlive(node, e, e.desc->flags)) return true;
    for (const MetaParticleEmitter& e : node.metaEmitters)
        if (!e.metaParticles.empty() || !e.runningOut.empty() || emitterAlive(node, e, e.descs.front()->flags))
            return true;
    return false;
}

void EffectRuntime::keepRunningOut(std::vector<std::unique_ptr<EffectNode>>& list, std::unique_ptr<EffectNode> node) {
    // When the list is full the node is destroyed instead, along with whatever it still shows.
    if (list.size() < kRunningOutLimit) list.push_back(std::move(node));
}

void EffectRuntime::startSequence(SequenceComponent& q) {
    // Without steps the sequence does not play, so steps[q.step] is not read from an empty list. A
    // stepEnd of 0 tells advanceSequence that no step has begun.
    q.playing = !q.desc->steps.empty();
    q.elapsed = 0;
    q.stepEnd = 0;
    q.step = 0;
    q.waiting = false;
}

void EffectRuntime::stopSequence(SequenceComponent& q, bool dropAll) {
    if (q.current) {
        q.current->ending = true;
        if (dropAll) {
            q.current.reset();
        } else {
            keepRunningOut(q.finishing, std::move(q.current));
        }
    }
    if (dropAll) q.finishing.clear();
    q.playing = false;
}

void EffectRuntime::advanceSequence(EffectSystem& s, EffectNode& node, SequenceComponent& q, float step) {
    const EffectTransform world = compose(node.world, q.local);
    const float time = componentStep(q.rate, step);
    for (const std::unique_ptr<EffectNode>& f : q.finishing) {
        inherit(*f, node, world);
        advanceNode(s, *f, step, false);
    }
    std::erase_if(q.finishing, [](const std::unique_ptr<EffectNode>& f) { return !isAlive(*f); });
    if (q.current) {
        inherit(*q.current, node, world);
        if (node.ending) q.current->ending = true;
        advanceNode(s, *q.current, step, !node.ending);
    }
    if (node.ending) {
        if (q.playing) stopSequence(q, node.stopsAtOnce);
        return;
    }
    if (!q.playing) return;

    const SequenceDesc& desc = *q.desc;
    // One update may finish several short steps, so time is added in the first round alone. With
    // steps of 0.1, elapsed at 0 and stepEnd at 0.1, an update of 0.35 begins three more and
    // leaves stepEnd at 0.4. The bound of 64 rounds ends the update however short the steps are.
    for (int round = 0; round < 64; ++round) {
        if (round == 0) q.elapsed += time;
        bool over;
        if (q.waiting) {
            over = !q.current || !isAlive(*q.current);
            // A step that waits has no end time of its own, so the next timed step counts from
            // this moment.
            if (over) q.stepEnd = q.elapsed;
        } else {
            over = q.elapsed >= q.stepEnd;
        }
        if (!over) return;
        // At 0 no step has begun, so the first one starts without being skipped.
        if (q.stepEnd > 0) {
            if (++q.step >= desc.steps.size()) {
                if (!(desc.flags & kLoops)) {
                    stopSequence(q, (desc.flags & kDropsLast) != 0);
                    return;
                }
                q.step = 0;
            }
            if (q.current) {
                if (desc.flags & kKeepsLast) {
                    keepRunningOut(q.finishing, std::move(q.current));
                } else if (desc.flags & kDropsLast) {
                    q.current.reset();
                } else {
                    q.current->ending = true;
                    keepRunningOut(q.finishing, std::move(q.current));
                }
            }
        }
        const SequenceStep& st = desc.steps[q.step];
        if (st.timeRange.first < 0) {
            q.waiting = true;
        } else {
            q.waiting = false;
            // Adding to the old end, not to elapsed, carries the overshoot into the next step.
            q.stepEnd += s.random(st.timeRange.first, st.timeRange.second);
        }
        if (const int32_t index = q.stepEffects[q.step]; index >= 0) {
            if (std::unique_ptr<EffectNode> fresh = newNode(s)) {
                fresh->serial = s.nextSerial_++;
                fresh->flags = s.library_->effects[static_cast<size_t>(index)].flags;
                inherit(*fresh, node, world);
                LodFactors f;
                // Run for its factors alone: startComponents starts only sequences whose test
                // passed, and the level does not change.
                lodTest(s, q.path, f);
                const LodPath base{{}, {f.count, f.size, f.alpha}};
                // The node's world already holds q.local, so the components are built under the
                // identity. A stop of -1 sets no end; the sequence ends the node itself.
                buildComponents(s, *fresh, index, EffectTransform{}, base, q.rate, 0, -1, q.depth, q.attached);
                startComponents(s, *fresh, (desc.flags & kStartsWarm) != 0);
                q.current = std::move(fresh);
            }
        }
        // A first step of no length leaves stepEnd at 0; without this return the loop would build
        // its effect again in each remaining round.
        if (!q.waiting && !(q.stepEnd > 0)) return;
    }
}

}  // namespace qvt::fx
