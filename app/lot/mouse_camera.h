// EdgeScroll: the pointer's share of the lot camera: the pan of the window's edges, with a
// wider margin while a pan runs so that a trembling pointer does not stop and restart it,
// and the pan drag's tuning. The frame loop keeps the pointer fields; the frame step asks
// for each frame's pan.
#pragma once

namespace qvt {

// A frame's pan; a zero that ends a pan is sent once (its flag set).
struct EdgeScrollStep {
    float x = 0, y = 0;
    bool xChanged = false, yChanged = false;
};

struct EdgeScrollDirection {
    int dx = 0, dy = 0;  // -1, 0 or 1
};

struct EdgeScroll {
    float dragScale = 0.25f;  // the pan drag's factor (the frame step's)
    float margin = 4;         // window units from an edge where a pan starts
    float activeMargin = 16;  // where it goes on once under way
    float speed = 1.25f;
    bool enabled = true;      // the edge-scrolling option
    float spare = 10;         // not read here
    float mouseX = 0, mouseY = 0;
    float dragOriginX = 0, dragOriginY = 0;  // where a camera drag started
    bool mouseInWindow = false;
    bool dragging = false;
    bool dragPanned = false;     // the camera was dragged since the drag last ended
    float lastX = 0, lastY = 0;  // the pan the last step returned

    // (0, 0) while dragging, switched off, with the pointer outside or no window size;
    // else -1 at the left edge and 1 at the right, 1 at the top and -1 at the bottom.
    EdgeScrollDirection direction(float width, float height) const;
    // This frame's pan for a window of that size; stored as the last one.
    EdgeScrollStep step(float width, float height);
};

}  // namespace qvt
