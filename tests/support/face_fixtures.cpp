/*
 * Generates a whole set of face parts without any stored art. A grid wrapped around an ellipse is
 * displaced by small bell-shaped bumps to give the neutral faces, archetypes and modifiers, or
 * keeps its shape and carries region weights in its colours' alpha to give the masks. Builder
 * gathers the resources: a mesh goes in under a stem, and a catalogue part then points at that
 * stem's shape. Eyes and brows are painted as textures in the same (u, v) space, so bumps, masks
 * and overlays line up. All parts draw their instance numbers from one counter, which
 * faceSetResources restarts.
 */
#include "tests/support/face_fixtures.h"

#include <algorithm>
#include <cmath>
#include <functional>

#include "res/byte_writer.h"
#include "res/resource_writers.h"
#include "scene/part_catalog.h"
#include "scene/txtr.h"
#include "tests/support/body_fixtures.h"
#include "tests/support/property_set_builder.h"

namespace qvt::test {
namespace {

constexpr float kPi = 3.14159265f;
constexpr uint8_t kHeadBone = 6;  // of taviBones

// Shared by Builder::part and the overlays, so no two parts of a set get the same instance.
uint32_t nextInstance = 0;

// A shape of the face in texture space: the displacement at (u, v) from the neutral face.
using FaceShape = std::function<simd_float3(float u, float v, simd_float3 outward)>;

// A bell of height 1 at (cu, cv) that falls to about 0.37 at one su or sv from the centre and
// fades out smoothly with no hard edge.
float bump(float u, float v, float cu, float cv, float su, float sv) {
    const float du = (u - cu) / su, dv = (v - cv) / sv;
    return std::exp(-(du * du + dv * dv));
}

// The mask weight of a region at (u, v).
float regionWeight(const std::string& region, float u, float v) {
    // Two bumps mirrored about the middle of the face, u = 0.5. Taking the larger one instead of
    // the sum keeps the weight at 1 or below where they overlap.
    const auto pair = [&](float cu, float cv, float su, float sv) {
        return std::max(bump(u, v, 0.5f - cu, cv, su, sv), bump(u, v, 0.5f + cu, cv, su, sv));
    };
    if (region == "nose") return bump(u, v, 0.5f, 0.52f, 0.05f, 0.1f);
    if (region == "brow") return bump(u, v, 0.5f, 0.25f, 0.16f, 0.06f);
    if (region == "eyes") return pair(0.08f, 0.38f, 0.05f, 0.05f);
    if (region == "mouth") return bump(u, v, 0.5f, 0.72f, 0.08f, 0.05f);
    if (region == "cheek") return pair(0.12f, 0.62f, 0.05f, 0.08f);
    if (region == "cheekbones") return pair(0.15f, 0.45f, 0.05f, 0.06f);
    // A ramp over the full width: 0 down to v = 0.8, 0.5 at 0.875 and 1 from 0.95 on.
    if (region == "jaw") return std::clamp((v - 0.8f) / 0.15f, 0.0f, 1.0f);
    if (region == "ears") return pair(0.3f, 0.45f, 0.04f, 0.1f);
    // The rim of the grid. With the default 14 by 10 vertices, u steps by 1/13, about 0.077, so
    // this takes the first and last columns and the top row.
    if (region == "hairneck") return u < 0.06f || u > 0.94f || v < 0.02f ? 1.0f : 0.0f;
    return 0;
}

// Head size relative to the adult's. Ages with no case of their own, 0x08 and 0x10 among them, get
// full size.
float stageScale(uint32_t age) {
    switch (age) {
        case 0x01: return 0.6f;
        case 0x02: return 0.75f;
        case 0x04: return 0.9f;
        case 0x20: return 0.5f;
        default: return 1.0f;
    }
}

// The head's grid: u around the head from the back through the front (+y, where the
// portrait and head-shot cameras look from) to the back,
// v from the forehead down. Quads as two triangles, counter-clockwise seen from outside.
SkinnedMesh faceGrid(const FaceSetSpec& spec, uint32_t age, uint32_t gender, const FaceShape& shape,
                     const std::string& region = "") {
    SkinnedMesh out;
    out.mesh.name = "face";
    // The lower rim stays at height 1.5 for every age and the top moves: 1.78 at scale 1, 1.64 at
    // scale 0.5. Gender 2 is 8 percent wider in x only.
    const float s = stageScale(age), widen = gender == 2 ? 1.08f : 1.0f;
    const float rx = 0.2f * s * widen, ry = 0.16f * s, top = 1.5f + 0.28f * s, bottom = 1.5f;
    for (size_t j = 0; j < spec.rows; ++j) {
        for (size_t i = 0; i < spec.columns; ++i) {
            // Needs at least two columns and two rows; with one, this would divide 0 by 0.
            const float u = static_cast<float>(i) / static_cast<float>(spec.columns - 1);
            const float v = static_cast<float>(j) / static_cast<float>(spec.rows - 1);
            // Runs from -150 to 150 degrees, with u = 0.5 at 0, facing +y. The 60 degrees at the
            // back stay open, so the first and last columns don't meet.
            const float a = (u - 0.5f) * 2 * (5 * kPi / 6);
            const simd_float3 outward{std::sin(a), std::cos(a), 0};
            simd_float3 p{rx * std::sin(a), ry * std::cos(a), top - (top - bottom) * v};
            if (shape) {
                const simd_float3 d = shape(u, v, outward);
                p = {p.x + d.x, p.y + d.y, p.z + d.z};
            }
            out.mesh.positions.push_back(p);
            // The normal of an ellipse isn't its radial direction: each part is divided by its own
            // radius and the result scaled to length 1. It comes from the neutral surface, so a
            // displaced face keeps the neutral normals.
            const float nx = std::sin(a) / rx, ny = std::cos(a) / ry, length = std::sqrt(nx * nx + ny * ny);
            out.mesh.normals.push_back({nx / length, ny / length, 0});
            out.mesh.uvs.push_back({u, v});
            // With no region the alpha is 255. Otherwise it holds the mask weight, a weight of 0.5
            // rounding to 128.
            const float w = region.empty() ? 1.0f : regionWeight(region, u, v);
            out.mesh.colors.push_back({255, 255, 255, static_cast<uint8_t>(std::lround(255 * std::clamp(w, 0.0f, 1.0f)))});
            // All the weight lies on the head bone, so the face moves rigidly with it; the other
            // slots count for nothing.
            out.slots.push_back({kHeadBone, 255, 255, 255});
            out.weights.push_back({1, 0, 0});
        }
    }
    for (size_t j = 0; j + 1 < spec.rows; ++j) {
        for (size_t i = 0; i + 1 < spec.columns; ++i) {
            // Vertices are stored row by row. With 14 columns the first quad has corners 0, 1, 14
            // and 15, and gives the triangles 0, 15, 14 and 0, 1, 15.
            const auto at = [&](size_t x, size_t y) { return static_cast<uint32_t>(y * spec.columns + x); };
            out.mesh.indices.insert(out.mesh.indices.end(),
                                    {at(i, j), at(i + 1, j + 1), at(i, j + 1), at(i, j), at(i + 1, j), at(i + 1, j + 1)});
        }
    }
    return out;
}

// The model "<stem>_cres" -> "_shpe" -> "_gmnd" -> the GMDC `gmdc`, skinned to the head.
std::vector<PackageResource> faceModel(const std::string& stem, const std::string& gmdc, const SkinnedMesh& mesh,
                                       const std::string& material) {
    std::vector<PackageResource> out = skinnedModelResources(stem, {mesh}, {material}, taviBones());
    // The same model with its geometry under the GMDC name the face code reads.
    std::vector<MeshData> plain = {mesh.mesh};
    // geometryOf gets the plain mesh, which has no skin, so the bone slots and weights are added
    // by hand below as two more elements.
    GeometryDataContainer g = geometryOf(gmdc, plain);
    std::vector<float> slots, weights;
    for (const auto& slot : mesh.slots) slots.push_back(packBytes(slot));
    for (const auto& w : mesh.weights) weights.insert(weights.end(), {w[0], w[1], w[2]});
    // The link must name the element that the next line appends, so the size is read before the
    // append. Swapping the two lines would leave the index one too high.
    g.links[0].elements.push_back(static_cast<uint32_t>(g.elements.size()));
    g.elements.push_back({element::boneSlots, 4, std::move(slots), 0});
    g.links[0].elements.push_back(static_cast<uint32_t>(g.elements.size()));
    g.elements.push_back({element::boneWeights, 2, std::move(weights), 0});
    // Relies on the order in which skinnedModelResources returns a single-mesh model: node, shape,
    // geometry node, geometry. The last two are replaced together, because the geometry node has
    // to name the new GMDC key.
    out[2] = gmndResource(stem + "_gmnd", {namedKey(type::GMDC, gmdc)});
    out[3] = gmdcResource(gmdc, g);
    return out;
}

// Holds the spec by reference, so the spec must outlive it. `part` and `mesh` just append, and the
// caller has to give both the same stem for a part to find its model.
struct Builder {
    const FaceSetSpec& spec;
    std::vector<PackageResource> out;

    void add(std::vector<PackageResource> more) {
        for (PackageResource& r : more) out.push_back(std::move(r));
    }
    // A catalogue part of the list type whose "shapekeyidx" selects its model's shape.
    void part(uint32_t type, Fields fields, const std::string& stem) {
        add(facePartResources(type, 0x100 + nextInstance++, std::move(fields), stem));
    }
    void mesh(const std::string& stem, const SkinnedMesh& grid, const std::string& material = "") {
        add(faceModel(stem, stem + "_dvlocator_gmdc", grid, material));
        // Just a second GMDC under the LOD15 name, with the same vertices and no skin elements. No
        // shape or geometry node points at it, so it can be found by name alone. Every mesh added
        // here gets one, masks and archetypes included.
        if (spec.lowDetail) {
            const std::string low = stem + "LOD15_dvlocator_gmdc";
            out.push_back(gmdcResource(low, geometryOf(low, {grid.mesh})));
        }
    }
};

}  // namespace

std::string neutralFaceName(uint32_t age, uint32_t gender) {
    return morv::ageGenderCode(age, gender, false) + "face_neutral";
}

std::vector<PackageResource> faceSetResources(const FaceSetSpec& spec) {
    // Restarting makes equal specs give equal keys. With the default spec the neutral faces take
    // 0x100 and 0x101, the archetypes 0x102 to 0x104, the modifiers 0x105 and 0x106, the masks
    // 0x107 to 0x10F and the overlays 0x110 and 0x111.
    nextInstance = 0;
    Builder b{spec, {}};
    // Bit sets written as decimal text: 127 covers the bits 0x01 to 0x40, and 3 covers genders 1
    // and 2.
    const std::string allAges = "127", allGenders = "3";
    for (const uint32_t gender : spec.genders) {
        for (const uint32_t age : spec.ages) {
            const std::string name = neutralFaceName(age, gender);
            const SkinnedMesh grid = faceGrid(spec, age, gender, {});
            b.mesh(name, grid, morv::ageGenderCode(age, gender, true) + "face_s1");
            b.part(0x6C93B566, {{"name", name}, {"age", std::to_string(age)}, {"gender", std::to_string(gender)}}, name);
        }
    }
    // The archetypes and modifiers are shaped on the adult face where the set has one, so a
    // set of every age fits an adult as the adults' set does.
    const bool hasAdult = std::find(spec.ages.begin(), spec.ages.end(), 0x08u) != spec.ages.end();
    // Without an adult the first age listed is used, so `ages` and `genders` must not be empty.
    const uint32_t shapeAge = hasAdult ? 0x08u : spec.ages.front(), shapeGender = spec.genders.front();
    const auto shaped = [&](const std::string& stem, const FaceShape& shape) { b.mesh(stem, faceGrid(spec, shapeAge, shapeGender, shape)); };
    const auto along = [](simd_float3 n, float d) { return simd_float3{n.x * d, n.y * d, n.z * d}; };

    // Pushes the nose out by up to 0.03 and the chin by up to 0.012. The nose archetype below goes
    // to 0.06 in nearly the same place, which lets a test tell the two apart.
    shaped("archbase_demo", [&](float u, float v, simd_float3 n) {
        return along(n, 0.03f * bump(u, v, 0.5f, 0.52f, 0.05f, 0.1f) + 0.012f * bump(u, v, 0.5f, 0.92f, 0.1f, 0.06f));
    });
    shaped("archnose_demo", [&](float u, float v, simd_float3 n) { return along(n, 0.06f * bump(u, v, 0.5f, 0.52f, 0.06f, 0.12f)); });
    // Flat down to v = 0.7, then a straight ramp: 0.01 at v = 0.85 and 0.02 at the lower rim.
    shaped("archjaw_demo", [&](float, float v, simd_float3 n) { return along(n, v > 0.7f ? 0.02f * (v - 0.7f) / 0.3f : 0.0f); });
    b.part(0x8C93E35C, {{"name", "archbase_demo"}, {"family", kFaceArchetypeFamily}, {"age", allAges}, {"gender", allGenders}}, "archbase_demo");
    b.part(0x8C93E35C, {{"name", "archnose_demo"}, {"family", kNoseArchetypeFamily}, {"age", allAges}, {"gender", allGenders}}, "archnose_demo");
    b.part(0x8C93E35C, {{"name", "archjaw_demo"}, {"family", kJawArchetypeFamily}, {"age", allAges}, {"gender", allGenders}}, "archjaw_demo");

    // The negative factor pushes the eye areas inward. Their centres, 0.42 and 0.58 at v = 0.38,
    // are those of the "eyes" mask and of the painted eyes.
    shaped("modeyes_demo", [&](float u, float v, simd_float3 n) {
        return along(n, -0.012f * std::max(bump(u, v, 0.42f, 0.38f, 0.05f, 0.05f), bump(u, v, 0.58f, 0.38f, 0.05f, 0.05f)));
    });
    shaped("modmouth_demo", [&](float u, float v, simd_float3 n) { return along(n, 0.015f * bump(u, v, 0.5f, 0.72f, 0.08f, 0.05f)); });
    b.part(0x0C93E3DE, {{"name", "modeyes_demo"}, {"family", kEyeModifierFamily}, {"age", allAges}, {"gender", allGenders},
                        {"compareage", std::to_string(shapeAge)}, {"comparegender", std::to_string(shapeGender)}, {"groupindex", "3"}},
           "modeyes_demo");
    // Unlike the eye modifier, this one has limits and image ids, so the set holds a modifier with
    // these fields and one without.
    b.part(0x0C93E3DE, {{"name", "modmouth_demo"}, {"family", kMouthModifierFamily}, {"age", allAges}, {"gender", allGenders},
                        {"compareage", std::to_string(shapeAge)}, {"comparegender", std::to_string(shapeGender)}, {"groupindex", "5"},
                        {"negativelimit", "-1"}, {"positivelimit", "2"}, {"image0id", "0x7F0C0003"}, {"image1id", "0x7F0C0004"}},
           "modmouth_demo");

    // Each name must have its case in regionWeight, or its mask would be 0 everywhere. The part's
    // name is the bare region; the "mask_" prefix belongs to the model's stem only.
    for (const char* region : {"hairneck", "nose", "brow", "eyes", "mouth", "cheek", "cheekbones", "jaw", "ears"}) {
        const std::string stem = std::string("mask_") + region;
        b.mesh(stem, faceGrid(spec, shapeAge, shapeGender, {}, region));
        b.part(0x8C93BF6C, {{"name", region}, {"age", allAges}, {"gender", allGenders}}, stem);
    }

    // Eyes and brows: texture overlays named after their textures.
    const auto overlay = [&](const char* name, const char* family, uint32_t subtype, uint32_t bin, uint32_t layer,
                             const std::function<std::array<uint8_t, 4>(float, float)>& paint) {
        PropertySetBuilder set;
        set.string("name", name).string("family", family).string("age", allAges).string("gender", allGenders);
        set.string("subtype", std::to_string(subtype)).string("bin", std::to_string(bin)).string("layer", std::to_string(layer));
        set.string("hairtone", morv::guidText(2));
        const uint32_t instance = 0x100 + nextInstance++;
        b.out.push_back({{0x2C1FD8A1, kFacePartGroup, instance, 0}, set.build()});
        // An overlay has no model, so its key list is empty, but it still sits under the same
        // group and instance as the property set.
        b.out.push_back({{type::IDR3, kFacePartGroup, instance, 0}, writeResourceKeyList({})});
        std::string texture = name;
        // "uuface_eye_dkbrown" becomes "uuface-eye-dkbrown". The "_txtr" ending is added
        // afterwards and keeps its underscore.
        for (char& c : texture) c = c == '_' ? '-' : c;
        Txtr image;
        image.format = TextureFormat::rgba8;
        image.width = image.height = 64;
        TxtrLevel level;
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 64; ++x) {
                // Samples at pixel centres, so x = 0 paints u = 0.5 / 64, and the result is
                // symmetric about the middle of the face.
                const auto rgba = paint((static_cast<float>(x) + 0.5f) / 64, (static_cast<float>(y) + 0.5f) / 64);
                level.bytes.insert(level.bytes.end(), rgba.begin(), rgba.end());
            }
        image.levels.push_back(std::move(level));
        b.out.push_back({namedKey(type::TXTR, texture + "_txtr"), writeTxtr(image)});
    };
    overlay(kDemoEyesName, kDemoEyesFamily, 3, 3, 1, [](float u, float v) -> std::array<uint8_t, 4> {
        for (const float cu : {0.42f, 0.58f}) {
            // d is 1 on the eye's outline. Inside 0.35 lies the dark iris, from there to 1 the
            // white, and beyond both eyes the texture is transparent.
            const float du = (u - cu) / 0.035f, dv = (v - 0.38f) / 0.032f, d = du * du + dv * dv;
            if (d < 0.35f) return {40, 25, 15, 255};
            if (d < 1) return {245, 245, 240, 255};
        }
        return {0, 0, 0, 0};
    });
    overlay("afface_brow_demo", kDemoBrowsFamily, 1, 1, 2, [](float u, float v) -> std::array<uint8_t, 4> {
        for (const float cu : {0.41f, 0.59f}) {
            // The squared term bends the brow: its middle line is at v = 0.3 in the centre and
            // 0.28, higher on the face, at either end.
            const float du = (u - cu) / 0.05f, dv = (v - 0.3f + 0.02f * du * du) / 0.018f;
            if (du * du < 1 && dv * dv < 1) return {70, 45, 25, 255};
        }
        return {0, 0, 0, 0};
    });

    morv::FaceBlendData blend;
    // These names are regions that have masks above. No ranges are added, so their count is
    // written as 0.
    blend.pairs.push_back({"nose", "mouth", "mouth", "nose"});
    blend.pairs.push_back({"eyes", "jaw", "jaw", "jaw"});
    b.out.push_back(faceBlendDataResource(blend));
    // `out` is a member, not a local of its own, so without the move the whole set would be
    // copied.
    return std::move(b.out);
}

// The short chain starts at the shape, with no node above it and no skin on the mesh. Each
// resource finds the next by name, so the names must agree.
std::vector<PackageResource> faceMeshResources(const std::string& stem, const std::string& gmdc, const MeshData& mesh) {
    Shape shape{.resourceName = stem + "_shpe", .items = {{0, stem + "_gmnd", 0}}};
    return {shapeResource(stem + "_shpe", shape), gmndResource(stem + "_gmnd", {namedKey(type::GMDC, gmdc)}),
            gmdcResource(gmdc, geometryOf(gmdc, {mesh}))};
}

std::vector<PackageResource> facePartResources(uint32_t type, uint32_t instance,
                                               std::vector<std::pair<std::string, std::string>> fields,
                                               const std::string& stem) {
    // Index 0 is the first entry of the key list returned below, whose one key is the stem's
    // shape. The list and the property set must share group and instance to be matched.
    fields.emplace_back("shapekeyidx", "0");
    PropertySetBuilder set;
    for (const auto& [key, value] : fields) set.string(key, value);
    return {{{type, kFacePartGroup, instance, 0}, set.build()},
            {{type::IDR3, kFacePartGroup, instance, 0}, writeResourceKeyList({namedKey(type::SHPE, stem + "_shpe")})}};
}

PackageResource faceBlendDataResource(const morv::FaceBlendData& data) {
    std::vector<uint8_t> out;
    // Text is stored as a 32-bit length and then the characters: "nose" is the number 4 and four
    // bytes.
    const auto text = [&](const std::string& s) {
        appendU32(out, static_cast<uint32_t>(s.size()));
        appendBytes(out, s);
    };
    // A leading zero word, the pair count and the pairs, then the range count and the ranges. The
    // order of the fields is the format, so a reader has to take them in the same sequence.
    appendU32(out, 0);
    appendU32(out, static_cast<uint32_t>(data.pairs.size()));
    for (const morv::FaceBlendPair& pair : data.pairs) {
        text(pair.first);
        text(pair.second);
        text(pair.above);
        text(pair.below);
    }
    appendU32(out, static_cast<uint32_t>(data.ranges.size()));
    for (const morv::FaceBlendRange& range : data.ranges) {
        appendU32(out, range.ageCode);
        appendU32(out, range.genderBit);
        text(range.first);
        text(range.second);
        appendF32(out, range.minimum);
        appendF32(out, range.maximum);
    }
    return {morv::kFaceBlendDataKey, std::move(out)};
}

}  // namespace qvt::test
