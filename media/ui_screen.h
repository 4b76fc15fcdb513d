// UiScreen: the draw list of one UI frame, composed on the processor into one image, and
// the image helpers of the UI's widgets.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "media/image.h"

namespace qvt {

struct UiRect {
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    float width() const { return x1 - x0; }
    float height() const { return y1 - y0; }
    friend bool operator==(const UiRect&, const UiRect&) = default;
};

// A quad: the image (null for a plain colour) drawn into the rectangle from its texture
// rectangle (0..1 across the image), its texels multiplied by the colour.
struct UiDrawItem {
    const RgbaImage* image = nullptr;
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    float u0 = 0, v0 = 0, u1 = 1, v1 = 1;
    float r = 1, g = 1, b = 1, a = 1;
};

struct UiScreen {
    int32_t width = 1280;
    int32_t height = 720;
    std::vector<UiDrawItem> items;
    // Images made for this screen (texts, scaled and cut images); items point into them.
    std::vector<std::shared_ptr<const RgbaImage>> images;
    size_t textImages = 0;
    size_t windows = 0;  // elements built
    size_t drawn = 0;    // elements that added items

    // Keeps the image for the screen's life and returns it.
    const RgbaImage* own(RgbaImage image);
    // The colour by reference: passed by value it is put together on the stack from two
    // registers and read back whole, a stall in every frame that adds overlays.
    void addQuad(const RgbaImage* image, const UiRect& rect, const std::array<float, 4>& colour = {1, 1, 1, 1},
                 const UiRect& texture = {0, 0, 1, 1});
    void addRect(const UiRect& rect, const std::array<float, 4>& colour) { addQuad(nullptr, rect, colour); }
};

// The screen's size filled with the clear value, then every item in list order, source
// over, the colour multiplying each texel, textures sampled at the nearest texel, clipped
// to the screen. A pixel belongs to a quad when its centre lies inside. Items with an
// empty image are skipped.
RgbaImage renderUiScreen(const UiScreen& screen, std::array<uint8_t, 4> clear = {0, 0, 0, 0});

// The image resampled to width x height by the nearest pixel; empty for an empty image
// or a size that is not positive or too large to decode.
RgbaImage scaleImageNearest(const RgbaImage& image, int32_t width, int32_t height);

// A copy whose columns from round(k * width / steps) on are transparent, k = floor(steps
// * value / maximum) clamped to 0..steps; unchanged when steps or maximum is not positive.
RgbaImage cutMeterImage(const RgbaImage& image, double value, double maximum, int32_t steps);

// The frame image with the fill image (scaled to the frame's size) laid over the value's
// share of low..high: the left part when horizontal, else the bottom part. An empty
// frame gives an empty image; no share (high <= low) leaves the frame alone.
RgbaImage makeBarImage(const RgbaImage& fill, const RgbaImage& frame, double value, double low, double high,
                       bool horizontal);

}  // namespace qvt
