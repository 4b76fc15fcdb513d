// LotSceneModels: the lot's floors and rooms by level, as the house meshes leave them for
// the lighting and the shadows. The house meshes are not built yet: the models hold no
// grid, so every point lies outside it.
#pragma once

#include <cstdint>
#include <set>

namespace qvt {

struct LotSceneModels {
    std::set<int32_t> outdoorRooms;  // rooms listed as outdoors, beside room 0

    // Outside the grid a level's floor stands at level × 3.0.
    float floorHeight(int level, float, float) const { return static_cast<float>(level) * 3.0f; }
    // 0 outside the grid.
    int32_t roomAt(int, float, float) const { return 0; }
    bool isOutdoorRoom(int32_t room) const { return room == 0 || outdoorRooms.count(room) != 0; }
};

}  // namespace qvt
