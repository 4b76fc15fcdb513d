// buildLotScene: the lot's static house meshes (terrain, water, floors, walls, roofs) and
// its fence pieces for a set of view options. The house meshes are not built yet: the
// lot gives no parts and no fence pieces.
#pragma once

#include <string>
#include <vector>

#include "scene/object_model.h"
#include "scene/xform.h"

namespace qvt {

class ResourceIndex;
struct BuildCatalog;
struct Lot;
struct LotSceneModels;
struct LotViewOptions;
struct LightingState;

// One fence piece: the model that draws it and where.
struct FencePiece {
    std::string modelName;
    Xform placement;
};

// Fills `parts` (one mesh a part) and the scene models; the warnings to log.
std::vector<std::string> buildLotScene(std::vector<MeshPart>& parts, const Lot& lot, const ResourceIndex& index,
                                       const BuildCatalog& catalog, const LotViewOptions& options,
                                       LotSceneModels& sceneModels, const LightingState* lighting);

std::vector<FencePiece> lotFencePieces(const Lot& lot, const ResourceIndex& index, const BuildCatalog& catalog);

}  // namespace qvt
