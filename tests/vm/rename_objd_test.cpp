/*
 * Checks that renaming a loaded definition changes it in place, so pointers to it stay valid, and
 * that a name already taken still finds its first holder.
 */
#include <gtest/gtest.h>

#include "tests/vm/vm_fixture.h"

namespace qvt::vm {
namespace {

TEST(CodeLibraryRename, KeepsPointersAndTakenNames) {
    testing::TestLot lot;
    lot.objd(testing::kLotGroup, 1, test::ObjdBuilder().name("Tavi").wordCount(64).guid(0xAA));
    lot.objd(testing::kLotGroup, 2, test::ObjdBuilder().name("Other").wordCount(64).guid(0xBB));
    testing::LotVm l = lot.open();
    CodeLibrary& library = *l.library;
    EXPECT_FALSE(library.renameObjd(testing::kLotGroup, 1, "N001_User00001 - Ana"));  // not loaded yet
    const Objd* objd = library.objd(testing::kLotGroup, 1);
    ASSERT_NE(objd, nullptr);
    EXPECT_TRUE(library.renameObjd(testing::kLotGroup, 1, "N001_User00001 - Ana"));
    EXPECT_EQ(library.objd(testing::kLotGroup, 1), objd);
    EXPECT_EQ(objd->name, "N001_User00001 - Ana");
    EXPECT_EQ(library.findObjdByName("N001_User00001 - Ana"), (ObjdRef{testing::kLotGroup, 1}));
    // Loads the second definition, since a rename returns false until then. Its rename to a taken
    // name succeeds, but the lookup by that name still gives definition 1, although that one is
    // now called something else.
    library.objd(testing::kLotGroup, 2);
    EXPECT_TRUE(library.renameObjd(testing::kLotGroup, 2, "Tavi"));
    EXPECT_EQ(library.findObjdByName("Tavi"), (ObjdRef{testing::kLotGroup, 1}));  // the name keeps its target
}

}  // namespace
}  // namespace qvt::vm
