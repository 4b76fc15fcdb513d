// WaterRenderParameters: how the lot paints its water, read from the section
// "WaterRenderParameters" of the game's "Sys/Terrain.ini": the water's alpha by depth and
// the depth bands of the shallow and deep seabed paint and of the beach.
#pragma once

#include <string_view>
#include <utility>
#include <vector>

namespace qvt {

struct WaterRenderParameters {
    // (depth, alpha) points in stored order.
    std::vector<std::pair<float, float>> alphaVsDepth = {{0.0f, 0.0f}, {4.0f, 255.0f}};
    float shallowPaintDepthMin = -0.1f;
    float shallowPaintDepthMax = 0.6f;
    float deepPaintDepthMin = 0.4f;
    float deepPaintDepthMax = 1.2f;
    float beachPaintStartDepth = -0.2f;
    float beachPaintPeakDepth = -0.02f;
    float beachPaintEndDepth = -0.2f;
    float maxBeachWidth = 0.8f;
    float beachIntensityFactor = 1.0f;

    friend bool operator==(const WaterRenderParameters&, const WaterRenderParameters&) = default;
};

// Starts from the defaults; each key present with a leading number replaces its value.
// "AlphaVsDepthCurve" is a list of numbers (separated by commas, blanks or parentheses)
// read two at a time; a list of at least one whole pair replaces the default curve, an odd
// number at its end is dropped. Every text parses.
WaterRenderParameters readWaterRenderParameters(std::string_view text);

}  // namespace qvt
