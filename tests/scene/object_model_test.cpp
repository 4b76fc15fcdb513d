/*
 * Checks how loadObjectModel puts a model together by following names and links from CRES to SHPE
 * to GMND to GMDC, then adding materials and bones. Each check builds a small package in memory
 * and loads models from it by name. A broken step in the geometry chain throws an error that
 * spells out the path to it, while a missing or broken material only leaves a warning. The last
 * check covers which parts are kept out of the bounds.
 */
#include "scene/object_model.h"

#include <gtest/gtest.h>

#include "res/resource_writers.h"
#include "tests/support/error_text.h"
#include "tests/support/scene_fixtures.h"

namespace qvt {
namespace {

using test::namedKey;

// One triangle, moved along x so that the parts can be told apart by their positions.
MeshData mesh(std::string name, float x) {
    MeshData m;
    m.name = std::move(name);
    m.positions = {{x, 0, 0}, {x + 1, 0, 0}, {x, 1, 0}};
    m.uvs = {{0, 0}, {1, 0}, {0, 1}};
    m.indices = {0, 1, 2};
    return m;
}

// The texture name is what identifies a material once it is loaded.
MaterialDefinition material(std::string texture) {
    MaterialDefinition m;
    m.version = 9;
    m.type = "StandardMaterial";
    m.properties = {{"stdMatBaseTextureName", std::move(texture)}};
    return m;
}

// The second number is the parent's index, -1 for a root. seat_bone is bone 1 and sits half a unit
// above root.
const std::vector<test::BoneSpec> kBones{{"root", -1, {}}, {"seat_bone", 0, {{}, {0, 0, 0.5f}}}};

// "chair": subsets seat (skinned to both bones), back (carried by seat_bone), legs,
// groundshadow; materials chair_wood (present), chair_metal (missing) and chair_bad
// (broken); "chair_gold" only as an override.
std::vector<test::PackageResource> chairResources() {
    std::vector<test::PackageResource> resources =
        test::modelResources("chair", {mesh("seat", 0), mesh("back", 2), mesh("legs", 4), mesh("groundshadow", 6)},
                             {"chair_wood", "chair_wood", "chair_metal", "chair_bad"}, kBones);
    // The same meshes again, this time as a container that bone channels can be added to before it
    // goes into the package.
    GeometryDataContainer g = test::geometryOf("chair_gmdc", {mesh("seat", 0), mesh("back", 2), mesh("legs", 4), mesh("groundshadow", 6)});
    auto addElement = [&](size_t link, uint32_t identifier, uint32_t format, std::vector<float> data) {
        // The index is taken before the element is appended, so the link names the element pushed
        // next.
        g.links[link].elements.push_back(static_cast<uint32_t>(g.elements.size()));
        g.elements.push_back({identifier, format, std::move(data), 0});
    };
    // Seat: vertex 0 on root and seat_bone, vertex 1 on bone 7 (not in the skeleton) and
    // four slots, vertex 2 without slot data.
    addElement(0, element::boneSlots, 4, {packBytes({0, 1, 255, 255}), packBytes({7, 0, 1, 0})});
    // Format 2 stores three weights for a vertex and leaves the fourth to the loader. These six
    // floats cover vertices 0 and 1.
    addElement(0, element::boneWeights, 2, {0.25f, 0.75f, 0, 0.5f, 0.25f, 0.125f});
    // Slots for a single vertex and no weights at all, which makes this part carried, not skinned.
    addElement(1, element::boneSlots, 4, {packBytes({1, 255, 255, 255})});
    // This relies on the order in which modelResources returns its list: the container has to
    // stand at index 3.
    resources[3] = test::gmdcResource("chair_gmdc", g);
    resources.push_back(test::materialResource("chair_wood", material("wood")));
    resources.push_back(test::materialResource("chair_gold", material("gold")));
    // Three bytes are too few for the first four-byte read, hence the warning's offset 0.
    resources.push_back({namedKey(type::TXMT, "chair_bad_txmt"), {1, 2, 3}});
    return resources;
}

TEST(ObjectModel, LoadsPartsMaterialsBonesAndWarnings) {
    const test::MemoryIndex memory(chairResources());
    // The override goes by subset name. With it nothing asks for chair_metal, so its absence
    // brings no warning.
    const ObjectModel model = loadObjectModel(*memory.index, "chair", {{"legs", "chair_gold"}});

    EXPECT_EQ(model.name, "chair");
    ASSERT_EQ(model.parts.size(), 4u);
    const char* names[][2] = {{"seat", "chair_wood"}, {"back", "chair_wood"}, {"legs", "chair_gold"}, {"groundshadow", "chair_bad"}};
    for (size_t i = 0; i < 4; ++i) {
        const ObjectModel::Part& part = model.parts[i];
        EXPECT_EQ(part.partName, names[i][0]);
        EXPECT_EQ(part.subsetName, names[i][0]);
        EXPECT_EQ(part.materialName, names[i][1]);
        EXPECT_EQ(part.mesh.name, names[i][0]);
        // The part at index i was built with x = 2 * i, so this also checks that parts keep the
        // order of the groups.
        EXPECT_EQ(part.mesh.positions, mesh("", 2.0f * static_cast<float>(i)).positions);
        EXPECT_EQ(part.mesh.indices, (std::vector<uint32_t>{0, 1, 2}));
        EXPECT_EQ(part.maskIndex, -1);
        EXPECT_FALSE(part.skip);
    }
    // Two parts share chair_wood, which is held once. chair_bad has no entry, though its part
    // keeps the name, so a lookup by a part's material name can miss.
    EXPECT_EQ(model.materials.size(), 2u);
    EXPECT_EQ(model.materials.at("chair_wood").property("stdMatBaseTextureName"), "wood");
    EXPECT_EQ(model.materials.at("chair_gold").property("stdMatBaseTextureName"), "gold");
    EXPECT_EQ(model.warnings, (std::vector<std::string>{"chair_bad_txmt: RCOL: read past end at offset 0"}));

    ASSERT_NE(model.skeleton, nullptr);
    EXPECT_EQ(model.skeleton->name, "chair_cres");
    EXPECT_EQ(model.skeleton->boneIndex("seat_bone"), 1);

    const ObjectModel::Part& seat = model.parts[0];
    using Slots = std::vector<std::array<uint8_t, 4>>;
    using Weights = std::vector<std::array<float, 4>>;
    // Bone 7 is outside the two-bone skeleton and becomes 255, the mark of an unused slot. Vertex
    // 2 had no data, so its four slots are unused.
    EXPECT_EQ(seat.boneSlots, (Slots{{0, 1, 255, 255}, {255, 0, 1, 0}, {255, 255, 255, 255}}));
    // The fourth weight is what the other three leave of 1: 1 - (0.5 + 0.25 + 0.125) = 0.125 for
    // vertex 1, and 0 for vertex 0. A vertex without data gets four zeros, not a share for some
    // bone.
    EXPECT_EQ(seat.boneWeights, (Weights{{0.25f, 0.75f, 0, 0}, {0.5f, 0.25f, 0.125f, 0.125f}, {0, 0, 0, 0}}));
    EXPECT_EQ(seat.attachBone, -1);
    const ObjectModel::Part& back = model.parts[1];
    EXPECT_EQ(back.boneSlots, (Slots{{1, 255, 255, 255}, {255, 255, 255, 255}, {255, 255, 255, 255}}));
    EXPECT_TRUE(back.boneWeights.empty());
    // Without weights, and with bone 1 the only one named, the whole part hangs on that bone.
    EXPECT_EQ(back.attachBone, 1);
    EXPECT_TRUE(model.parts[2].boneSlots.empty());
    EXPECT_EQ(model.parts[2].attachBone, -1);

    // Without the override the legs keep their shape's material, which is missing.
    const ObjectModel plain = loadObjectModel(*memory.index, "chair_cres");
    EXPECT_EQ(plain.parts[2].materialName, "chair_metal");
    // Warnings follow the order of the parts: legs come before groundshadow.
    EXPECT_EQ(plain.warnings, (std::vector<std::string>{"chair_metal_txmt: not found", "chair_bad_txmt: RCOL: read past end at offset 0"}));
    const ObjectModel copy = plain;
    EXPECT_EQ(copy.parts, plain.parts);
    // A copied model shares the skeleton with its source; the pointers themselves are equal.
    EXPECT_EQ(copy.skeleton, plain.skeleton);
}

TEST(ObjectModel, ShapeItemsByLevelNameAndLink) {
    // "lamp"'s shape: a named level-0 item, a level-1 item (left out) and an unnamed
    // level-0 item by link. "single"'s only item has level 3 and is taken.
    const Shape lamp{.resourceName = "lamp_shpe", .items = {{0, "lamp_a_gmnd", 0}, {1, "lamp_b_gmnd", 0}, {0, "", 1}}, .parts = {}};
    // Level 0 is preferred but not required, so a shape with no such item still gives a part.
    const Shape single{.resourceName = "single_shpe", .items = {{3, "lamp_b_gmnd", 0}}, .parts = {}};
    const test::MemoryIndex memory({
        test::cresResource("lamp_cres", {namedKey(type::TXMT, "x"), namedKey(type::SHPE, "lamp_shpe")}),
        test::cresResource("single_cres", {namedKey(type::SHPE, "single_shpe")}),
        test::shapeResource("lamp_shpe", lamp, {namedKey(type::GMND, "lamp_b_gmnd"), namedKey(type::GMND, "lamp_c_gmnd")}),
        test::shapeResource("single_shpe", single),
        // The link to lamp_c's GMDC carries an instance-high the package does not: it
        // resolves without it. The GMND's first link names no GMDC that is there.
        test::gmndResource("lamp_a_gmnd", {namedKey(type::GMDC, "lamp_a_gmdc")}),
        test::gmndResource("lamp_b_gmnd", {namedKey(type::GMDC, "lamp_b_gmdc")}),
        test::gmndResource("lamp_c_gmnd", {namedKey(type::GMDC, "nowhere_gmdc"), {type::GMDC, 0x1C0532FA, nameInstanceId("lamp_c_gmdc"), 5}}),
        test::gmdcResource("lamp_a_gmdc", test::geometryOf("a", {mesh("a", 0)})),
        test::gmdcResource("lamp_b_gmdc", test::geometryOf("b", {mesh("b", 0)})),
        {{type::GMDC, 0x1C0532FA, nameInstanceId("lamp_c_gmdc"), 0},
         test::gmdcResource("lamp_c_gmdc", test::geometryOf("c", {mesh("c", 0)})).bytes},
    });
    std::vector<std::string> subsets;
    // The loop binds to a member of the temporary model, which keeps the whole model alive until
    // the loop ends.
    for (const ObjectModel::Part& part : loadObjectModel(*memory.index, "lamp").parts) subsets.push_back(part.subsetName);
    EXPECT_EQ(subsets, (std::vector<std::string>{"a", "c"}));
    EXPECT_EQ(loadObjectModel(*memory.index, "single").parts.at(0).subsetName, "b");
    // A CRES without bones gives no skeleton at all, not an empty one.
    EXPECT_EQ(loadObjectModel(*memory.index, "single").skeleton, nullptr);
}

TEST(ObjectModel, ASkeletonOnlyModelAndALocalName) {
    const test::MemoryIndex memory({
        test::cresResource("rig_cres", {}, kBones),
        {{type::CRES, 0xFFFFFFFF, nameInstanceId("local_cres"), nameInstanceHighId("local_cres")},
         test::cresResource("local_cres", {}, {{"only", -1, {}}}).bytes},
    });
    // No shape links means no parts, and that is not an error: a model may be bones alone.
    const ObjectModel rig = loadObjectModel(*memory.index, "rig");
    EXPECT_TRUE(rig.parts.empty());
    ASSERT_NE(rig.skeleton, nullptr);
    EXPECT_EQ(rig.skeleton->bones.size(), 2u);
    // The number before the exclamation mark is the group, and the rest is the name, to which
    // _cres is added for the lookup.
    EXPECT_EQ(loadObjectModel(*memory.index, "#0xFFFFFFFF!local").skeleton->bones.at(0).name, "only");
}

TEST(ObjectModel, MissingOrBrokenPiecesThrow) {
    GeometryDataContainer badFaces = test::geometryOf("g", {mesh("m", 0)});
    // The one triangle is left with two of its three indices.
    badFaces.groups[0].faces.pop_back();
    const Shape named{.resourceName = "s", .items = {{0, "gone_gmnd", 0}}, .parts = {}};
    // The shape resource is built without links of its own, so number 4 leads nowhere.
    const Shape linked{.resourceName = "s", .items = {{0, "", 4}}, .parts = {}};
    const Shape toBad{.resourceName = "s", .items = {{0, "bad_gmnd", 0}}, .parts = {}};
    const Shape toEmpty{.resourceName = "s", .items = {{0, "empty_gmnd", 0}}, .parts = {}};
    const Shape toBlockless{.resourceName = "s", .items = {{0, "blockless_gmnd", 0}}, .parts = {}};
    // One package serves all the cases. Each model has its own names and stops at a different step
    // of the chain, with everything before that step in order.
    const test::MemoryIndex memory({
        test::cresResource("noshape_cres", {namedKey(type::SHPE, "gone_shpe")}),
        test::cresResource("shapeless_cres", {namedKey(type::SHPE, "shapeless_shpe")}),
        {namedKey(type::SHPE, "shapeless_shpe"), test::rcolBytes({}, {})},
        test::cresResource("named_cres", {namedKey(type::SHPE, "named_shpe")}),
        test::shapeResource("named_shpe", named),
        test::cresResource("linked_cres", {namedKey(type::SHPE, "linked_shpe")}),
        test::shapeResource("linked_shpe", linked),
        test::cresResource("bad_cres", {namedKey(type::SHPE, "bad_shpe")}),
        test::shapeResource("bad_shpe", toBad),
        test::gmndResource("bad_gmnd", {namedKey(type::GMDC, "bad_gmdc")}),
        test::gmdcResource("bad_gmdc", badFaces),
        test::cresResource("empty_cres", {namedKey(type::SHPE, "empty_shpe")}),
        test::shapeResource("empty_shpe", toEmpty),
        test::gmndResource("empty_gmnd", {namedKey(type::GMDC, "gone_gmdc")}),
        test::cresResource("blockless_cres", {namedKey(type::SHPE, "blockless_shpe")}),
        test::shapeResource("blockless_shpe", toBlockless),
        test::gmndResource("blockless_gmnd", {namedKey(type::GMDC, "blockless_gmdc")}),
        {namedKey(type::GMDC, "blockless_gmdc"), test::rcolBytes({}, {})},
        {namedKey(type::CRES, "cut_cres"), {1, 0, 0xFF, 0xFF}},
    });
    // The texts grow with the depth reached: first the CRES, then the SHPE link, then the item,
    // then what went wrong there. A change to any of these prefixes shows here.
    const struct {
        const char* model;
        std::string error;
    } cases[] = {
        {"absent", "CRES: absent_cres not found"},
        {"cut", "cut_cres: RCOL: read past end at offset 4"},
        {"noshape", "noshape_cres: SHPE link 0 not found"},
        {"shapeless", "shapeless_cres: SHPE link 0: no cShape"},
        {"named", "named_cres: SHPE link 0 item 0: GMND gone_gmnd not found"},
        {"linked", "linked_cres: SHPE link 0 item 0: GMND link 4 not found"},
        {"empty", "empty_cres: SHPE link 0 item 0: GMND without a GMDC that resolves"},
        {"blockless", "blockless_cres: SHPE link 0 item 0: GMDC: no cGeometryDataContainer"},
        {"bad", "bad_cres: SHPE link 0 item 0: cGeometryDataContainer: group 0 has 2 face indices, not a multiple of 3"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(test::errorText<FormatError>([&] { loadObjectModel(*memory.index, c.model); }), c.error) << c.model;
    }
}

// The index tells the kinds of shadow part apart, -1 meaning none. As 0 is a real index, the test
// for a shadow has to be >= 0.
TEST(ObjectModel, SkippedAndShadowPartsAreLeftOutOfTheBounds) {
    const struct {
        const char* name;
        int shadow;
    } parts[] = {{"groundshadow", 0}, {"WallShadow", 1},     {"northwallshadow", 2}, {"southwallshadow", 3},
                 {"eastwallshadow", 4}, {"westwallshadow", 5}, {"shadow", -1},        {"seat", -1}};
    for (const auto& p : parts) {
        ObjectModel::Part part;
        part.partName = p.name;
        // Case does not matter, but the whole name does: "shadow" alone is an ordinary part.
        EXPECT_EQ(shadowPartIndex(p.name), p.shadow) << p.name;
        EXPECT_EQ(excludedFromBounds(part), p.shadow >= 0) << p.name;
        // With skip set the name no longer counts, so even the seat is left out.
        part.skip = true;
        EXPECT_TRUE(excludedFromBounds(part));
    }
}

}  // namespace
}  // namespace qvt
