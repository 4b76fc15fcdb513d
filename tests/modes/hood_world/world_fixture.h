// A small neighborhood in memory for the rule tests: a flat terrain of 16 by 16 cells at
// height 5.25, water at 3, a road row along y = 7 from x = 0 to 15, and a context over them
// that the tests change as they need.
#pragma once

#include <cstdint>

#include "files/neighborhood.h"
#include "modes/hood_world/occupants.h"
#include "modes/hood_world/site_rules.h"
#include "modes/hood_world/terrain.h"
#include "tests/support/hood_world_builder.h"

namespace qvt::hood::testing {

inline constexpr float kGround = 5.25f;
inline constexpr float kRoadZ = 5.65f;  // 0.4 above the ground: the edge height is the ground
inline constexpr float kWater = 3.0f;

struct World {
    Neighborhood hood;
    Terrain terrain = test::flatTerrain(16, 16, kGround, kWater);
    test::OccupantsBuilder builder;
    Occupants occupants;
    SiteContext context;

    World() { builder.roadAlongX(0, 16, 7, kRoadZ); }

    // Reads the builder's occupants and points the context at the records.
    SiteContext& build() {
        occupants = readOccupants(builder.bytes());
        context.neighborhood = &hood;
        context.terrain = &terrain;
        context.occupants = &occupants;
        return context;
    }

    // A placed lot of that rectangle (road row included) facing its base facing.
    Lot& addLot(uint32_t id, int32_t x, int32_t y, uint32_t width, uint32_t depth, uint8_t facing, uint8_t roadEdges) {
        Lot& lot = hood.lots.emplace_back();
        lot.id = id;
        lot.info.version = 13;
        lot.info.baseVersion = 8;
        lot.info.lotId = id;
        lot.info.x = static_cast<uint32_t>(x);
        lot.info.y = static_cast<uint32_t>(y);
        lot.info.width = width;
        lot.info.depth = depth;
        lot.info.facing = facing;
        lot.info.orientation = facing;
        lot.info.roadEdges = roadEdges;
        lot.info.floatValue = kGround;
        lot.info.heights.assign((width + 1) * (depth + 1), 0);
        return lot;
    }
};

}  // namespace qvt::hood::testing
