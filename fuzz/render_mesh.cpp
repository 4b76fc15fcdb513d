// What the renderer makes of data before the GPU sees it: a material block through
// renderMaterialFrom, and a package's model "fuzz" through the mesh build and the effect
// shape build. No mesh or shape may index past its vertices, and every mesh has one lot
// vertex a position.
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "platform/file_access.h"
#include "render/effect_particles.h"
#include "render/mesh_build.h"
#include "res/resource_index.h"
#include "scene/material_block.h"
#include "scene/object_model.h"
#include "scene/render_material.h"
#include "tools/seeds/render_mesh_selector.h"

namespace {

using qvt::seeds::RenderMeshSelector;

// A trap is no exception and does not depend on NDEBUG, so a failed check ends the process in
// every build.
void expect(bool condition) {
    if (!condition) __builtin_trap();
}

// FormatError is the one accepted way to reject the bytes; any other exception leaves the target
// uncaught and ends the run.
void fuzzMaterial(std::span<const uint8_t> bytes) {
    qvt::MaterialDefinition definition;
    try {
        definition = qvt::loadMaterialDefinition(bytes);
    } catch (const qvt::FormatError&) {
        return;
    }
    const qvt::RenderMaterial m = qvt::renderMaterialFrom(definition);
    expect(m.kind >= 0 && m.kind <= 6 && m.blendMode >= 0 && m.blendMode <= 5 && m.cullMode >= 0 && m.cullMode <= 2);
    // A material may have no base texture, but a name that is present must end in the suffix.
    expect(m.baseTexture.empty() || m.baseTexture.ends_with("_txtr"));
}

void fuzzModel(std::span<const uint8_t> bytes) {
    auto files = std::make_shared<qvt::MemoryFiles>();
    files->put("mem/fuzz.package", {bytes.begin(), bytes.end()});
    qvt::ObjectModel model;
    try {
        // The index lives only inside the try block, so all that follows works from the model
        // alone.
        const qvt::ResourceIndex index(std::vector<std::filesystem::path>{"mem/fuzz.package"}, nullptr, files);
        model = qvt::loadObjectModel(index, "fuzz");
    } catch (const std::exception&) {
        return;
    }
    for (const qvt::MeshBuild& mesh : qvt::buildMeshes(model)) {
        // A part number out of range, a negative one included, makes at() throw outside the try,
        // which ends the run.
        const qvt::MeshData& part = model.parts.at(static_cast<size_t>(mesh.part)).mesh;
        expect(mesh.vertices.size() == part.positions.size());
        for (const uint32_t i : part.indices) expect(i < mesh.vertices.size());
        // Four values a pixel: a 2 by 3 mask holds 24. Widening the width first keeps the product
        // in size_t.
        expect(mesh.mask.empty() || mesh.mask.pixels.size() == size_t(mesh.mask.width) * mesh.mask.height * 4);
    }
    // The results are dropped; these two calls only have to return.
    qvt::drawnBounds(model);
    qvt::ObjectModel::bounds(model);
    if (!model.parts.empty()) {
        const qvt::EffectShapeBuild named = qvt::buildEffectShape(model, model.parts.front().partName);
        expect(named.uvs.size() == named.positions.size());
    }
    const qvt::EffectShapeBuild all = qvt::buildEffectShape(model, "fuzz_shpe");
    expect(all.uvs.size() == all.positions.size());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Without a first byte there is no selector, and size - 1 would wrap round.
    if (size == 0) return 0;
    const std::span<const uint8_t> rest(data + 1, size - 1);
    switch (static_cast<RenderMeshSelector>(data[0] % qvt::seeds::kRenderMeshSelectorCount)) {
        case RenderMeshSelector::Material:
            fuzzMaterial(rest);
            break;
        case RenderMeshSelector::Package:
            fuzzModel(rest);
            break;
    }
    return 0;
}
