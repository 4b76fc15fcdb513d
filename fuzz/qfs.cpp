// Arbitrary bytes as a QFS stream: the decoder must give what a plain byte-at-a-time
// decoder gives, the same bytes or the same error. Small inputs also go through the
// compressor and must come back unchanged.
#include "res/qfs.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <span>
#include <string>
#include <vector>

namespace {

// The decoding rules written out plainly: append the literals, check the distance, copy
// one byte at a time, check the size after every opcode.
std::vector<uint8_t> plainDecompress(std::span<const uint8_t> in) {
    const size_t declared = qvt::qfsUncompressedSize(in);
    std::vector<uint8_t> out;
    size_t i = 9;
    while (i < in.size()) {
        const uint8_t b0 = in[i];
        size_t size = 1, literals, count = 0, distance = 0;
        bool stop = false;
        if (b0 < 0x80) {
            size = 2;
        } else if (b0 < 0xC0) {
            size = 3;
        } else if (b0 < 0xE0) {
            size = 4;
        }
        if (in.size() - i < size) throw qvt::QfsError("QFS stream truncated");
        if (b0 < 0x80) {
            literals = b0 & 3;
            count = ((b0 >> 2) & 7) + 3;
            distance = ((b0 & 0x60) << 3) + in[i + 1] + 1;
        } else if (b0 < 0xC0) {
            literals = in[i + 1] >> 6;
            count = (b0 & 0x3F) + 4;
            distance = ((in[i + 1] & 0x3F) << 8) + in[i + 2] + 1;
        } else if (b0 < 0xE0) {
            literals = b0 & 3;
            count = ((b0 & 0x0C) << 6) + in[i + 3] + 5;
            distance = ((b0 & 0x10) << 12) + (in[i + 1] << 8) + in[i + 2] + 1;
        } else if (b0 < 0xFC) {
            literals = ((b0 & 0x1F) + 1) * 4;
        } else {
            literals = b0 & 3;
            stop = true;
        }
        if (in.size() - i - size < literals) throw qvt::QfsError("QFS stream truncated");
        out.insert(out.end(), in.begin() + i + size, in.begin() + i + size + literals);
        i += size + literals;
        if (count != 0) {
            if (distance > out.size()) throw qvt::QfsError("QFS back-reference out of range");
            for (size_t k = 0; k < count; ++k) out.push_back(out[out.size() - distance]);
        }
        if (out.size() > declared) throw qvt::QfsError("QFS output overflow");
        if (stop) break;
    }
    if (out.size() != declared) throw qvt::QfsError("QFS size mismatch");
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::span<const uint8_t> bytes(data, size);
    std::vector<uint8_t> fast, plain;
    std::string fastError = "(none)", plainError = "(none)";
    try {
        fast = qvt::qfsDecompress(bytes);
    } catch (const qvt::QfsError& e) {
        fastError = e.what();
    }
    try {
        plain = plainDecompress(bytes);
    } catch (const qvt::QfsError& e) {
        plainError = e.what();
    }
    if (fastError != plainError || fast != plain) std::abort();

    if (size <= 64 * 1024) {
        const std::vector<uint8_t> back = qvt::qfsDecompress(qvt::qfsCompress(bytes));
        if (back.size() != size || (size != 0 && std::memcmp(back.data(), data, size) != 0)) std::abort();
    }
    return 0;
}
