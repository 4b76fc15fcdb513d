/*
 * Builds the resources of a small skinned character and its parts in memory. Meshes are generated
 * as rings of vertices tied to bones by number, then wrapped as models whose geometry gains bone
 * slots and weights. Parts and characters are property sets paired with a key list under the same
 * group and instance, and fields refer to keys by position in that list. The bone order of
 * taviBones(), the order of the key lists and the names shared by models, materials and textures
 * must therefore stay in step.
 */
#include "tests/support/body_fixtures.h"

#include <cmath>

#include "res/material_definition.h"
#include "res/resource_index.h"
#include "res/resource_writers.h"
#include "scene/geometry.h"
#include "scene/txtr.h"
#include "tests/support/property_set_builder.h"

namespace qvt::test {

namespace {
constexpr uint32_t kVxps = 0xEBCF3E27;
constexpr uint32_t kAged = 0xAC598EAC;

std::vector<uint8_t> propertySetOf(const Fields& fields) {
    PropertySetBuilder builder;
    for (const auto& [key, value] : fields) builder.string(key, value);
    return builder.build();
}
}  // namespace

std::vector<PackageResource> bodyPartResources(uint32_t group, uint32_t instance, const Fields& fields,
                                               const std::vector<ResourceKey>& keys, uint32_t instanceHigh) {
    // The two keys differ only in type, which is what ties the property set to its key list.
    return {{{kVxps, group, instance, instanceHigh}, propertySetOf(fields)},
            {{type::IDR3, group, instance, instanceHigh}, writeResourceKeyList(keys)}};
}

std::vector<PackageResource> agedResources(const Fields& fields, const std::vector<ResourceKey>& keys) {
    return {{{kAged, 0xFFFFFFFF, 1, 0}, propertySetOf(fields)},
            {{type::IDR3, 0xFFFFFFFF, 1, 0}, writeResourceKeyList(keys)}};
}

// Each entry is a name, the index of its parent and an offset from that parent, with parents
// listed first. Summed up the chain, the pelvis stands at 1.0, spine1 at 1.3, the head at 1.7, the
// hands at 1.1 and the feet at 0.05. Meshes use positions in this list as bone numbers, so
// inserting a bone in the middle would rebind them.
std::vector<BoneSpec> taviBones() {
    const auto up = [](float z) { return Xform{{}, {0, 0, z}}; };
    return {
        {"root_trans", -1, up(0)},  {"pelvis", 0, up(1.0f)},  {"spine0", 1, up(0.1f)},
        {"spine1", 2, up(0.2f)},    {"spine2", 3, up(0.2f)},  {"neck", 4, up(0.1f)},
        {"head", 5, up(0.1f)},      {"l_hand", 3, {{}, {0.4f, 0, -0.2f}}},
        {"r_hand", 3, {{}, {-0.4f, 0, -0.2f}}}, {"l_foot", 1, {{}, {0.1f, 0, -0.95f}}},
        {"r_foot", 1, {{}, {-0.1f, 0, -0.95f}}},
    };
}

// Makes the unskinned model first, then builds its geometry again with the bone elements added and
// swaps that in. Mesh i must correspond to link i of the geometry.
std::vector<PackageResource> skinnedModelResources(std::string_view name, const std::vector<SkinnedMesh>& meshes,
                                                   const std::vector<std::string>& materials,
                                                   const std::vector<BoneSpec>& bones) {
    std::vector<MeshData> plain;
    for (const SkinnedMesh& m : meshes) plain.push_back(m.mesh);
    std::vector<PackageResource> out = modelResources(name, plain, materials, bones);
    GeometryDataContainer g = geometryOf(std::string(name) + "_gmdc", plain);
    for (size_t i = 0; i < meshes.size(); ++i) {
        const SkinnedMesh& m = meshes[i];
        // A mesh without slots stays unskinned, and its weights, if it has some, are ignored.
        if (m.slots.empty()) continue;
        std::vector<float> slots, weights;
        for (const auto& s : m.slots) slots.push_back(packBytes(s));
        for (const auto& w : m.weights) weights.insert(weights.end(), {w[0], w[1], w[2]});
        // The link takes the element's index before the push: with six elements present, the slots
        // become number 6 and the weights number 7.
        g.links[i].elements.push_back(static_cast<uint32_t>(g.elements.size()));
        g.elements.push_back({element::boneSlots, 4, std::move(slots), 0});
        if (!weights.empty()) {
            g.links[i].elements.push_back(static_cast<uint32_t>(g.elements.size()));
            g.elements.push_back({element::boneWeights, 2, std::move(weights), 0});
        }
    }
    // Relies on modelResources placing the geometry fourth; a change of order there would
    // overwrite another resource here.
    out[3] = gmdcResource(std::string(name) + "_gmdc", g);
    return out;
}

SkinnedMesh bandedMesh(std::string name, size_t vertices, float z0, float z1, const std::vector<uint8_t>& bandBones) {
    SkinnedMesh out;
    out.mesh.name = std::move(name);
    // The count is a target, not a promise: 96 gives 12 rings of 8, 100 also gives 96 vertices,
    // and 4 gives 2 rings of 3. At least two rings are needed, as t divides by rings - 1.
    const size_t rings = std::max<size_t>(2, vertices / 8);
    const size_t around = std::max<size_t>(3, vertices / rings);
    for (size_t r = 0; r < rings; ++r) {
        const float t = static_cast<float>(r) / static_cast<float>(rings - 1);
        const float z = z0 + (z1 - z0) * t;
        // On the top ring t is 1 and the product equals the number of bands, so it is clamped to
        // the last one. With 12 rings and six bands, ring 5 has t of about 0.45 and falls in band
        // 2. bandBones must not be empty.
        const size_t band = std::min(bandBones.size() - 1, static_cast<size_t>(t * static_cast<float>(bandBones.size())));
        for (size_t a = 0; a < around; ++a) {
            const float angle = 6.2831853f * static_cast<float>(a) / static_cast<float>(around);
            out.mesh.positions.push_back({0.2f * std::cos(angle), 0.15f * std::sin(angle), z});
            out.mesh.normals.push_back({std::cos(angle), std::sin(angle), 0});
            out.mesh.uvs.push_back({static_cast<float>(a) / static_cast<float>(around), t});
            // One bone takes the full weight and 255 marks the other slots as unused, so the mesh
            // bends sharply between bands.
            out.slots.push_back({bandBones[band], 255, 255, 255});
            out.weights.push_back({1, 0, 0});
        }
    }
    for (size_t r = 0; r + 1 < rings; ++r) {
        for (size_t a = 0; a < around; ++a) {
            const auto i = static_cast<uint32_t>(r * around + a);
            // The modulo joins the last column to the first: with 8 around, the quad at a = 7 uses
            // vertices 7, 0, 8 and 15. Triangles run counter-clockwise seen from outside while z1
            // is above z0. Both ends of the tube stay open.
            const auto j = static_cast<uint32_t>(r * around + (a + 1) % around);
            const auto k = static_cast<uint32_t>(i + around), l = static_cast<uint32_t>(j + around);
            out.mesh.indices.insert(out.mesh.indices.end(), {i, j, l, i, l, k});
        }
    }
    return out;
}

PackageResource taviMaterial(std::string_view name, std::string_view type, std::string_view texture,
                             const Fields& extra) {
    MaterialDefinition material;
    material.version = 8;
    material.type = std::string(type);
    if (!texture.empty()) material.properties.emplace_back("stdMatBaseTextureName", std::string(texture));
    // Extra properties are appended, so one that repeats the base texture's name adds a second
    // entry instead of replacing the first.
    for (const auto& [key, value] : extra) material.properties.emplace_back(key, value);
    return materialResource(name, material);
}

PackageResource plainTexture(std::string_view name, int width, int height, std::array<uint8_t, 4> rgba) {
    Txtr texture;
    texture.format = TextureFormat::rgba8;
    texture.width = static_cast<uint32_t>(width);
    texture.height = static_cast<uint32_t>(height);
    TxtrLevel level;
    // Four bytes a pixel: an 8 by 8 texture holds 256 bytes.
    for (int i = 0; i < width * height; ++i) level.bytes.insert(level.bytes.end(), rgba.begin(), rgba.end());
    texture.levels.push_back(std::move(level));
    return {namedKey(type::TXTR, std::string(name) + "_txtr"), writeTxtr(texture)};
}

}  // namespace qvt::test

#include "scene/animation.h"
#include "scene/part_catalog.h"

namespace qvt::test {

// Must give the same key as bodyPartResources does for these parts, including the instance-high of
// 0, or the character's key list would point at nothing.
ResourceKey taviPartKey(uint32_t instance) { return {kVxps, kTaviPartGroup, instance, 0}; }

std::vector<PackageResource> taviPartResources(size_t vertices) {
    const std::vector<BoneSpec> bones = taviBones();
    std::vector<PackageResource> out;
    const auto add = [&](std::vector<PackageResource> more) {
        for (PackageResource& r : more) out.push_back(std::move(r));
    };
    out.push_back({namedKey(type::CRES, "auskel_cres"), rcolBytes({}, skeletonBlocks("auskel", bones))});
    // Bone indices of taviBones: 1 pelvis, 3 spine1, 6 head, 7 and 8 the hands, 9 and 10 the feet.
    add(skinnedModelResources("afbody_demo", {bandedMesh("body", vertices, 0.05f, 1.5f, {9, 10, 1, 3, 7, 8})},
                              {"afbody_demo_skin"}, bones));
    // The two meshes pair with the two materials in order. The hairline is smaller: 96 vertices
    // for the hair give it 96 / 4 + 8 = 32. Both follow the head alone.
    add(skinnedModelResources("afhair_demo",
                              {bandedMesh("hair", vertices, 1.7f, 1.9f, {6}), bandedMesh("hairline", vertices / 4 + 8, 1.68f, 1.72f, {6})},
                              {"afhair_demo", "afhair_demo_skin"}, bones));
    add(skinnedModelResources("afface_demo", {bandedMesh("face", vertices, 1.5f, 1.75f, {5, 6})}, {"afface_s1"}, bones));
    // The body and the hairline share one skin texture. Materials name textures without the _txtr
    // suffix that plainTexture adds to the key.
    out.push_back(taviMaterial("afbody_demo_skin", "TaviSkin", "afbodynaked-nude-s1"));
    out.push_back(taviMaterial("afhair_demo", "TaviStandardMaterial", "afhair-demo"));
    out.push_back(taviMaterial("afhair_demo_skin", "TaviSkin", "afbodynaked-nude-s1"));
    out.push_back(taviMaterial("afface_s1", "TaviSkin", "afface-s1"));
    out.push_back(plainTexture("afbodynaked-nude-s1", 8, 8, {200, 160, 130, 255}));
    out.push_back(plainTexture("afface-s1", 64, 64, {210, 170, 140, 255}));
    out.push_back(plainTexture("afhair-demo", 8, 8, {90, 60, 30, 255}));

    // Key index 0 is the part's only key, that of its model's CRES. The outfit numbers 8, 1 and 2
    // return in the low half of the character's lk fields.
    const auto part = [&](uint32_t instance, const std::string& name, uint32_t outfit, const std::string& model) {
        add(bodyPartResources(kTaviPartGroup, instance,
                              {{"name", name}, {"age", "24"}, {"gender", "1"}, {"type", "skin"},
                               {"outfit", std::to_string(outfit)}, {"category", "1"}, {"resourcekeyidx", "0"}},
                              {namedKey(type::CRES, model + "_cres")}));
    };
    part(kTaviBodyPart, "afbody_demo", 8, "afbody_demo");
    part(kTaviHairPart, "afhair_demo", 1, "afhair_demo");
    part(kTaviFacePart, "afface_demo", 2, "afface_demo");

    // Breathing: the chest turns a little about z and back, the head nods.
    Animation idle;
    idle.name = kAdultIdle;
    idle.length = 2000;
    // The sine and cosine of half the angle are the two nonzero components of a quaternion turning
    // about one axis. For 0.3 radians they are about 0.149 and 0.989.
    const auto turn = [](float angle) { return std::array<float, 2>{std::sin(angle / 2), std::cos(angle / 2)}; };
    AnimationChannel chest{"spine1", {Curve{}, Curve{}, Curve{}, Curve{}, Curve{}, Curve{}, Curve{}}};
    // Both components are keyed at the same times, and the last key equals the first so that the
    // loop closes without a jump.
    chest.curves[5] = Curve{{{0, turn(0)[0]}, {1000, turn(0.3f)[0]}, {2000, turn(0)[0]}}};
    chest.curves[6] = Curve{{{0, turn(0)[1]}, {1000, turn(0.3f)[1]}, {2000, turn(0)[1]}}};
    AnimationChannel head{"head", {Curve{}, Curve{}, Curve{}, Curve{}, Curve{}, Curve{}, Curve{}}};
    // The plain 0 and 1 are the components of turn(0), the rest pose.
    head.curves[3] = Curve{{{0, 0}, {1000, turn(0.2f)[0]}, {2000, 0}}};
    head.curves[6] = Curve{{{0, 1}, {1000, turn(0.2f)[1]}, {2000, 1}}};
    idle.channels = {chest, head};
    out.push_back({namedKey(type::ANIM, animationResourceName(kAdultIdle)), writeAnimation(idle)});
    return out;
}

// Each lk value holds the category in its upper 16 bits and the outfit in the lower: 1 << 16 | 8
// is 65544 for the body. The matching le value is the position of the part's key in the list
// below.
std::vector<PackageResource> taviCharacterResources(const Fields& extra) {
    Fields fields = {{"age", "8"},
                     {"gender", "1"},
                     {"skincolor", morv::guidText(1)},
                     {"skeletonkeyidx", "3"},
                     {"listcnt", "3"},
                     {"lk0", std::to_string(1u << 16 | 8)},
                     {"le0_0", "0"},
                     {"lk1", std::to_string(1u << 16 | 1)},
                     {"le1_0", "1"},
                     {"lk2", std::to_string(1u << 16 | 2)},
                     {"le2_0", "2"}};
    // Appended after the defaults, so a repeated name is written twice and does not replace the
    // earlier field.
    for (const auto& f : extra) fields.push_back(f);
    // The order is fixed by the fields above: body, hair and face at 0 to 2, and the skeleton at 3
    // for skeletonkeyidx.
    return agedResources(fields, {taviPartKey(kTaviBodyPart), taviPartKey(kTaviHairPart), taviPartKey(kTaviFacePart),
                                  namedKey(type::CRES, "auskel_cres")});
}

}  // namespace qvt::test
