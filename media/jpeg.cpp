// JPEG through libjpeg-turbo. Its errors come to our error_exit, which jumps back to the
// setjmp of the small phase function that called the library: the jump crosses only the
// library's C frames, and those phase functions hold nothing that needs destroying.
#include "media/jpeg.h"

#include <csetjmp>
#include <cstdio>
#include <string>

// jpeglib.h needs size_t and FILE declared first.
#include <jerror.h>
#include <jpeglib.h>

#include "media/image_decoders.h"

namespace qvt {
namespace {

// A progressive file may hold any number of scans; past this many it is taken as hostile.
constexpr int kMaxScans = 500;

struct ErrorManager {
    jpeg_error_mgr base;  // first, so the library's pointer converts back
    std::jmp_buf jump;
    bool endedEarly = false;
    char message[JMSG_LENGTH_MAX] = {};
};

ErrorManager& errorsOf(j_common_ptr info) { return *reinterpret_cast<ErrorManager*>(info->err); }

void onError(j_common_ptr info) {
    ErrorManager& errors = errorsOf(info);
    (*info->err->format_message)(info, errors.message);
    std::longjmp(errors.jump, 1);
}

// The library only warns when the data ends before the image does, and decodes the rest
// as grey; that warning is what makes a cut file "truncated".
void onMessage(j_common_ptr info, int level) {
    if (level >= 0) return;
    ErrorManager& errors = errorsOf(info);
    ++info->err->num_warnings;
    if (info->err->msg_code == JWRN_JPEG_EOF) errors.endedEarly = true;
}

void onProgress(j_common_ptr info) {
    const auto* decompress = reinterpret_cast<j_decompress_ptr>(info);
    if (decompress->input_scan_number > kMaxScans) {
        ErrorManager& errors = errorsOf(info);
        std::snprintf(errors.message, sizeof errors.message, "more than %d scans", kMaxScans);
        std::longjmp(errors.jump, 1);
    }
}

struct Decoder {
    jpeg_decompress_struct info{};
    ErrorManager errors;
    jpeg_progress_mgr progress{};
    bool created = false;

    ~Decoder() {
        if (created) jpeg_destroy_decompress(&info);
    }
};

// Phase one: the header, and the output colour space. False when the library failed.
bool readHeader(Decoder& d, const uint8_t* data, size_t size) {
    if (setjmp(d.errors.jump)) return false;
    jpeg_create_decompress(&d.info);
    d.created = true;
    d.progress.progress_monitor = &onProgress;
    d.info.progress = &d.progress;
    jpeg_mem_src(&d.info, data, static_cast<unsigned long>(size));
    jpeg_read_header(&d.info, TRUE);
    const bool cmyk = d.info.jpeg_color_space == JCS_CMYK || d.info.jpeg_color_space == JCS_YCCK;
    d.info.out_color_space = cmyk ? JCS_CMYK : JCS_EXT_RGBA;
    return true;
}

// Phase two: every row into `pixels`, which holds output_width * output_height * 4 bytes.
bool readRows(Decoder& d, uint8_t* pixels) {
    if (setjmp(d.errors.jump)) return false;
    jpeg_start_decompress(&d.info);
    const size_t stride = size_t{d.info.output_width} * 4;
    while (d.info.output_scanline < d.info.output_height) {
        JSAMPROW row = pixels + size_t{d.info.output_scanline} * stride;
        jpeg_read_scanlines(&d.info, &row, 1);
    }
    jpeg_finish_decompress(&d.info);
    return true;
}

[[noreturn]] void fail(const Decoder& d) {
    if (d.errors.endedEarly) throw JpegError("truncated");
    throw JpegError(std::string("JPEG: ") + d.errors.message);
}

// CMYK as Adobe writes it is stored inverted; plain CMYK is not.
void cmykToRgba(RgbaImage& image, bool inverted) {
    for (size_t i = 0; i < image.pixels.size(); i += 4) {
        uint8_t* p = image.pixels.data() + i;
        unsigned c = p[0], m = p[1], y = p[2], k = p[3];
        if (!inverted) c = 255 - c, m = 255 - m, y = 255 - y, k = 255 - k;
        p[0] = static_cast<uint8_t>((c * k + 127) / 255);
        p[1] = static_cast<uint8_t>((m * k + 127) / 255);
        p[2] = static_cast<uint8_t>((y * k + 127) / 255);
        p[3] = 255;
    }
}

}  // namespace

RgbaImage decodeJpeg(std::span<const uint8_t> bytes) {
    Decoder d;
    d.info.err = jpeg_std_error(&d.errors.base);
    d.errors.base.error_exit = &onError;
    d.errors.base.emit_message = &onMessage;
    if (!readHeader(d, bytes.data(), bytes.size())) fail(d);
    if (d.errors.endedEarly) throw JpegError("truncated");

    RgbaImage image;
    try {
        image = image_internal::allocateImage(d.info.image_width, d.info.image_height);
    } catch (const FormatError& e) {
        throw JpegError(e.what());
    }
    if (!readRows(d, image.pixels.data())) fail(d);
    if (d.errors.endedEarly) throw JpegError("truncated");
    if (d.info.out_color_space == JCS_CMYK) cmykToRgba(image, d.info.saw_Adobe_marker);
    return image;
}

}  // namespace qvt
