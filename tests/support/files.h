// Whole files read back in the tests: as text, as bytes, a folder's tree, a PNG.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "media/image.h"

namespace qvt::test {

// The file's bytes as text; empty when it cannot be read.
inline std::string fileText(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline std::vector<uint8_t> fileBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline std::string textOf(const std::vector<uint8_t>& bytes) { return {bytes.begin(), bytes.end()}; }

// Every regular file under the root by its path relative to it, with its bytes.
inline std::map<std::filesystem::path, std::string> filesUnder(const std::filesystem::path& root) {
    std::map<std::filesystem::path, std::string> files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root))
        if (entry.is_regular_file()) files[entry.path().lexically_relative(root)] = fileText(entry.path());
    return files;
}

// A PNG file decoded; throws when it is missing or does not decode.
inline RgbaImage loadPng(const std::filesystem::path& path) {
    std::optional<RgbaImage> image = decodeImage(fileBytes(path));
    if (!image) throw std::runtime_error("cannot decode " + path.string());
    return std::move(*image);
}

inline std::array<uint8_t, 4> pixelAt(const RgbaImage& image, int32_t x, int32_t y) {
    const uint8_t* p = &image.pixels[(static_cast<size_t>(y) * static_cast<size_t>(image.width) + static_cast<size_t>(x)) * 4];
    return {p[0], p[1], p[2], p[3]};
}

}  // namespace qvt::test
