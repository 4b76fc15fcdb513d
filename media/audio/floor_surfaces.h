// FloorSurfaces: what lies underfoot on a lot, for footsteps and ambience: the surface type
// of every floor pattern (from "Catalog/Scripts/floorPatterns.txt" and the floor XML
// resources), the water tiles of level 0, and the position queries of the lot's sound.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "lot/house/lot.h"
#include "res/resource_key.h"

namespace qvt {

class ResourceIndex;
class SoundLibrary;

inline constexpr uint32_t kFloorXmlType = 0xCCA8E925;

class FloorSurfaces {
public:
    // A missing pattern file gives no text entries; broken floor resources are reported
    // once ("floor sounds") and skipped; a failing status query of the file throws.
    FloorSurfaces(const Lot& lot, const ResourceIndex& index, const std::filesystem::path& dataFolder);

    // The surface under a point: its quarter's pattern, else the tile's last floored
    // quarter, else the level below; "grass" off the lot or without any floor below.
    std::string surfaceAt(int level, float x, float y) const;
    bool waterNear(float x, float y, float radius) const;
    // The share of the quarters around the point without floor on levels 0 and 1.
    float openFraction(float x, float y, float radius) const;
    bool hasFloorAt(int level, float x, float y) const;
    uint16_t floorQuarter(int level, int64_t x, int64_t y, int quarter) const;
    // The shoe type of the first outfit part whose property set names one.
    static std::string shoeTypeOf(const ResourceIndex& index, const std::vector<ResourceKey>& outfitParts,
                                  const SoundLibrary& library);

    const std::map<uint16_t, std::string>& surfaceByPattern() const { return surfaceByPattern_; }
    uint64_t waterTiles() const { return waterTiles_; }
    bool isWater(int64_t x, int64_t y) const;
    // The tiles a query may visit on each side, whatever radius it is given.
    int64_t radiusTiles(float radius) const;

private:
    Lot lot_;
    std::map<uint16_t, std::string> surfaceByPattern_;
    std::string defaultSurface_ = "grass";
    std::vector<uint8_t> water_;
    uint64_t waterTiles_ = 0;
};

}  // namespace qvt
