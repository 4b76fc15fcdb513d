// Reia: the UI's short animations, a RIFF container of 32 by 32 tile frames, each frame a
// run-length coded set of colour deltas added to the picture before it.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <vector>

#include "media/image.h"

namespace qvt {

inline constexpr uint32_t kReiaGroup = 0x499DB772;

// At least 16 bytes, "RIFF" at 0 and "Reiahead" at 8.
bool isReia(std::span<const uint8_t> bytes);

// The bytes of the Reia of type 0, group 0x499DB772 and the instance in "UI/ui.package",
// the locale's package first; none when no package holds one.
std::optional<std::vector<uint8_t>> findUiReia(const std::filesystem::path& dataFolder, uint32_t instance);

struct ReiaFrame {
    uint64_t offset = 0;  // of the payload
    uint32_t size = 0;
};

class ReiaFile {
public:
    // Throws std::runtime_error "not a Reia (RIFF ... Reiahead)" or "Reia without a valid
    // head chunk".
    explicit ReiaFile(std::vector<uint8_t> bytes);

    const std::vector<uint8_t>& bytes() const { return bytes_; }
    uint32_t width() const { return width_; }
    uint32_t height() const { return height_; }
    const std::vector<ReiaFrame>& frames() const { return frames_; }
    double frameSeconds() const { return frameSeconds_; }
    double duration() const { return static_cast<double>(frames_.size()) * frameSeconds_; }

private:
    std::vector<uint8_t> bytes_;
    uint32_t width_ = 0, height_ = 0;
    std::vector<ReiaFrame> frames_;
    double frameSeconds_ = 0.03333333333333333;
};

class ReiaDecoder {
public:
    // The file must outlive the decoder.
    explicit ReiaDecoder(const ReiaFile& file);

    // Every pixel opaque black, no frames applied.
    void reset();
    // Applies frames up to the index (the last when past it; none before the first, black
    // once a later frame was shown); whether each decoded cleanly.
    bool seekFrame(long index);
    bool advanceTo(double seconds);

    const RgbaImage& image() const { return image_; }
    long framesApplied() const { return applied_; }
    const ReiaFile& file() const { return *file_; }

private:
    bool applyFrame(const ReiaFrame& frame);

    const ReiaFile* file_;
    RgbaImage image_;
    long applied_ = 0;
};

}  // namespace qvt
