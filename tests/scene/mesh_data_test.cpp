/*
 * Checks that a moved-from MeshData equals a new one, for construction and assignment alike, and
 * that moving an object onto itself keeps its contents.
 */
#include "scene/mesh_data.h"

#include <gtest/gtest.h>

#include <utility>

namespace qvt {
namespace {

MeshData triangle() {
    MeshData mesh;
    // A long name lives on the heap, so a move can hand over its buffer instead of copying
    // characters.
    mesh.name = "a subset name longer than any short-string buffer";
    mesh.positions = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    mesh.normals = {{0, 0, 1}};
    mesh.uvs = {{0, 0}, {1, 0}};
    mesh.uvs2 = {{0.5f, 0.5f}};
    mesh.colors = {{1, 2, 3, 4}};
    mesh.ints = {7, 8, 9};
    mesh.indices = {0, 1, 2};
    return mesh;
}

TEST(MeshData, NewIsEmptyAndAMoveEmptiesTheSource) {
    EXPECT_EQ(MeshData{}, MeshData{});
    EXPECT_TRUE(MeshData{}.name.empty());
    EXPECT_TRUE(MeshData{}.positions.empty());

    MeshData source = triangle();
    const MeshData copy = source;
    EXPECT_EQ(copy, source);

    MeshData moved(std::move(source));
    EXPECT_EQ(moved, copy);
    EXPECT_EQ(source, MeshData{});  // NOLINT(bugprone-use-after-move): the point of the test

    MeshData assigned;
    assigned = std::move(moved);
    EXPECT_EQ(assigned, copy);
    EXPECT_EQ(moved, MeshData{});  // NOLINT(bugprone-use-after-move)

    // The reference makes this a self-move. An assignment that emptied its source without checking
    // for that would lose the mesh.
    MeshData& alias = assigned;
    assigned = std::move(alias);
    EXPECT_EQ(assigned, copy);
}

}  // namespace
}  // namespace qvt
