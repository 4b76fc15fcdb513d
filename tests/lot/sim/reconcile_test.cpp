/*
 * Checks that an object block is dropped when the lot's package holds a saved object that stands
 * for it, and is kept otherwise.
 */
#include <gtest/gtest.h>

#include "lot/house/lot.h"
#include "tests/support/house_block_builder.h"
#include "tests/support/saved_state_builder.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_lot.h"

namespace qvt {
namespace {

using test::lotBlock;

// The saved lot's objects 1 and 2 are "Chair" and "Table part" by their GUIDs, 5 a Tavi.
TEST(ReconcileObjects, TheSavedObjectsTakeThePlaceOfTheirBlocks) {
    test::TempDir dir;
    const test::SavedLotFixture saved = test::savedLotFixture();
    const auto path = test::writePackage(dir / "Lots" / "N001_Lot1.package", saved.resources);
    test::TestLot definitions;
    definitions.objd(test::kLotGroup, 0x80, test::ObjdBuilder().name("Chair").wordCount(64).guid(0xA0000001));
    definitions.objd(test::kLotGroup, 0x81, test::ObjdBuilder().name("Table part").wordCount(64).guid(0xA0000002));
    test::LotVm l = definitions.open();

    Lot lot;
    lot.objects = {lotBlock(1, "Chair_objt"), lotBlock(2, "Table_objt"), lotBlock(5, "Tavi_objt", true),
                   lotBlock(9, "Chair_objt")};
    // Blocks 1 and 5 go, 2 and 9 stay. Block 1's name without its _objt ending is Chair, as in
    // saved object 1's definition; block 2 says Table where its definition says Table part.
    EXPECT_EQ(lot.reconcileObjects(path, l.index.get()), 2u);
    ASSERT_EQ(lot.objects.size(), 2u);
    EXPECT_EQ(lot.objects[0].instance, 2u);  // its definition is named otherwise
    EXPECT_EQ(lot.objects[1].instance, 9u);  // no saved record

    const auto bare = test::writePackage(dir / "Lots" / "N001_Lot2.package", {});
    lot.objects = {lotBlock(1, "Chair_objt")};
    // With no saved objects nothing is dropped. A 0 beside one kept block shows that the result
    // counts removals, which 2 of 4 above can't tell.
    EXPECT_EQ(lot.reconcileObjects(bare, l.index.get()), 0u);
    EXPECT_EQ(lot.objects.size(), 1u);
}

}  // namespace
}  // namespace qvt
