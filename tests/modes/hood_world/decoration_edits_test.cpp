/*
 * Places and removes decorations in a neighborhood folder and reads the folder again to see what
 * was written. An edit answers with an EditResult: notes when it worked, a message and possibly a
 * reason code when it did not. The site is checked against the loaded context but the change goes
 * to the package on disk, so a world loaded before an edit does not show it.
 */
#include "modes/hood_world/decoration_edits.h"

#include <gtest/gtest.h>

#include "modes/hood_world/hood_edits.h"
#include "tests/modes/hood_world/hood_folder_fixture.h"

namespace qvt::hood {
namespace {

using testing::decorFlags;
using testing::HoodFolder;
using testing::kGround;

// The sort alone decides whether a product is placed as flora or as a prop.
DecorProduct product(const std::string& sort) {
    DecorProduct p;
    p.guid = 0x73;
    p.name = "Arbusto";
    p.sort = sort;
    return p;
}

TEST(DecorationEdits, PlacedByKindAndRemovedByIndex) {
    HoodFolder f;
    {
        const test::LoadedWorld world(f.folder, decorFlags());
        const EditResult placed =
            placeDecoration(f.folder, world.context, product("flora"), test::placementAt(125.7f, 45.2f, kGround, 2), 30, f.game);
        ASSERT_TRUE(placed.ok) << placed.message;
        // The GUID is written in decimal, 0x73 being 115, and the position is cut to whole
        // numbers, so 125.7 reads 125.
        EXPECT_EQ(placed.notes, std::vector<std::string>{"Arbusto (115) placed at 125,45"});
        // A kind that differs from "flora" only in case is a prop.
        ASSERT_TRUE(placeDecoration(f.folder, world.context, product("Flora"), test::placementAt(125, 115, kGround, 2), 0,
                                    f.game)
                        .ok);
    }
    const test::LoadedWorld world(f.folder);
    ASSERT_EQ(world.occupants.flora.size(), 2u);
    EXPECT_EQ(world.occupants.flora[1].guid, 0x73u);
    EXPECT_EQ(world.occupants.flora[1].rotation, 30);
    ASSERT_EQ(world.occupants.props.size(), 2u);
    EXPECT_EQ(world.occupants.props[1].placement.y, 115);

    // The flag chooses the list, true for flora and false for props. Two flora have the indexes 0
    // and 1, so 2 is the first that does not exist.
    EXPECT_EQ(removeDecoration(f.folder, {}, true, 2, f.game).message, "no such decoration");
    const EditResult removed = removeDecoration(f.folder, f.package(), true, 0, f.game);
    ASSERT_TRUE(removed.ok) << removed.message;
    EXPECT_EQ(removed.notes, std::vector<std::string>{"flora 0 removed"});
    EXPECT_EQ(removeDecoration(f.folder, {}, false, 1, f.game).notes, std::vector<std::string>{"prop 1 removed"});
    const test::LoadedWorld after(f.folder);
    ASSERT_EQ(after.occupants.flora.size(), 1u);
    // Removing index 0 moved the later flora down: the one placed above at index 1 is now at 0, so
    // an index is good for one removal.
    EXPECT_EQ(after.occupants.flora[0].guid, 0x73u);
    EXPECT_EQ(after.occupants.props.size(), 1u);
}

TEST(DecorationEdits, ASiteProblemOrAMissingResourceIsTheAnswer) {
    HoodFolder f;
    const test::LoadedWorld world(f.folder, decorFlags());
    // With tiles 10 units wide, (105, 75) falls on tile (10, 7), in the road row.
    const EditResult road =
        placeDecoration(f.folder, world.context, product("flora"), test::placementAt(105, 75, kGround, 2), 0, f.game);
    EXPECT_FALSE(road.ok);
    EXPECT_EQ(road.message, "may not stand on a road");
    EXPECT_EQ(road.reason, 2);

    // The resource is dropped from the package while the loaded world keeps its decorations. The
    // site at (125, 45) is therefore still accepted, and the failure comes from the file.
    rewriteNeighborhoodPackage(world.hood, {}, {{kOccupantsType, 0}});
    EXPECT_EQ(placeDecoration(f.folder, world.context, product("flora"), test::placementAt(125, 45, kGround, 2), 0, f.game)
                  .message,
              "the neighborhood has no occupants resource");
    EXPECT_EQ(removeDecoration(f.folder, {}, true, 0, f.game).message, "the neighborhood has no occupants resource");
    // The neighborhood's own folder is passed as the game's. The occupants are still missing, so
    // this message shows that the guard is asked before the resource is looked for.
    EXPECT_EQ(removeDecoration(f.folder, {}, true, 0, f.folder).message,
              "refusing to write into the game's data (" + f.package().string() + ")");
}

}  // namespace
}  // namespace qvt::hood
