// The region-by-region comparison that the tests' frames and the played screenshots pass:
// a region that differs is found, and left out only when a rectangle overlaps it.
#include "tests/support/image_compare.h"

#include <gtest/gtest.h>

namespace qvt::test {
namespace {

RgbaImage filled(int width, int height, uint8_t value) {
    RgbaImage image;
    image.width = width;
    image.height = height;
    image.pixels.assign(static_cast<size_t>(width) * static_cast<size_t>(height) * 4, value);
    return image;
}

TEST(ImageCompare, ARegionThatDiffersIsFoundUnlessARectangleOverlapsIt) {
    const RgbaImage expected = filled(40, 30, 0);
    RgbaImage actual = expected;
    // Region (1, 1), the second of the second row, turns white.
    for (int y = 15; y < 30; ++y)
        for (int x = 20; x < 40; ++x)
            for (int c = 0; c < 4; ++c) actual.pixels[(static_cast<size_t>(y) * 40 + static_cast<size_t>(x)) * 4 + c] = 255;
    const std::vector<std::string> faults = compareImages(actual, expected, "a.png");
    ASSERT_EQ(faults.size(), 5u);  // four channels and the far pixels
    EXPECT_EQ(faults.back(), "a.png: region (1, 1): 300 pixels far apart");
    EXPECT_EQ(compareImages(actual, expected, "a.png", 20, 15, {{39, 29, 41, 31}}), std::vector<std::string>{});
    // Touching it is not overlapping it.
    EXPECT_EQ(compareImages(actual, expected, "a.png", 20, 15, {{0, 0, 20, 15}}).size(), 5u);
    EXPECT_EQ(compareImages(expected, expected, "a.png"), std::vector<std::string>{});
    EXPECT_EQ(compareImages(filled(40, 15, 0), expected, "a.png"),
              std::vector<std::string>{"a.png: 40 by 15, expected 40 by 30"});
}

}  // namespace
}  // namespace qvt::test
