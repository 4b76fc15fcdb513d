// The drawn Tavis of a lot simulation: binding them to their VM persons, what they play
// after every tick (the VM's requests, walks, stairs and overlays), where they stand each
// frame, the bones their hands reach for and what their heads look at.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <exception>

#include "lot/sim/lot_simulation.h"
#include "platform/environment.h"
#include "res/resource_index.h"
#include "scene/character.h"
#include "scene/tavi_actor.h"
#include "vm/vm.h"

namespace qvt {
namespace {

// Blend times are in seconds. This one is also the fallback when a clip or a stopped slot gives
// none.
constexpr float kIdleBlend = 0.23333333f;
constexpr float kRouteBlend = 0.1f;
// Seconds after its end during which a looping overlay of the same name may resume in phase.
constexpr double kOverlayMemory = 0.25;
constexpr float kTurnRate = 7.0f;
constexpr float kJumpDistance = 1.5f;
// Compared with the w of a relative rotation, which is the cosine of half the angle turned.
constexpr float kCosHalfJumpAngle = 0.8775823f;  // cos(0.5000005)
constexpr int kMaxLocomotionTracks = 8;
// Extra walk clips take tracks 61 to 67, below the overlays, whose tracks start at 100.
constexpr int kLocomotionTrackBase = 60;
constexpr const char* kSwimIdle = "a-swimSlow-idle";

bool debugVm() {
    static const bool set = env::isSet("QVT_DEBUG_VM");
    return set;
}

// A life stage from the character's age flags.
int16_t lifeStageOf(uint32_t age) {
    // The lowest flag set wins, except that 8 is not tested and falls through to 19, as does a
    // value with no known flag.
    if (age & 1) return 2;
    if (age & 2) return 3;
    if (age & 4) return 16;
    if (age & 16) return 51;
    if (age & 32) return 1;
    return 19;
}

// The angle about z of a rotation: the direction its x axis is turned to.
float yawOf(const Quat& q) {
    const simd_float3 x = Quat::rotate(q, {1, 0, 0});
    return std::atan2(x.y, x.x);
}

bool inPool(const Lot& lot, int level, float x, float y) {
    // The far edges are excluded, so a point on the border of two adjoining pools counts for one
    // of them only.
    for (const LotPool& pool : lot.pools)
        if (pool.level == vm::levelDifference(level, 1) && x >= pool.x && x < pool.x + static_cast<float>(pool.sizeX) &&
            y >= pool.y && y < pool.y + static_cast<float>(pool.sizeY))
            return true;
    return false;
}

uint32_t boneHash(const std::string& name) { return nameInstanceHighId(name); }

}  // namespace

// Gives a track from 100 to 1000099, clear of the locomotion tracks. Serial 5 gets track 105; two
// serials share a track only when they differ by a multiple of a million.
int overlayTrack(uint32_t key) { return static_cast<int>(key % 1000000) + 100; }

// Turns a person's life stage back into an age flag. It undoes lifeStageOf for the values that
// function yields: 3 gives 2, 19 gives 8, 51 gives 16. The values in between are grouped with the
// nearest range, and zero or below counts as 32.
unsigned reportedLifeStage(int16_t value) {
    if (value < 2) return 32;
    if (value == 2) return 1;
    if (value <= 15) return 2;
    if (value <= 18) return 4;
    if (value <= 50) return 8;
    return 16;
}

// Ties a drawn actor to a VM object; an unknown id binds nothing. The binding keeps the actor's
// address, so the actor must stay where it is until detach. lastAnimation starts as the idle,
// which means the first tick does not see the idle as a change of name.
void LotSimulation::attach(TaviActor& actor, int16_t id, const Character& character, const std::string& idleAnimation) {
    vm::Object* object = vm_->objectById(id);
    if (!object) return;
    if (object->isPerson()) {
        vm::PersonRecord& person = *object->person;
        // A stage the VM already holds is kept; only zero is filled in from the character. Gender
        // is overwritten either way.
        if (person.data[vm::person::LifeStage] == 0) person.data[vm::person::LifeStage] = lifeStageOf(character.age);
        person.data[vm::person::Gender] = static_cast<int16_t>(character.gender & 1);
    }
    ActorBinding binding;
    binding.actor = &actor;
    binding.id = id;
    binding.idleAnimation = idleAnimation;
    binding.lastAnimation = idleAnimation;
    binding.move.update(*vm_, *object);
    // How far the body stands above or below its floor now. placeActors adds it to the floor
    // height each frame, so the difference lasts for the whole binding. A value that is not finite
    // would spoil every later height and becomes zero.
    binding.standOffset = actor.body.z - floorHeight(object->level, object->x, object->y);
    if (!std::isfinite(binding.standOffset)) binding.standOffset = 0;
    if (std::fabs(binding.standOffset) > 0.25f)
        std::fprintf(stderr, "quolvet: Tavi %d stands %.2f over its floor\n", id, binding.standOffset);
    if (object->isPerson()) {
        // Taking the present values here keeps the first animateActors from reporting an age or
        // outfit change that did not happen.
        binding.lastOutfit = object->person->data[vm::person::OutfitKind];
        binding.lastLifeStage = object->person->data[vm::person::LifeStage];
    }
    // An id can come to name another object; comparing this identity later tells the two apart.
    binding.identity = object->identity();
    binding.headLook = std::make_shared<HeadLook>(actor);
    // The hook holds its own share of the HeadLook, because the binding is moved into actors_ and
    // moves again when that vector grows.
    actor.poseHook = [look = binding.headLook](std::vector<Xform>& pose, double time) { look->apply(pose, time); };
    actors_.push_back(std::move(binding));
}

void LotSimulation::detach(int16_t id) {
    std::erase_if(actors_, [id](const ActorBinding& b) { return b.id == id; });
    // Forgetting the placement makes a later attach under this id start fresh, with no blend from
    // the old spot.
    stayInWorld.placed.erase(id);
}

// Lists bindings whose object is gone, is no person or has been replaced under the same id.
// Nothing is removed here, so the caller can finish with the actors before it calls detach.
std::vector<int16_t> LotSimulation::staleActors() const {
    std::vector<int16_t> out;
    for (const ActorBinding& b : actors_) {
        const vm::Object* object = vm_->objectById(b.id);
        if (!object || !object->isPerson() || object->identity() != b.identity) out.push_back(b.id);
    }
    return out;
}

// Searches from the back, so the latest binding wins if an id was attached twice. The pointer is
// good only until actors_ changes.
const ActorBinding* LotSimulation::bindingOf(int16_t id) const {
    for (auto it = actors_.rbegin(); it != actors_.rend(); ++it)
        if (it->id == id) return &*it;
    return nullptr;
}

void LotSimulation::animateObjects(double time) {
    if (!onObjectAnimation && !onObjectAnimationStart) return;
    for (const auto& [id, object] : vm_->objects) {
        if (object->isPerson()) continue;
        int32_t& seen = objectAnimationCounts_[id];
        // An object is looked at again only when its start count moves. A new map entry counts as
        // zero, so an object that has started nothing is passed over.
        if (seen == object->animation.startCount) continue;
        seen = object->animation.startCount;
        const std::vector<vm::AnimSlot>& slots = object->animation.slots;
        if (onObjectAnimationStart) {
            // Compares the serials reported so far with the slots now present. With keys 3 and 4
            // and slots 4 and 5, 3 is stopped, 5 is started and 4 plays on without a call. Stops
            // go out before starts.
            std::set<uint32_t>& keys = objectAnimationKeys_[id];
            for (auto key = keys.begin(); key != keys.end();) {
                const bool plays = std::any_of(slots.begin(), slots.end(), [&](const vm::AnimSlot& s) { return s.serial == *key; });
                if (plays) {
                    ++key;
                    continue;
                }
                // Copied before the erase, which destroys the element the iterator points to.
                const uint32_t gone = *key;
                key = keys.erase(key);
                if (onObjectAnimationStop) onObjectAnimationStop(id, gone, time);
            }
            for (const vm::AnimSlot& slot : slots) {
                if (!keys.insert(slot.serial).second) continue;
                onObjectAnimationStart(id, slot.name, slot.flag != 0, slot.serial, slot.loopForever != 0, time);
            }
        } else if (!slots.empty()) {
            // Without a start callback only the newest slot's name is passed on, and no serial is
            // kept.
            onObjectAnimation(id, slots.back().name, time);
        }
    }
}

// Runs after a tick. For each bound Tavi it takes a new motion snapshot, brings the overlays in
// line, reports age and outfit changes, and then picks one main animation and queues it if it
// differs from the last. The snapshot must come first because the choice below reads move.current.
void LotSimulation::animateActors(double time) {
    animateObjects(time);
    for (ActorBinding& b : actors_) {
        vm::Object* object = vm_->objectById(b.id);
        if (!object || object->identity() != b.identity) continue;
        TaviActor& actor = *b.actor;
        TaviBody& body = actor.body;
        b.move.update(*vm_, *object);
        updateOverlays(b, *object, time);

        if (object->isPerson()) {
            const int16_t stage = object->person->data[vm::person::LifeStage];
            if (stage != b.lastLifeStage) {
                b.lastLifeStage = stage;
                // The loop goes on using b, actor and body after the callbacks, so they must not
                // attach or detach Tavis or move the actor.
                if (onAgeChange) onAgeChange(b.id, actor, reportedLifeStage(stage));
            }
            const int16_t outfit = object->person->data[vm::person::OutfitKind];
            if (outfit != b.lastOutfit) {
                b.lastOutfit = outfit;
                // The twelve outfit categories are bits of a mask.
                const unsigned category = outfit >= 0 && outfit < 12 ? 1u << outfit : 0u;
                // Outfit 3 becomes mask 8. A value outside 0 to 11 gives mask 0: it is remembered
                // but not reported.
                if (category != 0 && onOutfitChange) onOutfitChange(b.id, actor, category);
            }
        }

        // The main animation: the route's, a walk, the VM's request, else the idle.
        const TaviMotionSample::Snapshot& to = b.move.current;
        // The fallback when no branch below applies. The order of the branches is the priority:
        // stairs, active locomotion, a plain walk, then the VM's own request.
        std::string name = inPool(lot_, to.level, to.x, to.y) ? kSwimIdle : b.idleAnimation;
        float fade = kIdleBlend;
        TrackRequest request;
        request.loop = true;
        bool vmRequest = false;
        bool routeStep = false;
        if (!to.stairAnimationName.empty()) {
            name = to.stairAnimationName;
            routeStep = true;
        } else if (to.locoActive && !to.walkAnimationName.empty()) {
            name = to.walkAnimationName;
            routeStep = true;
        } else if (to.moving && !to.walkAnimationName.empty()) {
            name = to.walkAnimationName;
            const vm::WalkClip* first = to.walkAnimations.empty() ? nullptr : &to.walkAnimations.front();
            request.mirror = first && first->mirrored != 0;
            // A negative blend-in means the clip gives none.
            fade = first && first->blendIn >= 0 ? first->blendIn : kIdleBlend;
        } else if (!to.animationName.empty()) {
            name = to.animationName;
            vmRequest = true;
            request.loop = false;
            // Milliseconds to seconds: a request already 1500 ms in starts at 1.5. A speed of zero
            // or less plays at normal rate.
            request.startPhase = to.animationTime / 1000.0f;
            request.rate = to.animationSpeed > 0 ? to.animationSpeed : 1.0f;
            request.weight = to.requestWeight;
            request.mirror = to.requestMirror;
            fade = to.requestFade;
        }
        if (routeStep) {
            // After a stairs clip the next route step cuts in with no blend; after anything else
            // it blends over a tenth of a second.
            fade = b.lastAnimation.find("stairs-") != std::string::npos ? 0.0f : kRouteBlend;
            request.rate = 1;
            request.weight = 1;
        }
        if (debugVm()) {
            std::string description;
            const auto thread = vm_->threads.find(b.id);
            int tree = -1;
            if (thread != vm_->threads.end() && thread->second && !thread->second->frames.empty()) {
                const vm::Frame& top = thread->second->frames.back();
                tree = top.treeId;
                if (top.tree) description = top.tree->name;
            }
            std::fprintf(stderr, "tick %llu tavi %d at %.2f,%.2f walking %d anim '%s' playing '%s' thread %d %s\n",
                         static_cast<unsigned long long>(vm_->clock.tickCount), b.id, to.x, to.y, to.moving ? 1 : 0,
                         to.animationName.c_str(), b.lastAnimation.c_str(), tree, description.substr(0, 200).c_str());
        }

        // The counters let the same animation be started again: a repeated request has an
        // unchanged name but a new counter. They are stored before the test below, so a change is
        // acted on once even when the idle branch skips the rest.
        const bool countersChanged = to.locoKey != b.lastRouteCounter || to.animationCounter != b.lastRequestCounter ||
                                     to.stairKey != b.lastRepeatCounter;
        b.lastRouteCounter = to.locoKey;
        b.lastRequestCounter = to.animationCounter;
        b.lastRepeatCounter = to.stairKey;
        if (name != b.lastAnimation || countersChanged) {
            // The idle goes on by itself: only another animation ending starts it again.
            if (name == b.idleAnimation && b.lastAnimation == b.idleAnimation && stayInWorld.hasPlaced(b.id)) continue;
            try {
                // Loaded before the running track is faded, so if this throws, the old animation
                // is left playing.
                const std::shared_ptr<const Animation> animation = body.animation(resources_, name);
                if (b.mainTrack >= 0) {
                    body.queueTimedValue(time, b.mainTrack, fade);
                    b.mainTrack = -1;
                }
                // Only a VM request's track is remembered for fading later, and not for an
                // animation that is events only. The idle and route steps leave mainTrack at -1,
                // so the next change has no track to fade here.
                if (vmRequest && (request.loop || !animation->eventOnly))
                    b.mainTrack = std::max<int>(animation->track, 1);
                int started = 0;
                // The clips are blended as a set only when the first of them is the animation
                // chosen; a stairs clip that is not in the list plays alone.
                const bool together = routeStep && !to.walkAnimations.empty() && to.walkAnimations.front().name == name;
                if (together) {
                    for (const vm::WalkClip& clip : to.walkAnimations) {
                        if (started == kMaxLocomotionTracks) break;
                        const std::shared_ptr<const Animation> part =
                            started == 0 ? animation : body.animation(resources_, clip.name);
                        TrackRequest r;
                        r.loop = true;
                        r.fade = started == 0 || clip.blendIn < 0 ? fade : clip.blendIn;
                        r.track = started == 0 ? b.mainTrack : kLocomotionTrackBase + started;
                        r.mirror = clip.mirrored != 0;
                        r.rate = clip.rate;
                        r.weight = clip.weight > 0 ? clip.weight : 1;
                        // Progress is in thousandths of a cycle, so each clip starts at the same
                        // share of its own length. At 250, a clip of 1.2 seconds starts at 0.3 and
                        // one of 0.8 at 0.2, which keeps the blended steps together.
                        r.startPhase = part->length * to.locoProgress / 1000.0f;
                        body.queueTimedEvent(time, part, r);
                        ++started;
                    }
                } else {
                    request.fade = fade;
                    request.track = b.mainTrack;
                    request.startOffset = vmRequest ? animation->offset : 0;
                    if (routeStep) request.startPhase = animation->length * to.locoProgress / 1000.0f;
                    if (vmRequest) request.ikBones = ikObjectBones(actor, to.ikObject);
                    body.queueTimedEvent(time, animation, request);
                    started = 1;
                }
                // Fades the tracks the last walk used and this one does not. If three extra tracks
                // were in use and two clips started now, track 61 has been taken over and 62 and
                // 63 fade out.
                for (int i = std::max(started, 1); i <= b.extraTracks; ++i)
                    body.queueTimedValue(time, kLocomotionTrackBase + i, fade);
                b.extraTracks = std::max(started - 1, 0);
            } catch (const std::exception& error) {
                std::fprintf(stderr, "quolvet: Tavi %d: %s\n", b.id, error.what());
            }
            // Stored after a failure too, so an animation that cannot be loaded is reported once
            // and not on every tick.
            b.lastAnimation = name;
        }
    }
}

// Brings the overlay tracks in line with the person's animation slots, matched by serial. Ended
// overlays are handled before new ones start, so a slot that replaces another of the same name
// within one tick finds the old one in recentOverlays and can carry on its phase.
void LotSimulation::updateOverlays(ActorBinding& b, const vm::Object& person, double time) {
    TaviBody& body = b.actor->body;
    const std::vector<vm::AnimSlot>& slots = person.animation.slots;
    const auto playing = [&](uint32_t key) -> const vm::AnimSlot* {
        for (const vm::AnimSlot& s : slots)
            if (s.serial == key) return &s;
        return nullptr;
    };
    for (auto it = b.overlays.begin(); it != b.overlays.end();) {
        ActorBinding::Overlay& overlay = it->second;
        const vm::AnimSlot* slot = playing(it->first);
        if (!slot) {
            float fade = kIdleBlend;
            // The stopped slot's own fade is used if the VM left one for this serial, else the
            // idle blend.
            for (const vm::StoppedSlot& stopped : person.animation.stoppedSlots)
                if (stopped.serial == it->first) fade = stopped.fadeSeconds;
            if (debugVm())
                std::fprintf(stderr, "tick %llu tavi %d overlay off: %s (fade %.3f)\n",
                             static_cast<unsigned long long>(vm_->clock.tickCount), b.id, overlay.name.c_str(), fade);
            body.queueTimedValue(time, overlay.track, fade);
            b.recentOverlays[overlay.name] = {time, overlay.startTime};
            it = b.overlays.erase(it);
            continue;
        }
        // The slot is still there while it blends out; the flag makes the fade go out once, not on
        // every tick.
        if (slot->blendOutNoticeSent && !overlay.fading) {
            overlay.fading = true;
            body.queueTimedValue(time, overlay.track, slot->blendOut / 1000.0f);
        }
        ++it;
    }
    for (const vm::AnimSlot& slot : slots) {
        if (b.overlays.count(slot.serial) != 0) continue;
        ActorBinding::Overlay overlay;
        overlay.name = slot.name;
        overlay.track = overlayTrack(slot.serial);
        const bool grasp = slot.name.find("grasp") != std::string::npos;
        // A name containing "grasp" plays once, whatever the slot's loop count says.
        const bool loops = (slot.loopForever || slot.loops != 1) && !grasp;
        double phase = 0;
        if (loops) {
            if (const auto recent = b.recentOverlays.find(slot.name);
                recent != b.recentOverlays.end() && time - recent->second.endedAt <= kOverlayMemory)
                phase = time - recent->second.startTime;
        }
        overlay.startTime = time - phase;
        try {
            const std::shared_ptr<const Animation> animation = body.animation(resources_, slot.name);
            TrackRequest r;
            r.fade = slot.blendIn / 1000.0f;
            r.loop = loops;
            r.track = overlay.track;
            r.startOffset = animation->offset;
            r.startPhase = static_cast<float>(phase);
            r.weight = 1;
            // Animation time per real time: 50 ms a tick at 30 ticks a second is a rate of 1.5.
            r.rate = slot.msPerTick > 0 ? static_cast<float>(slot.msPerTick * vm_->clock.tickRate / 1000.0) : 1.0f;
            r.ikBones = ikObjectBones(*b.actor, slot.objectId);
            r.endValue = -1;
            body.queueTimedEvent(time, animation, r);
            if (debugVm())
                std::fprintf(stderr, "tick %llu tavi %d overlay on: %s (kind %d, level %d, loops %d)\n",
                             static_cast<unsigned long long>(vm_->clock.tickCount), b.id, slot.name.c_str(), slot.kind,
                             slot.track, slot.loops);
        } catch (const std::exception& error) {
            std::fprintf(stderr, "quolvet: Tavi %d: overlay %s\n", b.id, error.what());
        }
        // Entered even when the animation failed to load; otherwise each tick would try it and
        // report it again.
        b.overlays.emplace(slot.serial, std::move(overlay));
    }
}

// Gives the lookup a hand's reach uses: from a bone name's hash to that bone's place in the
// reaching actor's own frame. The object is resolved on each call, not here, so the result follows
// it as it moves. The function refers to this simulation and the actor, and both must outlive it.
// Object 0 gives an empty function.
std::function<std::optional<Xform>(uint32_t)> LotSimulation::ikObjectBones(const TaviActor& actor,
                                                                           int16_t objectId) const {
    static const bool noIk = env::isSet("QVT_NO_IK_OBJECT");
    if (objectId == 0 || noIk) return {};
    return [this, &actor, objectId, cache = ikBoneCache_](uint32_t hash) -> std::optional<Xform> {
        const ActorBinding* bound = bindingOf(objectId);
        const TaviActor* target = bound ? bound->actor : actorOf ? actorOf(objectId) : nullptr;
        const Xform frame = Xform::inverse(actor.body.xform());
        if (target) {
            if (target == &actor) return std::nullopt;
            const TaviBody& body = target->body;
            const Skeleton& skeleton = body.skeleton();
            // World bones that do not match the skeleton in number cannot be indexed by it, so
            // there is no answer until they do.
            if (body.worldBones.size() != skeleton.bones.size()) return std::nullopt;
            int index = -1;
            const auto key = std::make_pair(&skeleton, hash);
            const auto cached = cache->find(key);
            // A body rebuilt in place keeps its skeleton's address with other bones: a kept
            // index holds only while it still names a bone of that hash.
            if (cached != cache->end() &&
                (cached->second < 0 ? true
                                    : static_cast<size_t>(cached->second) < skeleton.bones.size() &&
                                          boneHash(skeleton.bones[static_cast<size_t>(cached->second)].name) == hash)) {
                index = cached->second;
            } else {
                for (size_t i = 0; i < skeleton.bones.size(); ++i) {
                    if (boneHash(skeleton.bones[i].name) == hash) {
                        index = static_cast<int>(i);
                        break;
                    }
                }
                (*cache)[key] = index;
            }
            if (index < 0) return std::nullopt;
            return Xform::compose(frame, body.worldBones[static_cast<size_t>(index)]);
        }
        // An object that is no drawn Tavi answers only for a person it contains, and only once
        // that person has been placed.
        if (!objectBoneXform || !stayInWorld.hasPlaced(actor.id)) return std::nullopt;
        const vm::Object* person = vm_->objectById(actor.id);
        if (!person || person->data[vm::data::Container] != objectId) return std::nullopt;
        if (const std::optional<Xform> bone = objectBoneXform(objectId, hash)) return Xform::compose(frame, *bone);
        return std::nullopt;
    };
}

// The point a person's head should turn to. No request, a missing target or the person itself
// gives a result without a target, which makes HeadLook turn back.
LookTarget LotSimulation::lookTarget(const vm::Object& person) const {
    if (!person.isPerson() || !person.person->lookAt.request) return {};
    const int16_t targetId = person.person->lookAt.request->targetId;
    const vm::Object* target = vm_->objectById(targetId);
    if (!target || target == &person) return {};
    static const bool atHead = env::isSet("QVT_LOOK_AT_HEAD");
    if (const ActorBinding* bound = bindingOf(targetId)) {
        const TaviBody& body = bound->actor->body;
        if (atHead) {
            const int head = body.skeleton().boneIndex("head");
            if (head >= 0 && static_cast<size_t>(head) < body.worldBones.size())
                return {body.worldBones[static_cast<size_t>(head)].translation, true};
        }
        auto box = actorBounds_.find(bound->actor);
        if (box == actorBounds_.end()) {
            Box b{{INFINITY, INFINITY, INFINITY}, {-INFINITY, -INFINITY, -INFINITY}};
            bool any = false;
            for (const ObjectModel::Part& part : body.model.parts) {
                if (part.skip) continue;
                for (const simd_float3& p : part.mesh.positions) {
                    any = true;
                    b.min = {std::min(b.min.x, p.x), std::min(b.min.y, p.y), std::min(b.min.z, p.z)};
                    b.max = {std::max(b.max.x, p.x), std::max(b.max.y, p.y), std::max(b.max.z, p.z)};
                }
            }
            // With no mesh points the box would stay infinite; this one puts the point 0.8 above
            // the target's origin.
            if (!any) b = {{0, 0, 0}, {0, 0, 1.0666667f}};
            box = actorBounds_.emplace(bound->actor, b).first;
        }
        const Box& b = box->second;
        // Middle of the box across, three quarters of the way up when the feet are at zero: a
        // figure 1.8 tall is looked at 1.35 up.
        const simd_float3 local{(b.min.x + b.max.x) / 2, (b.min.y + b.max.y) / 2, (b.min.z + b.max.z) * 0.75f};
        const Xform at = body.xform();
        const simd_float3 turned = Quat::rotate(at.rotation, local);
        return {{turned.x + at.translation.x, turned.y + at.translation.y, turned.z + at.translation.z}, true};
    }
    if (target->x >= 0 && target->y >= 0 && std::isfinite(target->x) && std::isfinite(target->y))
        return {{target->x, target->y, floorHeight(target->level, target->x, target->y) + 0.75f}, true};
    return {};
}

// Uses find, since indexing would add an entry for an id that was only asked about.
bool StayInWorld::hasPlaced(int16_t id) const {
    const auto found = placed.find(id);
    return found != placed.end() && found->second.placedBefore;
}

// Puts the body where it is drawn this frame. A placement override, consulted only when the
// snapshot has no height of its own, replaces the walked position. If the result breaks with the
// last frame, the animator is given the old placement to blend from.
void StayInWorld::place(int16_t id, TaviActor& actor, TaviMotionSample& move, double time, float u, float dt, float z,
                        float standOffset) {
    Placed& entry = placed[id];
    TaviBody& body = actor.body;
    body.x = move.xAt(u);
    body.y = move.yAt(u);
    body.z = z + standOffset;
    body.facing = move.drawnHeading(dt, kTurnRate);
    bool overridden = false;
    if (placementOverride && !move.current.hasHeight) {
        if (const std::optional<Xform> at = placementOverride(id, time)) {
            body.x = at->translation.x;
            body.y = at->translation.y;
            body.z = at->translation.z;
            body.facing = yawOf(at->rotation);
            // Later turning starts from the overriding direction instead of the heading held
            // before it.
            move.heading = body.facing;
            overridden = true;
        }
    }
    body.explicitPlacement = false;
    const Xform now = body.xform();
    static const bool stayOff = env::isSet("QVT_NO_STAY_IN_WORLD");
    if (!stayOff && entry.placedBefore) {
        const simd_float3 a = entry.last.translation, c = now.translation;
        const float moved = std::sqrt((a.x - c.x) * (a.x - c.x) + (a.y - c.y) * (a.y - c.y) + (a.z - c.z) * (a.z - c.z));
        // Turned by more than a radian: the relative rotation's w below cos(1/2); a turn of
        // exactly a radian, as floats give it, is no jump.
        const Quat relative = Quat::conjugate(now.rotation) * entry.last.rotation;
        // The absolute value is needed because a quaternion and its negative are the same
        // rotation.
        const bool jumped = moved > kJumpDistance || std::fabs(relative.w) < kCosHalfJumpAngle;
        if (overridden != entry.overridden || jumped)
            body.animator.rebase(Xform::compose(Xform::inverse(now), entry.last), time, false);
    }
    entry.overridden = overridden;
    entry.last = now;
    entry.placedBefore = true;
}

// Runs each frame between ticks, with u the share of the way from the previous snapshot to the
// current one. A Tavi later in the list has not been placed yet when an earlier one looks at it,
// so its body is still where the last frame left it.
void LotSimulation::placeActors(double time, float u, float dt) {
    for (ActorBinding& b : actors_) {
        const TaviMotionSample& move = b.move;
        const TaviMotionSample::Snapshot& to = move.current;
        const TaviMotionSample::Snapshot& from = move.previous;
        float z = to.hasHeight ? to.height : floorHeight(to.level, move.xAt(u), move.yAt(u));
        // Height is blended like the position: from 0 to 3 at u 0.5 gives 1.5. After a jump the
        // old height has no bearing and the new one is used at once.
        if (!move.jumped()) {
            const float origin = from.hasHeight ? from.height : floorHeight(from.level, from.x, from.y);
            z = origin + (z - origin) * u;
        }
        stayInWorld.place(b.id, *b.actor, b.move, time, u, dt, z, b.standOffset);

        const vm::Object* object = vm_->objectById(b.id);
        if (!object || !object->isPerson()) continue;
        const LookTarget target = lookTarget(*object);
        const std::optional<vm::LookAtRequest>& request = object->person->lookAt.request;
        static const bool debugLook = env::isSet("QVT_DEBUG_LOOK");
        const auto tick = static_cast<unsigned long long>(vm_->clock.tickCount);
        if (debugLook) {
            const int16_t at = request ? request->targetId : 0;
            if (target.has != b.looking)
                std::fprintf(stderr, "tick %llu tavi %d %s %d\n", tick, b.id, target.has ? "looks at" : "stops looking at",
                             at);
            if (request && request->serial != b.lastLookSerial)
                std::fprintf(stderr, "tick %llu tavi %d: Look At %u: object %d, %d/%d degrees a second, hold %d ms%s%s\n",
                             tick, b.id, static_cast<unsigned>(request->serial), request->targetId,
                             request->targetTurnRate, request->turnRate, request->holdMs,
                             request->spine ? ", spine" : "", request->noEarlyExit ? ", no early exit" : "");
        }
        b.looking = target.has;
        if (request) b.lastLookSerial = request->serial;
        // Called without a request too, since that is how HeadLook learns that one has ended.
        b.headLook->setRequest(request ? &*request : nullptr, target, request ? request->limit : 0);
    }
}

}  // namespace qvt
