// RgbaImage, the one picture record above the codecs, and the image codecs: BMP, PNG, TGA
// and JPEG decoding, PNG encoding and writing.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace qvt {

// 8-bit RGBA, rows from the top, red first. Users treat an image whose byte count is not
// width * height * 4 as empty.
struct RgbaImage {
    int32_t width = 0;
    int32_t height = 0;
    std::vector<uint8_t> pixels;

    bool empty() const {
        return width <= 0 || height <= 0 || pixels.size() != static_cast<size_t>(width) * static_cast<size_t>(height) * 4;
    }
    friend bool operator==(const RgbaImage&, const RgbaImage&) = default;
};

// Decoding refuses, before allocating, a side above this or more pixels than this.
inline constexpr int64_t kMaxImageSide = 16384;
inline constexpr int64_t kMaxImagePixels = int64_t{1} << 26;

// BMP (1 to 32 bits, bit fields, RLE, either row order), PNG (all the simplified libpng
// reader reads), TGA (types 1-3 and 9-11, either origin) or JPEG (baseline and
// progressive). Never throws: bad data gives none and, when `error` is given, the reason:
// "unknown image format", "truncated", "too large" or a short text of the decoder.
std::optional<RgbaImage> decodeImage(std::span<const uint8_t> bytes, std::string* error = nullptr);

// PNG bytes of the image; FormatError when the image is empty or its byte count is wrong.
std::vector<uint8_t> encodePng(const RgbaImage& image);

// Encodes the image and replaces path atomically. Any failure throws FormatError
// "cannot write " + path + ": " + the reason (the system's, or the encoder's) and leaves
// the file at path as it was.
void writePngFile(const std::filesystem::path& path, const RgbaImage& image);

}  // namespace qvt
