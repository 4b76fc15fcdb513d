/*
 * Gives an empty scene whatever the lot holds: no mesh parts, no strings and no fence pieces.
 */
#include "lot/view/lot_scene_build.h"

namespace qvt {

std::vector<std::string> buildLotScene(std::vector<MeshPart>& parts, const Lot&, const ResourceIndex&,
                                       const BuildCatalog&, const LotViewOptions&, LotSceneModels&,
                                       const LightingState*) {
    // Drops whatever the caller's vector already held, so a reused one ends empty.
    parts.clear();
    return {};
}

std::vector<FencePiece> lotFencePieces(const Lot&, const ResourceIndex&, const BuildCatalog&) { return {}; }

}  // namespace qvt
