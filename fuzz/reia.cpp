// A Reia's bytes: parsed, then its frames applied forward, back and past the last.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <stdexcept>

#include "media/movie/reia.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::optional<qvt::ReiaFile> file;
    try {
        file.emplace(std::vector<uint8_t>(data, data + size));
    } catch (const std::runtime_error&) {
        return 0;
    }
    // The head allows pictures of 8192 by 8192; the fuzzer's memory does not.
    if (uint64_t{file->width()} * file->height() > (uint64_t{1} << 22)) return 0;
    qvt::ReiaDecoder decoder(*file);
    const long count = static_cast<long>(file->frames().size());
    for (long i : {count / 2, count + 5, 0L, count - 1, -1L}) decoder.seekFrame(i);
    decoder.advanceTo(file->duration() / 3);
    if (decoder.framesApplied() > count) __builtin_trap();
    if (decoder.image().pixels.size() != size_t(file->width()) * file->height() * 4) __builtin_trap();
    return 0;
}
