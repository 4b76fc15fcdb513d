/*
 * Checks how an object's model name is found: the ModelName word of its definition is an index
 * into the string table of the same group. Each test builds a small lot, opens it and hands the
 * index to loadObjd, which returns the name. A missing table or entry gives an empty string, while
 * a missing definition throws.
 */
#include "res/model_name.h"

#include <gtest/gtest.h>

#include "res/byte_reader.h"
#include "tests/support/test_lot.h"

namespace qvt {
namespace {

using test::kLotGroup;
using test::ObjdBuilder;
using test::StringTableBuilder;
using test::TestLot;

constexpr ResourceKey kObjdKey{type::OBJD, kLotGroup, 0x80, 0};

// The opened lot stays in a local so that its index lives until loadObjd has returned.
std::string modelNameOf(const TestLot& lot) {
    const test::LotVm opened = lot.open();
    return loadObjd(*opened.index, kObjdKey);
}

TEST(ModelName, TheDefinitionSelectsAnEntryOfItsGroupsTable) {
    TestLot lot;
    // The index counts from zero, so 1 passes over "chair" and picks "table".
    lot.objd(kLotGroup, 0x80, ObjdBuilder().wordCount(72).word(objd_word::ModelName, 1))
        .strings(kLotGroup, kModelNameTable, StringTableBuilder().add("chair").add("table").add("mesa", 35));
    EXPECT_EQ(modelNameOf(lot), "table");
}

TEST(ModelName, AMissingTableOrEntryGivesNoName) {
    TestLot noTable;
    noTable.objd(kLotGroup, 0x80, ObjdBuilder().wordCount(72));
    EXPECT_EQ(modelNameOf(noTable), "");

    TestLot shortTable;
    // Index 2 would give "mesa" if all three strings counted alike; those added with 35 do not
    // fill the places it counts.
    shortTable.objd(kLotGroup, 0x80, ObjdBuilder().wordCount(72).word(objd_word::ModelName, 2))
        .strings(kLotGroup, kModelNameTable, StringTableBuilder().add("chair").add("sofá", 35).add("mesa", 35));
    EXPECT_EQ(modelNameOf(shortTable), "");
}

TEST(ModelName, AMissingDefinitionIsAFormatError) {
    TestLot lot;
    lot.strings(kLotGroup, kModelNameTable, StringTableBuilder().add("chair"));
    const test::LotVm opened = lot.open();
    try {
        loadObjd(*opened.index, kObjdKey);
        FAIL() << "no error";
    } catch (const FormatError& e) {
        EXPECT_STREQ(e.what(), "OBJD not found");
    }
}

}  // namespace
}  // namespace qvt
