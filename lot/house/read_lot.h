// readLot: the house blocks of a lot package into a Lot.
//
// Every house block but the object records starts with a 64-byte name, the block id (equal
// to the resource type), the block version and, for most, the block name as a varstring.
// A resource is the first index entry of its type and instance; group and instance-high
// are not compared. Only the elevation array is required.
//
//   type        instance       block name         into
//   cWallGraph  every          "cWallGraph"       wallGraphs, firstLevel, walls
//   3ARY        0x01           "c3DArray"         width, height, levelCount, elevations
//   3ARY        0x02 0x15 0x20 "c3DArray"         floorQuarters, quarterVisibility,
//                                                 quarterRotations
//   3ARY        0x03 0x14 0x09 "c3DArray"         lockedTiles, deckMarkers, rooms
//   3ARY        0x0A 0x0B      "c3DArray"         roomGrids[10], roomGrids[11]
//   cStringMap  14, 13         "cStringMap"       floorPatternNames, wallPatternNames
//   cWallLayer  4              "cWallLayer"       walls, extraWallLayerEntries
//   paint       0              none               terrainPaintBase and the paint names
//   2ARY        0x5CBC + i     "c2DArray"         paintMasks (paint i)
//   fence posts 0x11           "cFencePostLayer"  fencePosts
//   roofs       0              none               roofs (36, 40 or 44 bytes a roof by
//                                                 version 1, 2 or 3)
//   pools       0              none               pools
//   2ARY        15222          "c2DArray"         waterLevels
//   cObject     every          class headers      objects (res/object_block.h)
//
// A c3DArray holds d0, d1, d2 and then its elements with d1 fastest, then d0, then d2 (x,
// y, level); a c2DArray d0, d1 and its elements with d0 fastest.
//
// Throws FormatError: "no elevation array (3ARY 0x01): not a lot package?", "elevation
// array <d0>x<d1>" (d0 or d1 below 2), "elevation array <d0>x<d1>x0" (no level), "lot of
// <w> by <h> tiles on <n> levels is too large" (past lotSizeFits, before the heights are
// read), "first level <n> out of range" (a wall graph's, past kMaxLotFirstLevel), and for
// a malformed 3ARY, cStringMap, cWallLayer, terrain paint or paint mask block "block id
// <found>, expected <type>", "block name \"<found>\", expected \"<name>\"" or the
// ByteReader's messages. A wall graph, the fence posts, the roofs, the pools, the
// water levels and each object record fail alone, with a warning; so do arrays of other
// sizes than the elevations'. DbpfError of a damaged entry passes through.
#pragma once

#include <cstdint>

#include "lot/house/lot.h"
#include "res/dbpf_package.h"

namespace qvt {

namespace house {
inline constexpr uint32_t kWallGraphType = 0x0A284D0B;
inline constexpr uint32_t kArray3Type = 0x2A51171B;
inline constexpr uint32_t kStringMapType = 0xCAC4FC40;
inline constexpr uint32_t kWallLayerType = 0x8A84D7B0;
inline constexpr uint32_t kTerrainPaintType = 0x4B58975B;
inline constexpr uint32_t kArray2Type = 0x6B943B43;
inline constexpr uint32_t kFencePostType = 0xAB4BA572;
inline constexpr uint32_t kRoofType = 0xAB9406AA;
inline constexpr uint32_t kPoolType = 0x0C900FDB;

inline constexpr uint32_t kElevationArray = 0x01;
inline constexpr uint32_t kFloorArray = 0x02;
inline constexpr uint32_t kLockedTileArray = 0x03;
inline constexpr uint32_t kRoomArray = 0x09;
inline constexpr uint32_t kRoomGridArray10 = 0x0A;
inline constexpr uint32_t kRoomGridArray11 = 0x0B;
inline constexpr uint32_t kDeckMarkerArray = 0x14;
inline constexpr uint32_t kVisibilityArray = 0x15;
inline constexpr uint32_t kRotationArray = 0x20;
inline constexpr uint32_t kWallPatternMap = 13;
inline constexpr uint32_t kFloorPatternMap = 14;
inline constexpr uint32_t kWallLayerInstance = 4;
inline constexpr uint32_t kFencePostInstance = 0x11;
inline constexpr uint32_t kPaintMaskBase = 0x5CBC;
inline constexpr uint32_t kWaterLevelArray = 15222;
}  // namespace house

Lot readLot(DbpfPackage& package);

}  // namespace qvt
