// The first byte of a render_mesh fuzz input: what the rest is.
#pragma once

#include <cstdint>

namespace qvt::seeds {

enum class RenderMeshSelector : uint8_t {
    Material,  // a cMaterialDefinition block body, read into the renderer's material
    Package,   // a package holding the model "fuzz": its meshes and its effect shape
};

inline constexpr uint8_t kRenderMeshSelectorCount = 2;

}  // namespace qvt::seeds
