// LotMouseCamera: the pointer's share of the lot camera, edge scrolling and the pan drag,
// with its tuning. The frame loop keeps the pointer fields; the frame step reads them.
#pragma once

namespace qvt {

struct EdgeScroll {
    float x = 0, y = 0;
    bool xChanged = false, yChanged = false;  // a value to send, a zero that ends a scroll included
};

struct LotMouseCamera {
    float dragScale = 0.25f;
    float edgeMargin = 4;          // pixels from an edge where scrolling starts
    float edgeMarginActive = 16;   // where it goes on once under way
    float edgeSpeed = 1.25f;
    bool edgeScrolling = true;
    float mouseX = 0, mouseY = 0;
    float dragFromX = 0, dragFromY = 0;
    bool mouseInside = false;
    bool dragging = false;
    bool dragPanned = false;  // the camera was dragged since the drag last ended
    float lastScrollX = 0, lastScrollY = 0;

    // This frame's scroll for a window of that size; stores it as the previous one. A
    // scroll that just ended reports one zero, so the camera stops.
    EdgeScroll edgeScroll(float width, float height);
};

}  // namespace qvt
