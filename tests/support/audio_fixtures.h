// Sound fixtures: tones, the resources of sound packages (SPX1 through libspeex's encoder,
// XA and hit lists laid out byte by byte, the committed MP3) and sound folders to put
// them in.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string_view>
#include <utility>
#include <vector>

#include "media/audio/pcm.h"
#include "res/resource_key.h"
#include "tests/support/package_builder.h"

namespace qvt::test {

// A sine at the level (dBFS of its peak), every channel the same.
Pcm sineTone(double hz, double seconds, uint32_t rate = 44100, uint16_t channels = 1, double dbfs = -12);
// Every sample the value.
Pcm constantPcm(int16_t value, size_t frames, uint32_t rate = 44100, uint16_t channels = 1);

// Mono samples encoded frame by frame in the Speex mode (0, 1 or 2), the header's decoded
// size that of the samples and its frame size as given (0: take the decoder's).
std::vector<uint8_t> writeSpx1(const std::vector<int16_t>& samples, int mode = 0, uint16_t headerFrameSize = 0);
// An XA resource: the 24-byte header, then the blocks as given.
std::vector<uint8_t> xaBytes(uint16_t channels, uint32_t rate, uint32_t decodedSize, const std::vector<uint8_t>& blocks,
                             uint16_t bits = 16);
// A hit list; a count given overrides the entries'.
std::vector<uint8_t> hitListBytes(const std::vector<std::pair<uint32_t, uint32_t>>& entries, uint32_t header = 0,
                                  int64_t count = -1);
// tests/media/audio/data/tone.mp3: 0.25 s of 440 Hz, mono, 44100 Hz, -12 dBFS.
std::vector<uint8_t> shortMp3();

inline constexpr uint32_t kSfxGroup = 0xADA1F468;  // "Sfx/Samples/N_Z"
// The key of a named sound of the type (a sample by default) in the group.
ResourceKey soundKey(std::string_view name, uint32_t type = 0x2026960B, uint32_t group = kSfxGroup);
// Writes the package to <data>/Sound/<file>.
void writeSoundPackage(const std::filesystem::path& dataFolder, const std::vector<PackageResource>& resources,
                       std::string_view file = "Test.package");

}  // namespace qvt::test
