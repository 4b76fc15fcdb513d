// A neighborhood's terrain resource (type 0xABCB5DA4): the climate name, a vertex grid of
// heights and an optional paint grid of one paint id a vertex. One cell is 10 world units;
// vertex (i, j) lies at (10 i, 10 j). Read, queried, written back, and reshaped under
// placed lots (site_rules.h and conform.h hold the lot side of that).
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace qvt::hood {

inline constexpr uint32_t kTerrainType = 0xABCB5DA4;
inline constexpr uint32_t kArrayClassId = 0x6B943B43;  // "c2DArray"
inline constexpr float kCellSize = 10;
// The most cells a side of a terrain that is read: room to spare over the neighborhoods the
// game makes (128 a side), and a view that still loads in about a second and 0.6 GB.
inline constexpr uint32_t kMaxTerrainCells = 1024;

struct Lot;
struct Occupants;
struct SiteContext;
struct TileRect;

struct Terrain {
    uint32_t version = 0;
    uint32_t cellsX = 0;
    uint32_t cellsY = 0;
    uint32_t word3 = 0;  // the water level, as float bits
    std::string typeName;  // the climate ("Temperate"); the road textures are named after it
    uint32_t columns = 0;  // of the height grid: cellsX + 1 on a well-formed terrain
    uint32_t rows = 0;
    std::vector<float> heights;  // row-major: vertex (i, j) at columns * j + i
    std::vector<uint8_t> paint;  // one paint id a vertex; empty without a second array

    bool operator==(const Terrain&) const = default;

    // The resource; a terrain of version 4 on, or with paint, gets a paint grid of the
    // height grid's size (cut or zero-padded).
    std::vector<uint8_t> serialize() const;
    // The ground at a world point, on the cell's two triangles; 0 off the grid or without
    // heights. The grid's far edges belong to its last cells.
    float heightAt(float x, float y) const;
    // The vertex's height with the indices clamped into the grid; 0 without heights.
    float vertexHeight(int64_t i, int64_t j) const;
    float waterHeight() const;
    bool hasWellFormedGrid() const;

    // Eases the ground inside the rectangle's vertices down to the context's talus angle,
    // then lays it on the 0.1875 grid; vertices beside a lot (but ignoredLotId), a road or
    // a decoration stay. The number of vertices of the grid that changed.
    uint32_t smoothUnderLot(const SiteContext& context, const TileRect& rect, uint32_t ignoredLotId);
    // Sets the vertices of every placed lot that is on the grid and not a beach lot to its
    // ground height, but those within a vertex of another lot and those of road cells. The
    // number of vertices that changed.
    uint32_t flattenUnderLots(const std::vector<Lot>& lots, const Occupants& occupants);
};

// FormatError: "read past end at offset N", "neighborhood terrain: bad class id",
// "neighborhood terrain: version N has no heights", "neighborhood terrain: X by Y cells is
// too large (at most ...)", "bad string length N", "neighborhood terrain: bad height array
// id|version|name", "neighborhood terrain: height array too large", "neighborhood terrain:
// height grid of C by R vertices is too large (at most ...)", "neighborhood terrain: bad
// second array", "neighborhood terrain: bad second array size", "neighborhood terrain: N
// trailing bytes". Nothing is allocated for a terrain past kMaxTerrainCells.
Terrain readTerrain(std::span<const uint8_t> bytes);

// h on the neighborhood's height grid: the nearest multiple of 0.1875, ties to even.
float snapHeight(float h);

}  // namespace qvt::hood
