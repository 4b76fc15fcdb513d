#include "scene/character_export.h"

#include <gtest/gtest.h>

#include "files/character_file.h"
#include "res/byte_reader.h"
#include "res/resource_index.h"
#include "res/resource_writers.h"
#include "res/string_table.h"
#include "tests/support/object_definition_builder.h"
#include "tests/support/package_builder.h"
#include "tests/support/temp_dir.h"

namespace qvt::morv {
namespace {

namespace fs = std::filesystem;

TEST(Appearance, GuidTextsAndLifeStages) {
    EXPECT_EQ(guidText(2), "00000002-0000-0000-0000-000000000000");
    EXPECT_EQ(guidText(0xABCDEF01), "abcdef01-0000-0000-0000-000000000000");
    const std::pair<const char*, uint32_t> ids[] = {{"0000000a-0000-0000-0000-000000000000", 10},
                                                     {"0000000A-0000-0000-0000-000000000000", 10},
                                                     {"0000000a-0000-0000-0000-00000000000", 0},
                                                     {"0000000a-0000-0000-0000-000000000001", 0},
                                                     {"12zz0000-0000-0000-0000-000000000000", 0x12},
                                                     {"zz000000-0000-0000-0000-000000000000", 0}};
    for (const auto& [text, id] : ids) EXPECT_EQ(parseGuidId(text), id) << text;
    const std::pair<uint32_t, const char*> stages[] = {{0x01, "toddler"}, {0x08, "adult"}, {0x20, "baby"},
                                                       {0x40, "young adult"}, {0x0C, "?"}, {0, "?"}};
    for (const auto& [bits, name] : stages) EXPECT_EQ(lifeStageName(bits), name) << bits;
}

class CharacterExport : public ::testing::Test {
protected:
    test::TempDir dir{"qvt-export"};
};

TEST_F(CharacterExport, ExportedTaviReadsBack) {
    const fs::path game = test::writePackage(
        dir / "game.package", {{{type::OBJD, 0x7F000001, 5, 0},
                                test::ObjdBuilder().name("template").wordCount(90).word(40, 0x4040).guid(0x7FD96B54).build()}});
    ResourceIndex index(std::vector<fs::path>{game}, nullptr);
    const PartCatalog catalog = loadPartCatalog(index);
    FaceLibrary faces(index, catalog);
    Appearance look;
    look.age = kBabyAge;
    look.gender = 1;
    look.skinTone = 3;
    look.hairColour = 4;
    look.eyeColour = "eyes";
    look.parts = {{1, {{4, "top"}, {16, "bottom"}}}, {8, {{8, "suit"}}}};
    look.firstName = "Lia";
    look.lastName = "Lima";
    look.guid = 0x0FD12345;
    const fs::path path = dir / "chars" / "N001_User00000.package";
    const TaviExportResult result = exportTavi(index, catalog, faces, look, "N001_User00000", path, true);
    EXPECT_EQ(result.guid, 0x0FD12345u);
    EXPECT_TRUE(result.warnings.empty());
    EXPECT_FALSE(fs::exists(path.string() + ".new"));

    const hood::CharacterFile file = hood::readCharacterFile(path);
    EXPECT_EQ(file.guid, 0x0FD12345u);
    EXPECT_EQ(file.objectName, "N001_User00000 - Lia");
    EXPECT_EQ(file.firstName, "Lia");
    EXPECT_EQ(file.lastName, "Lima");

    DbpfPackage package(path);
    const Appearance read = appearanceFromCharacter(package, kCharacterGroup, catalog, 1);
    EXPECT_EQ(read.age, kBabyAge);
    EXPECT_EQ(read.gender, 1u);
    EXPECT_EQ(read.skinTone, 3u);
    EXPECT_EQ(read.hairColour, 4u);
    EXPECT_EQ(read.eyeColour, "eyes");
    EXPECT_EQ(read.parts, look.parts);
    EXPECT_EQ(read.guid, look.guid);
    EXPECT_EQ(read.firstName, "Lia");
    const Objd objd = parseObjd(package.read(*package.find({type::OBJD, kCharacterGroup, 1, 0})));
    EXPECT_EQ(objd.word(40), 0x4040);  // the template's fields
    EXPECT_EQ(objd.word(objd_word::Type), 2);
    EXPECT_THROW(appearanceFromCharacter(package, kCharacterGroup, catalog, 2), qvt::FormatError);

    // Without the template, a plain definition and a fresh GUID.
    ResourceIndex empty(std::vector<fs::path>{}, nullptr);
    Appearance anonymous;
    const TaviExportResult fresh = exportTavi(empty, catalog, faces, anonymous, "x", dir / "x.package", true);
    EXPECT_EQ(fresh.guid & 0xFFF00000, 0x0FD00000u);
    EXPECT_EQ(fresh.warnings.size(), 1u);
    EXPECT_EQ(hood::readCharacterFile(dir / "x.package").guid, fresh.guid);
}

TEST_F(CharacterExport, GameTaviCopiedByGuid) {
    const fs::path game = test::writePackage(
        dir / "game.package", {{{type::OBJD, 0x7F000002, 3, 0}, test::ObjdBuilder().wordCount(20).guid(0x1234).build()},
                               {{type::CTSS, 0x7F000002, 9, 0}, writeStringTable({"Rui", "", "Dias"})},
                               {{kAgedType, 0x7F000002, 1, 0}, writePropertySetXml(PropertySet{{"age", "16"}})},
                               {{kAgedType, 0x7F000003, 1, 0}, writePropertySetXml(PropertySet{{"age", "1"}})}});
    ResourceIndex index(std::vector<fs::path>{game}, nullptr);
    EXPECT_FALSE(exportCharacterPackages(index, 0x9999, dir / "none.package"));
    EXPECT_FALSE(fs::exists(dir / "none.package"));
    const fs::path path = dir / "NPCs" / "Unique_00001234.package";
    ASSERT_TRUE(exportCharacterPackages(index, 0x1234, path));
    DbpfPackage package(path);
    const Appearance read = appearanceFromCharacter(package, kCharacterGroup, {}, 1);
    EXPECT_EQ(read.age, 16u);
    EXPECT_EQ(read.guid, 0x1234u);
    EXPECT_EQ(read.lastName, "Dias");
}

TEST_F(CharacterExport, NamesRewrittenOnlyWhenTheyDiffer) {
    const fs::path path = test::writePackage(
        dir / "c.package", {{{type::OBJD, 1, 1, 0}, test::ObjdBuilder().wordCount(20).guid(7).build()},
                            {{type::CTSS, 1, 2, 0}, writeStringTable({"Ana", "desc", "Lima"})},
                            {{0x1234, 1, 3, 0}, test::bytesOf("kept")}});
    EXPECT_FALSE(setCharacterNames(path, "Ana", "Lima"));
    EXPECT_TRUE(setCharacterNames(path, "Bia", "Lima"));
    EXPECT_FALSE(fs::exists(path.string() + ".names"));
    const hood::CharacterFile file = hood::readCharacterFile(path);
    EXPECT_EQ(file.firstName, "Bia");
    EXPECT_EQ(file.description, "desc");
    EXPECT_EQ(file.lastName, "Lima");
    DbpfPackage package(path);
    EXPECT_EQ(package.read(*package.find({0x1234, 1, 3, 0})), test::bytesOf("kept"));
}

}  // namespace
}  // namespace qvt::morv
