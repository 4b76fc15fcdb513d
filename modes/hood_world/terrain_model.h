// The neighborhood terrain as one model: a black canvas over the whole grid and, layered
// over it, one part a paint texture and variant, each masked by the paint's weight at the
// vertices. Which paints cover a vertex follows its height, slope, the water and the roads
// by the terrain configuration's tables.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "modes/hood_world/occupants.h"
#include "modes/hood_world/terrain.h"
#include "modes/hood_world/terrain_config.h"
#include "modes/hood_world/terrain_light.h"
#include "scene/object_model.h"

namespace qvt::hood {

// The paints of the terrain in order of first appearance, each with one mask byte a vertex
// (row by row), 0 to 250.
struct PaintMaps {
    std::vector<uint32_t> paints;
    std::vector<std::vector<uint8_t>> masks;
};

// std::runtime_error "no paint map for terrain type \"<name>\"", "empty paint map row",
// and requireFittingHeights's.
PaintMaps computePaintMaps(const Terrain& terrain, const Occupants& occupants, const TerrainConfig& config);

// The model "neighborhood terrain": its canvas, then the paints' parts. Cells whose byte of
// hiddenCells (cellsX × cellsY, row by row) is not 0 are left out of every part. Adds a
// line a paint without its [PaintInfos] entry, and one a paint texture with its count of
// cells, to messages when given. computePaintMaps's errors, and std::runtime_error
// "neighborhood terrain: no paints" when no paint part is left.
ObjectModel buildTerrainModel(const Terrain& terrain, const Occupants& occupants, const TerrainConfig& config,
                              const VariantMap& variants, std::vector<std::string>* messages,
                              const std::vector<uint8_t>* hiddenCells);

}  // namespace qvt::hood
