/*
 * Makes the two readers that ModelSource can be given, one for raw container blocks and one for
 * mesh positions. Both look the model up by name and answer none when it is missing.
 */
#include "scene/model_source.h"

#include <string>

#include "res/resource_index.h"
#include "scene/object_model.h"
#include "scene/rcol.h"

namespace qvt {

ModelSource::BlockReader rcolBlockReader(const ResourceIndex& index) {
    return [&index](std::string_view modelName) -> std::optional<ModelBlocks> {
        const std::optional<ResourceRef> ref = index.findByName(std::string(modelName) + "_cres", type::CRES);
        if (!ref) return std::nullopt;
        const std::vector<uint8_t> bytes = index.readEntry(*ref);
        const Rcol rcol = parseRcol(bytes);
        ModelBlocks blocks;
        // Blocks of other classes are ignored; a container with neither kind gives empty lists,
        // not none.
        for (const RcolBlock& block : rcol.blocks) {
            if (block.className == "cDataListExtension") {
                blocks.dataLists.push_back(parseDataListExtensionBlock(block.body));
            } else if (block.className == "cTransformNode") {
                blocks.transformNodes.push_back(parseTransformNodeBlock(block.body));
            }
        }
        return blocks;
    };
}

ModelSource::MeshReader objectModelMeshReader(const ResourceIndex& index) {
    return [&index](std::string_view modelName) -> std::optional<std::vector<ModelMesh>> {
        const std::string cres = std::string(modelName) + "_cres";
        // Asked first because loadObjectModel throws for a missing CRES; after this check an
        // exception means broken data.
        if (!index.findByName(cres, type::CRES)) return std::nullopt;
        ObjectModel model = loadObjectModel(index, cres);
        std::vector<ModelMesh> meshes;
        meshes.reserve(model.parts.size());
        // The model is local, so its positions can be moved out. Its material warnings are not
        // passed on.
        for (ObjectModel::Part& part : model.parts) meshes.push_back({excludedFromBounds(part), std::move(part.mesh.positions)});
        return meshes;
    };
}

}  // namespace qvt
