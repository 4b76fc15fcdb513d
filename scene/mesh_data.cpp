#include "scene/mesh_data.h"

#include <utility>

namespace qvt {
namespace {

template <typename T>
T take(T& value) {
    T out = std::move(value);
    value.clear();
    return out;
}

}  // namespace

MeshData::MeshData(MeshData&& other) noexcept
    : name(take(other.name)),
      positions(take(other.positions)),
      normals(take(other.normals)),
      uvs(take(other.uvs)),
      uvs2(take(other.uvs2)),
      colors(take(other.colors)),
      ints(take(other.ints)),
      indices(take(other.indices)) {}

MeshData& MeshData::operator=(MeshData&& other) noexcept {
    // Each channel is taken before it is stored, so a self-move keeps the mesh.
    name = take(other.name);
    positions = take(other.positions);
    normals = take(other.normals);
    uvs = take(other.uvs);
    uvs2 = take(other.uvs2);
    colors = take(other.colors);
    ints = take(other.ints);
    indices = take(other.indices);
    return *this;
}

}  // namespace qvt
