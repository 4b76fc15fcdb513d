// The readers behind the neighborhood camera (HoodView::makeCamera).
#pragma once

#include <array>
#include <cstddef>
#include <limits>
#include <optional>
#include <string_view>

#include <filesystem>
#include <memory>

#include "lot/view/lot_camera.h"
#include "modes/hood_world/occupants.h"
#include "modes/hood_world/terrain.h"
#include "res/camera_config.h"
#include "scene/vector_types.h"

namespace qvt {

// The margins (left, bottom, right, top) of the last "constrain" line with four numbers of
// NeighborhoodCamera.txt; zeros without one. The tokenizer's and the number conversion's
// errors pass.
std::array<float, 4> parseCameraConstrain(std::string_view text);
// "QVT_HOOD_PIVOT"'s "x,y"; none unless both numbers parse.
std::optional<simd_float2> parsePivot(const char* text);
// The zoom level nearest the distance, the first of equally near ones; the default zoom
// without levels.
size_t nearestZoomIndex(const CameraConfig& preset, float distance);

// The larger of the terrain's height and its water level.
float hoodGroundHeight(const hood::Terrain& terrain, float x, float y);
// The "Neighborhood" preset of the cameras file kept inside the margins of the
// NeighborhoodCamera.txt beside it, on the ground of the terrain (which must outlive it),
// at the saved view or the neighborhood's middle ("QVT_HOOD_PIVOT" over both). Throws
// "no Neighborhood camera in <file>", the file system's "exists" and the readers' errors.
std::unique_ptr<LotCamera> makeHoodCamera(const std::filesystem::path& camerasFile, const hood::Terrain& terrain,
                                          const std::optional<hood::SavedCamera>& savedView);
// A height above all of the terrain's ground (hoodGroundHeight), with room for rounding.
float groundCeiling(const hood::Terrain& terrain);
// The first ground point along the ray: steps of 2 up to 3999 (given up past 2000 off the
// neighborhood), then 12 halvings. Only the steps over the neighborhood and under the
// ceiling (groundCeiling) are taken: the rest could not change the answer.
std::optional<simd_float2> pickGround(const hood::Terrain& terrain, const simd_float3& eye, const simd_float3& direction,
                                      float ceiling = std::numeric_limits<float>::infinity());

}  // namespace qvt
