// Save types of object definitions and the signatures of the trees they run.
#include <gtest/gtest.h>

#include "res/string_table.h"
#include "tests/support/test_lot.h"
#include "vm/state/save_type.h"

namespace qvt::vm {
namespace {

using test::BhavAssembler;
using test::kLotGroup;
using test::ObjdBuilder;
using test::TestLot;

constexpr uint32_t kCatalogStringType = 0x43545353;

BhavAssembler treeOf(uint32_t version, std::initializer_list<uint16_t> calls) {
    BhavAssembler tree;
    tree.treeVersion(version);
    for (uint16_t id : calls) tree.call(id);
    tree.instruction(2, {}, test::Target::returnTrue(), test::Target::returnTrue());  // not a call
    return tree;
}

// Asks a throwaway library which group the name resolves to, so the tests hold no group number of
// their own.
uint32_t semiGlobalGroupNamed(const std::string& name) {
    TestLot probe;
    probe.glob(kLotGroup, 1, name);
    return probe.open().library->semiGlobalGroup(kLotGroup);
}

// A lot whose trees lie in three groups: its own, the semi-global and the global one. The
// semi-global number must be known before the constructor body places tree 0x2000 and the strings
// there.
struct Definitions {
    uint32_t semi = semiGlobalGroupNamed("Semi");
    TestLot lot;
    Definitions() {
        // 0x1000 -> 0x1001 -> {0x1000, 0x2000}; 0x1000 -> 0x0100 (global); 0x0101 missing.
        lot.tree(kLotGroup, 0x1000, treeOf(3, {0x1001, 0x0100, 0x0101}))
            .tree(kLotGroup, 0x1001, treeOf(5, {0x1000, 0x2000}))
            .tree(kGlobalGroup, 0x0100, treeOf(7, {}))
            .tree(semi, 0x2000, treeOf(11, {}))
            .tree(kLotGroup, 0x1002, treeOf(13, {}))
            .glob(kLotGroup, 1, "Semi")
            .strings(semi, 256, test::StringTableBuilder().add("a").add("b").add("c", 6).add("d"));
    }
    // Stores the definition and its function list under the same instance number, which ties the
    // two together.
    Definitions& objd(uint16_t instance, const ObjdBuilder& objd, std::initializer_list<uint16_t> functions) {
        lot.objd(kLotGroup, instance, objd).functions(kLotGroup, instance, functions);
        return *this;
    }
};

// The signature is the root's version in the upper 16 bits plus the versions of the trees reached,
// root included. A tree counts once, although 0x1001 calls back to 0x1000, and the missing 0x0101
// adds nothing: (3 << 16) + 26 = 196634. A root that cannot be found gives 0.
TEST(SaveType, SignaturesSumTheVersionsOfEveryTreeReached) {
    Definitions d;
    const test::LotVm vm = d.lot.open();
    CodeLibrary& library = *vm.library;
    EXPECT_EQ(treeSetSignature(library, kLotGroup, 0x1000), (3u << 16) + 3 + 5 + 7 + 11);
    EXPECT_EQ(treeSetSignature(library, kLotGroup, 0x1002), (13u << 16) + 13);
    EXPECT_EQ(treeSetSignature(library, kLotGroup, 0x0101), 0u);
    EXPECT_EQ(treeSetSignature(library, kLotGroup, 0), 0u);
    // The semi-global range reaches nothing from a group that has none.
    EXPECT_EQ(treeSetSignature(library, 0x7F000123, 0x2000), 0u);
}

// The five type words are the signatures of the first and second listed function, words 56 and 57
// of the definition, and the count of English strings in the semi-global group.
TEST(SaveType, IsMadeFromTheDefinitionItsTreesAndItsStrings) {
    Definitions d;
    d.objd(0x80, ObjdBuilder().name("Chair - Oak").guid(0xA1).word(7, 4).word(39, 0x85).word(56, 9).word(57, 10),
           {0x1002, 0x1000})
        .objd(0x81, ObjdBuilder().name("Tavi - Ana").guid(0xA2).word(7, 2).word(68, 0x5678).word(69, 0x1234), {0x1000})
        .objd(0x82, ObjdBuilder().name("Lamp").guid(0xA3).word(7, 4).word(8, 3).word(9, 0xFFFF), {})
        .objd(0x83, ObjdBuilder().name("Part").guid(0xA4).word(7, 4).word(8, 3).word(9, 1), {})
        .objd(0x84, ObjdBuilder().name("Tavi - Bo").guid(0xA5).word(7, 2).word(39, 0x86), {})
        .objd(0x85, ObjdBuilder().name("Plain").guid(0xA6).word(7, 4), {});
    // Word 39 names the catalogue strings. The chair has 0x85 there and gets "Oak chair"; the
    // definition stored as instance 0x85 has no word 39 and does not pick them up.
    d.lot.resource({kCatalogStringType, kLotGroup, 0x85, 0}, test::StringTableBuilder().add("Oak chair").build())
        .resource({kCatalogStringType, kLotGroup, 0x86, 0}, {1, 2, 3});
    const test::LotVm vm = d.lot.open();
    CodeLibrary& library = *vm.library;
    const uint32_t signature1000 = (3u << 16) + 3 + 5 + 7 + 11;

    const std::optional<SaveType> chair = makeSaveType(library, 0xA1);
    ASSERT_TRUE(chair);
    EXPECT_EQ(chair->guid, 0xA1u);
    EXPECT_EQ(chair->typeWords, (std::array<uint32_t, 5>{(13u << 16) + 13, signature1000, 9, 10, 3}));
    EXPECT_EQ(chair->kind, 4);
    EXPECT_EQ(chair->name, "Oak chair");
    EXPECT_EQ(chair->flags, 0u);
    EXPECT_EQ(chair->lastWord, 0xA1u);

    struct Case {
        uint32_t guid;
        std::array<uint32_t, 2> signatures;
        std::string name;
        uint32_t flags, lastWord;
    };
    // Without a usable catalogue name the part after " - " is taken, so "Tavi - Ana" gives "Ana";
    // a name without that mark gets a star in front. The last word is the GUID unless words 68 and
    // 69 are set: 0x5678 low and 0x1234 high make 0x12345678.
    const Case cases[] = {
        {0xA2, {signature1000, 0}, "Ana", 0, 0x12345678},  // one OBJf entry: no main signature
        {0xA3, {0, 0}, "*Lamp", 0, 0xA3},                  // a multi-tile master keeps its name
        {0xA4, {0, 0}, "", 1, 0xA4},                       // a further part has none
        {0xA5, {0, 0}, "Bo", 0, 0xA5},                     // broken catalogue strings are passed over
        {0xA6, {0, 0}, "*Plain", 0, 0xA6},
    };
    for (const Case& c : cases) {
        const std::optional<SaveType> type = makeSaveType(library, c.guid);
        ASSERT_TRUE(type) << c.guid;
        EXPECT_EQ(type->typeWords[0], c.signatures[0]) << c.guid;
        EXPECT_EQ(type->typeWords[1], c.signatures[1]) << c.guid;
        EXPECT_EQ(type->name, c.name) << c.guid;
        EXPECT_EQ(type->flags, c.flags) << c.guid;
        EXPECT_EQ(type->lastWord, c.lastWord) << c.guid;
    }
    EXPECT_FALSE(makeSaveType(library, 0xDEAD));
    // The table has four strings, but "c" was added under 6 and is not counted; this is the 3 in
    // the chair's type words.
    EXPECT_EQ(library.englishStringCount(d.semi), 3u);
    EXPECT_EQ(library.englishStringCount(kLotGroup), 0u);
}

}  // namespace
}  // namespace qvt::vm
