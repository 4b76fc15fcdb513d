#include "app/lot/mouse_camera.h"

namespace qvt {

EdgeScroll LotMouseCamera::edgeScroll(float width, float height) {
    int dx = 0;
    int dy = 0;
    if (!dragging && edgeScrolling && mouseInside && width > 0 && height > 0) {
        const float margin = (lastScrollX != 0 || lastScrollY != 0) ? edgeMarginActive : edgeMargin;
        if (mouseX < margin)
            dx = -1;
        else if (mouseX > width - margin)
            dx = 1;
        if (mouseY < margin)
            dy = 1;
        else if (mouseY > height - margin)
            dy = -1;
    }
    EdgeScroll scroll;
    scroll.x = static_cast<float>(-dx) * edgeSpeed;
    scroll.y = static_cast<float>(dy) * edgeSpeed;
    scroll.xChanged = scroll.x != 0 || lastScrollX != 0;
    scroll.yChanged = scroll.y != 0 || lastScrollY != 0;
    lastScrollX = scroll.x;
    lastScrollY = scroll.y;
    return scroll;
}

}  // namespace qvt
