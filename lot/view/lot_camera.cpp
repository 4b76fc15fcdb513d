#include "lot/view/lot_camera.h"

namespace qvt {

LotCamera::LotCamera(const CameraPreset& preset, float width, float height)
    : viewportWidth(width), viewportHeight(height), preset_(preset) {}

void LotCamera::pan(float dx, float dy) {
    pan_.x += dx;
    pan_.y += dy;
}

void LotCamera::dragBy(float dx, float dy) {
    drag_.x += dx;
    drag_.y += dy;
}

void LotCamera::update(float seconds) {
    ++updates_;
    lastStep_ = seconds;
}

LotCameraFollow::LotCameraFollow(LotCamera&, const Lot&) {}

void LotCameraFollow::update(const vm::VM&, int16_t selectedTavi) {
    if (selectedTavi != 0) subject_ = selectedTavi;
}

}  // namespace qvt
