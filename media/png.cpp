// PNG through libpng's simplified API, which keeps its error jumps inside the library.
#include <png.h>

#include <cstring>
#include <string>
#include <system_error>
#include <vector>

#include "media/image.h"
#include "media/image_decoders.h"
#include "platform/file_write.h"
#include "res/byte_reader.h"

namespace qvt {
namespace {

uint32_t loadBigU32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) << 24 | static_cast<uint32_t>(p[1]) << 16 | static_cast<uint32_t>(p[2]) << 8 | p[3];
}

// True when the chunk list runs off the end of the data before an IEND chunk: the file
// was cut, whatever libpng made of it.
bool endsBeforeIend(std::span<const uint8_t> bytes) {
    uint64_t at = 8;
    while (at + 8 <= bytes.size()) {
        const uint32_t length = loadBigU32(bytes.data() + at);
        if (std::memcmp(bytes.data() + at + 4, "IEND", 4) == 0) return false;
        at += uint64_t{12} + length;
    }
    return true;
}

// Frees libpng's state however the read ends.
struct PngImage {
    png_image image{};
    PngImage() { image.version = PNG_IMAGE_VERSION; }
    ~PngImage() { png_image_free(&image); }
    PngImage(const PngImage&) = delete;
    PngImage& operator=(const PngImage&) = delete;
};

[[noreturn]] void throwPngError(std::span<const uint8_t> bytes, const png_image& image) {
    if (endsBeforeIend(bytes)) throw FormatError("truncated");
    throw FormatError(std::string("PNG: ") + image.message);
}

}  // namespace

namespace image_internal {

RgbaImage decodePng(std::span<const uint8_t> bytes) {
    PngImage png;
    if (!png_image_begin_read_from_memory(&png.image, bytes.data(), bytes.size())) throwPngError(bytes, png.image);
    RgbaImage out = allocateImage(png.image.width, png.image.height);
    png.image.format = PNG_FORMAT_RGBA;
    if (!png_image_finish_read(&png.image, nullptr, out.pixels.data(), 0, nullptr)) throwPngError(bytes, png.image);
    return out;
}

}  // namespace image_internal

std::vector<uint8_t> encodePng(const RgbaImage& image) {
    if (image.empty()) {
        throw FormatError("PNG: cannot encode an image of " + std::to_string(image.width) + "x" +
                          std::to_string(image.height) + " with " + std::to_string(image.pixels.size()) + " bytes");
    }
    PngImage png;
    png.image.width = static_cast<png_uint_32>(image.width);
    png.image.height = static_cast<png_uint_32>(image.height);
    png.image.format = PNG_FORMAT_RGBA;
    std::vector<uint8_t> out(PNG_IMAGE_PNG_SIZE_MAX(png.image));
    png_alloc_size_t size = out.size();
    if (!png_image_write_to_memory(&png.image, out.data(), &size, 0, image.pixels.data(), 0, nullptr)) {
        throw FormatError(std::string("PNG: ") + png.image.message);
    }
    out.resize(size);
    return out;
}

void writePngFile(const std::filesystem::path& path, const RgbaImage& image) {
    const std::vector<uint8_t> bytes = [&] {
        try {
            return encodePng(image);
        } catch (const FormatError& e) {
            throw FormatError("cannot write " + path.string() + ": " + e.what());
        }
    }();
    try {
        replaceFileAtomically(path, bytes);
    } catch (const std::system_error& e) {
        // The system's reason alone: the temporary's name would only hide the target's.
        throw FormatError("cannot write " + path.string() + ": " + e.code().message());
    }
}

}  // namespace qvt
