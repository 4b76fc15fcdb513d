// Character files changed in place: grown into the next life stage, renamed.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "files/character_file.h"
#include "res/byte_writer.h"
#include "res/resource_writers.h"
#include "res/string_table.h"
#include "res/warn_once.h"
#include "scene/appearance.h"
#include "scene/character_rename.h"
#include "scene/life_stage_change.h"
#include "tests/support/body_fixtures.h"
#include "tests/support/face_fixtures.h"
#include "tests/support/object_definition_builder.h"
#include "tests/support/temp_dir.h"

namespace qvt::morv {
namespace {

namespace fs = std::filesystem;

// Binary mode keeps line endings untranslated, so two results can be compared byte for byte. A
// path that cannot be opened gives an empty vector.
std::vector<uint8_t> fileBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Runs export, growth and reading one after the other on files on disk. The grown package is
// opened afresh, so the values checked have been written and parsed again.
TEST(GrowCharacterFile, AnAdultGrownIntoAnElderReadsBackAsOne) {
    resetReportOnceForTesting();
    std::vector<test::PackageResource> game = test::taviPartResources();
    for (test::PackageResource& r : test::faceSetResources()) game.push_back(std::move(r));
    test::FaceGame faces(game);
    test::TempDir dir;
    Character tavi;
    tavi.guid = 0x0FD00042;
    tavi.firstName = "Ana";
    tavi.face.archetype = test::kFaceArchetypeFamily;
    // Outer key 1 is the outfit category and the inner keys are part types, each with the name of
    // its catalogue part. The same path, at(1).at(8), finds the body again after growing.
    tavi.outfits[1] = {{1, "afhair_demo"}, {8, "afbody_demo"}};
    const fs::path source = dir / "N001_User00003.package";
    exportTavi(faces.index(), faces.catalog, faces.builder, tavi, "N001_User00003", source, true);

    // The target differs from the source, so the source is still whole while the grown file is
    // written.
    const fs::path target = dir / "N001_User00003.new.package";
    const TaviExportResult result = growCharacterFile(faces.index(), faces.catalog, faces.builder, source, 0x10, target, 0);
    EXPECT_EQ(result.guid, 0x0FD00042u) << "the source's definition's";
    DbpfPackage package(target);
    const Character elder = readCharacter(package, kCharacterGroup, faces.catalog, 1);
    EXPECT_EQ(elder.age, 16u);
    // No hair tone was set on the adult above, so this 5 is not a value copied from the setup.
    EXPECT_EQ(elder.hairToneId, 5u);
    EXPECT_EQ(elder.firstName, "Ana");
    EXPECT_EQ(elder.outfits.at(1).at(8), "afbody_demo");
    // An assertion that stops the test, because the next line dereferences faceStructure.
    ASSERT_TRUE(elder.face.faceStructure);
    EXPECT_TRUE(elder.face.faceStructure->keysFor(16, 1, false)) << "the face data travels on";
    // The object name joins the exported name and the first name with " - ". The ".new" of the
    // target's file name does not appear in it.
    EXPECT_EQ(hood::readCharacterFile(target).objectName, "N001_User00003 - Ana");
}

class RenameCharacterFile : public ::testing::Test {
protected:
    // Each TEST_F runs on a fixture object of its own and so has its own TempDir member, which is
    // why the tests can all use the name c.package.
    test::TempDir dir{"qvt-rename"};
};

TEST_F(RenameCharacterFile, TheNamesAreRewrittenAndEverythingElseKept) {
    // 300 equal bytes compress very well, so storing them in another form would show in the raw
    // comparison at the end.
    const std::vector<uint8_t> kept = test::bytesOf(std::string(300, 'k'));
    const fs::path path = test::writePackage(
        dir / "c.package", {{{type::OBJD, 1, 1, 0}, test::ObjdBuilder().wordCount(20).guid(7).build()},
                            {{type::CTSS, kCharacterGroup, 2000, 0}, writeStringTable({"Ana", "desc", "Lima", "three", "four"})},
                            {{0x1234, 1, 3, 0}, kept}});
    DbpfPackage before(path);
    const std::vector<DbpfEntry> entries = before.entries();
    const std::vector<uint8_t> raw = before.readRaw(entries[2]);
    // The rename rewrites this same path, so the reader lets go of the file first. The entries and
    // raw bytes needed later are already copied out.
    before.closeFile();

    const std::vector<uint8_t> unchanged = fileBytes(path);
    // The names passed equal those in the table, so the result is false and the file must stay as
    // it is, down to the byte.
    EXPECT_FALSE(renameCharacterFile(path, "Ana", "Lima"));
    EXPECT_EQ(fileBytes(path), unchanged) << "the same names write nothing";
    EXPECT_TRUE(renameCharacterFile(path, "Bia", "Souza"));
    EXPECT_FALSE(fs::exists(path.string() + ".names"));
    DbpfPackage after(path);
    const StringTable table = parseStringTable(after.read(*after.find({type::CTSS, kCharacterGroup, 2000, 0})));
    std::vector<std::string> texts;
    for (const StringTable::Entry& e : table.entries) {
        texts.push_back(e.text);
        EXPECT_EQ(e.language, 1);
    }
    // The first name is text 0 and the family name text 2. The description between them and the
    // texts after them keep their values and places.
    EXPECT_EQ(texts, (std::vector<std::string>{"Bia", "desc", "Souza", "three", "four"}));
    // Just this list is filtered; the one from before the rename is compared whole, so the sizes
    // agree only if the package built above lists no DIR entry.
    std::vector<DbpfEntry> resources = after.entries();
    std::erase_if(resources, [](const DbpfEntry& e) { return e.type == type::DIR; });  // made anew
    // Stops the test on a mismatch, since the loop uses one index for both lists.
    ASSERT_EQ(resources.size(), entries.size());
    for (size_t i = 0; i < entries.size(); ++i) EXPECT_EQ(resources[i].key(), entries[i].key()) << i;
    EXPECT_EQ(after.readRaw(resources[2]), raw) << "as stored, compressed or not";
}

// Instance 1 stands first in the package, so code that took the first CTSS of the group would
// rename the wrong table. The first check below shows it untouched.
TEST_F(RenameCharacterFile, TheTableAt2000IsTheOneRenamed) {
    const fs::path path = test::writePackage(
        dir / "c.package", {{{type::CTSS, kCharacterGroup, 1, 0}, writeStringTable({"Other", "", "Table"})},
                            {{type::CTSS, kCharacterGroup, 2000, 0}, writeStringTable({"Ana", "", "Lima"})}});
    // The family name stays "Lima"; one changed name is enough for a rewrite.
    EXPECT_TRUE(renameCharacterFile(path, "Bia", "Lima"));
    DbpfPackage package(path);
    EXPECT_EQ(parseStringTable(package.read(*package.find({type::CTSS, kCharacterGroup, 1, 0}))).get(0, 1), "Other");
    EXPECT_EQ(parseStringTable(package.read(*package.find({type::CTSS, kCharacterGroup, 2000, 0}))).get(0, 1), "Bia");
}

TEST_F(RenameCharacterFile, EntriesOfAnotherLanguageKeepOnlyTheThreeNames) {
    // A table of five texts in the interface's language, none in language 1.
    std::vector<uint8_t> table(64, 0);
    // The table is put together by hand: a 64-byte name field, the format number, the count of
    // entries, then for each entry a language byte and two zero-terminated strings, the second one
    // empty here.
    appendU16(table, 0xFFFD);
    appendU16(table, 5);
    for (const char* text : {"Ana", "desc", "Lima", "three", "four"}) {
        appendU8(table, uiLanguageCode());
        appendBytes(table, text);
        appendU8(table, 0);
        appendU8(table, 0);
    }
    const fs::path path = test::writePackage(dir / "c.package", {{{type::CTSS, kCharacterGroup, 2000, 0}, table}});
    EXPECT_TRUE(renameCharacterFile(path, "Bia", "Lima"));
    DbpfPackage package(path);
    const StringTable renamed = parseStringTable(package.read(*package.find({type::CTSS, kCharacterGroup, 2000, 0})));
    // Five entries go in and three come out: "three" and "four" are dropped, while the description
    // at index 1 survives the rename.
    ASSERT_EQ(renamed.entries.size(), 3u);
    EXPECT_EQ(renamed.entries[1].text, "desc");
}

// With no CTSS to change, the rename reports false instead of failing, adds no table of its own
// and leaves no ".names" file beside the package.
TEST_F(RenameCharacterFile, WithoutATableNothingIsWritten) {
    const fs::path path = test::writePackage(dir / "c.package", {{{0x1234, 1, 3, 0}, test::bytesOf("kept")}});
    const std::vector<uint8_t> before = fileBytes(path);
    EXPECT_FALSE(renameCharacterFile(path, "Bia", "Lima"));
    EXPECT_EQ(fileBytes(path), before);
    EXPECT_FALSE(fs::exists(path.string() + ".names"));
}

}  // namespace
}  // namespace qvt::morv
