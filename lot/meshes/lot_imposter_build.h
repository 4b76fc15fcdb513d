// A lot's picture for the neighborhood view, made from its house as the lot scene builds
// it (walls up, every level, roofs), in the form the view reads from the lot's package:
// the model "#0xFFFFFFFF!imposter_cres" with up to three parts, each in one of the imposter
// materials the view turns into its own (modes/hood_world/lot_imposter.h):
//   "walls"  every wall, wall top and floor edge (ImposterWallMaterial, page 0): each face
//            in its material's mean colour, a little darker as it turns from the light,
//            through the palette "walls_0";
//   "roofs"  the roofs (ImposterRoofMaterial): the view maps them onto "roofs" by their
//            position, 64 tiles to the texture, so it is their colours seen from above;
//   "ground" the lot's ground corners without its road strip (ImposterTerrainMaterial),
//            over "terrain": its ground, paints, water and floors seen from above;
// and "terrainLmap", the ground's light map, white: the neighborhood lights it. A part
// with nothing to draw is left out, but the ground, without which the view would leave a
// hole in its terrain. Coordinates are the lot's own: a tile a unit.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "media/image.h"
#include "scene/model_resources.h"
#include "scene/object_model.h"

namespace qvt {

class ResourceIndex;
struct BuildCatalog;
struct Lot;

// What the neighborhood says of the lot: which of its edges run along a road (bit k for
// edge k), its own facing, which turns the edges onto its tiles, and its size in cells
// (0: the package's), which the picture spans at 10 tiles a cell. A package of another
// size than that stands in the middle of the lot beside its road strip.
struct LotImposterSite {
    uint8_t roadEdges = 0;
    uint8_t orientation = 0;
    uint32_t cellsWide = 0;
    uint32_t cellsDeep = 0;
};

struct LotImposter {
    ObjectModel model;  // its parts and their materials, by the names the shape gives
    std::vector<std::pair<std::string, RgbaImage>> textures;  // "walls_0", "roofs", "terrain", "terrainLmap"
};

// Textures the index lacks are drawn in colours of their kind. Never throws but the
// allocator's errors; what the house build warns of is in the model's warnings.
LotImposter buildLotImposterModel(const Lot& lot, const LotImposterSite& site, const ResourceIndex& resources,
                                  const BuildCatalog& catalog);

// The imposter as the lot package's resources: the CRES under the key the view looks
// "#0xFFFFFFFF!imposter_cres" up by, its shape, node and geometry and the materials named
// "qvt_imposter_*", and the textures in group 0xFFFFFFFF, where the view's
// "<neighborhood>_Lot<id>!<texture>" falls back to.
std::vector<SceneResource> lotImposterResources(const LotImposter& imposter);

}  // namespace qvt
