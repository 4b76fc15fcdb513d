/*
 * Loads a model by walking from its CRES through the linked shapes and their geometry nodes to the
 * geometry data, turning each mesh into a part with its material name and bone data. The skeleton
 * is read before the parts, because bone slots are checked against its bone count. Materials come
 * last, once the parts have settled which names are in use. Missing or broken geometry stops the
 * load with an exception, while a material that is missing or does not read only leaves a warning.
 * The bounds are computed separately from the finished parts.
 */
#include "scene/object_model.h"

#include <algorithm>
#include <optional>
#include <set>

#include "res/dbpf_package.h"
#include "res/qfs.h"
#include "res/resource_index.h"
#include "res/text_config.h"
#include "scene/geometry.h"
#include "scene/material_block.h"
#include "scene/sg_resource.h"
#include "scene/shape.h"

namespace qvt {
namespace {

constexpr std::string_view kCresSuffix = "_cres";
// Marks an unused slot, which leaves 0 to 254 for real bones.
constexpr uint8_t kNoBone = 255;

// The position is the bit number in ModelBounds::shadowParts, so reordering changes the mask:
// "northwallshadow" is entry 2 and sets bit value 4. The names are lower case because they are
// compared with lower-cased part names.
constexpr std::string_view kShadowParts[] = {"groundshadow",    "wallshadow",     "northwallshadow",
                                             "southwallshadow", "eastwallshadow", "westwallshadow"};

// A resource with the bytes its container views into.
struct Loaded {
    // Moving a Loaded keeps the vector's buffer, so the views stay valid; a copy's container would
    // still view into the first one's bytes.
    std::vector<uint8_t> bytes;
    Rcol rcol;
};

// Errors of a resource are named by what led to it (block_io::naming).
Loaded load(const ResourceIndex& index, const ResourceRef& ref, const std::string& where) {
    // The bytes are put in their final place before parsing, so that the container views into the
    // member and not into a temporary.
    Loaded loaded{index.readEntry(ref), {}};
    loaded.rcol = block_io::naming(where, [&] { return parseRcol(loaded.bytes); });
    return loaded;
}

// A linked key as the game stores it, or with no instance-high.
std::optional<ResourceRef> findLinked(const ResourceIndex& index, ResourceKey key) {
    if (auto ref = index.find(key)) return ref;
    // The key is a copy, so the caller's link keeps its instance-high.
    key.instanceHigh = 0;
    return index.find(key);
}

// The reference points into loaded, which the caller has to keep alive while using the block.
const RcolBlock& blockOf(const Loaded& loaded, std::string_view className, const std::string& where) {
    const RcolBlock* block = loaded.rcol.findBlock(className);
    if (!block) throw FormatError(where + ": no " + std::string(className));
    return *block;
}

// The geometry an item of a shape leads to.
GeometryDataContainer itemGeometry(const ResourceIndex& index, const Loaded& shpe, const ShapeItem& item, const std::string& where) {
    std::optional<ResourceRef> gmnd;
    // A name takes precedence: when it is given but not found, the link is not tried.
    if (!item.name.empty()) {
        gmnd = index.findByName(item.name, type::GMND);
        if (!gmnd) throw FormatError(where + ": GMND " + item.name + " not found");
    } else {
        if (item.link < shpe.rcol.links.size()) gmnd = findLinked(index, shpe.rcol.links[item.link]);
        if (!gmnd) throw FormatError(where + ": GMND link " + std::to_string(item.link) + " not found");
    }
    const Loaded node = load(index, *gmnd, where + ": GMND");
    // The first GMDC link that resolves is used. Links of other types and unresolved ones are
    // passed over, and only running out of links is an error.
    for (const ResourceKey& link : node.rcol.links) {
        if (link.type != type::GMDC) continue;
        const std::optional<ResourceRef> gmdc = findLinked(index, link);
        if (!gmdc) continue;
        const std::string what = where + ": GMDC";
        const Loaded data = load(index, *gmdc, what);
        return block_io::naming(what, [&] { return parseGeometryDataContainer(blockOf(data, "cGeometryDataContainer", what).body); });
    }
    throw FormatError(where + ": GMND without a GMDC that resolves");
}

// Bone slots and weights of a group's vertices, and the bone that carries the part when
// its vertices have slots but no weights.
void readBones(const GeometryDataContainer& g, const GeometryGroup& group, const Skeleton* skeleton, ObjectModel::Part& part) {
    const LinkElements roles = linkElements(g, g.links[group.link]);
    const size_t vertices = part.mesh.positions.size();
    // Without slots or vertices the part keeps its bone arrays empty.
    if (roles.boneSlots < 0 || vertices == 0) return;
    // Without a skeleton the count is 0, so the check below turns every slot into kNoBone.
    const size_t bones = skeleton ? skeleton->bones.size() : 0;
    const GeometryElement& slots = g.elements[static_cast<size_t>(roles.boneSlots)];
    // Sized by the positions, not by the element: vertices beyond a shorter slot element keep four
    // empty slots, and the array stays parallel to the mesh.
    part.boneSlots.assign(vertices, {kNoBone, kNoBone, kNoBone, kNoBone});
    for (size_t i = 0; i < std::min(vertices, slots.itemCount()); ++i) {
        part.boneSlots[i] = unpackBytes(slots.data[i]);
        for (uint8_t& slot : part.boneSlots[i]) {
            // With 40 bones, slots 40 to 255 become kNoBone, so later code needs to test for that
            // one value only.
            if (slot >= bones) slot = kNoBone;
        }
    }
    if (roles.boneWeights < 0) {
        // The first slot of the first vertex speaks for the whole part; when it is empty,
        // attachBone is left as it was.
        if (part.boneSlots[0][0] != kNoBone) part.attachBone = part.boneSlots[0][0];
        return;
    }
    const GeometryElement& weights = g.elements[static_cast<size_t>(roles.boneWeights)];
    part.boneWeights.assign(vertices, {0, 0, 0, 0});
    for (size_t i = 0; i < std::min(vertices, weights.itemCount()); ++i) {
        // The weights lie flat, three floats a vertex, so vertex 2 starts at data[6].
        const float* w = &weights.data[3 * i];
        // The fourth weight is not stored but is what the three leave of 1: 0.5, 0.25 and 0.125
        // leave 0.125. It is 0 without a fourth bone, and the clamp keeps it from going negative
        // when the three exceed 1.
        const float rest = part.boneSlots[i][3] != kNoBone ? std::max(0.0f, 1 - w[0] - w[1] - w[2]) : 0;
        part.boneWeights[i] = {w[0], w[1], w[2], rest};
    }
}

// Files the material under its name without the suffix, the form that parts carry. The three error
// types caught here become warnings and leave the model without that material; other exceptions
// pass through.
void loadMaterial(const ResourceIndex& index, const std::string& name, ObjectModel& model) {
    const std::string txmt = name + "_txmt";
    const std::optional<ResourceRef> ref = index.findByName(txmt, type::TXMT);
    if (!ref) {
        model.warnings.push_back(txmt + ": not found");
        return;
    }
    try {
        const Loaded material = load(index, *ref, txmt);
        model.materials.emplace(name, block_io::naming(txmt, [&] {
            return loadMaterialDefinition(blockOf(material, "cMaterialDefinition", txmt).body);
        }));
    } catch (const FormatError& e) {
        // Parsing errors already carry the resource's name through block_io::naming; the two kinds
        // below get it added here.
        model.warnings.push_back(e.what());
    } catch (const DbpfError& e) {
        model.warnings.push_back(txmt + ": " + e.what());
    } catch (const QfsError& e) {
        model.warnings.push_back(txmt + ": " + e.what());
    }
}

}  // namespace

ObjectModel loadObjectModel(const ResourceIndex& index, std::string_view name, const MaterialOverrides& overrides) {
    std::string cresName(name);
    // The suffix is tested in lower case, so "Chair_CRES" is looked up as it is and "chair"
    // becomes "chair_cres". The model's own name stays as the caller gave it.
    if (!toLower(name).ends_with(kCresSuffix)) cresName += kCresSuffix;
    const std::optional<ResourceRef> ref = index.findByName(cresName, type::CRES);
    if (!ref) throw FormatError("CRES: " + cresName + " not found");
    const Loaded cres = load(index, *ref, cresName);

    ObjectModel model;
    model.name = std::string(name);
    model.skeleton = block_io::naming(cresName, [&] { return skeletonFromCres(cres.rcol, false); });

    size_t shapeLinks = 0;
    for (const ResourceKey& link : cres.rcol.links) {
        if (link.type != type::SHPE) continue;
        // Counts SHPE links only, so the number in a message is the position among the shapes and
        // not among all links.
        const std::string where = cresName + ": SHPE link " + std::to_string(shapeLinks++);
        const std::optional<ResourceRef> shpeRef = findLinked(index, link);
        if (!shpeRef) throw FormatError(where + " not found");
        const Loaded shpe = load(index, *shpeRef, where);
        const Shape shape = block_io::naming(where, [&] { return parseShapeBlock(blockOf(shpe, "cShape", where).body); });

        for (size_t j = 0; j < shape.items.size(); ++j) {
            const ShapeItem& item = shape.items[j];
            // Of several items only those of level 0 are loaded; a single item is loaded whatever
            // its level.
            if (shape.items.size() >= 2 && item.level != 0) continue;
            const std::string at = where + " item " + std::to_string(j);
            const GeometryDataContainer geometry = itemGeometry(index, shpe, item, at);
            std::vector<MeshData> meshes = block_io::naming(at, [&] { return meshesFromGmdc(geometry); });
            for (size_t gi = 0; gi < meshes.size(); ++gi) {
                ObjectModel::Part part;
                part.partName = meshes[gi].name;
                part.subsetName = meshes[gi].name;
                // An override wins over the shape. Otherwise the first shape part with exactly
                // this subset name counts, and without one the material name stays empty and no
                // material is loaded for the part.
                if (const auto over = overrides.find(part.subsetName); over != overrides.end()) {
                    part.materialName = over->second;
                } else {
                    const auto first = std::find_if(shape.parts.begin(), shape.parts.end(),
                                                    [&](const ShapePart& p) { return p.subset == part.subsetName; });
                    if (first != shape.parts.end()) part.materialName = first->material;
                }
                // Moving a mesh empties it, its name included, so the names are copied above.
                // readBones needs the positions already in the part, so it comes after.
                part.mesh = std::move(meshes[gi]);
                // Relies on meshes and geometry groups running in parallel: mesh gi comes from
                // group gi.
                readBones(geometry, geometry.groups[gi], model.skeleton.get(), part);
                model.parts.push_back(std::move(part));
            }
        }
    }

    // Holds views of the parts' strings, which is sound because loadMaterial changes only the
    // materials and warnings. A name is tried once even if it fails, so ten parts sharing a
    // missing material give one warning.
    std::set<std::string_view> tried;
    for (const ObjectModel::Part& part : model.parts) {
        if (!part.materialName.empty() && tried.insert(part.materialName).second) loadMaterial(index, part.materialName, model);
    }
    return model;
}

int shadowPartIndex(std::string_view partName) {
    const std::string lower = toLower(partName);
    for (size_t i = 0; i < std::size(kShadowParts); ++i) {
        if (lower == kShadowParts[i]) return static_cast<int>(i);
    }
    return -1;
}

bool excludedFromBounds(const ObjectModel::Part& part) { return part.skip || shadowPartIndex(part.partName) >= 0; }

ModelBounds ObjectModel::bounds(const ObjectModel& model) {
    ModelBounds b;
    // Starts inside out, so that the first counted vertex sets both corners.
    b.min = {1e30f, 1e30f, 1e30f};
    b.max = {-1e30f, -1e30f, -1e30f};
    for (const Part& part : model.parts) {
        // Recorded before the skip below, which leaves out every shadow part: "eastwallshadow",
        // entry 4, sets bit value 16 but adds no extent.
        if (const int shadow = shadowPartIndex(part.partName); shadow >= 0) b.shadowParts |= uint8_t(1u << shadow);
        if (excludedFromBounds(part)) continue;
        for (const simd_float3& p : part.mesh.positions) {
            b.valid = true;
            b.min = {std::min(b.min.x, p.x), std::min(b.min.y, p.y), std::min(b.min.z, p.z)};
            b.max = {std::max(b.max.x, p.x), std::max(b.max.y, p.y), std::max(b.max.z, p.z)};
        }
    }
    // With no vertex counted, the inside-out start values are replaced by a zero box, and valid
    // stays false to tell it from a real one.
    if (!b.valid) b.min = b.max = {};
    return b;
}

}  // namespace qvt
