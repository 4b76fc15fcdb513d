/*
 * Checks where placeInRing puts a push, given the write position and the aligned size, in a ring
 * divided into equal segments.
 */
#include "platform/gpu/uniform_ring.h"

#include <gtest/gtest.h>

namespace qvt::platform::gpu {
namespace {

TEST(UniformRing, APushGoesWhereItFitsAndNeverPastTheRingsEnd) {
    constexpr size_t kRing = 4096, kSegment = 1024;
    struct Case {
        const char* what;
        size_t head, aligned;
        RingPlace expected;
    };
    // From 900, 256 bytes would end at 1156, past 1024, so the push starts at 1024 and left is 0.
    // From 3900 they would end at 4156, past 4096, so it wraps to 0 and left is 3.
    const Case cases[] = {
        {"the first push", 0, 256, {0, 0}},
        {"within a segment", 512, 256, {0, 512}},
        {"to the next segment when it does not fit", 900, 256, {0, 1024}},
        {"after a segment filled exactly", 1024, 256, {0, 1024}},
        {"from the last segment back to the first", 3900, 256, {3, 0}},
        {"after the last segment filled exactly", 4096, 256, {3, 0}},
    };
    for (const Case& c : cases) {
        const RingPlace place = placeInRing(c.head, c.aligned, kRing, kSegment);
        EXPECT_EQ(place.left, c.expected.left) << c.what;
        EXPECT_EQ(place.at, c.expected.at) << c.what;
        EXPECT_LE(place.at + c.aligned, kRing) << c.what;
    }
}

}  // namespace
}  // namespace qvt::platform::gpu
