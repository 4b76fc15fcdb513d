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
    camera.pan((key(held[1]) - key(held[0])) * factor, (key(held[3]) - key(held[2])) * factor);
    camera.keyboardZoom(key(held[4]) - key(held[5]));
    camera.keyboardRotate(key(held[7]) - key(held[6]));
    mouse.enabled = edgeScrolling;
    const EdgeScrollStep scroll = mouse.step(kWidth, kHeight);
    if (scroll.xChanged) camera.edgeScrollSideways(scroll.x);
    if (scroll.yChanged) camera.edgeScrollForward(scroll.y);
    if (mouse.dragging)
        camera.dragBy((mouse.mouseX - mouse.dragOriginX) * mouse.dragScale, (mouse.mouseY - mouse.dragOriginY) * mouse.dragScale);
    camera.update(step);
}

}  // namespace qvt
