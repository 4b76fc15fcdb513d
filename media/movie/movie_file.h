// MovieFile: a ".movie" file, a flat list of chunks carrying MAD video frames and an
// optional SCHl/SCDl sound track of 4-bit ADPCM; MoviePlayer steps its frames by time;
// findMovieFile finds one under the data folder's "Movies".
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "media/movie/mad_decoder.h"

namespace qvt {

struct MovieFrameChunk {
    uint64_t offset = 0;  // of the chunk's tag
    uint32_t size = 0;
    char kind = 0;  // 'k', 'm' or 'e'
};

struct MovieSoundChunk {
    uint64_t offset = 0;  // of the payload
    uint32_t size = 0;
};

struct MovieAudioHeader {
    int64_t version = -1;
    int64_t compression = -1;
    int64_t channels = 1;
    int64_t sampleRate = -1;
    int64_t sampleCount = 0;  // per channel
};

// The decoded sound track: all empty without SCDl chunks.
struct MovieAudio {
    uint32_t sampleRate = 0;
    uint16_t channels = 0;
    std::vector<int16_t> samples;  // interleaved
};

inline constexpr double kDefaultFrameMilliseconds = 66.66666666666667;

class MovieFile {
public:
    // Throws std::runtime_error "cannot open <path>", or "not an Vantrel movie (no MAD or
    // SCDl chunks)".
    explicit MovieFile(const std::filesystem::path& path);
    // The same over bytes already read.
    explicit MovieFile(std::vector<uint8_t> bytes);

    MovieAudio audio() const;

    const std::vector<uint8_t>& bytes() const { return bytes_; }
    const std::vector<MovieFrameChunk>& frames() const { return frames_; }
    const std::vector<MovieSoundChunk>& soundChunks() const { return sound_; }
    const MovieAudioHeader& audioHeader() const { return header_; }
    uint16_t width() const { return width_; }
    uint16_t height() const { return height_; }
    double frameMilliseconds() const { return frameMs_; }
    // Frame count x frame time.
    double pictureSeconds() const { return frameMs_ / 1000.0 * static_cast<double>(frames_.size()); }

private:
    void indexChunks();
    void readSoundHeader(const uint8_t* payload, uint64_t size);

    std::vector<uint8_t> bytes_;
    std::vector<MovieFrameChunk> frames_;
    std::vector<MovieSoundChunk> sound_;
    MovieAudioHeader header_;
    uint16_t width_ = 0;
    uint16_t height_ = 0;
    double frameMs_ = kDefaultFrameMilliseconds;
};

// The movie's path: the name as a file, else "<name>.movie" in "Movies" (the locale's
// folder first), else a case-insensitive search below "Movies"; empty when none.
std::filesystem::path findMovieFile(const std::filesystem::path& dataFolder, const std::string& name);

class MoviePlayer {
public:
    // The file must outlive the player.
    explicit MoviePlayer(const MovieFile& file) : file_(&file) {}

    // Decodes up to the frame due at the time; whether a new frame was decoded.
    bool advanceTo(double seconds);
    long frameIndexAt(double seconds) const;
    // The next frame to decode; the one shown is this minus 1.
    long nextFrame() const { return next_; }
    const MovieFile& file() const { return *file_; }
    MovieDecoder& decoder() { return decoder_; }
    const MovieDecoder& decoder() const { return decoder_; }

private:
    const MovieFile* file_;
    MovieDecoder decoder_;
    long next_ = 0;
};

}  // namespace qvt
