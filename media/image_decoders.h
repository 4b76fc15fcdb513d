// The per-format decoders behind decodeImage. Each throws FormatError whose message is the
// reason decodeImage hands on ("truncated", "too large" or its own short text); the
// ByteReader's end-of-data errors of the BMP and TGA readers become "truncated" there.
#pragma once

#include <cstdint>
#include <span>

#include "media/image.h"

namespace qvt::image_internal {

bool looksLikeTga(std::span<const uint8_t> bytes);

RgbaImage decodeBmp(std::span<const uint8_t> bytes);
RgbaImage decodeTga(std::span<const uint8_t> bytes);
RgbaImage decodePng(std::span<const uint8_t> bytes);

// Throws FormatError "too large" past the image limits.
void checkImageSize(int64_t width, int64_t height);
// After checkImageSize, an image of that size with its pixels zeroed (transparent black).
RgbaImage allocateImage(int64_t width, int64_t height);

// For 32-bit sources whose fourth byte may be unused padding: when every alpha of the
// image is 0, the image is made opaque.
void opaqueWhenAlphaAllZero(RgbaImage& image);

}  // namespace qvt::image_internal
