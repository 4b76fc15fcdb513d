// A movie file's bytes: its sound track, every frame decoded and converted in turn, and a
// player stepped forward and back. Only the opening's runtime errors may escape.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <stdexcept>

#include "media/movie/movie_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::optional<qvt::MovieFile> file;
    try {
        file.emplace(std::vector<uint8_t>(data, data + size));
    } catch (const std::runtime_error&) {
        return 0;
    }
    const qvt::MovieAudio audio = file->audio();
    if (audio.channels != 0 && audio.samples.size() % audio.channels != 0) __builtin_trap();
    qvt::MovieDecoder decoder;
    qvt::RgbaImage image;
    for (const qvt::MovieFrameChunk& frame : file->frames()) {
        decoder.decodeFrame(file->bytes().data() + frame.offset, frame.size);
        decoder.frameImage(image);
        if (image.width != decoder.width() || image.pixels.size() != size_t(image.width) * image.height * 4) __builtin_trap();
    }
    qvt::MoviePlayer player(*file);
    const double length = file->pictureSeconds();
    for (double t : {0.0, length / 2, length, length / 4, -1.0, length * 2}) player.advanceTo(t);
    if (player.nextFrame() > static_cast<long>(file->frames().size())) __builtin_trap();
    return 0;
}
