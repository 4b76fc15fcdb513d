// MovieDecoder: MAD video frames into pictures. Macroblocks of 8 by 8 DCT blocks with
// run/level codes, a fixed integer inverse DCT, and predicted frames that copy blocks from
// the reference with a motion vector and a brightness change; the last two pictures kept
// as planar YUV 4:2:0.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "media/image.h"

namespace qvt {

// One run/level code of the coefficient table: its bits (most significant first) and
// length, without the sign bit that follows it.
struct MadCode {
    uint16_t bits = 0;
    uint8_t length = 0;
    uint8_t run = 0;
    uint8_t level = 0;
};
// The 111 run/level codes; "10" ends a block and "000001" is the escape.
const std::array<MadCode, 111>& madCodes();
// The zig-zag scan order and the intra quantiser matrix.
const std::array<uint8_t, 64>& madZigZag();
const std::array<uint8_t, 64>& madIntraMatrix();
// The quantiser table of a frame's scale.
std::array<uint32_t, 64> madQuantiser(uint8_t scale);
// The inverse transform of one block of coefficients (raster order) into pixels.
void madInverseTransform(const int32_t coefficients[64], uint8_t out[64], int stride);

class MovieDecoder {
public:
    // False for a rejected chunk (nothing changes) or a bad bit stream (the frame stops
    // where it failed, and is still shown).
    bool decodeFrame(const uint8_t* chunk, uint64_t size);
    // The shown picture at width x height, opaque.
    void frameImage(RgbaImage& image) const;
    // Both buffers black (luma 0, chroma 128), no reference.
    void resize(int width, int height);

    int width() const { return width_; }
    int height() const { return height_; }
    int paddedWidth() const { return paddedWidth_; }
    int paddedHeight() const { return paddedHeight_; }
    bool hasReference() const { return hasReference_; }
    // A plane of the shown picture: 0 Y, 1 U, 2 V.
    const uint8_t* plane(int index) const { return plane(shown_, index); }

private:
    uint8_t* plane(int buffer, int index);
    const uint8_t* plane(int buffer, int index) const;

    int width_ = 0, height_ = 0, paddedWidth_ = 0, paddedHeight_ = 0;
    std::vector<uint8_t> buffers_[2];
    int reference_ = 0;
    bool hasReference_ = false;
    int shown_ = 0;
};

}  // namespace qvt
