// Where a push of the uniform ring goes. The ring is cut in segments; a push never
// straddles two, and a segment is fenced when the ring leaves it. The head may stand at
// the ring's very end when the last segment was filled exactly: the next push then wraps
// to the first segment, and the segment it leaves is the last.
#pragma once

#include <cstddef>

namespace qvt::platform::gpu {

struct RingPlace {
    size_t left = 0;  // the segment of the last push (fenced when `at` lies in another)
    size_t at = 0;    // the push's offset
};

// `head` is the end of the last push (0 before any); `aligned` at most a segment.
constexpr RingPlace placeInRing(size_t head, size_t aligned, size_t ringSize, size_t segmentSize) {
    RingPlace place;
    place.left = head == 0 ? 0 : (head - 1) / segmentSize;
    place.at = head % ringSize;
    if (place.at % segmentSize + aligned > segmentSize) place.at = (place.at / segmentSize + 1) * segmentSize % ringSize;
    return place;
}

}  // namespace qvt::platform::gpu
