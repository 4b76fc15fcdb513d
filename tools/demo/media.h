// The demo's movies, loading screens and TV: the two intro movies, the loading screens'
// animations and pictures in the UI package with their texts, and one TV channel of two
// programmes and two commercials.
#pragma once

#include <filesystem>
#include <vector>

#include "tests/support/package_builder.h"

namespace qvt::demo {

inline constexpr const char* kTvChannel = "Novelas";

// The loading screens' Reia animations 0x8DA3ADE7 to 0x8DA3ADED and pictures 0x8DA3ADF0 to
// 0x8DA3ADF4, for the UI package.
std::vector<test::PackageResource> loadingScreenResources();
// Movies/, UserData/Config/Broadcast.ini, Text/UIText.package and Text/Neighborhood.package.
void writeDemoMedia(const std::filesystem::path& data);

}  // namespace qvt::demo
