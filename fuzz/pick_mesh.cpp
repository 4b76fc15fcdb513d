// A package's model "fuzz" through the pick mesh build (with the masks of its
// alpha-tested materials), its live-model hierarchy and rays through both. No mask may be
// read outside its texels, no triangle index past its part; a pick returns the one id.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "platform/file_access.h"
#include "res/resource_index.h"
#include "scene/object_model.h"
#include "ui/pick/pick_bvh.h"
#include "ui/pick/pick_mesh_builder.h"
#include "ui/pick/pick_targets.h"

namespace {

void expect(bool condition) {
    if (!condition) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    auto files = std::make_shared<qvt::MemoryFiles>();
    files->put("mem/fuzz.package", {data, data + size});
    qvt::ObjectModel model;
    std::unique_ptr<qvt::ResourceIndex> index;
    try {
        index = std::make_unique<qvt::ResourceIndex>(std::vector<std::filesystem::path>{"mem/fuzz.package"}, nullptr, files);
        model = qvt::loadObjectModel(*index, "fuzz");
    } catch (const std::exception&) {
        return 0;
    }
    // The masks of this input only: the cache holds them by texture name.
    qvt::resetPickMaskCacheForTesting();
    const std::shared_ptr<const qvt::PickMesh> mesh = qvt::buildPickMesh(model, index.get());
    if (mesh) {
        expect(mesh->positions.size() % 3 == 0 && mesh->uvs.size() == mesh->positions.size());
        expect(mesh->triangleMasks.size() * 3 == mesh->positions.size());
        for (const qvt::PickAlphaMask& mask : mesh->masks)
            expect(mask.width >= 1 && mask.width <= 64 && mask.height >= 1 && mask.height <= 64 &&
                   mask.texels.size() == size_t{mask.width} * mask.height);
    }
    qvt::PickBvh bvh = qvt::buildPickBvh(model);
    for (const qvt::PickBvh::Node& node : bvh.nodes) expect(node.count <= 8);
    const qvt::simd_float3 rays[][2] = {{{0.5f, 0.5f, 10}, {0, 0, -1}},
                                        {{-5, 0.3f, 0.4f}, {1, 0.01f, 0}},
                                        {{0, 0, 0}, {0, 0, 0}},
                                        {{0.2f, -3, 2}, {0.1f, 1, -0.5f}}};
    for (const auto& ray : rays) {
        if (mesh) qvt::rayHitsPickMesh(*mesh, ray[0], ray[1]);
        bvh.raycast(model, ray[0], ray[1]);
    }
    // The model's topology changes under a built hierarchy: refit must see it.
    if (!model.parts.empty() && !model.parts[0].mesh.indices.empty()) {
        model.parts[0].mesh.indices.pop_back();
        if (bvh.refit(model)) bvh.raycast(model, rays[0][0], rays[0][1]);
    }
    return 0;
}
