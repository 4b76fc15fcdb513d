/*
 * Dresses a character from its package and the game's parts, then moves it, checked from the raw
 * record up to the censor boxes. The aged data picks skeleton, skin tone and part lists; the parts
 * become models whose materials are adapted to tone and hair; attachModel maps their bone slots to
 * the body's bones. For playback, events are queued, update moves the body to a time, and
 * modelBones feeds skinBodyModel, which writes into a copy so that body.model stays at rest. A
 * missing part is a warning, while a missing record or skeleton throws FormatError.
 */
#include "scene/tavi_body.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>

#include "res/resource_index.h"
#include "res/resource_writers.h"
#include "scene/aged_data.h"
#include "scene/censor_boxes.h"
#include "scene/character_materials.h"
#include "scene/part_catalog.h"
#include "scene/part_models.h"
#include "tests/support/body_fixtures.h"
#include "tests/support/error_text.h"
#include "tests/support/package_builder.h"
#include "tests/support/scene_fixtures.h"
#include "tests/support/temp_dir.h"

namespace qvt {
namespace {

using test::Fields;
using test::namedKey;

std::vector<test::PackageResource> join(std::vector<test::PackageResource> a, std::vector<test::PackageResource> b) {
    for (auto& r : b) a.push_back(std::move(r));
    return a;
}

// List entries in the fields are indices into keys, so the order of keys is part of the input.
AgedData agedOf(const Fields& fields, const std::vector<ResourceKey>& keys) {
    DbpfPackage package = test::memoryPackage(test::agedResources(fields, keys));
    return skeletonKeyFor(package);
}

TEST(AgedData, ReadsAgeToneSkeletonAndLists) {
    const ResourceKey a{1, 2, 3, 0}, b{1, 2, 4, 0}, c{1, 2, 5, 0};
    const ResourceKey cuskel{type::CRES, 0x1C0532FA, nameInstanceId("cuskel_cres"), 0};
    // In a list code the high half is a set of categories and the low half the slot: 0x00090004 is
    // categories 8 and 1, slot 4. List 0 holds entries 1 and 9, of which 1 gives b. List 1 states
    // no size, so its second entry is not read.
    const AgedData d = agedOf({{"age", "2"}, {"gender", "1"}, {"skincolor", "00000003-0000-0000-0000-000000000000"},
                               {"skeletonkeyidx", "3"}, {"listcnt", "2"},
                               {"lk0", "0x00090004"}, {"ls0", "2"}, {"le0_0", "1"}, {"le0_1", "9"},
                               {"lk1", "0x00010004"}, {"le1_0", "0"}, {"le1_1", "2"}},
                              {a, b, c, cuskel});
    EXPECT_EQ(d.age, 2u);
    EXPECT_EQ(d.skinTone, 3);
    EXPECT_TRUE(d.skinToneSet);
    EXPECT_EQ(d.skeletonName, "cuskel");
    EXPECT_EQ(d.lists.at(0x00090004), (std::vector<ResourceKey>{b}));  // index 9 is past the keys
    EXPECT_EQ(d.lists.at(0x00010004), (std::vector<ResourceKey>{a}));  // ls1 defaults to 1
    // Both codes include category 1, and 0x00010004 is lower than 0x00090004, so a is taken over
    // b.
    EXPECT_EQ(d.outfitParts(1).at(4), a);                              // the lower code first
    EXPECT_EQ(d.ageGenderCode(true), "cu");
    EXPECT_EQ(d.ageGenderCode(false), "cf");

    // Numbers may be written in hex. Without a skeleton key the name falls back to auskel, and a
    // tone that does not parse becomes 1 with skinToneSet left false, which tells it from a tone 1
    // that was stated.
    const AgedData plain = agedOf({{"age", "0x40"}, {"skincolor", "nonsense"}}, {});
    EXPECT_EQ(plain.skeletonName, "auskel");
    EXPECT_EQ(plain.skinTone, 1);
    EXPECT_FALSE(plain.skinToneSet);
    EXPECT_EQ(plain.ageGenderCode(false), "am");
}

TEST(AgedData, CountsFromTheFileDriveNoLookupsPastTheKeys) {
    const auto started = std::chrono::steady_clock::now();
    // The counts ask for about four billion lists and entries although there is one key. The
    // fields that are present have to drive the work instead, so le0_7 counts without entries 0 to
    // 6, and list 4000000000 is found without stepping up to it.
    const AgedData d = agedOf({{"listcnt", "4294967295"}, {"ls0", "4294967295"}, {"lk0", "0x10008"}, {"le0_7", "0"},
                               {"ls4000000000", "2"}, {"lk4000000000", "0x10001"}, {"le4000000000_1", "0"}},
                              {{1, 2, 3, 0}});
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(5));
    EXPECT_EQ(d.lists.size(), 2u);
    EXPECT_EQ(d.lists.at(0x10008).size(), 1u);
}

TEST(AgedData, MissingRecordsFailWithTheFileName) {
    DbpfPackage package = test::memoryPackage({});
    EXPECT_EQ(test::errorText<FormatError>([&] { skeletonKeyFor(package); }), "memory.package: no AGED/3IDR 1");
}

TEST(AgedData, DressMapAndOverlaysFallBack) {
    AgedData d;
    const ResourceKey hair8{1, 1, 8, 0}, hair128{1, 1, 128, 0}, face1{1, 2, 1, 0}, top128{1, 4, 128, 0};
    const ResourceKey o1{1, 9, 1, 0}, o2{1, 9, 2, 0};
    d.lists = {{8u << 16 | 1, {hair8}}, {128u << 16 | 1, {hair128}}, {128u << 16 | 4, {top128}},
               {1u << 16 | 2, {face1, o1, o2}}, {8u << 16 | 2, {face1}}};
    const std::map<uint32_t, ResourceKey> dressed = d.dressMap(128);
    // Slot 1 takes category 8's hair even though 128 has its own, slot 4 takes 128's own top, and
    // the face comes from a fallback since 128 has none.
    EXPECT_EQ(dressed, (std::map<uint32_t, ResourceKey>{{1, hair8}, {2, face1}, {4, top128}}));
    // Category 8's face list has one key: the overlays come from category 1's.
    EXPECT_EQ(d.faceOverlays(128), (std::vector<ResourceKey>{o1, o2}));
    EXPECT_EQ(d.dressMap(16), d.outfitParts(1));  // nothing of its own: category 1
    EXPECT_EQ(fallbackCategory(128, 3), 128u);
}

TEST(PartModels, OverridesAndNames) {
    const ResourceKey skin{type::TXMT, 1, 1, 0}, shiny{type::TXMT, 1, 2, 0}, bare{type::TXMT, 1, 3, 0};
    const auto material = [](const ResourceKey& key, const std::string& name) {
        MaterialDefinition m;
        m.version = 8;
        m.type = "TaviSkin";
        return test::PackageResource{key, writeMaterialDefinition(m, 0, 0, name)};
    };
    MeshData mesh;
    mesh.name = "body";
    mesh.positions = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    mesh.indices = {0, 1, 2};
    std::vector<test::PackageResource> model = test::modelResources("m", {mesh}, {"orig"});
    model[0].key.instanceHigh = 0;  // found by name with instance-high 0, by the part's key only so
    test::MemoryIndex index(join(std::move(model),
                                 {material(skin, "skin_txmt"), material(shiny, "shiny_txmt"), material(bare, "_txmt"),
                                  test::taviMaterial("shiny", "TaviSkin", "x")}));
    BodyPart part;
    // Override n names a subset and an index into keys, so the three point at skin, shiny and bare
    // in turn. All three aim at the same mesh, "body".
    part.properties = {{"name", "P"},          {"resourcekeyidx", "0"},      {"numoverrides", "3"},
                       {"override0subset", "body"}, {"override0resourcekeyidx", "1"},
                       {"override1subset", "body"}, {"override1resourcekeyidx", "2"},
                       {"override2subset", "body"}, {"override2resourcekeyidx", "3"}};
    // The CRES key resolves with instance-high 0 only.
    const ResourceKey cres = namedKey(type::CRES, "m_cres");
    part.keys = {{cres.type, cres.group, cres.instance, 77}, skin, shiny, bare};
    const ObjectModel loaded = loadPartModel(*index.index, part);
    ASSERT_EQ(loaded.parts.size(), 1u);
    EXPECT_EQ(loaded.parts[0].materialName, "shiny");  // the later override of the subset; "_txmt" names nothing
    EXPECT_EQ(scenegraphResourceName(*index.index, namedKey(type::SHPE, "m_shpe")), "m_shpe");
    EXPECT_EQ(scenegraphResourceName(*index.index, {type::CRES, 5, 5, 5}), "");

    BodyPart none;
    none.properties = {{"name", "Q"}, {"resourcekeyidx", "4"}};
    EXPECT_EQ(test::errorText<FormatError>([&] { loadPartModel(*index.index, none); }), "Tavi part Q has no CRES reference");
    // Five keys bring index 4 inside the list, so the failure moves from a missing reference to a
    // resource that cannot be found.
    none.keys = {{type::CRES, 9, 9, 9}, {}, {}, {}, {}};
    EXPECT_EQ(test::errorText<FormatError>([&] { loadPartModel(*index.index, none); }), "Tavi part Q: CRES not found");

    ObjectModel hair = loaded;
    hair.materials["std"].type = "TaviStandardMaterial";
    // Hair is marked in two ways: the standard material changes its type to TaviHair, while the
    // skin material keeps its type and gets the qvtHairPart property, which renderMaterialFrom
    // turns into hairPart.
    markHairMaterials(hair);
    EXPECT_EQ(hair.materials["std"].type, "TaviHair");
    EXPECT_EQ(hair.materials["shiny"].type, "TaviSkin");
    EXPECT_EQ(hair.materials["shiny"].property("qvtHairPart"), "1");
}

TEST(CharacterMaterials, KeysAndToneSwaps) {
    EXPECT_EQ(materialKey("##0x1!AfFace_s3_txmt"), "afface_s3");
    EXPECT_EQ(materialKey("Skin_TXMT"), "skin_txmt");
    const test::MemoryIndex index({test::plainTexture("afface-s3", 1, 1, {1, 2, 3, 255}),
                                   test::plainTexture("afface-s4", 1, 1, {1, 2, 3, 255}),
                                   test::taviMaterial("afface_s4", "TaviSkin", "AFface-s4")});
    const ResourceIndex& i = *index.index;
    // The tone's texture exists, so the digit is swapped: -s3 becomes -s4. The result is in lower
    // case, whereas a name returned unchanged keeps its capitals.
    EXPECT_EQ(skinToneTextureName(i, "AFface-s3", 4), "afface-s4");
    EXPECT_EQ(skinToneTextureName(i, "AFface-s3", 0), "AFface-s3");
    EXPECT_EQ(skinToneTextureName(i, "AFface-s3", 3), "AFface-s3");
    // Two digits, or a letter after the digit, do not count as a tone ending, so these names stay
    // as they are though afface-s4 exists.
    EXPECT_EQ(skinToneTextureName(i, "afface-s02", 4), "afface-s02");
    EXPECT_EQ(skinToneTextureName(i, "afface-s2x", 4), "afface-s2x");
    EXPECT_EQ(skinToneTextureName(i, "afbody-s3", 4), "afbody-s3");
    // Neither the tone's nor its own texture: the face texture of its number.
    EXPECT_EQ(skinToneTextureName(i, "afface-s5", 2), "afface-s5");
}

TEST(CharacterMaterials, CompositeTexturesOfTheMaterial) {
    MeshData mesh;
    mesh.name = "face";
    mesh.positions = {{0, 0, 0}};
    // A count of 3 reaches baseTexture2 but not baseTexture5, and the empty baseTexture1 is
    // skipped instead of becoming a bare ending, so x_txtr alone remains.
    test::MemoryIndex index(join(test::modelResources("f", {mesh}, {"fm"}),
                                 {test::taviMaterial("fm", "TaviSkin", "", {{"numTexturesToComposite", "3"},
                                                                           {"baseTexture1", ""},
                                                                           {"baseTexture2", "x"},
                                                                           {"baseTexture5", "y"}})}));
    ObjectModel model = loadObjectModel(*index.index, "f");
    const std::map<std::string, std::string> own;
    const AgedData aged;
    BodyPart part;
    applyCharacterMaterials({&own, index.index.get(), &aged}, model, part);
    EXPECT_EQ(model.parts[0].compositeTextures, (std::vector<std::string>{"x_txtr"}));
}

// The demo's game of parts with a character package dressed in them.
class TaviBodyBuild : public ::testing::Test {
protected:
    std::filesystem::path character(const Fields& extra = {}, std::vector<test::PackageResource> own = {}) {
        return test::writePackage(dir / "Characters" / "N001_User00001.package",
                                  join(test::taviCharacterResources(extra), std::move(own)));
    }
    test::TempDir dir{"qvt-body"};
    // Members initialise in this order, so game must stay above parts, which is read from it.
    test::MemoryIndex game{test::taviPartResources()};
    std::vector<BodyPart> parts = loadBodyParts(*game.index);
};

TEST_F(TaviBodyBuild, DressesSkeletonBodyHairAndFace) {
    const TaviBody body = TaviBody::build(*game.index, parts, character(), 1);
    EXPECT_EQ(body.skeletonName, "auskel");
    EXPECT_EQ(body.model.name, "N001_User00001");
    EXPECT_TRUE(body.model.warnings.empty()) << body.model.warnings.front();
    ASSERT_EQ(body.model.parts.size(), 4u);
    // Slots in order: hair (1), face (2), body (8).
    const MeshPart& hair = body.model.parts[0];
    const MeshPart& hairline = body.model.parts[1];
    const MeshPart& trunk = body.model.parts[3];
    EXPECT_EQ(trunk.partName, "body");
    EXPECT_EQ(trunk.baseTextureOverride, "afbodynaked-nude-s1_txtr");
    EXPECT_FALSE(trunk.hair);
    EXPECT_TRUE(hair.baseTextureOverride.empty());  // its own standard material, now hair
    EXPECT_EQ(body.model.materials.at("afhair_demo").type, "TaviHair");
    // The hairline is skin that belongs to the hair: it takes the same body texture as the trunk,
    // but is flagged as hair.
    EXPECT_EQ(hairline.baseTextureOverride, "afbodynaked-nude-s1_txtr");
    EXPECT_TRUE(hairline.hair);
    EXPECT_EQ(body.model.parts[2].partName, "face");
    EXPECT_EQ(body.model.materials.at("afface_s1").property("stdMatBaseTextureName"), "afface-s1");
    EXPECT_EQ(body.partBoneMaps.size(), 4u);
    // The maps run parallel to the parts, and an entry turns a slot of that part's model into a
    // bone of the body. Slot 3 of the trunk lands on spine1.
    EXPECT_EQ(body.partBoneMaps[3][3], body.skeleton().boneIndex("spine1"));
    EXPECT_EQ(body.restXforms.size(), body.bones.size());
}

TEST_F(TaviBodyBuild, AMissingPartIsOneWarning) {
    const TaviBody body = TaviBody::build(*game.index, parts,
                                          character({{"listcnt", "4"}, {"lk3", "0x10004"}, {"le3_0", "4"}},
                                                    test::agedResources({}, {})),
                                          1);
    (void)body;
    // The AGED of the character package is the fixture's; add a fourth key for slot 4.
    const std::filesystem::path path = test::writePackage(
        dir / "x.package",
        test::agedResources({{"listcnt", "2"}, {"lk0", "0x10008"}, {"le0_0", "0"}, {"lk1", "0x10004"}, {"le1_0", "1"}},
                            {test::taviPartKey(test::kTaviBodyPart), {body_type::VXPS, 0x1, 0x3A2, 0}}));
    const TaviBody partly = TaviBody::build(*game.index, parts, path, 1);
    EXPECT_EQ(partly.model.warnings, (std::vector<std::string>{"part 0x1:0x3A2 (4) not found"}));
    EXPECT_EQ(partly.model.parts.size(), 1u);
    EXPECT_EQ(partly.model.name, "x");
}

TEST_F(TaviBodyBuild, FailsWithoutAgedOrSkeleton) {
    const std::filesystem::path empty = test::writePackage(dir / "empty.package", {});
    EXPECT_EQ(test::errorText<FormatError>([&] { TaviBody::build(*game.index, parts, empty, 1); }),
              "empty.package: no AGED/3IDR 1");
    // The record is complete and names a child skeleton that the game index does not hold. Nothing
    // can be posed without bones, so this throws where a missing part merely warns.
    const std::filesystem::path child = test::writePackage(
        dir / "child.package", test::agedResources({{"skeletonkeyidx", "0"}}, {namedKey(type::CRES, "cuskel_cres")}));
    EXPECT_EQ(test::errorText<FormatError>([&] { TaviBody::build(*game.index, parts, child, 1); }),
              "cuskel_cres not found");
}

// Two bones a unit apart on z; a vertex shared half and half, one on each bone alone, one
// with no weight, and a part carried by bone 1 without weights.
TEST(TaviBodySkinning, TwoBonePartFollowsThePose) {
    TaviBody body(Skeleton{"s", {{"a", -1, {}}, {"b", 0, {{}, {0, 0, 1}}}}});
    ObjectModel model;
    model.name = "m";
    model.skeleton = std::make_shared<const Skeleton>(Skeleton{"m", {{"b", -1, {}}, {"a", -1, {}}}});
    MeshPart skinned;
    skinned.partName = "skin";
    skinned.mesh.positions = {{1, 0, 1}, {1, 0, 1}, {1, 0, 0}, {1, 0, 1}};
    skinned.mesh.normals = {{1, 0, 0}, {1, 0, 0}, {1, 0, 0}, {1, 0, 0}};
    // Slots index the model's skeleton, in which b comes first.
    skinned.boneSlots = {{0, 1, 255, 255}, {0, 255, 255, 255}, {1, 255, 255, 255}, {255, 255, 255, 255}};
    skinned.boneWeights = {{0.5f, 0.5f, 0, 0}, {1, 0, 0, 0}, {1, 0, 0, 0}, {0, 0, 0, 0}};
    MeshPart carried;
    carried.mesh.positions = {{0, 1, 1}};
    carried.boneSlots = {{0, 255, 255, 255}};
    carried.attachBone = 0;
    model.parts = {skinned, carried};
    body.attachModel(model);
    // Body bone a is 0 and b is 1, while the model lists b first, so slot 0 goes to 1 and slot 1
    // to 0. The map goes by name; using slots as body indices would swap the bones.
    ASSERT_EQ(body.partBoneMaps[0], (std::vector<int32_t>{1, 0}));
    EXPECT_EQ(body.partAttachBones, (std::vector<int32_t>{-1, 1}));

    // Bone b turned a quarter about z at its rest place.
    const float s = std::sqrt(0.5f);
    const std::vector<Xform> posed = {{}, {{0, 0, s, s}, {0, 0, 1}}};
    ObjectModel copy = body.model;
    // Skinning takes out the bone's rest and then applies the pose: (1, 0, 1) is (1, 0, 0) from b,
    // turns to (0, 1, 0) and lands at (0, 1, 1).
    skinBodyModel(body, posed, copy);
    const auto near = [](simd_float3 a, simd_float3 b) {
        return std::abs(a.x - b.x) < 1e-5f && std::abs(a.y - b.y) < 1e-5f && std::abs(a.z - b.z) < 1e-5f;
    };
    const std::vector<simd_float3>& p = copy.parts[0].mesh.positions;
    EXPECT_TRUE(near(p[0], {0.5f, 0.5f, 1})) << p[0].x << " " << p[0].y;
    EXPECT_TRUE(near(p[1], {0, 1, 1}));
    EXPECT_TRUE(near(p[2], {1, 0, 0}));
    EXPECT_TRUE(near(p[3], {1, 0, 1}));  // no weight: at rest
    EXPECT_TRUE(near(copy.parts[0].mesh.normals[1], {0, 1, 0}));
    // The blended normal (0.5, 0.5, 0) is too short and is brought back to unit length, which
    // gives s in x and y.
    EXPECT_TRUE(near(copy.parts[0].mesh.normals[0], {s, s, 0}));
    EXPECT_TRUE(near(copy.parts[1].mesh.positions[0], {-1, 0, 1}));

    // The same model posed by local transforms of its own skeleton.
    const ObjectModel instance = instantiateModel(model, std::vector<Xform>{{{0, 0, s, s}, {}}, {}});
    EXPECT_TRUE(near(instance.parts[0].mesh.positions[1], {0, 1, 1}));
    EXPECT_TRUE(near(instance.parts[0].mesh.positions[2], {1, 0, 0}));
}

TEST(Animator, CrossfadesAndEndsTracks) {
    const Skeleton skeleton{"s", {{"a", -1, {}}}};
    const auto clip = [](float x) {
        auto a = std::make_shared<Animation>();
        a->length = 1000;
        // A single key holds the same x at any time, so the values below show the blend weights
        // alone.
        a->channels = {{"a", {Curve{{{0, x}}}}}};
        return std::shared_ptr<const Animation>(a);
    };
    Animator animator;
    TrackRequest base;
    base.fade = 1;
    animator.start(0, clip(1), base);
    EXPECT_FLOAT_EQ(animator.pose(skeleton, 0.5)[0].translation.x, 0.5f);  // fading in over rest
    animator.start(1, clip(3), base);
    EXPECT_FLOAT_EQ(animator.pose(skeleton, 1.5)[0].translation.x, 2.0f);  // halfway between the two
    TrackRequest over;
    over.track = 5;
    animator.start(2, clip(10), over);
    EXPECT_FLOAT_EQ(animator.pose(skeleton, 2)[0].translation.x, 10.0f);  // the higher track wins
    animator.end(2, 5, 0.5f);
    // Halfway through the 0.5 second fade: half of 10 and half of the 3 beneath.
    EXPECT_FLOAT_EQ(animator.pose(skeleton, 2.25)[0].translation.x, 6.5f);
    // By now the first clip is fully covered and the ended one faded out, so one of the three
    // clips is left, at its full 3.
    animator.prune(3);
    EXPECT_EQ(animator.clipCount(), 1u);
    EXPECT_FLOAT_EQ(animator.pose(skeleton, 3)[0].translation.x, 3.0f);
}

// A rebase carries the root where it was, then eases it to the new place; a snap drops it.
TEST(Animator, ARebaseCarriesTheRootOverAndEasesBack) {
    const Skeleton skeleton{"s", {{"root", -1, {}}, {"hand", 0, {{}, {0, 1, 0}}}}};
    Animator animator;
    animator.rebase({{}, {2, 0, 0}}, 10, false);
    EXPECT_FLOAT_EQ(animator.pose(skeleton, 10)[0].translation.x, 2);
    EXPECT_FLOAT_EQ(animator.pose(skeleton, 10)[1].translation.y, 1) << "the root alone";
    EXPECT_FLOAT_EQ(animator.pose(skeleton, 10 + Animator::kRebaseSeconds / 2)[0].translation.x, 1);
    EXPECT_FLOAT_EQ(animator.pose(skeleton, 10 + Animator::kRebaseSeconds)[0].translation.x, 0);
    animator.rebase({{}, {2, 0, 0}}, 20, false);
    animator.rebase({{}, {1, 0, 0}}, 20, false);
    EXPECT_FLOAT_EQ(animator.pose(skeleton, 20)[0].translation.x, 3) << "rebases add up";
    animator.rebase({{}, {5, 0, 0}}, 20, true);
    EXPECT_FLOAT_EQ(animator.pose(skeleton, 20)[0].translation.x, 0);
    EXPECT_EQ(animator.rebaseCount(), 4);
}

TEST_F(TaviBodyBuild, IdleMovesTheCopyAndCensorBoxesFollow) {
    TaviBody body = TaviBody::build(*game.index, parts, character(), 1);
    // The place shows up in worldBones and has no part in the model-space bones used for skinning.
    body.x = 5;
    body.queueTimedEvent(0, body.animation(*game.index, test::kAdultIdle), TrackRequest{.loop = true});
    // update has to run before modelBones, which gives the bones of the last updated time. At 0
    // the idle clip matches the rest, so the skinned copy equals body.model exactly.
    body.update(0);
    ObjectModel atRest = body.model;
    skinBodyModel(body, body.modelBones(), atRest);
    body.update(1);
    ObjectModel posed = body.model;
    skinBodyModel(body, body.modelBones(), posed);
    EXPECT_EQ(atRest.parts[0].mesh.positions, body.model.parts[0].mesh.positions);
    EXPECT_NE(posed.parts[0].mesh.positions, body.model.parts[0].mesh.positions);
    EXPECT_FLOAT_EQ(body.worldBones[0].translation.x, 5.0f);
    ASSERT_TRUE(body.boneTransformAt("head", 1));
    EXPECT_FALSE(body.boneTransformAt("tail", 1));

    EXPECT_TRUE(censorBoxes(body, posed, 0, true).empty());
    const std::vector<Box3> all = censorBoxes(body, posed, 0x80, true);
    ASSERT_EQ(all.size(), 1u);
    EXPECT_LT(all[0].min[2], 0.2f);  // the feet
    EXPECT_GT(all[0].max[2], 1.6f);  // the head, without the hair above it
    EXPECT_LT(all[0].max[2], 1.85f);
    EXPECT_TRUE(censorBoxes(body, posed, censor::Chest, false).empty());
    EXPECT_EQ(censorBoxes(body, posed, censor::Chest, true).size(), 1u);
    // The seven low bits together give six boxes, so boxes and bits do not pair off one to one.
    EXPECT_EQ(censorBoxes(body, posed, 0x7F, true).size(), 6u);
}

TEST(CensorBoxes, DominantSlotsHairAndScaling) {
    TaviBody body(Skeleton{"s", {{"pelvis", -1, {}}, {"head", -1, {}}}});
    ObjectModel model;
    model.skeleton = std::make_shared<const Skeleton>(Skeleton{"m", {{"pelvis", -1, {}}, {"head", -1, {}}}});
    MeshPart trunk;
    trunk.partName = "body";
    // Vertex 1 weighs most on its third slot, which is the pelvis; vertex 2 has weight but no bone
    // and is left out, or the box would reach x = 5; vertex 3 is a tie.
    trunk.mesh.positions = {{-0.1f, 0, 0}, {0.1f, 0, 1}, {5, 5, 5}, {0, 0, 9}};
    trunk.boneSlots = {{0, 255, 255, 255}, {255, 1, 0, 255}, {255, 255, 255, 255}, {0, 1, 255, 255}};
    trunk.boneWeights = {{1, 0, 0, 0}, {0, 0.2f, 0.8f, 0}, {1, 0, 0, 0}, {0.5f, 0.5f, 0, 0}};
    MeshPart hair = trunk;
    hair.partName = "Hair_long";
    // These far corners would stretch the pelvis box to 9 in x if hair counted. Its name alone
    // marks it here, as the test sets no hair flag.
    hair.mesh.positions = {{-9, -9, -9}, {9, 9, 9}, {9, 9, 9}, {9, 9, 9}};
    model.parts = {trunk, hair};
    body.attachModel(model);
    const Box3 pelvis = boneBounds(body, body.model, "pelvis");
    EXPECT_FLOAT_EQ(pelvis.min[0], -0.1f);
    EXPECT_FLOAT_EQ(pelvis.max[0], 0.1f);
    EXPECT_FLOAT_EQ(pelvis.max[2], 9.0f);  // equal weights keep the earlier slot
    EXPECT_TRUE(boneBounds(body, body.model, "spine1").empty());
    const std::vector<Box3> male = censorBoxes(body, body.model, censor::Pelvis, false);
    ASSERT_EQ(male.size(), 1u);
    // The bounds are 0.2 wide, from -0.1 to 0.1; the censor box is widened to 0.32 round the same
    // centre.
    EXPECT_NEAR(male[0].max[0] - male[0].min[0], 0.32f, 1e-6f);
    EXPECT_NEAR(male[0].min[0] + male[0].max[0], 0.0f, 1e-6f);
}

}  // namespace
}  // namespace qvt
