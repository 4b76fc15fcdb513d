// buildLotScene: a lot's house as one static model named "lot": the ground with its paint
// layers and side skirt, water, roofs, floors, walls, fences and wall tops, each a part
// with its material, the materials the parts name, and the mask images of the paint layers
// and the wall holes; with the light-map layout the meshes' second coordinates index.
#pragma once

#include "lot/meshes/lot_scene_cache.h"
#include "lot/meshes/lot_view_options.h"
#include "scene/object_model.h"

namespace qvt {

class ResourceIndex;
struct BuildCatalog;
struct Lot;
struct LotLightMapLayout;

// The model's warnings begin with the lot's; a missing or broken resource adds one and
// never stops the build: "roof pattern 0x.. not in the catalog", "wall_top: ...", "TXMT not
// found: m", "TXMT without cMaterialDefinition: m", "TXMT m: ...", "mean colour of t: ...",
// and "N house items with bad coordinates skipped". With a layout, it receives the finished
// layout, ground occluders and sun-shadow walls included. With a cache, later builds reuse
// its wall-mask items (computed from the lot on the first), materials and tints; the cache
// also receives the walls lowered.
void buildLotScene(ObjectModel& model, const Lot& lot, const ResourceIndex& resources, const BuildCatalog& catalog,
                   const LotViewOptions& options, LotLightMapLayout* layout, LotSceneCache* cache);

}  // namespace qvt
