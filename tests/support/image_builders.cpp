/*
 * Writes small BMP, TGA and JPEG files into byte vectors and makes a test picture to put in them.
 * The BMP and TGA builders lay out the bytes themselves from a spec whose pixels run from the top
 * left, and copy many header fields as given, so a spec can describe unusual files. buildJpeg
 * hands an RgbaImage to libjpeg, whose errors come back as a long jump and leave as an exception.
 */
#include "tests/support/image_builders.h"

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>

#include <jpeglib.h>

#include "res/byte_writer.h"

namespace qvt::test {
namespace {

// Writes the low bytes of value, lowest first, and drops the rest: 0x11223344 in 3 bytes gives 44
// 33 22. bytes may be at most 4, as a shift by 32 is undefined.
void appendLe(std::vector<uint8_t>& out, uint32_t value, uint32_t bytes) {
    for (uint32_t i = 0; i < bytes; ++i) out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

// Rows of `bits`-bit values, each padded to a 32-bit boundary.
std::vector<uint8_t> bmpRows(const BmpSpec& spec) {
    const int32_t rows = spec.height < 0 ? -spec.height : spec.height;
    if (spec.pixels.size() != static_cast<size_t>(spec.width) * static_cast<size_t>(rows)) {
        throw std::invalid_argument("buildBmp: pixel count differs from the size");
    }
    // Rounds the row's bits up to whole 32-bit words: 3 pixels of 24 bits are 72 bits, (72 + 31) /
    // 32 = 3 words, so 12 bytes with 3 of padding.
    const size_t stride = (static_cast<size_t>(spec.width) * spec.bitsPerPixel + 31) / 32 * 4;
    std::vector<uint8_t> out;
    for (int32_t i = 0; i < rows; ++i) {
        // A negative height stores the top row first; a positive one stores the bottom row first,
        // so the source rows are taken backwards.
        const int32_t y = spec.height < 0 ? i : rows - 1 - i;
        std::vector<uint8_t> row;
        if (spec.bitsPerPixel < 8) {
            row.assign(stride, 0);
            for (int32_t x = 0; x < spec.width; ++x) {
                const size_t bit = static_cast<size_t>(x) * spec.bitsPerPixel;
                const uint32_t value = spec.pixels[static_cast<size_t>(y) * spec.width + x];
                // The leftmost pixel takes the highest bits: at 4 bits, x = 0 shifts by 4 and x =
                // 1 by 0 within the same byte. Values are not masked, so one too wide for its bits
                // would spill into its neighbour.
                row[bit / 8] |= static_cast<uint8_t>(value << (8 - spec.bitsPerPixel - bit % 8));
            }
        } else {
            for (int32_t x = 0; x < spec.width; ++x) {
                appendLe(row, spec.pixels[static_cast<size_t>(y) * spec.width + x], spec.bitsPerPixel / 8u);
            }
            row.resize(stride, 0);
        }
        out.insert(out.end(), row.begin(), row.end());
    }
    return out;
}

}  // namespace

std::vector<uint8_t> buildBmp(const BmpSpec& spec) {
    const bool rle = spec.compression == 1 || spec.compression == 2;
    // Run-length data is taken ready-made from the spec, and its pixels are then neither read nor
    // counted.
    const std::vector<uint8_t> data = rle ? spec.rle : bmpRows(spec);
    const bool core = spec.headerSize == 12;

    std::vector<uint8_t> info;
    appendU32(info, spec.headerSize);
    if (core) {
        appendU16(info, static_cast<uint16_t>(spec.width));
        appendU16(info, static_cast<uint16_t>(spec.height));
        appendU16(info, 1);
        appendU16(info, spec.bitsPerPixel);
    } else {
        appendU32(info, static_cast<uint32_t>(spec.width));
        appendU32(info, static_cast<uint32_t>(spec.height));
        appendU16(info, 1);
        appendU16(info, spec.bitsPerPixel);
        appendU32(info, spec.compression);
        appendU32(info, static_cast<uint32_t>(data.size()));
        appendU32(info, 2835);
        appendU32(info, 2835);
        // A nonzero colorsUsed is written as it stands, even where it differs from the number of
        // palette entries that follow.
        appendU32(info, spec.colorsUsed ? spec.colorsUsed : static_cast<uint32_t>(spec.palette.size()));
        appendU32(info, 0);
        const bool fields = spec.compression == 3 || spec.compression == 6;
        if (spec.headerSize > 40 || fields) {
            // The masks come right after the first 40 bytes, whether they belong to a longer
            // header or follow a 40-byte one. A fourth mask, for alpha, goes in from header size
            // 56 on or with compression 6.
            const int count = spec.headerSize >= 56 || spec.compression == 6 ? 4 : 3;
            for (int i = 0; i < count; ++i) appendU32(info, spec.masks[i]);
        }
        // The rest of a larger header (colour space and the like) is zeros.
        const size_t full = spec.headerSize + (spec.headerSize == 40 && fields ? (spec.compression == 6 ? 16 : 12) : 0);
        // A 40-byte header with compression 3 comes to 40 + 12 = 52 bytes, and a 124-byte one is
        // filled from 56 to 124. The max keeps the resize from cutting off fields already written.
        info.resize(std::max(info.size(), full), 0);
    }
    for (const uint32_t c : spec.palette) appendLe(info, c, core ? 3 : 4);

    std::vector<uint8_t> out{'B', 'M'};
    // info already holds the palette, so 14 + info.size() is where the pixels start. A 2 × 2
    // picture of 24 bits with a 40-byte header has them at 54 and a file size of 54 + 2 × 8 = 70.
    appendU32(out, static_cast<uint32_t>(14 + info.size() + data.size()));
    appendU32(out, 0);
    appendU32(out, static_cast<uint32_t>(14 + info.size()));
    out.insert(out.end(), info.begin(), info.end());
    out.insert(out.end(), data.begin(), data.end());
    return out;
}

std::vector<uint8_t> buildTga(const TgaSpec& spec) {
    const size_t total = size_t{spec.width} * spec.height;
    if (spec.pixels.size() != total) throw std::invalid_argument("buildTga: pixel count differs from the size");
    std::vector<uint8_t> out;
    // The length field is one byte, so an id over 255 bytes would no longer match it; the colour
    // map's count has 16 bits.
    appendU8(out, static_cast<uint8_t>(spec.id.size()));
    appendU8(out, spec.colorMap.empty() ? 0 : 1);
    appendU8(out, spec.imageType);
    appendU16(out, spec.mapFirst);
    appendU16(out, static_cast<uint16_t>(spec.colorMap.size()));
    appendU8(out, spec.colorMap.empty() ? 0 : spec.mapEntryBits);
    appendU16(out, 0);
    appendU16(out, 0);
    appendU16(out, spec.width);
    appendU16(out, spec.height);
    appendU8(out, spec.pixelBits);
    appendU8(out, spec.descriptor);
    out.insert(out.end(), spec.id.begin(), spec.id.end());
    for (const uint32_t c : spec.colorMap) appendLe(out, c, (spec.mapEntryBits + 7u) / 8);

    // File order: rows from the bottom unless 0x20, columns from the right when 0x10.
    std::vector<uint32_t> values;
    values.reserve(total);
    for (size_t i = 0; i < total; ++i) {
        // Position i in the file is turned into a place in the top-left pixels. Without flags, i =
        // 0 of a 2 × 2 picture reads y = 1, x = 0, the bottom left. A width of 0 makes total 0, so
        // the division is never reached.
        const size_t fileRow = i / spec.width, fileColumn = i % spec.width;
        const size_t y = spec.descriptor & 0x20 ? fileRow : spec.height - 1 - fileRow;
        const size_t x = spec.descriptor & 0x10 ? spec.width - 1 - fileColumn : fileColumn;
        values.push_back(spec.pixels[y * spec.width + x]);
    }
    const uint32_t bytes = (spec.pixelBits + 7u) / 8;
    // Bit 8 of the image type marks run-length packets; without it the values follow one after
    // another.
    if (!(spec.imageType & 8)) {
        for (const uint32_t v : values) appendLe(out, v, bytes);
        return out;
    }
    // Runs of two or more equal values become run packets; the rest go in raw packets.
    for (size_t i = 0; i < values.size();) {
        size_t run = 1;
        while (i + run < values.size() && run < 128 && values[i + run] == values[i]) ++run;
        if (run >= 2) {
            // The low seven bits hold the length less one, which is why runs and raw packets stop
            // at 128. With 8-bit pixels, 5 5 5 7 8 8 becomes 82 05, 00 07, 81 08 in hex. Runs are
            // sought over the whole picture, so a packet may cross from one row to the next.
            appendU8(out, static_cast<uint8_t>(0x80 | (run - 1)));
            appendLe(out, values[i], bytes);
            i += run;
            continue;
        }
        size_t raw = 1;
        // The raw packet stops before a value equal to the one after it, so that the pair can open
        // a run packet. The last value has no successor and joins.
        while (i + raw < values.size() && raw < 128 && (i + raw + 1 >= values.size() || values[i + raw] != values[i + raw + 1])) {
            ++raw;
        }
        appendU8(out, static_cast<uint8_t>(raw - 1));
        for (size_t k = 0; k < raw; ++k) appendLe(out, values[i + k], bytes);
        i += raw;
    }
    return out;
}

namespace {

struct JpegErrors {
    // Has to stay the first member: info->err points at base, and onJpegError casts that pointer
    // back to the whole JpegErrors.
    jpeg_error_mgr base;
    std::jmp_buf jump;
};

// libjpeg expects error_exit not to return, and its default ends the process; the jump goes back
// to the setjmp in compress instead.
void onJpegError(j_common_ptr info) { std::longjmp(reinterpret_cast<JpegErrors*>(info->err)->jump, 1); }

// Holds only what the jump may skip; the caller owns the buffers.
bool compress(jpeg_compress_struct& info, JpegErrors& errors, unsigned char** out, unsigned long* size,
              const RgbaImage& image, int quality, bool progressive, JpegColor color, std::vector<uint8_t>& row) {
    const bool greyscale = color == JpegColor::grey;
    // setjmp gives 0 on the first pass and 1 after a jump, so an error in any library call below
    // ends here as false.
    if (setjmp(errors.jump)) return false;
    jpeg_mem_dest(&info, out, size);
    info.image_width = static_cast<JDIMENSION>(image.width);
    info.image_height = static_cast<JDIMENSION>(image.height);
    info.input_components = greyscale ? 1 : 4;
    info.in_color_space = greyscale ? JCS_GRAYSCALE : color == JpegColor::cmyk ? JCS_CMYK : JCS_EXT_RGBA;
    // The defaults depend on in_color_space, so that is set first. They also reset quality,
    // sampling and scan order, so those settings must follow, and all of them must precede
    // jpeg_start_compress.
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, quality, TRUE);
    // Factors of 1 for each component keep the chroma at full resolution.
    for (int c = 0; c < info.num_components; ++c) info.comp_info[c].h_samp_factor = info.comp_info[c].v_samp_factor = 1;
    if (progressive) jpeg_simple_progression(&info);
    jpeg_start_compress(&info, TRUE);
    while (info.next_scanline < info.image_height) {
        const uint8_t* src = image.pixels.data() + size_t{info.next_scanline} * image.width * 4;
        if (greyscale) {
            // Grey takes the first byte of each pixel, the red one, with no weighting of the other
            // channels. The CMYK case passes the same four bytes on as C, M, Y and K.
            for (int32_t x = 0; x < image.width; ++x) row[x] = src[x * 4];
        } else {
            std::copy(src, src + image.width * 4, row.begin());
        }
        JSAMPROW rows[1] = {row.data()};
        jpeg_write_scanlines(&info, rows, 1);
    }
    jpeg_finish_compress(&info);
    return true;
}

}  // namespace

std::vector<uint8_t> buildJpeg(const RgbaImage& image, int quality, bool progressive, JpegColor color) {
    jpeg_compress_struct info{};
    JpegErrors errors{};
    info.err = jpeg_std_error(&errors.base);
    errors.base.error_exit = &onJpegError;
    jpeg_create_compress(&info);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    // Sized here for the widest case, four bytes a pixel, so compress can fill it without
    // allocating.
    std::vector<uint8_t> row(static_cast<size_t>(image.width) * 4);
    const bool ok = compress(info, errors, &buffer, &size, image, quality, progressive, color, row);
    jpeg_destroy_compress(&info);
    // jpeg_mem_dest allocates the buffer with malloc and leaves it to the caller, hence the copy
    // and the free. The size counts only after a finished compression.
    std::vector<uint8_t> out(buffer, buffer + (ok ? size : 0));
    std::free(buffer);
    if (!ok) throw std::runtime_error("buildJpeg: the compressor failed");
    return out;
}

// Red rises along x and green along y, so a flipped or swapped picture shows; with width 5, x = 1
// gives 255 / 4 = 63. The max avoids dividing by 0 when a side is 1. Blue wraps at 256, so x + y =
// 7 gives 259 and stores 3, and alpha at (1, 1) is 255 - 20 = 235 unless opaque.
RgbaImage patternImage(int32_t width, int32_t height, bool opaque) {
    RgbaImage image{width, height, std::vector<uint8_t>(static_cast<size_t>(width) * height * 4)};
    for (int32_t y = 0; y < height; ++y) {
        for (int32_t x = 0; x < width; ++x) {
            uint8_t* p = image.pixels.data() + (static_cast<size_t>(y) * width + x) * 4;
            p[0] = static_cast<uint8_t>(x * 255 / std::max(1, width - 1));
            p[1] = static_cast<uint8_t>(y * 255 / std::max(1, height - 1));
            p[2] = static_cast<uint8_t>((x + y) * 37);
            p[3] = opaque ? 255 : static_cast<uint8_t>(255 - (x * 7 + y * 13) % 256);
        }
    }
    return image;
}

}  // namespace qvt::test
