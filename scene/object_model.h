// ObjectModel: a model loaded from its CRES, ready to draw, pick and skin: one part a
// mesh, with the materials its parts name and the model's skeleton. Copyable; the
// skeleton is shared.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "res/material_definition.h"
#include "scene/mesh_data.h"
#include "scene/skeleton.h"

namespace qvt {

class ResourceIndex;

// A cut-out mask over a part: one byte a texel, row by row.
struct MaskImage {
    uint32_t width = 0;
    uint32_t height = 0;
    std::vector<uint8_t> texels = {};  // width × height
    float texelSize = 1;
    float originX = 0;
    float originY = 0;
    bool explicitProjection = false;  // the two rows below place it, not the grid
    std::array<std::array<float, 4>, 2> rows = {};
    friend bool operator==(const MaskImage&, const MaskImage&) = default;
};

// A model's box and its shadow parts, as the renderer keeps them with the model.
struct ModelBounds {
    uint8_t shadowParts = 0;  // bit i: a part of shadowPartIndex i is present
    bool valid = false;       // some position counted
    simd_float3 min{};
    simd_float3 max{};
    friend bool operator==(const ModelBounds&, const ModelBounds&) = default;
};

struct ObjectModel {
    struct Part {
        std::string partName = {};
        std::string subsetName = {};
        std::string materialName = {};
        MeshData mesh = {};
        int maskIndex = -1;  // into the model's masks
        bool skip = false;   // not drawn
        // Per vertex, both as many as the positions or empty: four skeleton bone indices
        // (255 none) and their weights. Weights are empty for a part without them.
        std::vector<std::array<uint8_t, 4>> boneSlots = {};
        std::vector<std::array<float, 4>> boneWeights = {};
        int attachBone = -1;  // the bone that carries a part without weights
        std::string baseTextureOverride = {};
        bool hair = false;
        std::vector<std::string> compositeTextures = {};
        friend bool operator==(const Part&, const Part&) = default;
    };

    std::string name = {};
    std::vector<Part> parts = {};
    std::map<std::string, MaterialDefinition> materials = {};
    std::vector<MaskImage> masks = {};
    std::vector<std::string> warnings = {};
    std::shared_ptr<const Skeleton> skeleton = {};  // null when the model has none

    // The box of the positions of the parts that excludedFromBounds keeps, and the bits
    // of the shadow parts the model has.
    static ModelBounds bounds(const ObjectModel& model);
};

using MeshPart = ObjectModel::Part;

// Material overrides: subset name to the material that its parts take instead.
using MaterialOverrides = std::map<std::string, std::string>;

// The model of the CRES named by the name ("_cres" appended unless it ends so; a
// "#0x...!" prefix resolves as findByName does):
// - shapes: the CRES's SHPE links in order; of each shape the items of level 0 (all when
//   it has fewer than two), each leading to its GMND by name, or by its link when it has
//   no name, and on to the GMND's first GMDC link that resolves;
// - one part a GMDC group, named by its subset, with the material of the shape's first
//   part of that subset, or the subset's override; bone data from the GMDC, slots naming
//   no bone of the skeleton read as 255;
// - materials: material M is the TXMT named M + "_txmt"; a missing or malformed one adds
//   the warning "<TXMT name>: <reason>", and its parts keep the material name;
// - a CRES without shapes gives a model without parts, for its skeleton.
// FormatError when the CRES, or a SHPE, GMND or GMDC it leads to, is missing or malformed.
ObjectModel loadObjectModel(const ResourceIndex& index, std::string_view name, const MaterialOverrides& overrides = {});

// The shadow part of that name, 0 to 5 ("groundshadow", "wallshadow",
// "northwallshadow", "southwallshadow", "eastwallshadow", "westwallshadow", compared
// without case), or -1.
int shadowPartIndex(std::string_view partName);

// Parts left out of a model's bounds: skipped parts and shadow parts.
bool excludedFromBounds(const ObjectModel::Part& part);

}  // namespace qvt
