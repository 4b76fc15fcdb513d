// The neighborhood scene: the renderer, the neighborhood mode with its view and UI, the
// camera and the sound, then either the scripted clicks of a headless run with one
// screenshot, or play in the window until a callback or the window ends it. Entering a
// lot, creating a family and the main menu are requests for the next scene.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>

#include "app/scene.h"
#include "lot/view/lot_camera.h"
#include "scene/vector_types.h"

namespace qvt {

// Every scene request writes through it: the exit being returned and the running flag.
struct SceneRequests {
    SceneExit* exit = nullptr;
    bool* running = nullptr;
    const Scene* scene = nullptr;  // the neighborhood scene running

    void requestScene(const Scene& next);
    void requestLotScene(uint32_t lotId);
    void requestMorvScene(const std::filesystem::path& folder);
    void requestMenuScene();
};

class HoodMode;

// Set by tests: called before each poll of the interactive loop (pushed events then reach
// the mode in that frame). Empty by default.
struct HoodLoopHooks {
    std::function<void(HoodMode&, bool& running)> beforePoll;
};
HoodLoopHooks& hoodLoopHooks();

// The camera's projection for 16:9 times its view.
simd_float4x4 hoodViewProjection(const LotCamera& camera);

// The neighborhood's function keys: F1 the Family Bin, F2 Lots & Houses, F3 decorations,
// F4 the story, F5 the options menu.
enum class HoodCommand { none, familyBin, lotsBin, decorations, story, options };
HoodCommand hoodFunctionKey(int scancode);

}  // namespace qvt
