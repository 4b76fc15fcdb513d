// ModelSource: what the VM asks of the scenegraph by model name. The blocks come from the
// model's "_cres" container in a resource index (rcolBlockReader), the meshes from the
// model loaded from it (objectModelMeshReader). Tests may plug in readers of their own.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "scene/model_blocks.h"

namespace qvt {

class ResourceIndex;

// The blocks of a model's "_cres" container that the VM reads, each kind in file order.
struct ModelBlocks {
    std::vector<DataListExtension> dataLists;
    std::vector<TransformNode> transformNodes;
};

class ModelSource {
public:
    // Readers return none when the model has no such data and throw (FormatError and
    // friends) when it is there but broken.
    using BlockReader = std::function<std::optional<ModelBlocks>(std::string_view modelName)>;
    using MeshReader = std::function<std::optional<std::vector<ModelMesh>>(std::string_view modelName)>;

    // The blocks of modelName + "_cres"; none when it is not found.
    std::optional<ModelBlocks> blocks(std::string_view modelName) const {
        return blockReader_ ? blockReader_(modelName) : std::nullopt;
    }
    // The loaded model's meshes; none when the model is not found.
    std::optional<std::vector<ModelMesh>> meshes(std::string_view modelName) const {
        return meshReader_ ? meshReader_(modelName) : std::nullopt;
    }

    void setBlockReader(BlockReader reader) { blockReader_ = std::move(reader); }
    void setMeshReader(MeshReader reader) { meshReader_ = std::move(reader); }

private:
    BlockReader blockReader_;
    MeshReader meshReader_;
};

// Finds name + "_cres" (type CRES) by name in the index and reads its data lists and
// transform nodes; throws the container's and the blocks' FormatErrors. The index must
// outlive the reader.
ModelSource::BlockReader rcolBlockReader(const ResourceIndex& index);

// The meshes of the model loaded from name + "_cres" (loadObjectModel), one a part, each
// excluded from the bounds when the part is skipped or a shadow part; none when the CRES
// is not found. Throws the loader's FormatErrors. The index must outlive the reader.
ModelSource::MeshReader objectModelMeshReader(const ResourceIndex& index);

}  // namespace qvt
