/*
 * Finds, loads and caches the meshes that faces and region masks are read from. A part leads
 * through its shape to a node, then to a geometry block whose stored name is what loadFaceMesh
 * looks up, so parts that share geometry share one FaceMesh. Loading also indexes the vertices by
 * rounded texture coordinate, which nearestWithUv needs to match vertices between meshes with
 * different vertex orders. The builder owns the meshes and hands out plain pointers that are valid
 * as long as it lives.
 */
#include "scene/face_meshes.h"

#include <cmath>

#include "res/byte_reader.h"
#include "res/text_config.h"
#include "res/warn_once.h"
#include "scene/face_blend_data.h"
#include "scene/part_filters.h"
#include "scene/rcol.h"
#include "scene/sg_resource.h"
#include "scene/shape.h"

namespace qvt::morv {
namespace {

constexpr std::string_view kLocatorEnding = "_dvlocator_gmdc";

float squaredDistance(simd_float3 a, simd_float3 b) {
    const float x = a.x - b.x, y = a.y - b.y, z = a.z - b.z;
    return x * x + y * y + z * z;
}

// The name in the cSGResource header of a geometry block body.
std::string geometryName(std::span<const uint8_t> body) {
    ByteReader reader(body.data(), body.size());
    reader.readU32();
    return readSgResourceHeader(reader).resourceName;
}

}  // namespace

// Packs both coordinates, rounded to steps of 1/4096, into one key: u = 0.5 and v = 0.25 give 2048
// in the high half and 1024 in the low half. Coordinates that differ by less than a step usually
// share a key, but can fall on either side of a rounding boundary.
int64_t uvKey(float u, float v) {
    const uint64_t high = static_cast<uint64_t>(std::lround(static_cast<double>(u) * 4096.0)) << 32;
    // The cast to 32 bits keeps a negative v out of the high half: v = -0.25 becomes 4294966272
    // there and leaves u's bits as they are.
    const uint64_t low = static_cast<uint32_t>(std::lround(static_cast<double>(v) * 4096.0));
    return static_cast<int64_t>(high | low);
}

int32_t FaceMesh::nearestWithUv(float u, float v, simd_float3 p) const {
    const auto it = byUv.find(uvKey(u, v));
    if (it == byUv.end()) return -1;
    int32_t best = -1;
    float bestDistance = 0;
    for (const int32_t i : it->second) {
        const float d = squaredDistance(positions[static_cast<size_t>(i)], p);
        // The strict comparison keeps the earliest loaded vertex when distances are equal.
        if (best < 0 || d < bestDistance) best = i, bestDistance = d;
    }
    return best;
}

// The exact key goes first, so a resource stored with its high instance id wins over one stored
// with zero there.
std::optional<ResourceRef> findWithoutHighId(const ResourceIndex& index, const ResourceKey& key) {
    if (auto ref = index.find(key)) return ref;
    ResourceKey low = key;
    low.instanceHigh = 0;
    return index.find(low);
}

FaceBuilder::FaceBuilder(const ResourceIndex& index, const PartCatalog& catalog) : index_(&index), catalog_(&catalog) {}

FaceBuilder::~FaceBuilder() = default;

// The mesh enters the cache only once it is complete; a load that throws leaves nothing behind and
// is tried again on the next call. Holding it by unique_ptr keeps returned pointers valid while
// the map grows.
const FaceMesh* FaceBuilder::loadFaceMesh(const std::string& name) {
    if (const auto it = meshes_.find(name); it != meshes_.end()) return it->second.get();
    const std::optional<ResourceRef> ref = index_->findByName(name, type::GMDC);
    if (!ref) throw FormatError("face mesh " + name + " not found");
    auto mesh = std::make_unique<FaceMesh>();
    mesh->name = name;
    mesh->resourceBytes = index_->readEntry(*ref);
    const Rcol rcol = parseRcol(mesh->resourceBytes);
    const RcolBlock* block = rcol.findBlock("cGeometryDataContainer");
    if (!block) throw FormatError(name + ": no cGeometryDataContainer");
    // The block body is a view into resourceBytes, so the distance is kept as an offset, which
    // also holds in a copy of those bytes.
    mesh->blockOffset = block->body.data() - mesh->resourceBytes.data();
    mesh->geometry = parseGeometryDataContainer(block->body);
    for (const MeshData& part : meshesFromGmdc(mesh->geometry)) {
        for (size_t c = 0; c < part.positions.size(); ++c) {
            const simd_float2 uv = c < part.uvs.size() ? part.uvs[c] : simd_float2{};
            // The index is the size before the push below, so it runs on across parts: after a
            // part of 100 vertices, the next part's first vertex is 100. positions, uvs and
            // weights must grow together to stay parallel.
            mesh->byUv[uvKey(uv.x, uv.y)].push_back(static_cast<int32_t>(mesh->positions.size()));
            mesh->positions.push_back(part.positions[c]);
            mesh->uvs.push_back(uv);
            // The mask weight is the fourth colour byte, 255 giving 1 and 51 giving 0.2; a vertex
            // without a colour weighs 0.
            mesh->weights.push_back(c < part.colors.size() ? static_cast<float>(part.colors[c][3]) / 255.0f : 0.0f);
        }
    }
    return meshes_.emplace(name, std::move(mesh)).first->second.get();
}

const FaceMesh* FaceBuilder::faceMeshForPart(const BodyPart& part, bool lowDetail) {
    const std::optional<ResourceKey> shapeKey = part.keyField("shapekeyidx");
    if (!shapeKey) return nullptr;
    // The detail level is part of the key because one shape leads to two different meshes. A null
    // result is cached as well, but an exception passes before anything is stored.
    const std::array<uint32_t, 5> cacheKey = {shapeKey->type, shapeKey->group, shapeKey->instance,
                                              shapeKey->instanceHigh, lowDetail ? 1u : 0u};
    if (const auto it = byShape_.find(cacheKey); it != byShape_.end()) return it->second;
    const FaceMesh* mesh = meshOfShape(*shapeKey, lowDetail);
    byShape_[cacheKey] = mesh;
    return mesh;
}

const FaceMesh* FaceBuilder::meshOfShape(const ResourceKey& shapeKey, bool lowDetail) {
    const std::optional<ResourceRef> shapeRef = findWithoutHighId(*index_, shapeKey);
    if (!shapeRef || shapeKey.type != type::SHPE) return nullptr;
    const std::vector<uint8_t> shapeBytes = index_->readEntry(*shapeRef);
    const Rcol shapeRcol = parseRcol(shapeBytes);
    const RcolBlock* shapeBlock = shapeRcol.findBlock("cShape");
    if (!shapeBlock) return nullptr;
    const Shape shape = parseShapeBlock(shapeBlock->body);

    for (const ShapeItem& item : shape.items) {
        // With two or more items only those of level 0 count; a single item is used whatever its
        // level.
        if (shape.items.size() >= 2 && item.level != 0) continue;
        std::optional<ResourceRef> nodeRef;
        if (!item.name.empty()) {
            nodeRef = index_->findByName(item.name, type::GMND);
        } else if (item.link < shapeRcol.links.size()) {
            nodeRef = findWithoutHighId(*index_, shapeRcol.links[item.link]);
        }
        if (!nodeRef) continue;
        const std::vector<uint8_t> nodeBytes = index_->readEntry(*nodeRef);
        const Rcol node = parseRcol(nodeBytes);
        std::vector<uint8_t> geometryBytes;
        // geometry points into geometryRcol, whose blocks view geometryBytes, so all three are
        // declared outside the link loop to be usable after the break.
        const RcolBlock* geometry = nullptr;
        Rcol geometryRcol;
        for (const ResourceKey& link : node.links) {
            if (link.type != type::GMDC) continue;
            const std::optional<ResourceRef> ref = findWithoutHighId(*index_, link);
            if (!ref) continue;
            geometryBytes = index_->readEntry(*ref);
            geometryRcol = parseRcol(geometryBytes);
            geometry = geometryRcol.findBlock("cGeometryDataContainer");
            if (geometry) break;
        }
        if (!geometry) continue;
        const std::string name = geometryName(geometry->body);
        // The first item with a geometry block settles the result, and errors from the full detail
        // load go to the caller.
        if (!lowDetail) return loadFaceMesh(name);
        // The ending has 15 characters, so a length of 16 requires at least one before it. The low
        // detail name puts LOD15 in front of the ending: face_dvlocator_gmdc becomes
        // faceLOD15_dvlocator_gmdc.
        if (name.size() < 16 || !toLower(name).ends_with(kLocatorEnding)) return nullptr;
        const std::string lowName = name.substr(0, name.size() - kLocatorEnding.size()) + "LOD15" +
                                    std::string(kLocatorEnding);
        try {
            return loadFaceMesh(lowName);
        } catch (const std::exception& e) {
            // A low detail mesh is optional: its failure is reported and gives null, which a
            // caller can answer by asking for full detail.
            reportOnce("face mesh (low detail)", name, e.what());
            return nullptr;
        }
    }
    return nullptr;
}

const BodyPart* FaceBuilder::archetypeByFamily(std::string_view family, uint32_t age, uint32_t gender) const {
    for (const BodyPart& part : catalog_->list(part_list::FaceArchetypes)) {
        // The family must match exactly, including case, and the first fitting part in list order
        // is returned.
        if (partFamily(part) == family && partMatchesAgeGender(part, age, gender)) return &part;
    }
    return nullptr;
}

const FaceBlendData& FaceBuilder::blendData() {
    if (blendData_) return *blendData_;
    // Empty data is stored before the lookup, so a missing or unreadable resource is not tried
    // again. It then has no pairs, and the assignment below happens only if the whole parse
    // succeeds.
    blendData_ = std::make_unique<FaceBlendData>();
    const std::optional<ResourceRef> ref = index_->find(kFaceBlendDataKey);
    if (!ref) return *blendData_;
    try {
        *blendData_ = parseFaceBlendData(index_->readEntry(*ref));
    } catch (const std::exception& e) {
        reportOnce("face blend data", "FaceInfo.package", e.what());
    }
    return *blendData_;
}

}  // namespace qvt::morv
