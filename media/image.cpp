/*
 * Turns the bytes of a picture file into an RgbaImage, choosing the decoder by the data's leading
 * bytes. decodeImage calls decodeAny and turns a std::exception into an empty result with a
 * reason. The helpers in image_internal give the decoders one size limit and one zeroed
 * allocation.
 */
#include "media/image.h"

#include <cstring>
#include <new>
#include <string_view>

#include "media/image_decoders.h"
#include "media/jpeg.h"

namespace qvt {
namespace image_internal {

void checkImageSize(int64_t width, int64_t height) {
    // The sides are tested first, so the 64-bit product is formed only when neither is above its
    // limit: 16384 x 4096 is exactly the pixel limit and passes, 16384 x 4097 throws.
    if (width > kMaxImageSide || height > kMaxImageSide || width * height > kMaxImagePixels) {
        throw FormatError("too large");
    }
}

RgbaImage allocateImage(int64_t width, int64_t height) {
    checkImageSize(width, height);
    RgbaImage image;
    image.width = static_cast<int32_t>(width);
    image.height = static_cast<int32_t>(height);
    image.pixels.assign(static_cast<size_t>(width * height) * 4, 0);
    return image;
}

void opaqueWhenAlphaAllZero(RgbaImage& image) {
    for (size_t i = 3; i < image.pixels.size(); i += 4) {
        if (image.pixels[i] != 0) return;
    }
    for (size_t i = 3; i < image.pixels.size(); i += 4) image.pixels[i] = 255;
}

}  // namespace image_internal

namespace {

bool startsWith(std::span<const uint8_t> bytes, std::string_view prefix) {
    return bytes.size() >= prefix.size() && std::memcmp(bytes.data(), prefix.data(), prefix.size()) == 0;
}

RgbaImage decodeAny(std::span<const uint8_t> bytes) {
    using namespace image_internal;
    if (startsWith(bytes, "\x89PNG\r\n\x1a\n")) return decodePng(bytes);
    if (startsWith(bytes, "\xFF\xD8\xFF")) return decodeJpeg(bytes);
    try {
        if (startsWith(bytes, "BM")) return decodeBmp(bytes);
        if (looksLikeTga(bytes)) return decodeTga(bytes);
    } catch (const FormatError& e) {
        const std::string_view message = e.what();
        // Only the start of the message is compared, so whatever text follows it does not matter.
        if (message.starts_with("read past end") || message.starts_with("seek past end")) {
            throw FormatError("truncated");
        }
        throw;
    }
    throw FormatError("unknown image format");
}

}  // namespace

std::optional<RgbaImage> decodeImage(std::span<const uint8_t> bytes, std::string* error) {
    try {
        return decodeAny(bytes);
    } catch (const std::bad_alloc&) {
        if (error) *error = "out of memory";
    } catch (const std::exception& e) {
        if (error) *error = e.what();
    }
    return std::nullopt;
}

}  // namespace qvt
