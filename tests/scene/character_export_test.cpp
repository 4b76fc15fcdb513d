/*
 * Exports a Tavi from a small made-up game into a package and reads it back, to check that the
 * written resources agree with each other and with the character. A test fills a resource list,
 * makes a FaceGame of it and hands that game's index, catalogue and builder to exportTavi. The
 * result is then read through readCharacterFile, readCharacter and TaviBody, or straight from the
 * package by key. The last two tests cover extracting a character that the game already has and
 * renaming inside a block.
 */
#include "scene/character_export.h"

#include <gtest/gtest.h>

#include "files/character_file.h"
#include "res/byte_writer.h"
#include "res/hex_string.h"
#include "res/object_definition.h"
#include "res/string_table.h"
#include "res/warn_once.h"
#include "scene/appearance.h"
#include "scene/lxnr.h"
#include "scene/material_block.h"
#include "scene/rcol.h"
#include "scene/tavi_body.h"
#include "tests/support/body_fixtures.h"
#include "tests/support/face_fixtures.h"
#include "tests/support/object_definition_builder.h"
#include "tests/support/property_set_builder.h"
#include "tests/support/temp_dir.h"

namespace qvt::morv {
namespace {

namespace fs = std::filesystem;

constexpr uint32_t kTemplateGroup = 0x7F000001;

std::vector<test::PackageResource> gameResources(const test::FaceSetSpec& faces = {}) {
    std::vector<test::PackageResource> out = test::taviPartResources();
    for (test::PackageResource& r : test::faceSetResources(faces)) out.push_back(std::move(r));
    return out;
}

// Call this before the FaceGame is made; without it, an export with the default template warns
// with kNoTemplate. The four resources share one group to show what the export takes along: the
// definition with the default GUID and the tree, but not the second definition, and the string
// table only with its text replaced.
void addTemplate(std::vector<test::PackageResource>& game) {
    game.push_back({{type::OBJD, kTemplateGroup, 5, 0},
                    test::ObjdBuilder().name("template").wordCount(90).word(40, 0x4040).guid(kDefaultTemplateGuid).build()});
    game.push_back({{type::OBJD, kTemplateGroup, 6, 0}, test::ObjdBuilder().name("other").wordCount(20).guid(9).build()});
    game.push_back({{type::BHAV, kTemplateGroup, 0x1000, 0}, test::bytesOf("a tree")});
    game.push_back({{type::CTSS, kTemplateGroup, 2000, 0}, writeStringTable({"Template"})});
}

// Age, gender and skin tone stay at Character's defaults, which read back as 8, 1 and 1. The fixed
// GUID keeps the resource names derived from it the same in each run.
Character adult() {
    Character tavi;
    tavi.hairToneId = 3;
    tavi.eyeColor = test::kDemoEyesFamily;
    tavi.skinOverlays = {test::kDemoBrowsFamily};
    tavi.face.archetype = test::kFaceArchetypeFamily;
    tavi.outfits[1] = {{1, "afhair_demo"}, {8, "afbody_demo"}};
    tavi.firstName = "Lia";
    tavi.familyName = "Lima";
    tavi.description = "a Tavi";
    tavi.guid = 0x0FD12345;
    return tavi;
}

std::vector<uint8_t> resource(DbpfPackage& package, const ResourceKey& key) {
    const DbpfEntry* entry = package.find(key);
    // Throwing makes a missing resource fail the test with its type and instance, before a null
    // entry could be used.
    if (!entry) throw std::runtime_error("no " + hexString(key.type) + ":" + hexString(key.instance));
    return package.read(*entry);
}

MaterialDefinition skinMaterial(DbpfPackage& package, uint32_t guid, uint32_t number) {
    char base[16];
    // The product wraps modulo 2^32, as unsigned arithmetic does, and "0x" with eight digits and
    // the terminator takes 11 of the 16 bytes. The name is worked out here independently of the
    // export, so a change in how the export derives it shows up as a missing resource.
    // faceCresName uses the same base.
    std::snprintf(base, sizeof base, "0x%08x", guid * 0x9E3779B1u);
    const std::vector<uint8_t> bytes = resource(
        package, resourceKeyForName(type::TXMT, "ss_" + std::string(base) + "_" + std::to_string(number) + "_cmpm_txmt"));
    const Rcol rcol = parseRcol(bytes);
    return loadMaterialDefinition(rcol.findBlock("cMaterialDefinition")->body);
}

std::string faceCresName(uint32_t guid, uint32_t number) {
    char base[16];
    std::snprintf(base, sizeof base, "0x%08x", guid * 0x9E3779B1u);
    return std::string(base) + "_age" + std::to_string(number) + "_0_cres";
}

size_t resourceCount(const DbpfPackage& package) {
    // The DIR entry is left out because the export's own resource count, compared with this one,
    // does not include it.
    return static_cast<size_t>(std::count_if(package.entries().begin(), package.entries().end(),
                                             [](const DbpfEntry& e) { return e.type != type::DIR; }));
}

constexpr const char* kNoTemplate = "template OBJD 0x7FD96B54 not found: a plain one written";

class TaviExport : public ::testing::Test {
protected:
    // What has been reported is remembered beyond one test, so a message from an earlier test
    // could hide one here. The temporary directory needs no reset, since googletest makes a new
    // fixture object for each test.
    void SetUp() override { resetReportOnceForTesting(); }
    test::TempDir dir{"qvt-export"};
};

TEST_F(TaviExport, AnExportedTaviReadsBackAndItsBodyIsAssembledWithoutWarnings) {
    std::vector<test::PackageResource> resources = gameResources();
    addTemplate(resources);
    test::FaceGame game(resources);
    const Character tavi = adult();
    const fs::path path = dir / "chars" / "N001_User00000.package";
    const TaviExportResult result = exportTavi(game.index(), game.catalog, game.builder, tavi, "N001_User00000", path, true);
    EXPECT_EQ(result.guid, 0x0FD12345u);
    EXPECT_EQ(result.warnings, std::vector<std::string>{});
    EXPECT_FALSE(fs::exists(path.string() + ".saving"));

    const hood::CharacterFile file = hood::readCharacterFile(path);
    EXPECT_EQ(file.guid, 0x0FD12345u);
    EXPECT_EQ(file.objectName, "N001_User00000 - Lia");
    EXPECT_EQ(file.firstName, "Lia");
    EXPECT_EQ(file.lastName, "Lima");

    DbpfPackage package(path);
    EXPECT_EQ(result.resourceCount, resourceCount(package));
    const Character read = readCharacter(package, kCharacterGroup, game.catalog, 1);
    EXPECT_EQ(read.age, 8u);
    EXPECT_EQ(read.gender, 1u);
    EXPECT_EQ(read.skinToneId, 1u);
    EXPECT_EQ(read.hairToneId, 3u);
    EXPECT_EQ(read.eyeColor, test::kDemoEyesFamily);
    EXPECT_EQ(read.skinOverlays, std::vector<std::string>{test::kDemoBrowsFamily});
    const Outfit worn = {{1, "afhair_demo"}, {8, "afbody_demo"}};
    EXPECT_EQ(read.outfits, (std::map<uint32_t, Outfit>{{1, worn}}));
    EXPECT_EQ(read.firstName, "Lia");
    EXPECT_EQ(read.familyName, "Lima");
    EXPECT_EQ(read.description, "a Tavi");
    ASSERT_TRUE(read.face.faceStructure);
    // An adult (8) is exported together with the next stage (16), and each has two face keys, so
    // four are expected in this order.
    EXPECT_EQ(read.face.faceStructure->keyOrder, (std::vector<uint32_t>{faceKey(8, 1, false), faceKey(8, 1, true),
                                                                        faceKey(16, 1, false), faceKey(16, 1, true)}));

    // The template's definition and its group's other resources, but not its names.
    const Objd objd = parseObjd(resource(package, {type::OBJD, kCharacterGroup, 5, 0}));
    EXPECT_EQ(objd.word(40), 0x4040);
    EXPECT_EQ(objd.word(objd_word::Type), 2);
    EXPECT_TRUE(package.find({type::BHAV, kCharacterGroup, 0x1000, 0}));
    EXPECT_FALSE(package.find({type::OBJD, kCharacterGroup, 6, 0}));
    EXPECT_EQ(parseStringTable(resource(package, {type::CTSS, kCharacterGroup, 2000, 0})).get(0, 1), "Lia");

    // The key list: the skeleton, the face, a zero key, then each part once.
    const std::vector<ResourceKey> keys = read3idr(resource(package, {type::IDR3, kCharacterGroup, 1, 0}));
    // Asserted because the checks below read fixed positions. The zero key at index 2 keeps its
    // place and must not be dropped as empty.
    ASSERT_GE(keys.size(), 5u);
    EXPECT_EQ(keys[0], (ResourceKey{type::CRES, 0x1C0532FA, nameInstanceId("auskel_cres"), 0}));
    EXPECT_EQ(keys[1], resourceKeyForName(type::CRES, faceCresName(result.guid, 3)));
    EXPECT_EQ(keys[2], ResourceKey{});
    for (size_t i = 0; i < keys.size(); ++i)
        for (size_t j = i + 1; j < keys.size(); ++j) EXPECT_FALSE(keys[i] == keys[j]) << i << " " << j;

    // The skin material composites the eyes and the brows over the face.
    const MaterialDefinition skin = skinMaterial(package, result.guid, 3);
    EXPECT_EQ(skin.type, "TaviSkin");
    // Three textures are the face in slot 0 plus the eyes and the brows. The mesh part checked
    // further down has 2 composite textures because that list leaves out the base.
    EXPECT_EQ(skin.property("numTexturesToComposite"), "3");
    EXPECT_EQ(skin.property("baseTexture0"), "afface-s1");
    EXPECT_EQ(skin.property("cafOverlay0"), std::string(test::kDemoEyesFamily) + ",");
    EXPECT_EQ(skin.property("paramAge"), "3");
    EXPECT_TRUE(std::is_sorted(skin.properties.begin(), skin.properties.end(),
                               [](const auto& a, const auto& b) { return a.first < b.first; }));

    const TaviBody body = TaviBody::build(game.index(), game.catalog.bodyParts(), path, 1);
    EXPECT_EQ(body.model.warnings, std::vector<std::string>{});
    size_t faceParts = 0;
    for (const MeshPart& part : body.model.parts) faceParts += part.compositeTextures.size() == 2;
    EXPECT_EQ(faceParts, 1u) << "the face, with the eyes and brows to lay over it";
}

TEST_F(TaviExport, EachLifeStageExportsItselfAndTheNext) {
    test::FaceSetSpec faces;
    // Ages are single bits, and one face may serve several: 0x08 | 0x40 = 0x48 lets ages 8 and 64
    // share one.
    faces.ages = {0x01, 0x02, 0x04, 0x08 | 0x40, 0x10, 0x20};
    test::FaceGame game(gameResources(faces));
    // The number in a resource name is the position of the age's bit: 1 gives 0, 8 gives 3 and 32
    // gives 5, except that 64, bit 6, gives 7. The next stage comes second, so age 8 exports 3 and
    // 4, and 32 is followed by age 1 with number 0. Ages 16 and 64 have no next stage.
    const struct {
        uint32_t age;
        std::vector<uint32_t> numbers;
        const char* skeleton;
    } cases[] = {{8, {3, 4}, "auskel"}, {16, {4}, "auskel"}, {32, {5, 0}, "buskel"}, {64, {7}, "auskel"}, {1, {0, 1}, "puskel"}};
    for (const auto& c : cases) {
        Character tavi;
        tavi.age = c.age;
        tavi.guid = 0x0FD00001 + c.age;
        const fs::path path = dir / ("stage" + std::to_string(c.age) + ".package");
        exportTavi(game.index(), game.catalog, game.builder, tavi, "x", path, false);
        DbpfPackage package(path);
        // Unwanted numbers are looked up as well, so an extra stage fails the test just as a
        // missing one does.
        for (const uint32_t n : {0u, 1u, 2u, 3u, 4u, 5u, 7u}) {
            const bool wanted = std::find(c.numbers.begin(), c.numbers.end(), n) != c.numbers.end();
            EXPECT_EQ(package.find(resourceKeyForName(type::CRES, faceCresName(tavi.guid, n))) != nullptr, wanted)
                << "age " << c.age << " number " << n;
        }
        const std::vector<ResourceKey> keys = read3idr(resource(package, {type::IDR3, kCharacterGroup, 1, 0}));
        EXPECT_EQ(keys[0].instance, nameInstanceId(std::string(c.skeleton) + "_cres")) << c.age;
        // The key list names the stage itself, not the one after it: for age 32 that is number 5,
        // although 0 is in the package too.
        EXPECT_EQ(keys[1], resourceKeyForName(type::CRES, faceCresName(tavi.guid, c.numbers.front())));
        EXPECT_FALSE(package.find({kLxnrType, kCharacterGroup, 1, 0})) << "no face data asked for";
        EXPECT_FALSE(package.find({type::IMG, kCharacterGroup, c.age, 0})) << "no portrait";
    }
    // A stage without a neutral face of the Tavi's gender exports nothing.
    Character man;
    man.gender = 2;
    // EXPECT_THROW looks only at the type, so the inner handler compares the message and rethrows
    // for the outer check.
    EXPECT_THROW(
        try { exportTavi(game.index(), game.catalog, game.builder, man, "x", dir / "man.package", true); } catch (
            const FormatError& e) {
            EXPECT_STREQ(e.what(), "no face for this age");
            throw;
        },
        FormatError);
    EXPECT_FALSE(fs::exists(dir / "man.package"));
}

TEST_F(TaviExport, OverlaysOfOneBinShareAnEntryAndEveryFamilyIsNamed) {
    std::vector<test::PackageResource> resources = gameResources();
    for (const auto& [instance, name, layer] : {std::tuple{0x901u, "mole_one", "4"}, std::tuple{0x902u, "mole_two", "3"}}) {
        test::PropertySetBuilder set;
        // Character 5 is the letter after "mole_", so the two families end in "o" and "t".
        set.string("name", name).string("family", std::string("0de0fa00-3333-4a00-8000-00000000090") + name[5]);
        // The age mask 127 is the sum of the bits 1 to 64 and the gender mask 3 is 1 + 2, so both
        // overlays fit every age and gender used in these tests. They share bin 7 and differ in
        // layer, which sets up the replacement checked below.
        set.string("age", "127").string("gender", "3").string("subtype", "5").string("bin", "7").string("layer", layer);
        resources.push_back({{0x2C1FD8A1, test::kFacePartGroup, instance, 0}, set.build()});
        resources.push_back({{type::IDR3, test::kFacePartGroup, instance, 0}, writeResourceKeyList({})});
    }
    test::FaceGame game(resources);
    Character tavi = adult();
    tavi.skinOverlays = {"0de0fa00-3333-4a00-8000-00000000090o", "0de0fa00-3333-4a00-8000-00000000090t",
                         "0de0fa00-3333-4a00-8000-000000000999"};
    tavi.portrait = test::bytesOf("a picture");
    const fs::path path = dir / "overlays.package";
    const TaviExportResult result = exportTavi(game.index(), game.catalog, game.builder, tavi, "x", path, true);
    EXPECT_EQ(result.warnings, (std::vector<std::string>{"no overlay 0de0fa00-3333-4a00-8000-000000000999", kNoTemplate}));
    DbpfPackage package(path);
    const MaterialDefinition skin = skinMaterial(package, tavi.guid, 3);
    // The eyes and two moles make 3 families; the unknown one is not counted. The texture count
    // below is also 3, but for another reason: the face, the eyes and one mole, because overlays
    // of one bin replace each other while their families all stay named.
    EXPECT_EQ(skin.property("cafNumOverlays"), "3");
    EXPECT_EQ(skin.property("cafOverlay1"), "0de0fa00-3333-4a00-8000-00000000090o,");
    EXPECT_EQ(skin.property("cafOverlay2"), "0de0fa00-3333-4a00-8000-00000000090t,");
    // The eyes (layer 1), the second mole in the first's place (layer 3).
    EXPECT_EQ(skin.property("numTexturesToComposite"), "3");
    EXPECT_EQ(skin.property("baseTexture2"), "mole-two");
    EXPECT_EQ(resource(package, {type::IMG, kCharacterGroup, 8, 0}), tavi.portrait);
    // The portrait is stored twice with the same bytes, under the age 8 and under 8 << 8 = 2048.
    EXPECT_EQ(resource(package, {type::IMG, kCharacterGroup, 8 << 8, 0}), tavi.portrait);
}

TEST_F(TaviExport, AMissingTemplateStillGivesTheTaviADefinition) {
    test::FaceGame game(gameResources());
    Character tavi = adult();
    // A GUID of 0 makes the export draw one: the upper 12 bits are then fixed at 0x0FD and the
    // lower 20 vary.
    tavi.guid = 0;
    tavi.templateGuid = 0x1234;
    const fs::path path = dir / "plain.package";
    const TaviExportResult result = exportTavi(game.index(), game.catalog, game.builder, tavi, "N001_User00001", path, true);
    EXPECT_EQ(result.guid & 0xFFF00000, 0x0FD00000u);
    EXPECT_EQ(result.warnings, std::vector<std::string>{"template OBJD 0x1234 not found: a plain one written"});
    const hood::CharacterFile file = hood::readCharacterFile(path);
    EXPECT_EQ(file.guid, result.guid);
    EXPECT_EQ(file.objectName, "N001_User00001 - Lia");

    // A drawn GUID that a definition has is drawn again.
    std::mt19937 engine(7), copy(7);
    // Both engines start from seed 7, so copy foretells what engine will give, and the two
    // declarators are evaluated left to right. With the first number taken, drawTaviGuid must
    // return the second, which holds only if it uses one engine output for each try.
    const uint32_t first = (copy() & 0xFFFFF) | 0x0FD00000, second = (copy() & 0xFFFFF) | 0x0FD00000;
    EXPECT_EQ(drawTaviGuid({first}, engine), second);
}

TEST_F(TaviExport, MeshOverlaysAreMovedWithTheFaceAndListedWithTheSkin) {
    std::vector<test::PackageResource> resources = gameResources();
    MeshData glasses;
    glasses.name = "glasses";
    glasses.positions = {{-0.1f, -0.2f, 1.65f}, {0.1f, -0.2f, 1.65f}, {0, -0.2f, 1.7f}};
    glasses.uvs = {{0, 0}, {1, 0}, {0, 1}};
    glasses.indices = {0, 1, 2};
    for (test::PackageResource& r : test::modelResources("glasses_demo", {glasses}, {"afhair_demo"})) resources.push_back(std::move(r));
    for (test::PackageResource& r : test::bodyPartResources(test::kFacePartGroup, 0x950,
                                                            {{"name", "glasses_demo"}, {"family", "0de0fa00-4444-4a00-8000-000000000001"},
                                                             {"age", "127"}, {"gender", "3"}, {"category", "17"}, {"resourcekeyidx", "0"}},
                                                            {test::namedKey(type::CRES, "glasses_demo_cres")})) {
        // The helper gives a set and a key list with the same group and instance. The set is
        // stored under the overlay's type, while the next line puts the key list back to IDR3,
        // without which the set would lose its partner.
        resources.push_back({{0x0C1FE246, r.key.group, r.key.instance, 0}, r.bytes});
        if (r.key.type == type::IDR3) resources.back().key.type = type::IDR3;
    }
    test::FaceGame game(resources);
    Character tavi = adult();
    tavi.meshOverlays = {"0de0fa00-4444-4a00-8000-000000000001", "0de0fa00-4444-4a00-8000-000000000002"};
    const fs::path path = dir / "glasses.package";
    const TaviExportResult result = exportTavi(game.index(), game.catalog, game.builder, tavi, "x", path, true);
    // The unknown family is reported twice, once for the adult and once for the elder exported
    // along with it.
    EXPECT_EQ(result.warnings, (std::vector<std::string>{"no mesh overlay 0de0fa00-4444-4a00-8000-000000000002 for this age",
                                                         "no mesh overlay 0de0fa00-4444-4a00-8000-000000000002 for this age",
                                                         kNoTemplate}));
    DbpfPackage package(path);
    // Instance 2 is the adult's glasses, 3 the elder's face, 4 the elder's glasses.
    const PropertySet set = readPropertySet(resource(package, {type::VXPS, kCharacterGroup, 2, 0}));
    EXPECT_EQ(set.at("family"), "0de0fa00-4444-4a00-8000-000000000001");
    EXPECT_EQ(set.at("category"), "17");
    EXPECT_EQ(readPropertySet(resource(package, {type::VXPS, kCharacterGroup, 3, 0})).at("age"), "16");
    EXPECT_TRUE(package.find({type::VXPS, kCharacterGroup, 4, 0}));
    const Character read = readCharacter(package, kCharacterGroup, game.catalog, 1);
    // Both stages have a set for the glasses, yet the family is read back once.
    EXPECT_EQ(read.meshOverlays, std::vector<std::string>{"0de0fa00-4444-4a00-8000-000000000001"});
}

TEST_F(TaviExport, AGameTaviIsExtractedByGuidWithItsKeysMadeLocal) {
    // The first key lies in the character's own group, the second in another. Only the first is
    // moved to kCharacterGroup, and since the package holds no resource under it, the group alone
    // decides.
    const ResourceKey own{type::CRES, 0x7F000002, 4, 0}, shared{type::CRES, 0x1C0532FA, 5, 0};
    const fs::path gamePath = test::writePackage(
        dir / "game.package", {{{type::OBJD, 0x7F000002, 3, 0}, test::ObjdBuilder().wordCount(20).guid(0x1234).build()},
                               {{type::OBJD, 0x7F000002, 4, 0}, test::ObjdBuilder().wordCount(20).guid(0x1235).build()},
                               {{type::CTSS, 0x7F000002, 2000, 0}, writeStringTable({"Rui", "", "Dias"})},
                               {{kAgedType, 0x7F000002, 1, 0}, writePropertySetXml(PropertySet{{"age", "16"}})},
                               {{type::IDR3, 0x7F000002, 1, 0}, writeResourceKeyList({own, shared})},
                               {{type::OBJD, 0x7F000003, 3, 0}, test::ObjdBuilder().wordCount(20).guid(0x99).build()}});
    ResourceIndex index(std::vector<fs::path>{gamePath}, nullptr);
    EXPECT_FALSE(extractCharacterPackage(index, 0x9999, dir / "none.package"));
    EXPECT_FALSE(extractCharacterPackage(index, 0x99, dir / "none.package")) << "its group holds no AGED";
    EXPECT_FALSE(fs::exists(dir / "none.package"));
    const fs::path path = dir / "NPCs" / "Unique_00001234.package";
    ASSERT_TRUE(extractCharacterPackage(index, 0x1234, path));
    DbpfPackage package(path);
    EXPECT_EQ(resourceCount(package), 4u) << "the other definition stays behind";
    const Character read = readCharacter(package, kCharacterGroup, {}, 1);
    EXPECT_EQ(read.age, 16u);
    // The family name is the third string of the table, so the empty second string has to keep its
    // place.
    EXPECT_EQ(read.familyName, "Dias");
    EXPECT_EQ(read3idr(resource(package, {type::IDR3, kCharacterGroup, 1, 0})),
              (std::vector<ResourceKey>{{type::CRES, kCharacterGroup, 4, 0}, shared}));
}

TEST(RcolRewrite, NamesAreReplacedInAnyCaseWithTheirNewLength) {
    std::vector<uint8_t> body = {9};
    for (const char c : std::string_view("Face_Cres")) body.push_back(static_cast<uint8_t>(c));
    body.insert(body.end(), {4, 'f', 'a', 'c', 'x', 3, 'a', 'b'});
    // The map's keys are in lower case and still match "Face_Cres". Its length byte of 9 has to
    // become 25 for the new name, and "facx" shrinks from 4 to 1, so the block changes size as it
    // is rewritten.
    const RenameMap renames = {{"face_cres", "#0x7fe09489!new_face_cres"}, {"facx", "y"}};
    const std::vector<uint8_t> out = renameInBlock(body, renames);
    std::vector<uint8_t> wanted;
    writeVarString(wanted, "#0x7fe09489!new_face_cres");
    wanted.insert(wanted.end(), {1, 'y', 3, 'a', 'b'});
    EXPECT_EQ(out, wanted) << "a length that does not lead to a name, or runs past the end, stays";
}

}  // namespace
}  // namespace qvt::morv
