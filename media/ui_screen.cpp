/*
 * Paints a list of textured or plain quads into an RGBA image and builds scaled, cut and filled
 * images for widgets. renderUiScreen validates the size, clears the target and passes each item in
 * list order to drawItem, which clips it, picks texels and mixes pixels through blend or a faster
 * equivalent. Colours are not premultiplied by alpha at any stage. Items hold plain image
 * pointers, so the images must live until rendering ends; UiScreen::own keeps those made for the
 * screen.
 */
#include "media/ui_screen.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace qvt {
namespace {

// The first pixel whose centre lies at or past the coordinate, within 0..limit.
int32_t pixelEdge(double coordinate, int32_t limit) {
    // Start and end edges use the same rule, so quads that share an edge neither overlap nor leave
    // a gap. An edge at 10.5 gives 10, one at 10.6 gives 11.
    const double edge = std::ceil(coordinate - 0.5);
    // Clamped while still a double, since a huge coordinate would not fit the integer.
    return static_cast<int32_t>(std::clamp(edge, 0.0, static_cast<double>(limit)));
}

// Colour multiplier in 0..256, 256 standing for 1.
uint32_t factor(float value) {
    // Written as a negated test so that NaN also gives 0.
    if (!(value > 0)) return 0;
    if (value >= 1) return 256;
    return static_cast<uint32_t>(std::lround(value * 256));
}

// The same mapping as factor but onto 0..255, for values stored as colour bytes: 0.5 gives 128.
uint32_t byteOf(float value) {
    if (!(value > 0)) return 0;
    if (value >= 1) return 255;
    return static_cast<uint32_t>(std::lround(value * 255));
}

// Draws one source pixel over d, both with straight alpha. The source values must already lie in
// 0..255, as the sums and the narrowing casts rely on it.
inline void blend(uint8_t* d, uint32_t sr, uint32_t sg, uint32_t sb, uint32_t sa) {
    if (sa == 0) return;
    const uint32_t da = d[3];
    // An opaque source hides what is below, and a fully transparent target has no colour to
    // contribute, so both cases store the source as it is.
    if (sa == 255 || da == 0) {
        d[0] = static_cast<uint8_t>(sr);
        d[1] = static_cast<uint8_t>(sg);
        d[2] = static_cast<uint8_t>(sb);
        d[3] = static_cast<uint8_t>(sa);
        return;
    }
    const uint32_t inv = 255 - sa;
    if (da == 255) {
        // Adding 127 rounds to nearest. Source 200 at alpha 128 over 100 gives (25600 + 12700 +
        // 127) / 255 = 150.
        d[0] = static_cast<uint8_t>((sr * sa + d[0] * inv + 127) / 255);
        d[1] = static_cast<uint8_t>((sg * sa + d[1] * inv + 127) / 255);
        d[2] = static_cast<uint8_t>((sb * sa + d[2] * inv + 127) / 255);
        return;
    }
    // Straight alpha over straight alpha: one reciprocal for the three channels.
    const uint32_t outA = sa * 255 + da * inv;
    // These weights are alphas scaled by 255, and outA is their sum, not zero because sa is not.
    // For alphas 128 over 128 it is 32640 + 16256 = 48896, stored as 192; a channel of 255 over 0
    // becomes 170.
    const uint32_t keep = da * inv;
    const uint32_t source = sa * 255;
    const float reciprocal = 1.0f / static_cast<float>(outA);
    d[0] = static_cast<uint8_t>(static_cast<float>(sr * source + d[0] * keep) * reciprocal + 0.5f);
    d[1] = static_cast<uint8_t>(static_cast<float>(sg * source + d[1] * keep) * reciprocal + 0.5f);
    d[2] = static_cast<uint8_t>(static_cast<float>(sb * source + d[2] * keep) * reciprocal + 0.5f);
    d[3] = static_cast<uint8_t>((outA + 127) / 255);
}

// NaN or infinite coordinates would spoil the edge and texel sums. Colours are not tested, as
// factor and byteOf bring any value into range.
bool finite(const UiDrawItem& item) {
    for (float v : {item.x0, item.y0, item.x1, item.y1, item.u0, item.v0, item.u1, item.v1})
        if (!std::isfinite(v)) return false;
    return true;
}

// The item is a copy because its corners may be swapped below. `columns` is scratch space that the
// caller passes again for each item, to save allocations.
void drawItem(RgbaImage& target, UiDrawItem item, std::vector<int32_t>& columns) {
    if (item.image && item.image->empty()) return;
    if (!finite(item)) return;
    // Swapping the texture edges along with the corners keeps the picture mirrored, as the
    // reversed rectangle asks.
    if (item.x1 < item.x0) std::swap(item.x0, item.x1), std::swap(item.u0, item.u1);
    if (item.y1 < item.y0) std::swap(item.y0, item.y1), std::swap(item.v0, item.v1);
    const int32_t xs = pixelEdge(item.x0, target.width), xe = pixelEdge(item.x1, target.width);
    const int32_t ys = pixelEdge(item.y0, target.height), ye = pixelEdge(item.y1, target.height);
    // Leaves when no pixel centre is covered. Past this point x1 > x0 and y1 > y0, so the
    // divisions by width and height below are sound.
    if (xs >= xe || ys >= ye) return;
    const uint32_t cr = factor(item.r), cg = factor(item.g), cb = factor(item.b), ca = factor(item.a);
    if (ca == 0) return;
    const size_t stride = static_cast<size_t>(target.width) * 4;

    if (!item.image) {
        const uint32_t sr = byteOf(item.r), sg = byteOf(item.g), sb = byteOf(item.b), sa = byteOf(item.a);
        // An opaque fill replaces whatever is there, so no target pixel has to be read.
        if (sa == 255) {
            const uint8_t px[4] = {static_cast<uint8_t>(sr), static_cast<uint8_t>(sg), static_cast<uint8_t>(sb), 255};
            uint32_t word;
            std::memcpy(&word, px, 4);
            // The first row pixel by pixel, the others copied from it in one block each.
            uint8_t* first = target.pixels.data() + static_cast<size_t>(ys) * stride + static_cast<size_t>(xs) * 4;
            for (int32_t x = xs; x < xe; ++x) std::memcpy(first + static_cast<size_t>(x - xs) * 4, &word, 4);
            const size_t bytes = static_cast<size_t>(xe - xs) * 4;
            for (int32_t y = ys + 1; y < ye; ++y) std::memcpy(first + static_cast<size_t>(y - ys) * stride, first, bytes);
            return;
        }
        // Over opaque pixels, the common case, the mix needs no division.
        const uint32_t pr = sr * sa + 127, pg = sg * sa + 127, pb = sb * sa + 127, inv = 255 - sa;
        for (int32_t y = ys; y < ye; ++y) {
            uint8_t* row = target.pixels.data() + static_cast<size_t>(y) * stride + static_cast<size_t>(xs) * 4;
            for (int32_t x = xs; x < xe; ++x, row += 4) {
                // The same sum as blend's opaque case, with the source products worked out once
                // before the loops. Other target pixels need the general mix.
                if (row[3] == 255) {
                    row[0] = static_cast<uint8_t>((pr + row[0] * inv) / 255);
                    row[1] = static_cast<uint8_t>((pg + row[1] * inv) / 255);
                    row[2] = static_cast<uint8_t>((pb + row[2] * inv) / 255);
                } else {
                    blend(row, sr, sg, sb, sa);
                }
            }
        }
        return;
    }

    const RgbaImage& image = *item.image;
    const double width = static_cast<double>(item.x1) - item.x0, height = static_cast<double>(item.y1) - item.y0;
    // Turns a texture coordinate into a texel number. With size 4, 0.5 gives 2, and 1.0 gives 4,
    // clamped to 3; coordinates outside 0..1 repeat the border texel.
    const auto texel = [](double u, int32_t size) {
        const double t = std::floor(u * size);
        return static_cast<int32_t>(std::clamp(t, 0.0, static_cast<double>(size - 1)));
    };
    // Holds the byte offset of the source texel for each covered column, worked out once and used
    // by all rows. A 2-pixel image drawn over 0..4 gives offsets 0, 0, 4, 4.
    columns.resize(static_cast<size_t>(xe - xs));
    for (int32_t x = xs; x < xe; ++x)
        columns[static_cast<size_t>(x - xs)] =
            texel(item.u0 + (x + 0.5 - item.x0) / width * (static_cast<double>(item.u1) - item.u0), image.width) * 4;
    // A factor of 256 leaves a value unchanged after the shift, so this branch only saves the
    // multiplications.
    const bool plain = cr == 256 && cg == 256 && cb == 256 && ca == 256;
    const size_t sourceStride = static_cast<size_t>(image.width) * 4;
    for (int32_t y = ys; y < ye; ++y) {
        const int32_t ty = texel(item.v0 + (y + 0.5 - item.y0) / height * (static_cast<double>(item.v1) - item.v0), image.height);
        const uint8_t* source = image.pixels.data() + static_cast<size_t>(ty) * sourceStride;
        uint8_t* row = target.pixels.data() + static_cast<size_t>(y) * stride + static_cast<size_t>(xs) * 4;
        const int32_t* column = columns.data();
        if (plain) {
            for (int32_t x = xs; x < xe; ++x, row += 4, ++column) {
                const uint8_t* s = source + *column;
                blend(row, s[0], s[1], s[2], s[3]);
            }
        } else {
            for (int32_t x = xs; x < xe; ++x, row += 4, ++column) {
                const uint8_t* s = source + *column;
                // With a factor of 128, a texel value of 200 becomes 25600 >> 8 = 100. The results
                // stay within 0..255, as blend needs.
                blend(row, (s[0] * cr) >> 8, (s[1] * cg) >> 8, (s[2] * cb) >> 8, (s[3] * ca) >> 8);
            }
        }
    }
}

}  // namespace

// The image sits in its own heap block, so the returned pointer stays good when the `images`
// vector grows.
const RgbaImage* UiScreen::own(RgbaImage image) {
    auto held = std::make_shared<const RgbaImage>(std::move(image));
    const RgbaImage* pointer = held.get();
    images.push_back(std::move(held));
    return pointer;
}

// The image is not copied or owned: the caller keeps it alive until the screen is rendered,
// through `own` if need be.
void UiScreen::addQuad(const RgbaImage* image, const UiRect& rect, const std::array<float, 4>& colour,
                       const UiRect& texture) {
    // Filled in place: a temporary item copied in stalls on reading back its just-written
    // fields.
    UiDrawItem& item = items.emplace_back();
    item.image = image;
    item.x0 = rect.x0;
    item.y0 = rect.y0;
    item.x1 = rect.x1;
    item.y1 = rect.y1;
    item.u0 = texture.x0;
    item.v0 = texture.y0;
    item.u1 = texture.x1;
    item.v1 = texture.y1;
    item.r = colour[0];
    item.g = colour[1];
    item.b = colour[2];
    item.a = colour[3];
}

RgbaImage renderUiScreen(const UiScreen& screen, std::array<uint8_t, 4> clear) {
    RgbaImage target;
    // A size out of range gives an empty image, not an exception. The product is taken in 64 bits
    // so it cannot overflow before the comparison.
    if (screen.width <= 0 || screen.height <= 0 || screen.width > kMaxImageSide || screen.height > kMaxImageSide ||
        int64_t{screen.width} * screen.height > kMaxImagePixels)
        return target;
    target.width = screen.width;
    target.height = screen.height;
    target.pixels.resize(static_cast<size_t>(screen.width) * static_cast<size_t>(screen.height) * 4);
    // The resize has already set all bytes to zero, so a zero clear value needs no pass.
    if (clear != std::array<uint8_t, 4>{0, 0, 0, 0})
        for (size_t i = 0; i < target.pixels.size(); i += 4) std::memcpy(&target.pixels[i], clear.data(), 4);
    std::vector<int32_t> columns;
    for (const UiDrawItem& item : screen.items) drawItem(target, item, columns);
    return target;
}

RgbaImage scaleImageNearest(const RgbaImage& image, int32_t width, int32_t height) {
    RgbaImage out;
    if (image.empty() || width <= 0 || height <= 0 || width > kMaxImageSide || height > kMaxImageSide ||
        int64_t{width} * height > kMaxImagePixels)
        return out;
    out.width = width;
    out.height = height;
    out.pixels.resize(static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
    for (int32_t y = 0; y < height; ++y) {
        // Samples at pixel centres in whole numbers. Four rows reduced to two read rows 1 and 3;
        // two rows enlarged to four read 0, 0, 1, 1. The quotient stays below image.height, so no
        // clamp is needed.
        const int64_t sy = (int64_t{y} * 2 + 1) * image.height / (int64_t{height} * 2);
        for (int32_t x = 0; x < width; ++x) {
            const int64_t sx = (int64_t{x} * 2 + 1) * image.width / (int64_t{width} * 2);
            std::memcpy(&out.pixels[(static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 4],
                        &image.pixels[(static_cast<size_t>(sy) * static_cast<size_t>(image.width) + static_cast<size_t>(sx)) * 4], 4);
        }
    }
    return out;
}

RgbaImage cutMeterImage(const RgbaImage& image, double value, double maximum, int32_t steps) {
    RgbaImage out = image;
    if (steps <= 0 || !(maximum > 0) || out.empty()) return out;
    // Only complete steps count. With 10 steps, value 37 of 100 and width 50, k is 3 and the cut
    // falls at column 15.
    const double k = std::clamp(std::floor(steps * value / maximum), 0.0, static_cast<double>(steps));
    const int64_t cut = std::llround(k * out.width / steps);
    for (int32_t y = 0; y < out.height; ++y)
        for (int64_t x = cut; x < out.width; ++x)
            std::memset(&out.pixels[(static_cast<size_t>(y) * static_cast<size_t>(out.width) + static_cast<size_t>(x)) * 4], 0, 4);
    return out;
}

RgbaImage makeBarImage(const RgbaImage& fill, const RgbaImage& frame, double value, double low, double high,
                       bool horizontal) {
    if (frame.empty()) return {};
    RgbaImage out = frame;
    if (!(high > low) || fill.empty()) return out;
    const double share = std::clamp((value - low) / (high - low), 0.0, 1.0);
    // At the frame's size, one offset `at` addresses both the fill and the output.
    const RgbaImage scaled = scaleImageNearest(fill, frame.width, frame.height);
    const int32_t columns = horizontal ? static_cast<int32_t>(std::lround(share * frame.width)) : frame.width;
    // A vertical bar grows from the bottom: share 0.25 of a frame 40 high fills rows 30 to 39.
    const int32_t firstRow = horizontal ? 0 : frame.height - static_cast<int32_t>(std::lround(share * frame.height));
    for (int32_t y = firstRow; y < frame.height; ++y)
        for (int32_t x = 0; x < columns; ++x) {
            const size_t at = (static_cast<size_t>(y) * static_cast<size_t>(frame.width) + static_cast<size_t>(x)) * 4;
            const uint8_t* s = &scaled.pixels[at];
            // Mixed over the frame, not copied, so the frame shows through where the fill is
            // transparent.
            blend(&out.pixels[at], s[0], s[1], s[2], s[3]);
        }
    return out;
}

}  // namespace qvt
