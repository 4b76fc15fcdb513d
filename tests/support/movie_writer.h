// Movie and Reia writers for tests, seeds, benchmarks and the demo: MAD key and predicted
// frames of given pictures (a forward transform matched to the decoder's inverse one), the
// SCHl header and SCDl chunks of a Pcm (4-bit ADPCM, the best predictor and shift of each
// block), whole ".movie" files, and Reia animations of pictures.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "media/audio/pcm.h"
#include "media/image.h"

namespace qvt::test {

// Bits into 16-bit little-endian words, each filled from its most significant bit.
class MadBitWriter {
public:
    void put(uint32_t value, int bits);
    // Pads the last word with zeros.
    std::vector<uint8_t> bytes() const;

private:
    std::vector<uint16_t> words_;
    int used_ = 16;
};

// Writes a motion or brightness value (-16 to 16).
void putMadMotion(MadBitWriter& bits, int value);
// One coded block: the DC byte and the levels of the coefficients in scan order 1..63,
// each with its run, then the end of block.
void putMadBlock(MadBitWriter& bits, int dc, const std::vector<int>& scanLevels);

// A MAD chunk around a bit stream: the kind letter, frame time in ms, size and scale.
std::vector<uint8_t> madChunk(char kind, int width, int height, const std::vector<uint8_t>& bitStream,
                              double frameMs = 66.66666666666667, uint8_t scale = 1);

// The frame of a picture: 'k' codes every block; 'm' and 'e' copy the blocks that match
// `previous` (the reference picture, same size) within `tolerance` and code the rest.
std::vector<uint8_t> madFrame(const RgbaImage& picture, char kind, const RgbaImage* previous = nullptr,
                              double frameMs = 66.66666666666667, uint8_t scale = 1, int tolerance = 2);

// "SCHl" with the 'PT' prefix: version (omitted when negative), channels, rate (omitted
// when 0) and sample count per channel.
std::vector<uint8_t> soundHeaderChunk(uint32_t rate, uint16_t channels, uint64_t samples, int version = -1);
// "SCDl" chunks of the sound, at most blocksPerChunk blocks of 28 samples per channel each;
// the tail is padded with silence to whole blocks.
std::vector<std::vector<uint8_t>> soundDataChunks(const Pcm& sound, size_t blocksPerChunk = 64);

struct MovieFrameSpec {
    RgbaImage picture;
    char kind = 'k';
};
// SCHl, then each frame with a sound chunk before it, then the sound chunks left over.
std::vector<uint8_t> movieBytes(const std::vector<MovieFrameSpec>& frames, double frameMs = 66.66666666666667,
                                const Pcm* sound = nullptr);
std::filesystem::path writeMovieFile(const std::filesystem::path& path, const std::vector<MovieFrameSpec>& frames,
                                     double frameMs = 66.66666666666667, const Pcm* sound = nullptr);

// A picture that moves with t: a gradient with a bright square whose place follows t.
RgbaImage moviePicture(int width, int height, double t);
// `count` frames of moviePicture, a key frame every `keyEvery`, the rest 'm' and 'e' in turn.
std::vector<MovieFrameSpec> movieFrames(int width, int height, int count, int keyEvery = 15);

// A Reia of the pictures (each the same size; deltas from black), at n/d frames a second.
std::vector<uint8_t> reiaBytes(const std::vector<RgbaImage>& frames, uint32_t rateNumerator = 30,
                               uint32_t rateDenominator = 1);
// A frame of the loading-screen kind: flat areas of the tint and a bar that grows with i
// of n.
RgbaImage reiaPicture(int width, int height, int i, int n, std::array<uint8_t, 3> tint = {40, 50, 110});

}  // namespace qvt::test
