/*
 * Advances the lot by one frame and hands it to the renderer, or advances it by a number of VM
 * ticks without drawing. In a frame the clock time goes into the simulation's advance, and the
 * simulated time that comes back drives the doors, carried Tavis, lighting, animators, effects,
 * TVs and sound. The order matters: the levels are refreshed after the camera has moved, and
 * marker, effects and sound read bodies and visibility that earlier steps have settled. The tick
 * wait shares the arrival handling with the frame, so that Tavis who came or went during the wait
 * are taken up after it.
 */
#include "app/lot/frame_step.h"

#include <cstdio>
#include <algorithm>
#include <cctype>
#include <map>
#include <set>
#include <string>

#include "app/lot/carried_tavis.h"
#include "app/lot/frame_inputs.h"
#include "app/lot/go_here.h"
#include "app/lot/head_marker.h"
#include "app/lot/lot_levels.h"
#include "app/lot/object_animators.h"
#include "app/lot/lot_tavis.h"
#include "app/lot/tick_wait.h"
#include "lot/view/lot_camera.h"
#include "lot/view/lot_doors.h"
#include "lot/view/lot_effects.h"
#include "lot/view/vm_object_view.h"
#include "media/audio/lot_sound.h"
#include "render/lot_lighting/lot_lighting.h"
#include "render/renderer.h"
#include "scene/matrix.h"
#include "ui/live/live_ui.h"
#include "ui/tv/tv_broadcast.h"
#include "vm/vm.h"

namespace qvt {
namespace {

constexpr double kStep = 1.0 / 30.0;

// The Tavis who came and went since the last look, a newcomer's footsteps with it.
void handleArrivals(LotTavis& tavis, const vm::VM& vm, LotSound* sound, double time) {
    // The actors are brought up to date first, because the loop below looks among them for bodies
    // the sound does not know yet.
    tavis.taviArrivals(vm, time);
    if (!sound) return;
    // This runs on each frame, so the hasActor test is what keeps a Tavi from being registered
    // again and again.
    for (const auto& [id, actor] : tavis.actors())
        if (!sound->hasActor(id)) sound->addActor(actor.get(), id, "");
}

}  // namespace

simd_float4x4 lotViewProjection(const LotCamera& camera) {
    return m4::multiply(camera.projection(1.7777778f), camera.viewMatrix());
}

// Must run after carried.update, since the holder lookup reads the held Tavis it leaves. Without
// levels nothing is hidden here and each instance simply takes its body's placement. The marker's
// model is chosen here, its position only later in placeMarker.
void LotFrameStepper::hideAndMarkTavis() {
    if (levels) {
        std::map<int16_t, const TaviActor*> actors;
        for (const auto& [id, actor] : tavis->actors()) actors.emplace(id, actor.get());
        // A Tavi held by another stands where its holder does.
        levels->hideTavisOutOfView(*vm, actors, [&](int16_t id) -> int16_t {
            const auto found = carried.held().find(id);
            return found == carried.held().end() ? 0 : found->second.holder;
        });
    } else {
        for (const auto& [id, actor] : tavis->actors())
            renderer->setInstanceTransform(actor->rendererInstance, actor->body.placementMatrix());
    }
    if (headMarker) headMarker->updateHeadMarker(liveUi ? liveUi->selectedTavi() : 0);
}

// Walks the material overrides of the VM's objects and keeps those whose material is a channel
// with a sound at present. Two TVs on one channel give a single entry, under the object met first.
std::vector<TvSound> tvSoundsOf(const vm::VM& vm, const TvBroadcast& tv) {
    std::vector<TvSound> sounds;
    std::set<std::string> channels;
    for (const auto& [id, object] : vm.objects) {
        if (!object) continue;
        for (const auto& [mesh, material] : object->materialOverrides) {
            const std::optional<TvChannelSound> sound = tv.currentSound(material);
            std::string channel = material;
            // Only the key for the duplicate test is lowered, so that two spellings of a channel
            // that differ in case count as one; the broadcast was asked with the material as
            // written.
            for (char& c : channel) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            if (!sound || !channels.insert(channel).second) continue;
            // With the TV clock at 12.5 and a sound that started at 10, the position is 2.5 s; a
            // start ahead of the clock gives 0, not a negative position.
            sounds.push_back({id, sound->serial, sound->pcm, std::max(tv.clock() - sound->start, 0.0)});
        }
    }
    return sounds;
}

// Runs once the bodies have moved and the levels have decided who is hidden. Without a live UI, a
// selection or a body for it, the actor stays null and the VM is not asked where it stands.
void LotFrameStepper::placeMarker() {
    if (!headMarker) return;
    const int16_t selected = liveUi ? liveUi->selectedTavi() : 0;
    const TaviActor* actor = nullptr;
    if (selected != 0 && tavis)
        if (const auto found = tavis->actors().find(selected); found != tavis->actors().end())
            actor = found->second.get();
    headMarker->placeHeadMarker(simTime, actor, actor && topPlacedObject(*vm, selected).found,
                                levels && levels->isHidden(selected));
}

bool LotFrameStepper::stepAndDrawLot() {
    const double now = lotClockSeconds(*clock);
    // The camera's step is taken from clock time; what moves in the lot uses simTime, which is
    // whatever time the simulation reports to have reached.
    const float step = frameCameraStep(now, lastFrameTime);
    simTime = advance(now);
    if (liveUi) liveUi->updateClock(now);
    if (tutorialStep) tutorialStep(now);

    // Newcomers get their bodies before the list below is gathered, so they take part in doors,
    // shadows and effects in this same frame.
    if (tavis) handleArrivals(*tavis, *vm, sound, simTime);

    // Following and input both move the camera, so they come before the levels' refresh, whose
    // view depends on it.
    if (follow && selectedTavi) follow->update(*vm, selectedTavi());
    applyCameraInput(*camera, heldKeys, shift, mouseCamera, edgeScrolling ? *edgeScrolling : true, step);
    if (levels) levels->refreshLotView();

    // These pointers are borrowed from the Tavis' actors and used again for the effects further
    // down, so no actor may be removed in between.
    std::vector<TaviActor*> bodies;
    if (tavis)
        for (const auto& [id, actor] : tavis->actors()) bodies.push_back(actor.get());
    if (doors) {
        std::vector<simd_float3> positions;
        positions.reserve(bodies.size());
        for (const TaviActor* actor : bodies) positions.push_back({actor->body.x, actor->body.y, actor->body.z});
        doors->update(*vm, positions, simTime);
    }
    if (tavis) {
        const SlotBoneName slotBone = [this](int16_t container, int slot) {
            return objectView ? objectView->slotBoneName(container, slot, 0) : std::string();
        };
        carried.update(*vm, tavis->actors(), slotBone, simTime);
        hideAndMarkTavis();
    }
    if (objectView) objectView->update();
    if (updatePickTargets) updatePickTargets();

    // Without lot lighting the frame step makes the Tavis' shadows; with it the lighting does.
    std::vector<ShadowDraw> shadows;
    std::vector<CensorBox> boxes;
    if (tavis) {
        for (const auto& [id, actor] : tavis->actors()) {
            // With lighting the loop ends at the first Tavi and the shadow list stays empty; the
            // censor boxes below are collected either way.
            if (lighting) break;
            const simd_float3 position{actor->body.x, actor->body.y, actor->body.z};
            if (sceneModels) {
                shadows.push_back(taviShadow(*sceneModels, lowestLevel, highestLevel, actor->rendererInstance, position,
                                             actor->body.facing, sunDirection, shadowColour));
            } else {
                ShadowDraw shadow;
                shadow.instance = actor->rendererInstance;
                shadow.position = position;
                shadow.heading = actor->body.facing;
                shadow.lightDirection = sunDirection;
                shadow.colour = shadowColour;
                shadows.push_back(shadow);
            }
        }
        boxes = tavis->censorBoxes(*vm);
    }
    if (lighting) lighting->update(simTime);
    if (animators) animators->update(simTime);
    if (tavis) tavis->uploadMeshes();
    placeMarker();

    if (effects) {
        effects->updateAnimationEffects(bodies, simTime);
        effects->update(simTime, vm, objectView, [this](int16_t id) -> const TaviActor* {
            if (!tavis) return nullptr;
            const auto found = tavis->actors().find(id);
            return found == tavis->actors().end() ? nullptr : found->second.get();
        });
        std::vector<fx::EffectSoundCue> cues;
        effects->system().collectSounds(cues);
        std::vector<EffectSound> sounds;
        sounds.reserve(cues.size());
        for (const fx::EffectSoundCue& cue : cues)
            sounds.push_back({{cue.effect, cue.key}, cue.sound, cue.position[0], cue.position[1], cue.position[2]});
        if (sound) sound->playEffectSounds(sounds);
    }
    if (tv) {
        // The broadcast moves on first, so that the sounds and the clock tvSoundsOf reads belong
        // to this frame.
        tv->update(simTime);
        if (sound) sound->playTvSounds(vm, tvSoundsOf(*vm, *tv));
    }
    if (sound) sound->update(vm, simTime, lotSoundListener(camera->target(), camera->eyePosition(), camera->zoomPosition()));

    // With lighting the call is left out altogether, because the empty list would replace the
    // shadows the lighting has set.
    if (!lighting) renderer->setShadows(std::move(shadows));
    if (!censorLogged) {
        // The count has to be taken before the boxes are moved into the renderer.
        std::fprintf(stderr, "quolvet: censor boxes %zu\n", boxes.size());
        censorLogged = true;
    }
    renderer->setCensorBoxes(std::move(boxes));
    renderer->setCameraPosition(camera->eyePosition());
    renderer->setViewMatrix(camera->viewMatrix());
    return presentFrame(*renderer, lotViewProjection(*camera));
}

void LotTickWaiter::waitForVmTick(int ticks) {
    const TickWaitPlan plan =
        planTickWait(vm->clock.tickCount, ticks, tutorialStep && vm->globals[vm::global::Paused] != 0);
    // Starts at the clock's time, so that the arrivals below get a usable time even when the loop
    // makes no step.
    double reached = clock->fixedTime;
    for (uint64_t i = 0; i < plan.stepLimit && vm->clock.tickCount < plan.target; ++i) {
        clock->fixedTime += kStep;
        const double simTime = advance(clock->fixedTime);
        // The test is made after each step, not on each new tick: while the count rests on 60,
        // say, every step updates the lighting again.
        if (lighting && vm->clock.tickCount % 30 == 0) lighting->update(simTime);
        if (liveUi) liveUi->updateClock(clock->fixedTime);
        if (tutorialStep) tutorialStep(clock->fixedTime);
        reached = simTime;
    }
    if (tavis) handleArrivals(*tavis, *vm, sound, reached);
    std::printf("quolvet: waited to VM tick %llu\n", static_cast<unsigned long long>(vm->clock.tickCount));
}

}  // namespace qvt
