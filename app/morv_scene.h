// The character-creation scene's parts that tests reach: the hook of its interactive loop,
// its view-projection and the drawing of the mode's screen.
#pragma once

#include <functional>

#include "scene/vector_types.h"

namespace qvt {

class LotCamera;
class MorvMode;
class Renderer;

// Set by tests: called before each poll of the interactive loop (pushed events then reach
// the mode in that frame); the loop then runs unpaced. Empty by default.
struct MorvLoopHooks {
    std::function<void(MorvMode&, bool& running)> beforePoll;
};
MorvLoopHooks& morvLoopHooks();

// The camera's projection for the window's aspect times its view, column-major.
simd_float4x4 morvViewProjection(const LotCamera& camera, int width, int height);
// The mode's screen composited and set as the overlay when the mode rebuilt it; whether
// it did.
bool drawMorvUi(MorvMode& mode, Renderer& renderer, int width, int height);

}  // namespace qvt
