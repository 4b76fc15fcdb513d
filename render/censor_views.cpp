/*
 * Computes vertices and crop matrices for drawing over parts of a picture. censorViewsFor projects
 * each world box to a pixel rectangle clamped to the target, and gives it a matrix that fills one
 * atlas cell with that rectangle and a quad that samples the cell. The other functions build
 * textured quads in pixels, y down, each of two triangles: a whole rectangle, a centred fit, or
 * only the tiles of an image whose alpha passes a test.
 */
#include "render/censor_views.h"

#include <algorithm>
#include <cmath>

#include "scene/matrix.h"

namespace qvt {

CensorViews censorViewsFor(const std::vector<CensorBox>& boxes, const simd_float4x4& viewProjection, int width,
                           int height) {
    CensorViews out;
    out.width = width;
    out.height = height;
    if (boxes.empty() || width <= 0 || height <= 0) return out;
    const float w = static_cast<float>(width), h = static_cast<float>(height);
    for (const CensorBox& box : boxes) {
        // Counts the views made, not the boxes seen, so a box that is left out takes no cell.
        if (out.views.size() >= static_cast<size_t>(kMaxCensorViews)) break;
        if (box.min.x > box.max.x || box.min.y > box.max.y || box.min.z > box.max.z) continue;
        float minX = 1e30f, maxX = -1e30f, minY = 1e30f, maxY = -1e30f;
        bool behind = false;
        // Each bit of the number picks min or max on one axis: corner 5 takes max x, min y and max
        // z.
        for (int corner = 0; corner < 8 && !behind; ++corner) {
            const simd_float4 p{corner & 1 ? box.max.x : box.min.x, corner & 2 ? box.max.y : box.min.y,
                                corner & 4 ? box.max.z : box.min.z, 1};
            const simd_float4 clip = m4::apply(viewProjection, p);
            // Dividing by a w near zero or below would put the corner at a far or mirrored place,
            // so one such corner drops the whole box.
            if (clip.w <= 1e-4f) {
                behind = true;
                break;
            }
            const float sx = (clip.x / clip.w * 0.5f + 0.5f) * w;
            const float sy = (0.5f - clip.y / clip.w * 0.5f) * h;
            minX = std::min(minX, sx), maxX = std::max(maxX, sx);
            minY = std::min(minY, sy), maxY = std::max(maxY, sy);
        }
        if (behind) continue;
        // Rounded outward so that partly covered pixels are hidden too, then clamped: 10.2 to 20.7
        // becomes 10 to 21. A box wholly left of the target gets an x0 of 0 and an x1 of 0 or
        // less, and fails the next test.
        const float x0 = std::max(0.0f, std::floor(minX)), x1 = std::min(w, std::ceil(maxX));
        const float y0 = std::max(0.0f, std::floor(minY)), y1 = std::min(h, std::ceil(maxY));
        if (!(x1 > x0 && y1 > y0)) continue;
        const float left = x0 / w * 2 - 1, right = x1 / w * 2 - 1;
        const float top = 1 - y0 / h * 2, bottom = 1 - y1 / h * 2;
        if (std::fabs(right - left) < 1e-5f || std::fabs(top - bottom) < 1e-5f) continue;

        simd_float4x4 crop;
        // Maps the rectangle's edges to -1 and 1: for left 0 and right 0.5 the scale is 4 and the
        // shift -1, so 0 goes to -1 and 0.5 to 1.
        m4::at(crop, 0, 0) = 2 / (right - left);
        m4::at(crop, 0, 3) = -(right + left) / (right - left);
        m4::at(crop, 1, 1) = 2 / (top - bottom);
        m4::at(crop, 1, 3) = -(top + bottom) / (top - bottom);
        const int i = static_cast<int>(out.views.size());
        out.views.push_back({m4::multiply(crop, viewProjection), i, x0, y0, x1, y1});
        const float u0 = static_cast<float>(i) / kMaxCensorViews, u1 = static_cast<float>(i + 1) / kMaxCensorViews;
        const UiVertex a{x0, y0, u0, 0}, b{x1, y0, u1, 0}, c{x1, y1, u1, 1}, d{x0, y1, u0, 1};
        out.vertices.insert(out.vertices.end(), {a, b, c, a, c, d});
    }
    return out;
}

std::vector<UiVertex> rectangleQuad(float x, float y, float width, float height) {
    const UiVertex a{x, y, 0, 0}, b{x + width, y, 1, 0}, c{x + width, y + height, 1, 1}, d{x, y + height, 0, 1};
    return {a, b, c, a, c, d};
}

namespace {

// The rectangle's quads of the image's tiles that pass the test of every texel in or
// beside the tile (a filtered sample near a tile's edge reaches the next tile's texel),
// or of any, a row's neighbours as one.
std::vector<UiVertex> tileQuads(const RgbaImage& image, float x, float y, float width, float height, int tile,
                                bool everyTexel, bool (*passes)(uint8_t alpha)) {
    std::vector<UiVertex> out;
    if (image.empty() || tile <= 0) return out;
    const int w = image.width, h = image.height;
    const auto tilePasses = [&](int tx, int ty) {
        // One texel more on each side: tile 1 of size 8 tests columns 7 to 16.
        const int left = std::max(0, tx * tile - 1), right = std::min(w, (tx + 1) * tile + 1);
        for (int row = std::max(0, ty * tile - 1); row < std::min(h, (ty + 1) * tile + 1); ++row) {
            const uint8_t* p = image.pixels.data() + (static_cast<size_t>(row) * static_cast<size_t>(w) + static_cast<size_t>(left)) * 4;
            // The first texel that disagrees settles the tile: a failure when every texel must
            // pass, a pass when one is enough.
            for (int column = left; column < right; ++column, p += 4)
                if (passes(p[3]) != everyTexel) return !everyTexel;
        }
        return everyTexel;
    };
    // Rounded up, so a part tile at the edge counts: 20 texels in tiles of 8 make 3 columns.
    const int columns = (w + tile - 1) / tile, rows = (h + tile - 1) / tile;
    for (int ty = 0; ty < rows; ++ty)
        for (int tx = 0; tx < columns;) {
            if (!tilePasses(tx, ty)) {
                ++tx;
                continue;
            }
            const int first = tx;
            while (tx < columns && tilePasses(tx, ty)) ++tx;
            const float u0 = static_cast<float>(first * tile) / static_cast<float>(w);
            const float u1 = static_cast<float>(std::min(w, tx * tile)) / static_cast<float>(w);
            const float v0 = static_cast<float>(ty * tile) / static_cast<float>(h);
            const float v1 = static_cast<float>(std::min(h, (ty + 1) * tile)) / static_cast<float>(h);
            const float x0 = x + width * u0, x1 = x + width * u1, y0 = y + height * v0, y1 = y + height * v1;
            const UiVertex a{x0, y0, u0, v0}, b{x1, y0, u1, v0}, c{x1, y1, u1, v1}, d{x0, y1, u0, v1};
            out.insert(out.end(), {a, b, c, a, c, d});
        }
    return out;
}

}  // namespace

std::vector<UiVertex> visibleTileQuads(const RgbaImage& image, float x, float y, float width, float height, int tile) {
    return tileQuads(image, x, y, width, height, tile, false, [](uint8_t alpha) { return alpha != 0; });
}

std::vector<UiVertex> opaqueTileQuads(const RgbaImage& image, float x, float y, float width, float height, int tile) {
    return tileQuads(image, x, y, width, height, tile, true, [](uint8_t alpha) { return alpha == 255; });
}

std::vector<UiVertex> fittedQuad(int targetWidth, int targetHeight, int width, int height) {
    if (width <= 0 || height <= 0) return {};
    const float W = static_cast<float>(targetWidth), H = static_cast<float>(targetHeight);
    const float w = static_cast<float>(width), h = static_cast<float>(height);
    // The smaller ratio keeps both sides inside: a 400 by 300 picture in a 1600 by 900 target is
    // scaled by 3 to 1200 by 900, starting at x 200.
    const float k = std::min(W / w, H / h);
    return rectangleQuad((W - w * k) / 2, (H - h * k) / 2, w * k, h * k);
}

}  // namespace qvt
