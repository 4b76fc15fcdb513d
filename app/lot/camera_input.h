// The frame step's camera input: held keys, edge scrolling and the pan drag, handed to the
// lot camera before it eases by the frame's step.
#pragma once

#include <array>

#include "app/lot/mouse_camera.h"

namespace qvt {

class LotCamera;

// Held keys, in this order: left, right, back, forward, zoom in ("="), zoom out ("-"),
// turn one way, turn the other.
using HeldKeys = std::array<bool, 8>;

// Shift doubles the keyboard pan (not zoom or turning). A drag moves the camera every
// frame by the pointer's distance from where the drag began, so it goes on while the
// pointer rests away from that point, and stops when the drag ends. The camera then eases
// by `step` seconds.
void applyCameraInput(LotCamera& camera, const HeldKeys& held, bool shift, EdgeScroll& mouse,
                      bool edgeScrolling, float step);

}  // namespace qvt
