// A Tavi read back from a package: its age data, the parts its lists name, its face
// overlays, face data and names.
#include <gtest/gtest.h>

#include "res/resource_writers.h"
#include "res/warn_once.h"
#include "scene/appearance.h"
#include "scene/character_reading.h"
#include "scene/lxnr.h"
#include "scene/shape.h"
#include "tests/support/body_fixtures.h"
#include "tests/support/error_text.h"
#include "tests/support/face_fixtures.h"
#include "tests/support/scene_fixtures.h"

namespace qvt::morv {
namespace {

constexpr uint32_t G = kCharacterGroup;
// Resource types that catalogue() gives its overlay parts; they decide whether a part counts as a
// mesh overlay or a texture overlay.
constexpr uint32_t kMeshOverlays = 0x0C1FE246, kTextureOverlays = 0x2C1FD8A1;
// The four families are spelled in lower case, the form in which results are expected. Some tests
// feed them in upper case to show that the reader folds the case.
constexpr const char* kGlasses = "0de0fa00-5555-4a00-8000-000000000001";
constexpr const char* kHat = "0de0fa00-5555-4a00-8000-000000000002";
constexpr const char* kBrows = "0de0fa00-5555-4a00-8000-000000000003";
constexpr const char* kMole = "0de0fa00-5555-4a00-8000-000000000004";

// The catalogue: the body parts of the fixtures; mesh overlays glasses (one of its TXMT
// keys) and a hat (two keys, both of material "felt"); texture overlays brows and a mole.
PartCatalog catalogue() {
    std::vector<test::PackageResource> game = test::taviPartResources(8);
    const auto part = [&](uint32_t type, uint32_t instance, test::Fields fields, std::vector<ResourceKey> keys) {
        for (test::PackageResource& r : test::bodyPartResources(test::kFacePartGroup, instance, fields, keys)) {
            // Just the resource of this type is turned into an overlay; whatever else the helper
            // returns for the part keeps its own type.
            if (r.key.type == 0xEBCF3E27) r.key.type = type;
            game.push_back(std::move(r));
        }
    };
    part(kMeshOverlays, 1, {{"name", "glasses"}, {"family", kGlasses}}, {{type::TXMT, 1, nameInstanceId("lens_txmt"), 0}});
    // The hat lists this key twice on purpose, since the number of materials counts in matching.
    // The instance is hashed from "felt_txmt", whereas the shapes in the tests say just "felt".
    const ResourceKey felt{type::TXMT, 1, nameInstanceId("felt_txmt"), 0};
    part(kMeshOverlays, 2, {{"name", "hat"}, {"family", kHat}}, {felt, felt});
    part(kTextureOverlays, 3, {{"name", "brows"}, {"family", kBrows}, {"subtype", "1"}}, {});
    part(kTextureOverlays, 4, {{"name", "mole"}, {"family", kMole}}, {});
    // The index ends with this function and the catalogue lives on, so the catalogue must not
    // depend on it after loading.
    const test::MemoryIndex index(game);
    return loadPartCatalog(*index.index);
}

// The key list shares group and instance with the AGED resource, and the "le" values in the fields
// are positions in it. Without keys there is no IDR3 resource at all, rather than an empty one.
std::vector<test::PackageResource> aged(const test::Fields& fields, const std::vector<ResourceKey>& keys = {}) {
    std::vector<test::PackageResource> out = {{{kAgedType, G, 1, 0}, writePropertySetXml(PropertySet(fields.begin(), fields.end()))}};
    if (!keys.empty()) out.push_back({{type::IDR3, G, 1, 0}, writeResourceKeyList(keys)});
    return out;
}

// Materials made here differ in instance and properties alone. The properties carry the overlay
// count and names that the reader collects.
test::PackageResource faceMaterial(uint32_t instance, const test::Fields& properties) {
    MaterialDefinition material;
    material.version = 8;
    material.type = "TaviSkin";
    material.properties.assign(properties.begin(), properties.end());
    return {{type::TXMT, G, instance, 0}, writeMaterialDefinition(material, 0, 0, "face_txmt")};
}

class CharacterReading : public ::testing::Test {
protected:
    // Some tests compare what is written to stderr, so the memory of messages already reported is
    // cleared before each test; otherwise the outcome could depend on which tests ran earlier.
    void SetUp() override { resetReportOnceForTesting(); }
    Character read(const std::vector<test::PackageResource>& resources) {
        // The package lives only as long as this call, so the Character returned has to hold its
        // own data.
        DbpfPackage package = test::memoryPackage(resources);
        return readCharacter(package, G, catalog, 1);
    }
    PartCatalog catalog = catalogue();
};

// An AGED resource with no properties is enough for a character with default values. Key list,
// face data, materials and names may all be absent; without AGED itself the reading fails with a
// FormatError.
TEST_F(CharacterReading, AnEmptyAgedSetGivesANewCharacter) {
    const Character tavi = read(aged({}));
    EXPECT_EQ(tavi.age, 8u);
    EXPECT_EQ(tavi.gender, 1u);
    EXPECT_EQ(tavi.skinToneId, 1u);
    EXPECT_EQ(tavi.hairToneId, 2u);
    EXPECT_EQ(tavi.fitness, 0u);
    EXPECT_TRUE(tavi.eyeColor.empty() && tavi.outfits.empty() && tavi.skinOverlays.empty());
    EXPECT_FALSE(tavi.face.faceStructure);
    EXPECT_TRUE(tavi.firstName.empty() && tavi.familyName.empty() && tavi.description.empty());
    EXPECT_EQ(test::errorText<FormatError>([&] { read({}); }), "no AGED");
}

// A skin text is either a small number in GUID form or a GUID of its own. Numbers become a tone
// and leave the text empty, with 9 brought down to 4. Other GUIDs keep their text in lower case
// beside the tone they are given, 5 or 1 in these rows.
TEST_F(CharacterReading, SkinAndHairTexts) {
    const struct {
        const char* skin;
        uint32_t tone;
        const char* text;
    } skins[] = {{"00000003-0000-0000-0000-000000000000", 3, ""},
                 {"00000009-0000-0000-0000-000000000000", 4, ""},
                 {"6BAF064A-85AD-4E37-8D81-A987E9F8DA46", 5, "6baf064a-85ad-4e37-8d81-a987e9f8da46"},
                 {"0DE0FA00-0000-4A00-8000-000000000001", 1, "0de0fa00-0000-4a00-8000-000000000001"},
                 {"00000000-0000-0000-0000-000000000000", 1, "00000000-0000-0000-0000-000000000000"}};
    for (const auto& s : skins) {
        const Character tavi = read(aged({{"skincolor", s.skin}}));
        EXPECT_EQ(tavi.skinToneId, s.tone) << s.skin;
        EXPECT_EQ(tavi.skinToneText, s.text) << s.skin;
    }
    // Hair follows its own mapping: 7 gives tone 5, 3 stays 3, and a text that is no GUID falls
    // back to 2, the value of a new character.
    EXPECT_EQ(read(aged({{"haircolor", "00000007-0000-0000-0000-000000000000"}})).hairToneId, 5u);
    EXPECT_EQ(read(aged({{"haircolor", "00000003-0000-0000-0000-000000000000"}})).hairToneId, 3u);
    EXPECT_EQ(read(aged({{"haircolor", "brown"}})).hairToneId, 2u);
    // Numbers may be written in hexadecimal: "0x10" is read as 16. The eye colour is lowered like
    // the other texts.
    const Character tavi = read(aged({{"age", "0x10"}, {"gender", "2"}, {"fitness", "2"}, {"eyecolor", "Green-EYES"}}));
    EXPECT_EQ(tavi.age, 16u);
    EXPECT_EQ(tavi.gender, 2u);
    EXPECT_EQ(tavi.fitness, 2u);
    EXPECT_EQ(tavi.eyeColor, "green-eyes");
}

TEST_F(CharacterReading, OutfitListsNameTheCataloguePartsOfEachCategory) {
    // The body's key is listed below with 99 as its last field, and the part is still found by
    // type, group and instance.
    const ResourceKey body = test::taviPartKey(test::kTaviBodyPart), hair = test::taviPartKey(test::kTaviHairPart);
    // The high half of each "lk" value holds category bits and the low half the part type; "le"
    // gives the position in the key list. 0x00030004 has bits 1 and 2, so the body goes under type
    // 4 in both categories. 0x10010001 puts the hair under type 1 in category 1, and its bit
    // 0x1000 adds nothing. Position 7 in a list of two keys is skipped without an error.
    const Character tavi = read(aged({{"listcnt", "4"},
                                      {"lk0", std::to_string(0x00030004)},
                                      {"le0_0", "0"},
                                      {"lk1", std::to_string(0x10010001)},  // bit 0x1000 is past the categories
                                      {"le1_0", "1"},
                                      {"lk2", std::to_string(0x00010008)},
                                      {"le2_0", "7"},  // outside the key list
                                      {"lk3", std::to_string(0x00000008)},
                                      {"le3_0", "0"}},  // no category
                                     {{body.type, body.group, body.instance, 99}, hair}));
    EXPECT_EQ(tavi.outfits, (std::map<uint32_t, Outfit>{{1, {{4, "afbody_demo"}, {1, "afhair_demo"}}}, {2, {{4, "afbody_demo"}}}}));
}

// Lists whose low half is 2 are skin lists. The first entry of each is passed over, so the second
// list, with a single entry, adds nothing. In the first list, positions 1 and 2 lead to the
// overlays of instances 2 and 3, and the repeated position 1 does not name the glasses twice.
TEST_F(CharacterReading, TheSkinListNamesTheMeshOverlaysAfterItsFirstEntry) {
    std::vector<test::PackageResource> r = aged({{"listcnt", "2"},
                                                 {"lk0", std::to_string(0x00010002)},
                                                 {"ls0", "3"},
                                                 {"le0_0", "0"},
                                                 {"le0_1", "1"},
                                                 {"le0_2", "2"},
                                                 {"le0_3", "1"},
                                                 {"lk1", std::to_string(0x00010002)},
                                                 {"ls1", "1"},
                                                 {"le1_0", "1"}},
                                                {{type::VXPS, G, 9, 0}, {type::VXPS, G, 2, 0}, {type::VXPS, G, 3, 0}});
    // This family is known to the catalogue apart from its case, so no key list or shape has to be
    // supplied for the overlay.
    r.push_back({{type::VXPS, G, 2, 0}, writePropertySetXml(PropertySet{{"family", "0DE0FA00-5555-4A00-8000-000000000001"}})});
    // An overlay of an unknown family is recognised by its shape's materials: the hat's.
    r.push_back({{type::VXPS, G, 3, 0}, writePropertySetXml(PropertySet{{"family", "made-in-creation"}})});
    // Start of the chain from overlay to materials: the key list names a CRES, that refers to a
    // SHPE, and the shape's parts name the materials.
    r.push_back({{type::IDR3, G, 3, 0}, writeResourceKeyList({{type::CRES, G, 30, 0}})});
    // The link gives group 5 while the shape below is stored in group 77, so the lookup has to
    // work without the group agreeing.
    r.push_back({{type::CRES, G, 30, 0}, test::rcolBytes({{type::SHPE, 5, 31, 0}}, {})});
    r.push_back({{type::SHPE, 77, 31, 0}, test::rcolBytes({}, {{"cShape", kShapeTypeId,
                                                               writeShapeBlock({.items = {}, .parts = {{"a", "felt"}, {"b", "felt"}}})}})});
    const Character tavi = read(r);
    EXPECT_EQ(tavi.meshOverlays, (std::vector<std::string>{kGlasses, kHat})) << "entries 1 and 2 only, each once";
    EXPECT_TRUE(tavi.outfits.empty()) << "the skin list is no outfit";
}

// Calls the family lookup directly to try the chain where it falls short. Each case gives an empty
// string, not an exception, so one unusable overlay cannot stop a character from being read.
TEST_F(CharacterReading, AnOverlayIsRecognisedOnlyWhenEveryMaterialMatches) {
    std::vector<test::PackageResource> r = aged({});
    r.push_back({{type::IDR3, G, 5, 0}, writeResourceKeyList({{type::CRES, G, 40, 0}})});
    r.push_back({{type::CRES, G, 40, 0}, test::rcolBytes({{type::SHPE, 5, 41, 0}}, {})});
    r.push_back({{type::SHPE, G, 41, 0}, test::rcolBytes({}, {{"cShape", kShapeTypeId, writeShapeBlock({.parts = {{"a", "felt"}}})}})});
    // Instance 99 does not exist in the package, so the chain breaks at its first step.
    r.push_back({{type::IDR3, G, 6, 0}, writeResourceKeyList({{type::CRES, G, 99, 0}})});
    DbpfPackage package = test::memoryPackage(r);
    // The context is built from the package and the catalogue, so both are kept in variables that
    // outlive the lookups.
    const CharacterReadContext context{package, G, catalog};
    EXPECT_EQ(meshOverlayFamily(context, 5), "") << "one felt material, and the hat has two";
    EXPECT_EQ(meshOverlayFamily(context, 6), "") << "no CRES, no materials";
    EXPECT_EQ(meshOverlayFamily(context, 7), "") << "no key list";
}

// Of the names offered, only the brows pass. Their upper case spelling and trailing commas are
// cleaned, the mole is left out because it is also the eye colour, "unknown" is in no catalogue
// list, and cafOverlay9 lies beyond the count of 4.
TEST_F(CharacterReading, FaceOverlaysComeFromTheFaceMaterials) {
    std::vector<test::PackageResource> r = aged({{"eyecolor", kMole}});
    r.push_back(faceMaterial(1, {{"cafNumOverlays", "4"}, {"cafOverlay0", "0DE0FA00-5555-4A00-8000-000000000003, ,"},
                                 {"cafOverlay1", kMole}, {"cafOverlay2", "unknown"}, {"cafOverlay9", kBrows}}));
    // A second material repeats the brows, which must not add a second entry.
    r.push_back(faceMaterial(2, {{"cafNumOverlays", "1"}, {"cafOverlay0", kBrows}}));
    // A material that cannot be parsed is reported with its instance, 3, and the overlays of the
    // other materials are kept.
    r.push_back({{type::TXMT, G, 3, 0}, test::bytesOf("not an RCOL")});
    ::testing::internal::CaptureStderr();
    const Character tavi = read(r);
    EXPECT_NE(::testing::internal::GetCapturedStderr().find("quolvet: character face overlays (3): "), std::string::npos);
    EXPECT_EQ(tavi.skinOverlays, std::vector<std::string>{kBrows}) << "trimmed, once, never the eyes, known ones only";
}

// 4294967295 is the largest 32-bit unsigned number. A loop that followed it would run for billions
// of steps, and one with a 32-bit counter and an inclusive end would not finish, so the reader has
// to stop where the data does.
TEST_F(CharacterReading, CountsFromTheFileReachNoFurtherThanItsKeys) {
    const Character tavi = read(aged({{"listcnt", "4294967295"},
                                      {"lk0", std::to_string(0x00010002)},
                                      {"ls0", "4294967295"},
                                      {"le0_0", "0"}},
                                     {{type::VXPS, G, 9, 0}}));
    // The one real entry is the first of a skin list, which names no overlay.
    EXPECT_TRUE(tavi.meshOverlays.empty());
    std::vector<test::PackageResource> r = aged({});
    // The same holds for the face materials: the count is far too high, yet the one overlay
    // present is still found.
    r.push_back(faceMaterial(1, {{"cafNumOverlays", "4294967295"}, {"cafOverlay0", kBrows}}));
    EXPECT_EQ(read(r).skinOverlays, std::vector<std::string>{kBrows});
}

TEST_F(CharacterReading, FaceDataAndNamesAreReadAndDamageIsReported) {
    FaceStructure face;
    // Key 3 stands for the adult of gender 1 in full detail. The five numbers are the offset's dx,
    // dy and dz, then the texture coordinate u and v.
    face.setKey(3, {{1, 2, 3, 0.5f, 0.5f}});
    std::vector<test::PackageResource> r = aged({});
    r.push_back({{kLxnrType, G, 1, 0}, writeLxnr(face)});
    // A table at another instance comes first in the package and must be ignored in favour of the
    // one at 2000.
    r.push_back({{type::CTSS, G, 1, 0}, writeStringTable({"Not", "this", "one"})});
    // The order of the texts is first name, description, family name.
    r.push_back({{type::CTSS, G, 2000, 0}, writeStringTable({"Ana", "a Tavi", "Lima"})});
    Character tavi = read(r);
    ASSERT_TRUE(tavi.face.faceStructure);
    EXPECT_EQ(*tavi.face.faceStructure, face);
    EXPECT_EQ(tavi.firstName, "Ana");
    EXPECT_EQ(tavi.description, "a Tavi");
    EXPECT_EQ(tavi.familyName, "Lima");

    std::vector<test::PackageResource> damaged = aged({});
    // Four bytes are enough for the version, here 2 in little-endian order, and the reader refuses
    // it before it needs more data.
    damaged.push_back({{kLxnrType, G, 1, 0}, {2, 0, 0, 0}});
    // Two bytes cannot fill the name field at the head of a string table, so the very first read
    // fails, at offset 0.
    damaged.push_back({{type::CTSS, G, 2000, 0}, {1, 2}});
    ::testing::internal::CaptureStderr();
    tavi = read(damaged);
    const std::string errors = ::testing::internal::GetCapturedStderr();
    // The whole output is compared, which fixes the order of the two messages and rules out
    // others. Damage in either resource costs only its own data: the character is still returned,
    // without face data or names.
    EXPECT_EQ(errors,
              "quolvet: character face structure (LxNR): LxNR version 2 not supported\n"
              "quolvet: character names (CTSS): read past end at offset 0\n");
    EXPECT_FALSE(tavi.face.faceStructure);
    EXPECT_TRUE(tavi.firstName.empty());
}

}  // namespace
}  // namespace qvt::morv
