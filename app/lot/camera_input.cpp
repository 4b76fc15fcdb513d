/*
 * Turns one frame's held keys and pointer state into calls on the lot camera, and updates the
 * camera last so that it moves with this frame's input.
 */
#include "app/lot/camera_input.h"

#include "lot/view/lot_camera.h"

namespace qvt {
namespace {

float key(bool held) { return held ? 1.0f : 0.0f; }

}  // namespace

void applyCameraInput(LotCamera& camera, const HeldKeys& held, bool shift, EdgeScroll& mouse,
                      bool edgeScrolling, float step) {
    constexpr float kWidth = 1280, kHeight = 720;
    const float factor = shift ? 2.0f : 1.0f;
    camera.viewportWidth = kWidth;
    camera.viewportHeight = kHeight;
    // Opposite keys held together cancel to 0; right alone with shift gives (1 - 0) * 2 = 2.
    camera.pan((key(held[1]) - key(held[0])) * factor, (key(held[3]) - key(held[2])) * factor);
    camera.keyboardZoom(int{held[4]} - int{held[5]});
    camera.keyboardRotate(int{held[7]} - int{held[6]});
    // Set before the step below, which works out this frame's edge scroll.
    mouse.enabled = edgeScrolling;
    const EdgeScrollStep scroll = mouse.step(kWidth, kHeight);
    if (scroll.xChanged) camera.scrollSideways(scroll.x);
    if (scroll.yChanged) camera.scrollForward(scroll.y);
    if (mouse.dragging) {
        camera.dragPan((mouse.mouseX - mouse.dragOriginX) * mouse.dragScale,
                       (mouse.mouseY - mouse.dragOriginY) * mouse.dragScale);
        // Remembered so that the first frame after the drag sends the zero pan once.
        mouse.dragPanned = true;
    } else if (mouse.dragPanned) {
        // The drag's last velocity would carry the camera on for ever.
        camera.dragPan(0, 0);
        mouse.dragPanned = false;
    }
    camera.update(step);
}

}  // namespace qvt
