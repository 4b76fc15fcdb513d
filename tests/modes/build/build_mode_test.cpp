// Build mode on the demo's lot: entering and leaving, reporting results, the money text,
// turning, the undo history of edits and objects, buying doors, and choosing tools.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "modes/build/tools/lot_builder.h"
#include "modes/rules/off_lot.h"
#include "modes/rules/placement.h"
#include "tests/modes/build/build_mode_fixture.h"

namespace qvt {
namespace {

using BuildModeTest = test::BuildModeFixture;

// Both enter calls run inside one capture, so an output equal to a single line proves that the
// second call printed nothing. The pause word is set to 0 beforehand and must come back as 0: a
// second enter that saved the word again would save the 1 that build mode itself had written, and
// leaving would then keep the lot paused.
TEST_F(BuildModeTest, EnteringPausesOnceAndLeavingRestoresThePauseWord) {
    vm().globals[vm::global::Paused] = 0;
    testing::internal::CaptureStdout();
    build_->enter();
    build_->enter();
    const std::string out = testing::internal::GetCapturedStdout();
    // The literal is split after the hex escape because an escape takes as many hex digits as
    // follow it, and the 2 and 0 of the amount would be read as part of it. The number of build
    // objects comes from the catalog, so the demo may gain objects without changing this line.
    EXPECT_EQ(out, "quolvet: build mode: entered (2 floors, 2 wall coverings, " +
                       std::to_string(build_->objects.entries().size()) + " build objects; funds \xC2\xA7" "20.000)\n");
    EXPECT_TRUE(build_->panelShown);
    EXPECT_EQ(vm().globals[vm::global::Paused], 1);
    EXPECT_EQ(build_->level, 1);
    EXPECT_NE(build_->objects.byGuid(demo::kDoorGuid), nullptr);
    EXPECT_NE(build_->objects.byGuid(demo::kWindowGuid), nullptr);
    testing::internal::CaptureStdout();
    build_->leave();
    build_->leave();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "quolvet: build mode: left\n");
    EXPECT_EQ(vm().globals[vm::global::Paused], 0);
    EXPECT_FALSE(build_->panelShown);
    EXPECT_EQ(build_->currentTool, BuildTool::None);
}

// Feeds hand-made results to reportResult and compares the whole status line: the translated
// message, then the result's own text in brackets, then the funds. Nothing is charged here, so the
// funds read 20.000 in every row, even in the success that carries a 5.
TEST_F(BuildModeTest, ResultsAreReportedWithTheGamesMessageAndTheFunds) {
    build_->enter();
    // The number before the text picks the translated message, as 12 does for something in the
    // way. With a 0 the text decides: the 45 degree text has a message of its own, while one
    // without a match, such as "something odd", gets the general refusal.
    struct Case {
        BuildEditResult result;
        std::string status;
    } cases[] = {
        {{false, 0, 0, 1, "not enough money (\xC2\xA7" "90)"},
         "cannot: Dinheiro insuficiente. (not enough money (\xC2\xA7" "90)); funds \xC2\xA7" "20.000"},
        {{false, 0, 0, 0, "walls go straight or at 45 degrees"},
         "cannot: S\xC3\xB3 em \xC3\xA2ngulos de 45 graus. (walls go straight or at 45 degrees); funds \xC2\xA7" "20.000"},
        {{false, 0, 0, 0, "something odd"},
         "cannot: N\xC3\xA3o \xC3\xA9 poss\xC3\xADvel fazer isso aqui (something odd); funds \xC2\xA7" "20.000"},
        {{false, 0, 0, 12, "in the way"}, "cannot: H\xC3\xA1 algo no caminho. (in the way); funds \xC2\xA7" "20.000"},
        // Each tool's refusal with the demo's message of its own code.
        {{false, 0, 0, 75, "a Tavi is in the way"},
         "cannot: H\xC3\xA1 um Tavi no caminho. (a Tavi is in the way); funds \xC2\xA7" "20.000"},
        {{false, 0, 0, 49, "the terrain is too steep"},
         "cannot: O terreno \xC3\xA9 \xC3\xADngreme demais. (the terrain is too steep); funds \xC2\xA7" "20.000"},
        {{false, 0, 0, 102, "cannot: can't raise terrain further"},
         "cannot: N\xC3\xA3o d\xC3\xA1 para subir mais o terreno. (cannot: can't raise terrain further); funds \xC2\xA7" "20.000"},
        {{false, 0, 0, 139, "only exposed terrain can be edited"},
         "cannot: S\xC3\xB3 o terreno descoberto pode ser editado. (only exposed terrain can be edited); funds \xC2\xA7" "20.000"},
        {{false, 0, 0, 113, "cannot place the stairs: a part does not go there"},
         "cannot: O p\xC3\xA9 da escada est\xC3\xA1 bloqueado ou fora da linha. (cannot place the stairs: a part does not go there); "
         "funds \xC2\xA7" "20.000"},
        {{true, 5, 0, 0, "done"}, "done; funds \xC2\xA7" "20.000"},
    };
    // One fixture serves all rows, so each status must replace the one before it completely.
    for (const Case& c : cases) {
        build_->reportResult(c.result);
        EXPECT_EQ(build_->statusMessage, c.status);
    }
    // A wall along the tile Ana stands on.
    build_->reportResult(build_->builder->drawWall(1, 5, 5, 6, 5));
    // Searching backwards from position 0 can match only at the start, which makes this a test for
    // a prefix. The rest of the line is the builder's own wording and is printed if the check
    // fails.
    EXPECT_EQ(build_->statusMessage.rfind("cannot: H\xC3\xA1 um Tavi no caminho. (", 0), 0u) << build_->statusMessage;
    EXPECT_EQ(lotChanges_, 0) << "nothing changed: the lot is not published";
    // The success "done" carried 0 in its third field and left the count alone; this one carries 1
    // and raises it. Success by itself does not announce a changed lot.
    build_->reportResult({true, 0, 1, 0, "changed"});
    EXPECT_EQ(lotChanges_, 1);
}

// The minus sign stands before the currency mark, and dots part groups of three digits from the
// right: 999 has none, 1000 has one, 1234567 has two. The function is static, so no lot is booted.
TEST(BuildModeText, FundsAreGroupedByThousands) {
    const std::pair<int64_t, const char*> cases[] = {{999, "\xC2\xA7" "999"},
                                                     {1000, "\xC2\xA7" "1.000"},
                                                     {-1, "-\xC2\xA7" "1"},
                                                     {1234567, "\xC2\xA7" "1.234.567"},
                                                     {0, "\xC2\xA7" "0"}};
    for (const auto& [amount, text] : cases) EXPECT_EQ(BuildMode::fundsText(amount), text);
}

// The facing stays within 0 to 7: one step back from 0 gives 7, and three on from there make 10,
// which is taken as 2. Once a floor covering is chosen the same call turns the floor's quarter
// instead, stored as 8 for 270 degrees and wrapping to 1 on the next step.
TEST_F(BuildModeTest, TurningWrapsTheFacingAndTheFloorToolTurnsItsQuarter) {
    build_->enter();
    build_->facing = 0;
    build_->rotate(-1);
    EXPECT_EQ(build_->facing, 7);
    build_->rotate(3);
    EXPECT_EQ(build_->facing, 2);
    build_->selectCovering(build_->catalog.floors[0]);
    build_->rotate(-1);
    EXPECT_EQ(build_->floorRotation, 8);
    EXPECT_EQ(build_->statusMessage, "floor rotation 270 degrees");
    build_->rotate(1);
    EXPECT_EQ(build_->floorRotation, 1);
    EXPECT_EQ(build_->facing, 2) << "the floor tool leaves the facing";
}

// The walls are parallel and two tiles apart, so each can be looked up without touching the other.
// The undo and redo lists go from 2 and 0 to 0 and 2, then to 1 and 1, while the funds return in
// full and then lose only the first wall's cost. Redo therefore brings back the older wall first,
// the last one undone.
TEST_F(BuildModeTest, TwoWallsUndoneTwiceAndRedoneOnce) {
    build_->enter();
    const int32_t funds = vm().householdFunds();
    const BuildEditResult first = build_->builder->drawWall(1, 1, 1, 3, 1);
    build_->reportResult(first);
    const BuildEditResult second = build_->builder->drawWall(1, 1, 3, 3, 3);
    build_->reportResult(second);
    ASSERT_TRUE(first.ok && second.ok) << first.message << second.message;
    // The builder drew the walls, yet the mode's own list already holds both once their results
    // have been reported.
    EXPECT_EQ(build_->undoList.size(), 2u);
    EXPECT_EQ(vm().householdFunds(), funds - first.cost - second.cost);
    EXPECT_TRUE(build_->undo());
    EXPECT_TRUE(build_->undo());
    EXPECT_EQ(vm().householdFunds(), funds);
    EXPECT_TRUE(build_->redo());
    EXPECT_EQ(build_->statusMessage, "redone; funds " + BuildMode::fundsText(funds - first.cost));
    EXPECT_TRUE(hasWall(1, 1, 2, 1));
    EXPECT_FALSE(hasWall(1, 3, 2, 3));
    // The mirrored count falls and rises with the history: two walls drawn, two undone, one redone
    // leaves 1.
    EXPECT_EQ(build_->mirroredSteps, 1u);
    EXPECT_EQ(build_->undoList.size(), 1u);
    EXPECT_EQ(build_->redoList.size(), 1u);
    // The sounds are counted before the further redo below, which succeeds once more before it
    // fails.
    EXPECT_EQ(soundCount("ui_undo"), 2u);
    EXPECT_EQ(soundCount("ui_redo"), 1u);
    // One entry is left, so the first call takes it and the second finds the list empty. The
    // status and the error sound checked next belong to that second call.
    EXPECT_FALSE(build_->redo() && build_->redo());
    EXPECT_EQ(build_->statusMessage, "nothing to redo");
    EXPECT_EQ(sounds_.back(), "ui_error");
}

// Adds a wall along y 2 from x 1 to 5 for the doors to stand in. The wall is itself the oldest
// entry of the history, so a test that undoes past its door reaches the wall next.
class BuildModeDoor : public test::BuildModeFixture {
protected:
    void SetUp() override {
        BuildModeFixture::SetUp();
        build_->enter();
        // A fatal failure in SetUp keeps the test body from running, so no test goes on to buy a
        // door without its wall.
        ASSERT_TRUE(build_->builder->drawWall(1, 1, 2, 5, 2).ok);
        // The wall was drawn on the builder without reporting a result, so the history is brought
        // up to date here, before any door is recorded after it.
        build_->syncHistory();
    }
    // Buys the door on the new wall; its id.
    int16_t buyDoor(int facing = 2) {
        // These are EXPECT checks because the fatal ASSERT forms work only in functions returning
        // void.
        EXPECT_TRUE(build_->holdBuildObject(door()));
        // The id is read before placing, because a successful placement takes up the next door at
        // once and heldId then names that one.
        const int16_t id = build_->heldId;
        EXPECT_TRUE(build_->placeHeldObject(2, 2, facing, false)) << build_->statusMessage;
        return id;
    }
};

// Follows one door through buying, undo and redo in three places that must agree: the household's
// funds, the VM's object and the record in the lot's object list.
TEST_F(BuildModeDoor, ABoughtDoorIsRecordedAtItsIdAndUndoneWithItsPrice) {
    const int32_t funds = vm().householdFunds();
    const int16_t id = buyDoor();
    EXPECT_EQ(build_->statusMessage.rfind("holding Porta Demo", 0), 0u) << "the next door is taken up";
    EXPECT_EQ(vm().householdFunds(), funds - demo::kDoorPrice);
    EXPECT_EQ(soundCount("ui_object_plop"), 1u) << "the demo's door is of type 11, not a door of type 8";
    // The record is found by the VM's id, which is its instance number.
    const auto record = std::find_if(lot_.objects.begin(), lot_.objects.end(),
                                     [&](const LotObject& o) { return o.instance == static_cast<uint32_t>(id); });
    ASSERT_NE(record, lot_.objects.end());
    EXPECT_EQ(record->name, "Door - Demo_objt");
    EXPECT_EQ(record->headerText, "door_demo");
    // Facing 2 gives 90 - 45 * 2 = 0 degrees, so the record carries the quaternion of no rotation.
    EXPECT_EQ(record->rotation, (Quat{0, 0, 0, 1}));
    // The list stays in ascending order of instance, so a new record has to go in at its place.
    EXPECT_TRUE(std::is_sorted(lot_.objects.begin(), lot_.objects.end(),
                               [](const LotObject& a, const LotObject& b) { return a.instance < b.instance; }));
    EXPECT_TRUE(build_->undo());
    EXPECT_EQ(vm().householdFunds(), funds);
    EXPECT_LT(vm().objectById(id)->x, 0) << "off the lot, kept for a redo";
    // The record leaves the lot's list although the object itself lives on, so a lot published now
    // would not show the door. The list is searched afresh because undo has changed it.
    EXPECT_TRUE(std::none_of(lot_.objects.begin(), lot_.objects.end(),
                             [&](const LotObject& o) { return o.instance == static_cast<uint32_t>(id); }));
    EXPECT_TRUE(build_->redo());
    EXPECT_EQ(vm().householdFunds(), funds - demo::kDoorPrice);
    EXPECT_GE(vm().objectById(id)->x, 0);
}

// Facing 0 gives a turn of 90 degrees. A quaternion holds half the angle, hence the division by
// 360 instead of 180: sine and cosine are both taken at 45 degrees, about 0.7071 each.
TEST_F(BuildModeDoor, ADoorFacingZeroTurnsItsRecordAnEighth) {
    const int16_t id = buyDoor(0);
    const vm::Object* object = vm().objectById(id);
    ASSERT_NE(object, nullptr);
    const LotObject record = build_->objectRecord(*object, door());
    const float a = static_cast<float>((90.0 - 45.0 * object->data[vm::data::Facing]) * M_PI / 360.0);
    EXPECT_NEAR(record.rotation.z, std::sin(a), 1e-6);
    EXPECT_NEAR(record.rotation.w, std::cos(a), 1e-6);
    // The entry is copied because the catalog's own is const. The ending "_cres" is cut from the
    // model name for the header text, while "door_cre" below, which merely resembles it, stays
    // whole.
    ObjectCatalogEntry cres = door();
    cres.modelName = "door_demo_cres";
    EXPECT_EQ(build_->objectRecord(*object, cres).headerText, "door_demo");
    cres.modelName = "door_cre";
    EXPECT_EQ(build_->objectRecord(*object, cres).headerText, "door_cre");
}

// The door undone, then a wall: the door waited off the lot only for a redo, and goes.
TEST_F(BuildModeDoor, ANewWallAfterAnUndoneDoorDeletesTheDoor) {
    const int16_t id = buyDoor();
    build_->endToolAction();
    ASSERT_TRUE(build_->undo());
    build_->reportResult(build_->builder->drawWall(1, 1, 4, 3, 4));
    EXPECT_EQ(vm().objectById(id), nullptr);
    // With the list empty, no entry can still name the deleted door's id.
    EXPECT_TRUE(build_->redoList.empty());
    EXPECT_FALSE(build_->redo());
}

TEST_F(BuildModeDoor, UndoingADoorThatIsGoneLosesItsEntry) {
    const int16_t id = buyDoor();
    build_->endToolAction();
    // The door is taken away behind the history's back, so its undo entry now names an object that
    // cannot be put off the lot.
    placement::liftObject(vm(), id);
    // The stale entry is used up by the failed call, which reports nothing to undo even though the
    // wall is still below it. The next call therefore reaches the wall instead of failing on the
    // door for ever.
    EXPECT_FALSE(build_->undo());
    EXPECT_EQ(build_->statusMessage, "nothing to undo");
    EXPECT_TRUE(build_->undo()) << "the wall before it";
    // Only the wall can be redone: the lost door's entry was dropped, not moved across.
    EXPECT_TRUE(build_->redoList.size() == 1 && build_->redoList[0].kind == BuildUndoEntry::Architecture);
}

TEST_F(BuildModeDoor, TheHeldDoorFollowsThePreviewWithItsFacingTakenIntoRange) {
    ASSERT_TRUE(build_->holdBuildObject(door()));
    // A refused preview does not end the holding; the same door is moved to a good tile next.
    build_->movePreview(30, 30, 2, false);
    EXPECT_FALSE(build_->heldPlacement.ok);
    // A facing of 10 is taken round the eight directions to 2, in the mode and in the object's own
    // data alike.
    build_->movePreview(2, 2, 10, false);
    EXPECT_TRUE(build_->heldPlacement.ok) << build_->heldPlacement.reason;
    EXPECT_EQ(build_->facing, 2);
    const vm::Object* held = vm().objectById(build_->heldId);
    EXPECT_EQ(held->data[vm::data::Facing], 2);
    // Tile 2 places the door at 2.5, the middle of the tile.
    EXPECT_EQ(std::pair(held->x, held->y), std::pair(2.5f, 2.5f));
    EXPECT_TRUE(build_->lastPlacementOk);
    // A bad place: the game's text, the rules' reason, the error sound.
    EXPECT_FALSE(build_->placeHeldObject(30, 30, 2, false));
    EXPECT_EQ(build_->statusMessage.rfind("cannot: ", 0), 0u);
    EXPECT_EQ(sounds_.back(), "ui_error");
    EXPECT_NE(build_->heldId, 0) << "still held";
}

// Two doors have to go on leaving: the bought one, which after the undo waits off the lot for a
// redo, and the one still in hand, which no entry names.
TEST_F(BuildModeDoor, LeavingDeletesWhatOnlyTheHistoryKept) {
    const int16_t id = buyDoor();
    const int16_t next = build_->heldId;
    ASSERT_TRUE(build_->undo());
    build_->leave();
    EXPECT_EQ(vm().objectById(id), nullptr);
    EXPECT_EQ(vm().objectById(next), nullptr) << "the held door";
    EXPECT_TRUE(build_->undoList.empty());
    // The builder keeps a history of its own, and it must be emptied along with the mode's list.
    EXPECT_EQ(build_->builder->undoCount(), 0u);
    EXPECT_TRUE(hasWall(1, 2, 2, 2)) << "the edits stay";
}

// Each row holds its selection as a function, so the tool is chosen inside the loop, just before
// its status is read. The rows share one mode and run in order, so every tool is also chosen from
// the one before it.
TEST_F(BuildModeTest, ToolsAreAnnouncedWithTheirPrices) {
    build_->enter();
    TextureCatalogEntry paint{1, "Areia", "", "sand"};
    struct Case {
        std::function<void()> select;
        int tool;
        std::string status;
    } cases[] = {
        {[&] { build_->selectWallTool(true); }, BuildTool::Room, "room tool"},
        {[&] { build_->selectFoundation(0); }, BuildTool::Foundation, "foundation tool (\xC2\xA7" "4 a tile)"},
        {[&] { build_->selectFoundation(7); }, BuildTool::Foundation, "deck tool (\xC2\xA7" "2 a tile)"},
        {[&] { build_->selectTerrainTool(2, &paint); }, BuildTool::Terrain, "terrain tool: paint Areia"},
        {[&] { build_->selectTerrainTool(6, nullptr); }, BuildTool::Terrain, "terrain tool: water"},
        {[&] { build_->selectRoofTool(3); }, BuildTool::Roof, "roof tool, type 3"},
        {[&] { build_->selectPoolTool(); }, BuildTool::Pool, "pool tool (\xC2\xA7" "75 a tile)"},
        {[&] { build_->selectRailingTool(); }, BuildTool::Railing,
         "railing tool (\xC2\xA7" + std::to_string(demo::kWallPrice) + " a step)"},
        {[&] { build_->selectDormer(*build_->catalog.roofById(demo::kDormerId)); }, BuildTool::Dormer,
         "Trapeira Demo (\xC2\xA7" "250)"},
        {[&] { build_->selectFence(build_->catalog.fences[0]); }, BuildTool::Fence,
         "fence Cerca Demo (\xC2\xA7" "45 a section)"},
        {[&] { build_->selectCovering(*build_->catalog.findPattern("listrado", false)); }, BuildTool::WallCovering,
         "wall covering Papel Listrado (\xC2\xA7" "6)"},
    };
    for (const Case& c : cases) {
        c.select();
        EXPECT_EQ(build_->currentTool, c.tool) << c.status;
        EXPECT_EQ(build_->statusMessage, c.status);
    }
    // The last terrain row chose 6, and the tools chosen after it leave that mode as it was.
    EXPECT_EQ(build_->terrainMode, 6);
    // Choosing a tool drops what was held.
    ASSERT_TRUE(build_->holdBuildObject(door()));
    // The id is kept because heldId goes back to 0 once the door is dropped.
    const int16_t held = build_->heldId;
    build_->selectWallTool(false);
    EXPECT_EQ(vm().objectById(held), nullptr);
    EXPECT_EQ(build_->heldId, 0);
    // A fireplace whose mantle names no object leaves the tool as it was.
    FireplaceEntry missing;
    missing.name = "Lareira";
    missing.mantle = "No Such Mantle";
    build_->holdFireplace(missing);
    // The wall tool chosen above must still be current: the mantle is looked up by name, and a
    // miss only sets the status.
    EXPECT_EQ(build_->statusMessage, "Lareira: no object \"No Such Mantle\"");
    EXPECT_EQ(build_->currentTool, BuildTool::Wall);
    build_->selectCategory(4, 2);
    EXPECT_EQ(std::tuple(build_->category, build_->subsort, build_->page), std::tuple(4, 2, uint64_t{0}));
}

}  // namespace
}  // namespace qvt
