// The JPEG decoder (libjpeg-turbo), for callers that want its own exception; decodeImage
// wraps it.
#pragma once

#include <cstdint>
#include <span>

#include "media/image.h"
#include "res/byte_reader.h"

namespace qvt {

class JpegError : public FormatError {
public:
    using FormatError::FormatError;
};

// Baseline, progressive and arithmetic-coded JPEG in greyscale, YCbCr, RGB or CMYK, to
// opaque RGBA. Throws JpegError: "truncated" when the data ends early, "too large" above
// the image limits, else the library's message after "JPEG: ".
RgbaImage decodeJpeg(std::span<const uint8_t> bytes);

}  // namespace qvt
