// Censor boxes and the pixelated views that hide them: each box's screen rectangle is
// drawn again into one 8 by 8 cell of a 128 by 8 atlas and stretched back over the
// rectangle with nearest sampling, a mosaic of at most 8 by 8 blocks. Also the UI vertex
// and the fitted quad of a picture shown in a frame.
#pragma once

#include <vector>

#include "media/image.h"
#include "scene/vector_types.h"

namespace qvt {

// Two world corners; the fourth components are ignored.
struct CensorBox {
    simd_float4 min{};
    simd_float4 max{};
    friend bool operator==(const CensorBox&, const CensorBox&) = default;
};

// A UI vertex: pixels from the target's top-left, texture coordinates, colour (32 bytes).
struct UiVertex {
    float x = 0, y = 0;
    float u = 0, v = 0;
    float r = 1, g = 1, b = 1, a = 1;
};
static_assert(sizeof(UiVertex) == 32);

inline constexpr int kMaxCensorViews = 16;
inline constexpr int kCensorCell = 8;

struct CensorView {
    simd_float4x4 matrix;  // the crop of the view-projection to the box's rectangle
    int cell = 0;
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
};

struct CensorViews {
    std::vector<CensorView> views;
    std::vector<UiVertex> vertices;  // six a view, over its rectangle
    int width = 0, height = 0;       // what they were prepared for
};

// The views of the boxes for a target of that size: at most 16, boxes that are inverted,
// have a corner behind the eye or cover no pixel are left out.
CensorViews censorViewsFor(const std::vector<CensorBox>& boxes, const simd_float4x4& viewProjection, int width,
                           int height);

// Six vertices of the w × h picture scaled to fit a W × H target, centred.
std::vector<UiVertex> fittedQuad(int targetWidth, int targetHeight, int width, int height);
// Six vertices of the rectangle with the whole texture.
std::vector<UiVertex> rectangleQuad(float x, float y, float width, float height);
// The rectangle's quads of the image's tile × tile squares (a row's neighbours as one)
// that hold any pixel not fully transparent: the rest would leave what it covers as it
// was.
std::vector<UiVertex> visibleTileQuads(const RgbaImage& image, float x, float y, float width, float height, int tile);
// The same of the squares whose texels and their neighbours are all fully opaque: what
// they cover never shows.
std::vector<UiVertex> opaqueTileQuads(const RgbaImage& image, float x, float y, float width, float height, int tile);

}  // namespace qvt
