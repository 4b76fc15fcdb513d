// Face assembly: fitting the neutral face of a life stage and gender to a face record (its
// face data or else its archetype head, then its region archetypes, then its modifiers;
// vertices no source reaches take the nearest reached vertex's displacement; normals
// turned by the change of their triangles), moving another mesh with a fitted face, and a
// Tavi's face data for every life stage, gender and detail level.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "scene/character.h"
#include "scene/face_meshes.h"
#include "scene/face_structure.h"

namespace qvt::morv {

struct FittedFace {
    std::string name = {};  // the neutral face part's "name"
    std::vector<uint8_t> gmdcBytes = {};  // the neutral GMDC with the fitted positions and normals
    int64_t vertexCount = 0;
    int64_t movedCount = 0;  // displacement not exactly zero
    int64_t fixedCount = 0;  // reached by a source
    std::vector<FaceVertexOffset> offsets = {};  // one a face-list index of the triangle groups
    std::vector<simd_float3> neutralPositions = {};
    std::vector<simd_float3> displacements = {};
    std::vector<std::string> notes = {};  // sources that were missing
};

// FormatError "no neutral face for <stage>", "neutral face <name>: mesh not found" and the
// mesh loaders' errors; a missing source is a note. Weights and factors that are not finite
// numbers are skipped (reported once under "face structure").
FittedFace buildFaceMesh(FaceBuilder& builder, const Character::Face& face, uint32_t age, uint32_t gender,
                         bool lowDetail);
// A copy of another GMDC resource whose positions each move with the displacement of the
// nearest neutral face vertex; unchanged without a fitted face or a geometry block. The
// readers' errors pass.
std::vector<uint8_t> fitMeshToFace(const std::vector<uint8_t>& gmdc, const FittedFace& face);
// The face data of every life stage from toddler to baby, for both genders (the other
// gender carried over from the Tavi's own by texture coordinate) and both detail levels.
// A unit that fails is reported once under "face structure" (key "<stage bit>:<gender>")
// and stores nothing; never throws for one.
FaceStructure buildFaceStructure(FaceBuilder& builder, const Character::Face& face, uint32_t gender);

// The nearest of a set of points to a query by squared distance, the lowest index on ties,
// through a grid (the same answers as a scan in index order).
class NearestPoint {
public:
    NearestPoint(const std::vector<simd_float3>& points, const std::vector<int32_t>& indices);
    // The index (from `indices`) of the nearest; -1 when there are no points.
    int32_t nearest(simd_float3 p) const;

private:
    struct Cell {
        uint32_t first = 0, count = 0;
    };
    const std::vector<simd_float3>& points_;
    std::vector<int32_t> indices_;
    std::vector<int32_t> sorted_;  // indices by cell, ascending within a cell
    std::vector<Cell> cells_;
    simd_float3 origin_{};
    float cellSize_ = 1;
    int nx_ = 0, ny_ = 0, nz_ = 0;
};

}  // namespace qvt::morv
