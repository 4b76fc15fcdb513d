// One frame of the lot scene, and the waits for VM ticks of the headless runs. Both reach
// the scene's locals through binder records of pointers; the records own nothing.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "app/lot/camera_input.h"
#include "app/lot/carried_tavis.h"
#include "app/lot/frame_clock.h"
#include "app/lot/mouse_camera.h"
#include "scene/vector_types.h"

namespace qvt {

class LotDoors;
class LotCamera;
class LotEffects;
class LotCameraFollow;
class LotLighting;
class LotSound;
class HeadMarker;
class ObjectAnimators;
class LotLevels;
class LotTavis;
class LiveUi;
class Renderer;
class VmObjectView;
class TvBroadcast;
struct TvSound;
struct LotLightMapLayout;
using LotSceneModels = LotLightMapLayout;
namespace vm {
class VM;
}

// The sounds of the TV channels the lot's objects show, each channel once: (object, the
// channel's movie, its sound, how far into it the TV clock is).
std::vector<TvSound> tvSoundsOf(const vm::VM& vm, const TvBroadcast& tv);

// The lot simulation's advance to a clock time; the simulated time it reached.
using LotAdvance = std::function<double(double clockSeconds)>;

struct LotFrameStepper {
    LotClock* clock = nullptr;
    double lastFrameTime = -1;  // before the first frame
    vm::VM* vm = nullptr;
    LotAdvance advance;
    double simTime = 0;
    LotCamera* camera = nullptr;
    HeldKeys heldKeys{};
    bool shift = false;
    EdgeScroll mouseCamera;
    const bool* edgeScrolling = nullptr;  // the settings' flag; null: on
    LotCameraFollow* follow = nullptr;
    // The selected Tavi the camera's follow keeps the view level with (the pie menu's).
    std::function<int16_t()> selectedTavi;
    LotDoors* doors = nullptr;
    VmObjectView* objectView = nullptr;
    Renderer* renderer = nullptr;
    LotEffects* effects = nullptr;  // null: the lot runs without effects
    LotSound* sound = nullptr;
    const LotSceneModels* sceneModels = nullptr;
    LotTavis* tavis = nullptr;  // null: no Tavi is drawn
    LotLighting* lighting = nullptr;  // null: the lot is unlit, the step makes the shadows
    LiveUi* liveUi = nullptr;   // null: no live UI follows the clock
    LotLevels* levels = nullptr;        // null: the house stays as built
    HeadMarker* headMarker = nullptr;  // null: no marker over the selected Tavi
    ObjectAnimators* animators = nullptr;  // null: no object animates
    TvBroadcast* tv = nullptr;  // null: no TV plays
    // The lot levels (0 the ground) a Tavi's shadow may fall on.
    int lowestLevel = 0;
    int highestLevel = 0;
    simd_float3 sunDirection{0, 0, -1};
    simd_float3 shadowColour{0.55f, 0.55f, 0.62f};
    bool censorLogged = false;

    // Advances the lot to the clock and hands the renderer the frame; false when the frame
    // could not be presented.
    bool stepAndDrawLot();

    // The pie menu's pick boxes brought to the frame's Tavis and objects; null: none.
    std::function<void()> updatePickTargets;
    // The tutorial's step at the clock time, right after the simulation's; null: none.
    std::function<void(double)> tutorialStep;
    CarriedTavis carried;

private:
    // The Tavis out of the levels in view hidden, the selected one's marker model chosen.
    void hideAndMarkTavis();
    // The head marker over the selected Tavi, turning with the simulated time.
    void placeMarker();
};

// The view-projection of the lot camera at the fixed 16:9 aspect.
simd_float4x4 lotViewProjection(const LotCamera& camera);

struct LotTickWaiter {
    vm::VM* vm = nullptr;
    LotAdvance advance;
    LotClock* clock = nullptr;
    LotLighting* lighting = nullptr;
    LiveUi* liveUi = nullptr;
    LotTavis* tavis = nullptr;  // null: no Tavi comes or goes with the wait
    LotSound* sound = nullptr;
    // The tutorial's step after each one (null: none); a paused lot under the tutorial
    // ticks only about 23 times in 30 steps.
    std::function<void(double)> tutorialStep = nullptr;

    // Advances the lot in steps of 1/30 s until the VM has made `ticks` more ticks (or the
    // step limit is spent), the lighting updated on every 30th tick; then the Tavis who
    // came or went are drawn or taken off, and the tick reached is logged.
    void waitForVmTick(int ticks);
};

}  // namespace qvt
