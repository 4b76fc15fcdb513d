// A neighborhood's occupants resource (type 0xABD0DC63): the flora, roads, bridges and
// props standing on its terrain, read into records that also map the resource's bytes, so
// that the edits below change those bytes in place and never write the resource anew.
// After an edit the caller reads the new bytes again: the old record's offsets no longer
// fit. And the saved camera view (type 0xEC44BDDC).
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <span>
#include <utility>
#include <vector>

#include "modes/hood_world/tiles.h"

namespace qvt::hood {

inline constexpr uint32_t kOccupantsType = 0xABD0DC63;
inline constexpr uint32_t kSavedCameraType = 0xEC44BDDC;
inline constexpr uint64_t kDecorationSize = 38;

// Where an occupant stands: its position, then the four words of its head, which hold its
// float bounds in world units (min x, min y, max x, max y).
struct DecorPlacement {
    float x = 0, y = 0, z = 0;
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;

    bool operator==(const DecorPlacement&) const = default;
    // The tiles it stands in.
    TileRect tiles() const { return occupantTiles(x0, y0, x1, y1); }
};

// A flora item or a prop.
struct Decoration {
    DecorPlacement placement;
    float rotation = 0;  // degrees
    uint32_t guid = 0;   // the product
};

struct RoadCorner {
    float x = 0, y = 0, z = 0;
    float u = 0, v = 0;
};

struct RoadAddon {
    uint32_t kind = 0;
    float x = 0, y = 0, z = 0;
    uint32_t word1 = 0, word2 = 0;
};

struct Road {
    DecorPlacement placement;
    std::array<RoadCorner, 4> corners{};
    uint32_t textureId = 0;  // for a bridge its upper 16 bits are the bridge model
    uint32_t word2 = 0;
    uint8_t flagA = 0;  // the connection byte: bit i, a piece joins on edge i's side
    uint8_t flagB = 0;
    uint64_t cornerOffset = 0;  // of corner 0 in the resource, just after the road's version
    std::vector<RoadAddon> addons;

    // Connected on both axes: a junction.
    bool isJunction() const { return (flagA & 0x5) && (flagA & 0xA); }
};

struct Bridge : Road {
    std::array<float, 3> offset{};  // from the road's position to the bridge model's
    std::array<float, 4> rotation{0, 0, 0, 1};
    std::array<float, 3> offset2{};
};

struct ByteSpan {
    uint64_t start = 0, end = 0;
};

struct Occupants {
    uint32_t version = 0;
    uint16_t floraVersion = 0, roadsVersion = 0, bridgesVersion = 0, propsVersion = 0;
    std::vector<Decoration> flora;
    std::vector<Road> roads;
    std::vector<Bridge> bridges;
    std::vector<Decoration> props;
    std::vector<ByteSpan> floraSpans;  // one per item, in resource order
    std::vector<ByteSpan> propSpans;
    uint64_t floraCountOffset = 0;
    uint64_t propsCountOffset = 0;
};

// FormatError: "read past end at offset N", "neighborhood occupants: unsupported version
// N", "flora: unsupported version", "flora: unsupported object version", "flora: bad count
// N" (and the same of "roads", "bridges" and "props"), "road: unsupported version N",
// "road: bad addon count", "bridges: unsupported version", "props: unsupported version",
// "props: unsupported object version", "neighborhood occupants: N trailing bytes".
Occupants readOccupants(std::span<const uint8_t> bytes);

// A copy of the resource with one more flora item or prop, after the last of its kind,
// and that kind's count raised. FormatError "neighborhood occupants: offsets out of the
// resource" when the record does not map these bytes.
std::vector<uint8_t> insertDecorationBytes(std::span<const uint8_t> bytes, const Occupants& occupants, bool isFlora,
                                           const DecorPlacement& head, uint32_t guid, float rotation);
// A copy without the listed items; indices beyond a list, and repeats, are passed over.
std::vector<uint8_t> eraseDecorationBytes(std::span<const uint8_t> bytes, const Occupants& occupants,
                                          const std::vector<uint32_t>& floraIndices,
                                          const std::vector<uint32_t>& propIndices);
// A copy in which the z of each listed road's four corners is replaced; indices beyond the
// roads are passed over. FormatError "roads: corner out of the resource".
std::vector<uint8_t> patchRoadCorners(std::span<const uint8_t> bytes, const Occupants& occupants,
                                      const std::map<uint32_t, std::array<float, 4>>& cornerHeights);

struct SavedCamera {
    float zoom = 0;
    float yaw = 0;  // radians
    uint32_t word = 0;
    std::array<float, 3> pivot{};
};

// Fills out and returns true for a resource of more than 100 bytes whose zoom is finite
// and above 0 and whose pivot x and y are finite; else false, out untouched.
bool readSavedCamera(std::span<const uint8_t> bytes, SavedCamera& out);

}  // namespace qvt::hood
