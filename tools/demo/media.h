// The demo's movies, loading screens and TV: the two intro movies, the loading screens'
// animations and pictures in the UI package with their texts, and one TV channel of two
// programmes and two commercials, which the lot's TV shows.
#pragma once

#include <cstdint>
#include <filesystem>
#include <vector>

#include "tests/support/package_builder.h"

namespace qvt::demo {

inline constexpr const char* kTvChannel = "Novelas";
// The TV of lot 1: a set on a stand whose Main keeps its "screen" mesh on the channel
// (Change Material every tick, the channel's name from STR# 136 over the mesh's from
// STR# 135); the screen faces +x. Not in the buy catalog.
inline constexpr uint32_t kTvGuid = 0x0DE00006;
inline constexpr uint32_t kTvGroup = 0x7F0DE070;
inline constexpr const char* kTvModel = "tv_demo";
inline constexpr const char* kTvScreenMesh = "screen";
inline constexpr float kTvX = 0.5f, kTvY = 6.5f;
// The screen's middle, over the object's tile.
inline constexpr float kTvScreenX = kTvX + 0.23f, kTvScreenZ = 0.7f;

// The TV's definition, trees, texts and model, for the objects package.
std::vector<test::PackageResource> tvResources();

// The loading screens' Reia animations 0x8DA3ADE7 to 0x8DA3ADED and pictures 0x8DA3ADF0 to
// 0x8DA3ADF4, for the UI package.
std::vector<test::PackageResource> loadingScreenResources();
// Movies/, UserData/Config/Broadcast.ini, Text/UIText.package and Text/Neighborhood.package.
void writeDemoMedia(const std::filesystem::path& data);

}  // namespace qvt::demo
