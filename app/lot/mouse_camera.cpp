/*
 * Turns the pointer's nearness to the window's edges into a per-frame pan, with each step's result
 * kept to steer the next.
 */
#include "app/lot/mouse_camera.h"

namespace qvt {

EdgeScrollDirection EdgeScroll::direction(float width, float height) const {
    EdgeScrollDirection d;
    if (dragging || !enabled || !mouseInWindow || width <= 0 || height <= 0) return d;
    // A pan on either axis widens both margins: at mouseX 10 a running pan goes on, but none
    // starts.
    const float m = (lastX != 0 || lastY != 0) ? activeMargin : margin;
    if (mouseX < m)
        d.dx = -1;
    else if (mouseX > width - m)
        d.dx = 1;
    if (mouseY < m)
        d.dy = 1;
    else if (mouseY > height - m)
        d.dy = -1;
    return d;
}

EdgeScrollStep EdgeScroll::step(float width, float height) {
    const EdgeScrollDirection d = direction(width, height);
    EdgeScrollStep s;
    // Negated, so the left edge gives +1.25.
    s.x = static_cast<float>(-d.dx) * speed;
    s.y = static_cast<float>(d.dy) * speed;
    // Must precede the store below: 1.25 followed by 0 still sets the flag, and the next 0 does
    // not.
    s.xChanged = s.x != 0 || lastX != 0;
    s.yChanged = s.y != 0 || lastY != 0;
    lastX = s.x;
    lastY = s.y;
    return s;
}

}  // namespace qvt
