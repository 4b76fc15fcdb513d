/*
 * Checks the resource bodies that make up a new family: the name table, the binary property set,
 * the resources for bought clothes and the family ties. Bodies are compared byte by byte where the
 * layout matters and then passed to the matching reader, so writer and reader have to agree. The
 * clothes test also follows how instance numbers continue over a package and the resources already
 * added.
 */
#include "files/family_bodies.h"

#include <gtest/gtest.h>

#include "files/family.h"
#include "files/lot_info.h"
#include "res/property_set.h"
#include "res/resource_writers.h"
#include "res/string_table.h"
#include "tests/support/package_builder.h"

namespace qvt::hood {
namespace {

// Taking int lets characters and numbers above 127 share one list without narrowing errors.
std::vector<uint8_t> bytesOf(std::initializer_list<int> values) {
    std::vector<uint8_t> out;
    for (const int v : values) out.push_back(static_cast<uint8_t>(v));
    return out;
}

TEST(FamilyBodies, NameTableBytes) {
    // After 64 zero bytes come the marker, a count of 4 and the entries. Two texts are written
    // under code 1 and again under code 35, each entry being the code, the text and an empty
    // second string, both ended by zero. That makes 64 + 24 = 88 bytes.
    std::vector<uint8_t> expected(64, 0);
    for (const uint8_t b : bytesOf({0xFD, 0xFF, 4, 0, 1, 'L', 'i', 'm', 'a', 0, 0, 1, 0, 0, 35, 'L', 'i', 'm', 'a', 0,
                                    0, 35, 0, 0}))
        expected.push_back(b);
    const std::vector<uint8_t> table = writeNameTable({"Lima", ""});
    EXPECT_EQ(table, expected);
    const StringTable read = parseStringTable(table);
    EXPECT_EQ(read.get(0, 35), "Lima");
    EXPECT_EQ(read.get(0, 1), "Lima");
}

TEST(FamilyBodies, PropertySetBytesAndReadBack) {
    // An empty set is still ten bytes: four of marker, a 16-bit 2 and a 32-bit count of 0.
    EXPECT_EQ(writePropertySetBinary({}), bytesOf({0xE0, 0x50, 0xE7, 0xCB, 2, 0, 0, 0, 0, 0}));
    // The C++ type of the value picks the type code written: 7u is stored as four bytes, the
    // string as a length and its characters.
    const std::vector<uint8_t> set = writePropertySetBinary({{"ab", 7u}, {"t", std::string("xy")}});
    EXPECT_EQ(set, bytesOf({0xE0, 0x50, 0xE7, 0xCB, 2, 0, 2, 0, 0, 0,        // header
                            0xF7, 0xE4, 0x61, 0xEB, 2, 0, 0, 0, 'a', 'b', 7, 0, 0, 0,  // unsigned
                            0x18, 0xEA, 0x8B, 0x0B, 1, 0, 0, 0, 't', 2, 0, 0, 0, 'x', 'y'}));
    // The reader returns values as text, so the unsigned 7 comes back as "7".
    EXPECT_EQ(readPropertySet(set), (PropertySet{{"ab", "7"}, {"t", "xy"}}));
}

TEST(FamilyBodies, BoughtClothesNumberPastEveryBinAndKeyList) {
    const ResourceKey shirt{0xEBCF3E27, 0xFFFFFFFF, 0x77, 0};
    const ResourceKey shoes{0xEBCF3E27, 0xFFFFFFFF, 0x78, 0};
    // The highest instance is 4 among the bins and 6 among the key lists. New pairs share one
    // number, so they start at 7, past both.
    const DbpfPackage package = test::memoryPackage({{{kBinxType, 1, 4, 0}, {}}, {{kKeyListType, 1, 6, 0}, {}}});

    // Without items not even a collection is made.
    EXPECT_TRUE(addBoughtClothes(package, 3, {}, {}).empty());

    const std::vector<ResourceKey> items{shirt, shirt, shoes};
    // The repeated shirt is dropped, leaving two pairs of bin and key list plus one collection,
    // five resources in all.
    const std::vector<AddedResource> added = addBoughtClothes(package, 3, items, {});
    ASSERT_EQ(added.size(), 5u);
    const ResourceKey collection{kCollectionType, kAddedGroup, 3, 0};
    const std::vector<ResourceKey> expectedKeys{{kBinxType, kAddedGroup, 7, 0}, {kKeyListType, kAddedGroup, 7, 0},
                                                {kBinxType, kAddedGroup, 8, 0}, {kKeyListType, kAddedGroup, 8, 0},
                                                collection};
    for (size_t i = 0; i < added.size(); ++i) EXPECT_EQ(added[i].key, expectedKeys[i]) << i;
    // The bin refers to its key list by position: binidx "1" is the collection and objectidx "2"
    // the garment. Position 0 holds an empty key, so changing this order would break both indexes.
    EXPECT_EQ(read3idr(added[1].bytes), (std::vector<ResourceKey>{{}, collection, shirt}));
    EXPECT_EQ(read3idr(added[3].bytes)[2], shoes);
    const PropertySet bin = readPropertySet(added[0].bytes);
    EXPECT_EQ(bin.at("binidx"), "1");
    EXPECT_EQ(bin.at("objectidx"), "2");
    EXPECT_EQ(readPropertySet(added[4].bytes).at("type"), "clothing");

    // A second family after the first's resources: instances go on, its own collection.
    const std::vector<AddedResource> second = addBoughtClothes(package, 4, std::vector{shirt}, added);
    ASSERT_EQ(second.size(), 3u);
    EXPECT_EQ(second[0].key.instance, 9u);
    EXPECT_EQ(second[2].key.instance, 4u);
    // A family whose collection exists, in the package or among what was added, gets none.
    EXPECT_EQ(addBoughtClothes(package, 3, std::vector{shoes}, added).size(), 2u);
    const DbpfPackage withCollection = test::memoryPackage({{collection, {}}});
    EXPECT_EQ(addBoughtClothes(withCollection, 3, std::vector{shoes}, {}).size(), 2u);
}

TEST(FamilyBodies, FamilyTiesBodyWritesEveryValueAsOne) {
    // Tavi 5 starts with the value 9, which is written as 1. The first added tie joins its
    // existing entry, while Tavi 8 has none and gets a new one at the end.
    FamilyTies ties{1, {{5, 9, {{0, 2}}}}};
    addFamilyTie(ties, 5, 4, 7);
    addFamilyTie(ties, 8, 1, 5);
    const FamilyTies read = readFamilyTies(familyTiesBody(ties));
    ASSERT_EQ(read.tavis.size(), 2u);
    EXPECT_EQ(read.tavis[0].value, 1u);
    EXPECT_EQ(read.tavis[0].ties, (std::vector<FamilyTies::Tie>{{0, 2}, {4, 7}}));
    EXPECT_EQ(read.tavis[1].neighborId, 8);
    EXPECT_EQ(read.tavis[1].ties, (std::vector<FamilyTies::Tie>{{1, 5}}));
}

}  // namespace
}  // namespace qvt::hood
