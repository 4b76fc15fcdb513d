/*
 * Builds a face by working out one displacement per vertex of the neutral face of an age and
 * gender, then writing the moved vertices into a copy of that face's GMDC. The sources are applied
 * in turn: face data or an archetype head, region archetypes, then modifiers; vertices none of
 * them reached borrow from a neighbour. The outcome also serves to shift other meshes along with
 * the face, and is repeated over ages, genders and detail levels to make a complete face
 * structure. Meshes are matched by texture coordinate and position, not by vertex number, so their
 * vertex counts may differ.
 */
#include "scene/face_assembly.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <exception>
#include <limits>
#include <set>
#include <unordered_map>

#include "res/byte_reader.h"
#include "res/warn_once.h"
#include "scene/matrix.h"
#include "scene/part_filters.h"
#include "scene/rcol.h"

namespace qvt::morv {
namespace {

using m4::cross;
using m4::operator+;
using m4::operator-;
using m4::operator*;

// The negated test also catches a NaN length, so zero, tiny and NaN vectors all give +Z. The
// normals written at the end rely on that fixed answer.
simd_float3 normalized(simd_float3 v) {
    const float length = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    if (!(length > 1e-12f)) return {0, 0, 1};
    return {v.x / length, v.y / length, v.z / length};
}

float squaredDistance(simd_float3 a, simd_float3 b) {
    const float x = a.x - b.x, y = a.y - b.y, z = a.z - b.z;
    return x * x + y * y + z * z;
}

bool finite(simd_float3 p) { return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z); }

// Writes three packed floats, or nothing when all 12 bytes do not fit. Subtracting from the size
// avoids the wrap that at + 12 could have: in 100 bytes, offset 88 is written and 89 is not.
void storeVector(std::vector<uint8_t>& bytes, uint64_t at, simd_float3 v) {
    if (at > bytes.size() || bytes.size() - at < 12) return;
    const float values[3] = {v.x, v.y, v.z};
    std::memcpy(bytes.data() + at, values, sizeof values);
}

// One vertex of the flat list over all links; link and item lead back to its place in the GMDC.
// The normal is filled in only where the link has a normal item for it, and must be read under the
// same condition.
struct FaceVertex {
    size_t link = 0;
    uint32_t item = 0;
    simd_float3 position, normal;
    simd_float2 uv;
};

// Where a link's vertices lie in the flat list. Index w of a group is vertex first + w: with 100
// vertices in link 0, index 7 of link 1 is vertex 107.
struct FaceLink {
    LinkElements elements;
    bool plain = false;  // has vertices and texture coordinates
    size_t first = 0, count = 0;
};

// The neutral face's vertices, link by link: min(vertex items, texture items) a link.
void readFaceVertices(const GeometryDataContainer& geometry, std::vector<FaceLink>& links,
                      std::vector<FaceVertex>& vertices, std::vector<std::string>& notes) {
    for (size_t l = 0; l < geometry.links.size(); ++l) {
        FaceLink link;
        link.elements = linkElements(geometry, geometry.links[l]);
        link.first = vertices.size();
        const LinkElements& e = link.elements;
        if (e.positions < 0 || e.uvs < 0) {
            notes.push_back("link " + std::to_string(l) + " has no plain vertices/uvs");
            // Stored even though it has no usable vertices, because groups and vertices refer to
            // links by their number in the geometry.
            links.push_back(link);
            continue;
        }
        link.plain = true;
        const GeometryElement& positions = geometry.elements[static_cast<size_t>(e.positions)];
        const GeometryElement& uvs = geometry.elements[static_cast<size_t>(e.uvs)];
        const GeometryElement* normals = e.normals >= 0 ? &geometry.elements[static_cast<size_t>(e.normals)] : nullptr;
        link.count = std::min(positions.itemCount(), uvs.itemCount());
        for (size_t j = 0; j < link.count; ++j) {
            FaceVertex v;
            v.link = l;
            v.item = static_cast<uint32_t>(j);
            v.position = {positions.data[3 * j], positions.data[3 * j + 1], positions.data[3 * j + 2]};
            if (normals && j < normals->itemCount())
                v.normal = {normals->data[3 * j], normals->data[3 * j + 1], normals->data[3 * j + 2]};
            v.uv = {uvs.data[2 * j], uvs.data[2 * j + 1]};
            vertices.push_back(v);
        }
        links.push_back(link);
    }
}

// The groups whose triangles make the face: triangle lists over a link with vertices.
template <typename Visit>
void forFaceGroups(const GeometryDataContainer& geometry, const std::vector<FaceLink>& links, Visit&& visit) {
    for (const GeometryGroup& group : geometry.groups) {
        if (group.primitive != 2 || group.link >= links.size() || !links[group.link].plain) continue;
        visit(group, links[group.link]);
    }
}

// A full-detail mesh can stand in for a missing low-detail one, since callers match it by texture
// coordinate and position.
const FaceMesh* meshWithFallback(FaceBuilder& builder, const BodyPart& part, bool lowDetail) {
    const FaceMesh* mesh = builder.faceMeshForPart(part, lowDetail);
    if (!mesh && lowDetail) mesh = builder.faceMeshForPart(part, false);
    return mesh;
}

// The last mask (list 4) of that exact name that fits.
const BodyPart* lastMask(const PartCatalog& catalog, std::string_view name, uint32_t age, uint32_t gender) {
    const BodyPart* found = nullptr;
    for (const BodyPart& part : catalog.list(part_list::FaceMasks)) {
        if (property_set::name(part.properties) == name && partMatchesAgeGender(part, age, gender)) found = &part;
    }
    return found;
}

// Among the modifiers of the family, the last that fits, or the first when none fits.
const BodyPart* modifierOf(const PartCatalog& catalog, std::string_view family, uint32_t age, uint32_t gender) {
    const BodyPart* found = nullptr;
    for (const BodyPart& part : catalog.list(part_list::FaceModifiers)) {
        if (partFamily(part) != family) continue;
        if (partMatchesAgeGender(part, age, gender) || !found) found = &part;
    }
    return found;
}

}  // namespace

// Sorts the chosen points into a uniform grid by counting: sorted_ holds the indices cell after
// cell, and a cell is a start and a count within it. Empty input or a point that is not finite
// gives a single cell, which nearest() answers by a plain scan.
NearestPoint::NearestPoint(const std::vector<simd_float3>& points, const std::vector<int32_t>& indices)
    : points_(points), indices_(indices) {
    bool allFinite = !indices.empty();
    simd_float3 lo{}, hi{};
    for (size_t k = 0; k < indices.size(); ++k) {
        const simd_float3 p = points[static_cast<size_t>(indices[k])];
        if (!finite(p)) {
            allFinite = false;
            break;
        }
        if (k == 0) lo = hi = p;
        lo = {std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z)};
        hi = {std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z)};
    }
    if (!allFinite) {
        // A scan in index order answers points that are not finite as a scan would.
        sorted_ = indices;
        cells_.push_back({0, static_cast<uint32_t>(indices.size())});
        nx_ = ny_ = nz_ = 1;
        cellSize_ = std::numeric_limits<float>::infinity();
        return;
    }
    // Taken in double because the difference of two large finite floats can overflow a float.
    const double extent = std::max({static_cast<double>(hi.x) - lo.x, static_cast<double>(hi.y) - lo.y,
                                    static_cast<double>(hi.z) - lo.z});
    // Aims at about two points a cell if they filled a cube: 2000 points give the cube root of
    // 1000, so 10 cells along the longest axis. The cap of 64 bounds the memory.
    const double perAxis = std::clamp(std::round(std::cbrt(static_cast<double>(indices.size()) / 2.0)), 1.0, 64.0);
    cellSize_ = extent > 0 ? static_cast<float>(extent / perAxis) : 1.0f;
    // Points that all coincide have no extent, and extreme extents can round to zero or infinity;
    // any positive size works then.
    if (!(cellSize_ > 0) || !std::isfinite(cellSize_)) cellSize_ = 1.0f;
    origin_ = lo;
    const auto cellsAlong = [&](float span) {
        // The extra cell takes points on the upper edge. A span of 10 with cells of size 1 gives
        // 11 cells; a flat axis gives one.
        return std::clamp(static_cast<int>(static_cast<double>(span) / cellSize_) + 1, 1, 65);
    };
    nx_ = cellsAlong(hi.x - lo.x), ny_ = cellsAlong(hi.y - lo.y), nz_ = cellsAlong(hi.z - lo.z);
    cells_.assign(static_cast<size_t>(nx_) * ny_ * nz_, {});
    std::vector<uint32_t> cellOf(indices.size());
    const auto axis = [&](float value, float start, int n) {
        return std::clamp(static_cast<int>((static_cast<double>(value) - start) / cellSize_), 0, n - 1);
    };
    for (size_t k = 0; k < indices.size(); ++k) {
        const simd_float3 p = points[static_cast<size_t>(indices[k])];
        // x runs fastest, then y, then z. The search computes cell numbers in the same way, so the
        // two must change together.
        const size_t c = (static_cast<size_t>(axis(p.z, lo.z, nz_)) * ny_ + axis(p.y, lo.y, ny_)) * nx_ +
                         axis(p.x, lo.x, nx_);
        cellOf[k] = static_cast<uint32_t>(c);
        ++cells_[c].count;
    }
    uint32_t start = 0;
    // Turns counts into starts and clears them to serve as fill positions: counts 2, 0, 3 give
    // starts 0, 2, 2. The loop below counts them up again while placing the indices.
    for (Cell& cell : cells_) cell.first = start, start += cell.count, cell.count = 0;
    sorted_.resize(indices.size());
    for (size_t k = 0; k < indices.size(); ++k) {
        Cell& cell = cells_[cellOf[k]];
        sorted_[cell.first + cell.count++] = indices[k];
    }
}

// Searches cube-shaped rings of cells around the point's own cell, outwards, until no further cell
// can hold anything nearer. Returns the index into the points, the lowest one on a tie, or -1 when
// there are no indices.
int32_t NearestPoint::nearest(simd_float3 p) const {
    int32_t best = -1;
    float bestDistance = 0;
    const auto consider = [&](const Cell& cell) {
        for (uint32_t k = cell.first; k < cell.first + cell.count; ++k) {
            const int32_t i = sorted_[k];
            const float d = squaredDistance(points_[static_cast<size_t>(i)], p);
            // Rings do not visit points in index order, so a tie has to be settled by index
            // explicitly.
            if (best < 0 || d < bestDistance || (d == bestDistance && i < best)) best = i, bestDistance = d;
        }
    };
    // The first of equals wins here, which is the lowest index because the callers in this file
    // pass ascending indices. For a NaN coordinate all distances are NaN and the first index
    // stands.
    if (cells_.size() == 1 || !finite(p)) {
        // A scan in index order, as the grid would answer it for finite points.
        for (const int32_t i : indices_) {
            const float d = squaredDistance(points_[static_cast<size_t>(i)], p);
            if (best < 0 || d < bestDistance) best = i, bestDistance = d;
        }
        return best;
    }
    const auto axis = [&](float value, float start, int n) {
        // A point outside the grid starts from the nearest border cell. The floor matters below
        // the origin, where a plain cast would round towards zero.
        return std::clamp(static_cast<int>(std::floor((static_cast<double>(value) - start) / cellSize_)), 0, n - 1);
    };
    const int cx = axis(p.x, origin_.x, nx_), cy = axis(p.y, origin_.y, ny_), cz = axis(p.z, origin_.z, nz_);
    // Enough rings to reach the farthest cell from here: with 11 cells along x and cx = 3, seven
    // are needed for that axis.
    const int rings = std::max({cx, nx_ - 1 - cx, cy, ny_ - 1 - cy, cz, nz_ - 1 - cz});
    // The distance along one axis from the point to cell c, zero when the point lies within the
    // cell's range.
    const auto gap = [&](float value, float start, int c) {
        const double low = start + static_cast<double>(c) * cellSize_, high = low + cellSize_;
        return value < low ? low - value : value > high ? value - high : 0.0;
    };
    for (int r = 0; r <= rings; ++r) {
        // A cell on ring r is at least r - 1 cell sizes away, which says nothing before ring 2.
        // With cells of size 1 and a best squared distance of 0.5, ring 2 starts at 1 and the
        // search ends. The slack covers rounding between the float distances and these double
        // bounds.
        if (best >= 0 && r >= 2) {
            const double bound = static_cast<double>(r - 1) * cellSize_;
            if (bound * bound > static_cast<double>(bestDistance) * (1 + 1e-5) + 1e-30) break;
        }
        for (int z = std::max(cz - r, 0); z <= std::min(cz + r, nz_ - 1); ++z)
            for (int y = std::max(cy - r, 0); y <= std::min(cy + r, ny_ - 1); ++y)
                for (int x = std::max(cx - r, 0); x <= std::min(cx + r, nx_ - 1); ++x) {
                    // Only the shell of the cube; its inner cells were visited on earlier rings.
                    if (std::max({std::abs(x - cx), std::abs(y - cy), std::abs(z - cz)}) != r) continue;
                    const Cell& cell = cells_[(static_cast<size_t>(z) * ny_ + y) * nx_ + x];
                    if (cell.count == 0) continue;
                    if (best >= 0) {
                        const double gx = gap(p.x, origin_.x, x), gy = gap(p.y, origin_.y, y),
                                     gz = gap(p.z, origin_.z, z);
                        // Strictly greater, so a cell at just the best distance is still searched:
                        // it may hold a lower index.
                        if (gx * gx + gy * gy + gz * gz > static_cast<double>(bestDistance) * (1 + 1e-5) + 1e-30)
                            continue;
                    }
                    consider(cell);
                }
    }
    return best;
}

// Throws when the age and gender have no neutral face or its mesh is missing; other missing
// sources become notes and are passed over. The steps build on one another's displacements, so
// their order shapes the result.
FittedFace buildFaceMesh(FaceBuilder& builder, const Character::Face& face, uint32_t age, uint32_t gender,
                         bool lowDetail) {
    const PartCatalog& catalog = builder.catalog();
    const std::string stage(lifeStageName(age));
    FittedFace result;

    // 1. The neutral face.
    const BodyPart* neutralPart = firstGroup5PartForAgeGender(catalog, age, gender);
    if (!neutralPart) throw FormatError("no neutral face for " + stage);
    result.name = property_set::name(neutralPart->properties);
    const FaceMesh* neutral = builder.faceMeshForPart(*neutralPart, lowDetail);
    if (!neutral) throw FormatError("neutral face " + result.name + ": mesh not found");
    const GeometryDataContainer& geometry = neutral->geometry;

    // 2. Its vertices.
    std::vector<FaceLink> links;
    std::vector<FaceVertex> vertices;
    readFaceVertices(geometry, links, vertices, result.notes);
    const size_t n = vertices.size();
    result.vertexCount = static_cast<int64_t>(n);
    std::vector<simd_float3> displacement(n);
    // fixed marks vertices that a source has decided, even if the decision is not to move; step 7
    // fills in the others. seam marks those with a hairneck weight above zero.
    std::vector<char> fixed(n, 0), seam(n, 0);

    // 3. The seam, which archetype heads and region archetypes leave where it is.
    for (const BodyPart& part : catalog.list(part_list::FaceMasks)) {
        if (property_set::name(part.properties) != "hairneck" || !partMatchesAgeGender(part, age, gender)) continue;
        if (const FaceMesh* mask = meshWithFallback(builder, part, lowDetail)) {
            for (size_t i = 0; i < n; ++i) {
                const int32_t k = mask->nearestWithUv(vertices[i].uv.x, vertices[i].uv.y, vertices[i].position);
                if (k >= 0) seam[i] = mask->weights[static_cast<size_t>(k)] > 0;
            }
        }
        // The first fitting mask settles the seam, whether or not its mesh was found. Region masks
        // are chosen the other way round, the last one winning.
        break;
    }

    // 4. The first source: the face data, or else the archetype head.
    if (face.faceStructure) {
        const std::vector<FaceVertexOffset>* list = face.faceStructure->keysFor(age, gender, lowDetail);
        if (!list && lowDetail) list = face.faceStructure->keysFor(age, gender, false);
        if (!list) {
            // The archetype is not tried in this case: a face structure, once present, takes its
            // place even without an entry for this life stage.
            result.notes.push_back("the face structure has no " + stage + " face");
        } else {
            // Vertices of one texture coordinate take its entries in turn, then the first.
            std::unordered_map<int64_t, std::pair<std::vector<uint32_t>, size_t>> byUv;
            for (size_t e = 0; e < list->size(); ++e)
                byUv[uvKey((*list)[e].u, (*list)[e].v)].first.push_back(static_cast<uint32_t>(e));
            for (size_t i = 0; i < n; ++i) {
                const auto it = byUv.find(uvKey(vertices[i].uv.x, vertices[i].uv.y));
                if (it == byUv.end()) continue;
                auto& [entries, next] = it->second;
                // The list has one entry per face-list index, so a coordinate often occurs several
                // times. With entries 3 and 9 at one coordinate, three vertices there receive 3, 9
                // and 3 again.
                const FaceVertexOffset& o = (*list)[next < entries.size() ? entries[next++] : entries[0]];
                displacement[i] = {o.dx, o.dy, o.dz};
                fixed[i] = 1;
            }
        }
    } else if (!face.archetype.empty()) {
        const BodyPart* head = builder.archetypeByFamily(face.archetype, age, gender);
        const FaceMesh* mesh = head ? meshWithFallback(builder, *head, lowDetail) : nullptr;
        if (!mesh) {
            result.notes.push_back("archetype " + face.archetype + " has no " + stage + " head");
        } else {
            for (size_t i = 0; i < n; ++i) {
                // Marked as decided with no displacement; left unmarked, the seam would be dragged
                // along with its neighbours in step 7.
                if (seam[i]) {
                    fixed[i] = 1;
                    continue;
                }
                const int32_t k = mesh->nearestWithUv(vertices[i].uv.x, vertices[i].uv.y, vertices[i].position);
                if (k < 0) continue;
                displacement[i] = mesh->positions[static_cast<size_t>(k)] - vertices[i].position;
                fixed[i] = 1;
            }
        }
    }

    // 5. Region archetypes, each over the masks of its regions.
    for (const auto& [regions, family] : face.regionArchetypes) {
        const BodyPart* part = builder.archetypeByFamily(family, age, gender);
        // Region heads and masks are read in full detail even for a low-detail face.
        const FaceMesh* source = part ? builder.faceMeshForPart(*part, false) : nullptr;
        if (!source) {
            result.notes.push_back("region archetype " + family + " has no " + stage + " head");
            continue;
        }
        std::vector<float> weight(n, 0.0f);
        size_t start = 0;
        // Splits at semicolons. The <= lets the last piece through: "a;b" gives "a", then "b",
        // after which start is 4 and the loop ends. Empty pieces are skipped.
        while (start <= regions.size()) {
            const size_t end = std::min(regions.find(';', start), regions.size());
            const std::string region = regions.substr(start, end - start);
            start = end + 1;
            if (region.empty()) continue;
            const BodyPart* maskPart = lastMask(catalog, region, age, gender);
            const FaceMesh* mask = maskPart ? builder.faceMeshForPart(*maskPart, false) : nullptr;
            if (!mask) {
                result.notes.push_back("no region mask " + region);
                continue;
            }
            for (size_t i = 0; i < n; ++i) {
                const int32_t k = mask->nearestWithUv(vertices[i].uv.x, vertices[i].uv.y, vertices[i].position);
                // Overlapping masks give the larger weight, not the sum, so regions sharing a
                // border are not pulled twice.
                if (k >= 0) weight[i] = std::max(weight[i], mask->weights[static_cast<size_t>(k)]);
            }
        }
        for (size_t i = 0; i < n; ++i) {
            if (!(weight[i] > 0) || seam[i]) continue;
            const int32_t k = source->nearestWithUv(vertices[i].uv.x, vertices[i].uv.y, vertices[i].position);
            if (k < 0) continue;
            const simd_float3 target = source->positions[static_cast<size_t>(k)] - vertices[i].position;
            // Blends from what earlier sources left towards this head: displacement 2, target 6
            // and weight 0.25 give 2 * 0.75 + 6 * 0.25 = 3. Later region archetypes therefore
            // blend over earlier ones.
            displacement[i] = displacement[i] * (1 - weight[i]) + target * weight[i];
            fixed[i] = 1;
        }
    }

    // 6. Modifiers: the difference of each modifier shape from its comparison face.
    for (const auto& [family, weight] : face.modifiers) {
        if (weight == 0) continue;
        if (!std::isfinite(weight)) {
            // It would turn every displacement it reaches into NaN.
            reportOnce("face structure", "modifier " + family, "modifier " + family + ": weight is not a finite number; skipped");
            continue;
        }
        const BodyPart* part = modifierOf(catalog, family, age, gender);
        if (!part) {
            result.notes.push_back("no modifier " + family);
            continue;
        }
        const PropertySet& fields = part->properties;
        const FaceMesh* shape = builder.faceMeshForPart(*part, false);
        uint32_t compareAge = property_set::uintField(fields, "compareage");
        uint32_t compareGender = property_set::uintField(fields, "comparegender");
        // A modifier that names no comparison face is measured against the adult face of gender
        // kFemale.
        if (compareAge == 0) compareAge = kAdultAge;
        if (compareGender == 0) compareGender = kFemale;
        const BodyPart* comparePart = firstGroup5PartForAgeGender(catalog, compareAge, compareGender);
        const FaceMesh* compare = comparePart ? builder.faceMeshForPart(*comparePart, false) : nullptr;
        if (!shape || !compare) {
            result.notes.push_back(property_set::name(fields) + ": mesh not found");
            continue;
        }
        float w = weight;
        const float lowest = property_set::floatField(fields, "negativelimit", -1.5f);
        const float highest = property_set::floatField(fields, "positivelimit", 1.5f);
        // The weight is limited first and scaled after: weight 2 with limit 1.5 and positive scale
        // 0.5 gives a factor of 0.75.
        if (w < lowest) {
            w = lowest;
        } else if (w > highest) {
            w = highest;
        }
        const float scale = w > 0 ? property_set::floatField(fields, "positivescale", 1.0f)
                                  : property_set::floatField(fields, "negativescale", 1.0f);
        const float factor = w * scale;
        // A finite weight is not enough: the scale may not be finite, or the product may exceed
        // the float range.
        if (!std::isfinite(factor)) {
            reportOnce("face structure", "modifier " + family,
                       "modifier " + family + ": factor is not a finite number; skipped");
            continue;
        }
        // Unlike the archetype steps this one does not spare the seam. The shape is looked up
        // where the vertex stands by now, so a modifier also depends on those applied before it.
        for (size_t i = 0; i < n; ++i) {
            const simd_float3 current = vertices[i].position + displacement[i];
            const int32_t a = shape->nearestWithUv(vertices[i].uv.x, vertices[i].uv.y, current);
            if (a < 0) continue;
            const simd_float3 moved = shape->positions[static_cast<size_t>(a)];
            // The comparison vertex is sought from the shape's vertex, not from the face's, so
            // only the difference between those two meshes is added.
            const int32_t b = compare->nearestWithUv(vertices[i].uv.x, vertices[i].uv.y, moved);
            if (b < 0) continue;
            displacement[i] = displacement[i] + (moved - compare->positions[static_cast<size_t>(b)]) * factor;
            fixed[i] = 1;
        }
    }

    // 7. Vertices no source reached follow the nearest one that was.
    std::vector<simd_float3> neutralPositions(n);
    std::vector<int32_t> fixedIndices;
    for (size_t i = 0; i < n; ++i) {
        neutralPositions[i] = vertices[i].position;
        if (fixed[i]) fixedIndices.push_back(static_cast<int32_t>(i));
    }
    result.fixedCount = static_cast<int64_t>(fixedIndices.size());
    // With nothing decided the search would return -1, which is no valid index, so the
    // displacements stay zero; with everything decided there is nothing to fill.
    if (!fixedIndices.empty() && fixedIndices.size() < n) {
        const NearestPoint nearest(neutralPositions, fixedIndices);
        // Reads only decided vertices and writes only the others, so no borrowed value is passed
        // on. Distances are measured on the neutral face.
        for (size_t p = 0; p < n; ++p)
            if (!fixed[p]) displacement[p] = displacement[static_cast<size_t>(nearest.nearest(neutralPositions[p]))];
    }

    // 8. Area-weighted triangle normals before and after.
    std::vector<simd_float3> before(n), after(n);
    forFaceGroups(geometry, links, [&](const GeometryGroup& group, const FaceLink& link) {
        if (group.faces.size() < 3) return;
        for (size_t t = 0; t + 2 < group.faces.size(); t += 3) {
            const uint32_t i0 = group.faces[t], i1 = group.faces[t + 1], i2 = group.faces[t + 2];
            // A triangle with an index beyond the link's vertices is dropped whole.
            if (i0 >= link.count || i1 >= link.count || i2 >= link.count) continue;
            const size_t v0 = link.first + i0, v1 = link.first + i1, v2 = link.first + i2;
            const simd_float3 p0 = vertices[v0].position, p1 = vertices[v1].position, p2 = vertices[v2].position;
            const simd_float3 q0 = p0 + displacement[v0], q1 = p1 + displacement[v1], q2 = p2 + displacement[v2];
            // The cross products are left at their length, twice the triangle's area, so large
            // triangles weigh more in the sums.
            const simd_float3 b = cross(p1 - p0, p2 - p0), a = cross(q1 - q0, q2 - q0);
            for (const size_t v : {v0, v1, v2}) before[v] = before[v] + b, after[v] = after[v] + a;
        }
    });

    // 9. The offsets, one a face-list index.
    forFaceGroups(geometry, links, [&](const GeometryGroup& group, const FaceLink& link) {
        // Shared vertices are repeated, once for each index that uses them, with the neutral
        // face's texture coordinates. Step 4 takes such a list back in when a face is carried to
        // the other gender.
        for (const uint32_t w : group.faces) {
            if (w >= link.count) continue;
            const FaceVertex& v = vertices[link.first + w];
            const simd_float3 d = displacement[link.first + w];
            result.offsets.push_back({d.x, d.y, d.z, v.uv.x, v.uv.y});
        }
    });

    // 10, 11. The vertices as fitted, written into a copy of the neutral GMDC.
    result.gmdcBytes = neutral->resourceBytes;
    const auto blockOffset = static_cast<uint64_t>(neutral->blockOffset);
    for (size_t i = 0; i < n; ++i) {
        const FaceVertex& v = vertices[i];
        const simd_float3 d = displacement[i];
        if (d.x != 0 || d.y != 0 || d.z != 0) ++result.movedCount;
        const FaceLink& link = links[v.link];
        const GeometryElement& positions = geometry.elements[static_cast<size_t>(link.elements.positions)];
        // Data offsets count from the block's start, so the block's own offset is added: block 64,
        // data 100 and item 5 give 64 + 100 + 60 = 224.
        storeVector(result.gmdcBytes, blockOffset + positions.dataOffset + 12ull * v.item, v.position + d);
        if (link.elements.normals >= 0) {
            const GeometryElement& normals = geometry.elements[static_cast<size_t>(link.elements.normals)];
            if (v.item < normals.itemCount()) {
                // The stored normal is turned by the change of the surface instead of being
                // replaced, which keeps its smoothing. Where the surface did not change, or no
                // triangle uses the vertex, the two terms cancel.
                const simd_float3 turned = normalized(v.normal + normalized(after[i]) - normalized(before[i]));
                storeVector(result.gmdcBytes, blockOffset + normals.dataOffset + 12ull * v.item, turned);
            }
        }
    }
    // Moved out last, since the loops above still read them. The two lists stay parallel, index by
    // index, as fitMeshToFace needs.
    result.neutralPositions = std::move(neutralPositions);
    result.displacements = std::move(displacement);
    return result;
}

// Moves another mesh along with the face: its positions take the displacement of the nearest
// neutral face vertex, while normals stay as they are. The bytes come back unchanged when the face
// has no vertices or the resource no geometry block.
std::vector<uint8_t> fitMeshToFace(const std::vector<uint8_t>& gmdc, const FittedFace& face) {
    std::vector<uint8_t> out = gmdc;
    if (face.neutralPositions.empty()) return out;
    const Rcol rcol = parseRcol(gmdc);
    const RcolBlock* block = rcol.findBlock("cGeometryDataContainer");
    if (!block) return out;
    // The block's body lies within gmdc, so the pointer difference is its offset, and it holds for
    // the copy as well.
    const auto blockOffset = static_cast<uint64_t>(block->body.data() - gmdc.data());
    const GeometryDataContainer geometry = parseGeometryDataContainer(block->body);
    std::vector<int32_t> all(face.neutralPositions.size());
    for (size_t i = 0; i < all.size(); ++i) all[i] = static_cast<int32_t>(i);
    const NearestPoint nearest(face.neutralPositions, all);
    std::set<uint32_t> moved;
    for (const GeometryLink& link : geometry.links) {
        for (size_t s = 0; s < link.elements.size(); ++s) {
            if (s < link.aliases.size() && !link.aliases[s].empty()) continue;
            const uint32_t e = link.elements[s];
            const GeometryElement& element = geometry.elements[e];
            // The insert comes last in the chain, so only elements to be shifted are recorded, and
            // one shared by several links is handled once.
            if (element.identifier != element::positions || element.format != 2 || !moved.insert(e).second) continue;
            for (size_t j = 0; j < element.itemCount(); ++j) {
                const simd_float3 p{element.data[3 * j], element.data[3 * j + 1], element.data[3 * j + 2]};
                const int32_t d = nearest.nearest(p);
                const simd_float3 shift = d >= 0 && static_cast<size_t>(d) < face.displacements.size()
                                              ? face.displacements[static_cast<size_t>(d)]
                                              : simd_float3{};
                storeVector(out, blockOffset + element.dataOffset + 12ull * j, p + shift);
            }
        }
    }
    return out;
}

// Tries both genders, six ages and two detail levels, at most 24 entries. gender is the one the
// face was made for; the other gender's faces are derived from it.
FaceStructure buildFaceStructure(FaceBuilder& builder, const Character::Face& face, uint32_t gender) {
    FaceStructure result;
    const PartCatalog& catalog = builder.catalog();
    for (const uint32_t g : {1u, 2u}) {
        for (const uint32_t a : {kToddlerAge, kChildAge, kTeenAge, kAdultAge, kElderAge, kBabyAge}) {
            // The source is checked for the own gender even while g is the other one, because the
            // other is carried over from it. A face with neither source goes on to all ages.
            if (face.faceStructure) {
                if (!face.faceStructure->keysFor(a, gender, false)) continue;
            } else if (!face.archetype.empty()) {
                if (!builder.archetypeByFamily(face.archetype, a, gender)) continue;
            }
            if (!firstGroup5PartForAgeGender(catalog, a, g)) continue;
            for (const bool lowDetail : {false, true}) {
                try {
                    FittedFace fitted;
                    if (g == gender) {
                        fitted = buildFaceMesh(builder, face, a, g, lowDetail);
                    } else {
                        // The own gender's face carried to the other's neutral face.
                        const FittedFace own = buildFaceMesh(builder, face, a, gender, lowDetail);
                        auto carried = std::make_shared<FaceStructure>();
                        // Stored under the other gender's key, where buildFaceMesh will look it
                        // up. The offsets already include regions and modifiers, so the substitute
                        // face carries nothing else; otherwise they would be applied twice.
                        carried->setKey(faceKey(a, g, lowDetail), own.offsets);
                        Character::Face substitute;
                        substitute.faceStructure = std::move(carried);
                        fitted = buildFaceMesh(builder, substitute, a, g, lowDetail);
                    }
                    // A combination without offsets gets no key, so a later lookup does not take
                    // an empty list for a face.
                    if (!fitted.offsets.empty()) result.setKey(faceKey(a, g, lowDetail), std::move(fitted.offsets));
                } catch (const std::exception& e) {
                    // One failing combination is reported and left out, and the remaining ones are
                    // still built.
                    reportOnce("face structure", std::to_string(a) + ":" + std::to_string(g), e.what());
                }
            }
        }
    }
    return result;
}

}  // namespace qvt::morv
