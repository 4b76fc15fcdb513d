#include "res/object_definition.h"

#include <gtest/gtest.h>

#include "res/byte_reader.h"
#include "tests/support/object_definition_builder.h"
#include "tests/support/error_text.h"

namespace qvt {
namespace {

using test::ObjdBuilder;

TEST(Objd, ReadsNameVersionWordsAndU32Title) {
    ObjdBuilder builder;
    builder.name("chair").version(138).wordCount(10).word(0, 0x1111).word(9, 0x9999).title("Chair");
    const std::vector<uint8_t> bytes = builder.build();
    ASSERT_EQ(bytes.size(), 64u + 4 + 20 + 9);
    const Objd objd = parseObjd(bytes);
    EXPECT_EQ(objd.name, "chair");
    EXPECT_EQ(objd.version, 138u);
    ASSERT_EQ(objd.words.size(), 10u);
    EXPECT_EQ(objd.words[0], 0x1111);
    EXPECT_EQ(objd.words[9], 0x9999);
    EXPECT_EQ(objd.title, "Chair");
}

TEST(Objd, TitleLengthForms) {
    // Four zero bytes at the end are an empty u32-prefixed title, not two more words.
    const Objd empty = parseObjd(ObjdBuilder().wordCount(3).title("").build());
    EXPECT_EQ(empty.words.size(), 3u);
    EXPECT_EQ(empty.title, "");

    const Objd shortForm = parseObjd(ObjdBuilder().wordCount(5).title("Desk", ObjdBuilder::TitleLength::U8).build());
    EXPECT_EQ(shortForm.words.size(), 5u);
    EXPECT_EQ(shortForm.title, "Desk");
}

TEST(Objd, WordAccessorReadsZeroPastTheEnd) {
    const Objd objd = parseObjd(ObjdBuilder().word(2, 7).build());
    EXPECT_EQ(objd.word(2), 7);
    EXPECT_EQ(objd.word(3), 0);
    EXPECT_EQ(objd.word(100000), 0);
}

TEST(Objd, Errors) {
    // Every candidate title either fails its length or holds a control byte.
    std::vector<uint8_t> controlTitle = ObjdBuilder().title("").build();
    controlTitle.resize(68);
    controlTitle.insert(controlTitle.end(), {0x03, 0x01, 'A', 'B'});
    EXPECT_EQ(test::errorText([&] { parseObjd(controlTitle); }), "OBJD: cannot locate the title");

    std::vector<uint8_t> noVersion(66, 0);
    EXPECT_EQ(test::errorText([&] { parseObjd(noVersion); }), "read past end at offset 64");
    EXPECT_EQ(test::errorText([&] { parseObjd(std::vector<uint8_t>(68, 0)); }), "OBJD: cannot locate the title");
}

// The field numberings used across the engine, pinned against each other on one record:
// word index w, definition field w + 2, resource byte offset 68 + 2w and byte 2w of the
// word block.
TEST(Objd, FieldNumberingConventionsAgree) {
    const uint32_t guid = 0xCAFE1234;
    const std::vector<uint8_t> bytes = ObjdBuilder()
                                           .version(0x00020001)
                                           .word(objd_word::Type, 4)
                                           .word(objd_word::MasterId, 0x0777)
                                           .word(objd_word::SubIndex, 0x0102)
                                           .guid(guid)
                                           .word(objd_word::SlotTable, 0x0055)
                                           .word(23, 0x0001)
                                           .word(objd_word::ModelName, 3)
                                           .title("Lamp")
                                           .build();
    const Objd objd = parseObjd(bytes);

    const auto atResourceOffset = [&](size_t o) { return loadU16(bytes.data() + o); };
    const auto definitionField = [&](int n) -> uint16_t {
        if (n == 0) return static_cast<uint16_t>(objd.version);
        if (n == 1) return static_cast<uint16_t>(objd.version >> 16);
        return objd.word(static_cast<size_t>(n - 2));
    };
    std::vector<uint8_t> data;  // the word block, as the VM keeps it
    for (const uint16_t w : objd.words) {
        data.push_back(static_cast<uint8_t>(w));
        data.push_back(static_cast<uint8_t>(w >> 8));
    }
    const auto atDataByte = [&](size_t b) { return loadU16(data.data() + b); };

    // Word 7, the type: resource offset 82, definition field 9, data byte 14.
    EXPECT_EQ(objd.word(7), 4);
    EXPECT_EQ(atResourceOffset(82), 4);
    EXPECT_EQ(definitionField(9), 4);
    EXPECT_EQ(atDataByte(14), 4);
    // Word 8, the multi-tile master id: data byte 16, resource offset 84.
    EXPECT_EQ(atDataByte(16), 0x0777);
    EXPECT_EQ(atResourceOffset(84), 0x0777);
    EXPECT_EQ(definitionField(10), 0x0777);
    // Word 9, the sub-index: resource offset 86 (high and low byte).
    EXPECT_EQ(atResourceOffset(86), 0x0102);
    // Words 12 and 13, the GUID: resource bytes 92..95, data bytes 24..27.
    EXPECT_EQ(loadU32(bytes.data() + 92), guid);
    EXPECT_EQ(loadU32(data.data() + 24), guid);
    EXPECT_EQ(static_cast<uint32_t>(objd.word(13)) << 16 | objd.word(12), guid);
    EXPECT_EQ(definitionField(14), 0x1234);
    // Word 18, the slot table: data byte 36, resource offset 104, definition field 20.
    EXPECT_EQ(atDataByte(36), 0x55);
    EXPECT_EQ(atResourceOffset(104), 0x55);
    EXPECT_EQ(definitionField(20), 0x55);
    // Word 23: bit 0 of data byte 46.
    EXPECT_EQ(data[46] & 1, 1);
    EXPECT_EQ(objd.word(23), 1);
    // Word 70, the model name index: resource offset 208.
    EXPECT_EQ(atResourceOffset(208), 3);
    // Definition fields 0 and 1 are the halves of the version.
    EXPECT_EQ(definitionField(0), 0x0001);
    EXPECT_EQ(definitionField(1), 0x0002);
}

TEST(Objf, ReadsEntriesAfterTheTag) {
    Objf objf;
    objf.name = "functions";
    objf.headerWord1 = 0x11;
    objf.headerWord2 = 0x22;
    objf.entries = {{0x1001, 0x1002}, {0, 0x2003}};
    const std::vector<uint8_t> bytes = test::buildObjf(objf);
    ASSERT_EQ(bytes.size(), 72u + 8 + 8);
    const Objf read = parseObjf(bytes);
    EXPECT_EQ(read.name, "functions");
    EXPECT_EQ(read.headerWord1, 0x11u);
    EXPECT_EQ(read.headerWord2, 0x22u);
    ASSERT_EQ(read.entries.size(), 2u);
    EXPECT_EQ(read.entries[0].checkTree, 0x1001);
    EXPECT_EQ(read.entries[0].functionTree, 0x1002);
    EXPECT_EQ(read.entries[1].functionTree, 0x2003);
}

TEST(Objf, TagFoundFurtherOnTakesTheHeaderWordsBeforeIt) {
    Objf objf;
    objf.headerWord1 = 5;
    objf.headerWord2 = 6;
    std::vector<uint8_t> bytes = test::buildObjf(objf);
    bytes.insert(bytes.begin() + 64, {9, 9, 9, 9});  // tag now at 76
    const Objf read = parseObjf(bytes);
    EXPECT_EQ(read.headerWord1, 5u);
    EXPECT_EQ(read.headerWord2, 6u);
}

TEST(Objf, Errors) {
    Objf objf;
    objf.entries = {{1, 2}, {3, 4}};
    std::vector<uint8_t> extra = test::buildObjf(objf);
    extra.push_back(0);
    EXPECT_EQ(test::errorText([&] { parseObjf(extra); }), "OBJf: 1 trailing bytes");

    EXPECT_EQ(test::errorText([&] { parseObjf(std::vector<uint8_t>(67, 0)); }), "OBJf: missing 'fJBO'");
    EXPECT_EQ(test::errorText([&] { parseObjf(std::vector<uint8_t>(100, 0)); }), "OBJf: missing 'fJBO'");

    std::vector<uint8_t> early(64, 0);
    early.insert(early.end(), {'f', 'J', 'B', 'O', 0, 0, 0, 0, 0, 0, 0, 0});  // tag at 64
    EXPECT_EQ(test::errorText([&] { parseObjf(early); }), "OBJf: missing 'fJBO'");

    std::vector<uint8_t> hugeCount = test::buildObjf(Objf{});
    hugeCount[76] = 0x01;
    hugeCount[78] = 0x01;  // 65537
    EXPECT_EQ(test::errorText([&] { parseObjf(hugeCount); }), "bad OBJf function count");

    std::vector<uint8_t> shortEntries = test::buildObjf(objf);
    shortEntries.resize(shortEntries.size() - 2);
    EXPECT_EQ(test::errorText([&] { parseObjf(shortEntries); }), "read past end at offset 80");
}

TEST(Objf, FunctionNames) {
    EXPECT_EQ(objfFunctionName(0), "init");
    EXPECT_EQ(objfFunctionName(objf_slot::Placement), "placement");
    EXPECT_EQ(objfFunctionName(15), "portal");
    EXPECT_EQ(objfFunctionName(27), "stand");
    EXPECT_EQ(objfFunctionName(28), "");
}

}  // namespace
}  // namespace qvt
