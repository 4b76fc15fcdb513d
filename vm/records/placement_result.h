// What a placement test answers and a placement applies: the positions of every part of an
// object group, or a container slot. The placement rules themselves live with the modes
// (qvt::placement) and reach the VM through its services record.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace qvt::vm {

// The five position words every object carries.
struct ObjectPosition {
    float x = 0;  // tiles; negative: out of the world
    float y = 0;
    int32_t level = 0;
    float altitude = -1000.0f;  // -1000: on the floor of the level
    uint32_t fifth = 0;         // copied with the position
    friend bool operator==(const ObjectPosition&, const ObjectPosition&) = default;
};

struct PartPlacement {
    int16_t id = 0;
    int32_t x = 0;  // the part's tile
    int32_t y = 0;
    int32_t level = 0;
    ObjectPosition explicitPosition;  // used instead of the tile centre when flagged
    bool hasExplicitPosition = false;
    friend bool operator==(const PartPlacement&, const PartPlacement&) = default;
};

struct PlacementResult {
    bool ok = false;
    int32_t code = 0;  // the game's placement error, 0 when ok
    std::string reason;
    int32_t level = 0;
    int32_t facing = 0;  // 0 to 7
    std::vector<PartPlacement> parts;  // in group order
    int16_t container = 0;  // 0: no container slot
    int32_t slot = -1;
    friend bool operator==(const PlacementResult&, const PlacementResult&) = default;
};

}  // namespace qvt::vm
