/*
 * Tests how surroundings are scored and how objects react to rooms. Floor and wall patterns give
 * base scores per room or outdoor cell, the objects standing there are added to make a map of
 * cells under the same keys, and a person's score is read from that map, less penalties and a loss
 * for darkness, before it reaches motive 13. Other tests cover the room table, the tree run when
 * an object's room changes, and the turning of bodies. Most tests share a fixture that opens a
 * small lot with a 20 by 20 walk map and puts objects directly into position.
 */
#include "vm/primitives/environment.h"

#include <cmath>

#include "res/object_definition.h"
#include "vm/primitives/motives.h"
#include "tests/vm/vm_fixture.h"

namespace qvt::vm::testing {
namespace {

using test::ObjdBuilder;
using test::StringTableBuilder;

constexpr uint16_t kTavi = 0x92;
constexpr uint16_t kLamp = 0x93;       // value 50
constexpr uint16_t kDoor = 0x94;
constexpr uint16_t kWideDoor = 0x95;
constexpr uint16_t kRoomTree = 0x1001;  // records its first two arguments

TEST(EnvironmentKey, RoomsAndOutdoorCellsGetKeysOfTheirOwn) {
    // Outdoors the key is the cell's column + 256 * its row, with cells five tiles wide: 12.3
    // falls in column 2 and 7.9 in row 1. A room's key is 65536 + its number, which keeps rooms
    // clear of the largest outdoor key, 65535. No room gives -1. NaN and negative positions go to
    // cell 0, and huge ones to 255.
    EXPECT_EQ(environmentKey(0, 12.3f, 7.9f), 2 + 256 * 1);
    EXPECT_EQ(environmentKey(4, 12.3f, 7.9f), 65540);
    EXPECT_EQ(environmentKey(-1, 1, 1), -1);
    EXPECT_EQ(environmentKey(0, std::nanf(""), 1e30f), 255 * 256);
    EXPECT_EQ(environmentKey(0, -3, 2), 0);
}

TEST(EnvironmentKey, PenaltiesComeOffAfterTheClamp) {
    EnvironmentCell cell;
    cell.objectsPart = 50;
    cell.wallsPart = 40;
    cell.floorsPart = 40;
    cell.objectPenalty = 4;
    cell.wallPenalty = 6;
    // The parts add up to 130 and are cut to 100, then 4 and 6 come off. Taking the penalties off
    // first would leave 120, cut to 100, and they would have no effect.
    EXPECT_FLOAT_EQ(cellScore(cell), 90);
}

class Environment : public ::testing::Test {
protected:
    void SetUp() override {
        // The curve caches have to be emptied before the lot is opened, so that a curve kept from
        // another test cannot stand in for the one in string table 700.
        resetCurveCachesForTesting();
        TestLot lot = lotWithMain(BhavAssembler("Main").instruction(2, {}, Target::returnTrue(), Target::returnTrue()));
        lot.objd(kLotGroup, kTavi, ObjdBuilder().name("Tavi").wordCount(64).word(objd_word::Type, 2));
        lot.objd(kLotGroup, kLamp, ObjdBuilder().name("lamp").wordCount(64).word(16, 50));
        lot.objd(kLotGroup, kDoor, ObjdBuilder().name("door").wordCount(64).word(objd_word::Type, 8));
        lot.objd(kLotGroup, kWideDoor,
                 ObjdBuilder().name("wide door").wordCount(64).word(objd_word::Type, 8).word(13, 0x10));
        lot.tree(kLotGroup, kRoomTree,
                 BhavAssembler("room changed")
                     .arguments(4)
                     .expression(Operand::attribute(0), op::Assign, Operand::param(0))
                     .expression(Operand::attribute(1), op::Assign, Operand::param(1))
                     .expression(Operand::attribute(2), op::Add, Operand::literal(1), Target::returnTrue(),
                                 Target::returnTrue()));
        // The tree goes into entry 7, the one run on a room change. The person type has no such
        // entry.
        for (uint16_t type : {kDoor, kWideDoor, kLamp}) {
            lot.functions(kLotGroup, type, {0, 0, 0, 0, 0, 0, 0, kRoomTree});
        }
        lot.strings(kGlobalGroup, 700, StringTableBuilder().add("(0;100)"));
        l = lot.open();
        vm().walkMap.emplace(20, 20, 1, 1);
    }
    // Usable from the end of SetUp on, since the lot is opened there.
    VM& vm() { return *l.vm; }
    // Writes the position and the room straight into the object. Unlike placeObjectAt this does
    // not run the room-change tree, so a test can decide when a change is noticed.
    Object& place(uint16_t type, float x, float y, int16_t room = 0) {
        Object& object = vm().createObject(kLotGroup, type);
        object.x = x;
        object.y = y;
        object.level = 1;
        object.data[data::RoomNumber] = room;
        return object;
    }

    LotVm l;
};

TEST_F(Environment, ARoomScoresItsObjectsFloorsAndWallsLessPenalties) {
    // 65540 is the key of room 4, 65536 + 4. It has to match the room number the objects below are
    // placed with.
    vm().rooms.baseScores[65540] = {28, 0, 2, 46, 0, 4};  // walls 25, floors 12.5
    Object& lamp = place(kLamp, 3, 3, 4);
    lamp.data[7] = 100;  // its whole value: 50 of the curve's 100 at 2 tiles a side
    lamp.data[86] = 3;
    Object& half = place(kLamp, 3, 3, 4);
    half.data[7] = 0;  // no share, but it counts as an object and its kind
    half.data[59] = 22;
    place(kLamp, -1, 3, 4);  // out of the world
    Object& part = place(kLamp, 3, 3, 4);
    // An object led by another one is a part of it and must not add its value or count a second
    // time.
    part.data[data::MultiTileLead] = lamp.id;
    part.data[7] = 100;
    place(kLamp, 30, 3, 4);  // past the walk map
    const Object& tavi = place(kTavi, 3.5f, 3.5f, 4);

    const std::map<int32_t, EnvironmentCell> cells = vm().environmentCells();
    const EnvironmentCell& room = cells.at(65540);
    // Of the six objects placed, two count: the lamp and the one with no share of its value. The
    // one at x -1, the led part, the one past the map and the person stay out.
    EXPECT_FLOAT_EQ(room.objects, 2);
    EXPECT_EQ(room.kind22, 1);
    EXPECT_FLOAT_EQ(room.objectValue, 50);
    // The value of 50 is half of the curve's 100 and earns 25 points.
    EXPECT_FLOAT_EQ(room.objectsPart, 25);
    EXPECT_FLOAT_EQ(room.floorsPart, 12.5f);
    EXPECT_FLOAT_EQ(room.wallsPart, 25);
    // 25 for objects, 12.5 for floors and 25 for walls make 62.5; the 3 in the lamp's word 86
    // comes off as a penalty.
    EXPECT_FLOAT_EQ(vm().environmentScore(tavi, cells), 62.5f - 3);
    EXPECT_FLOAT_EQ(vm().environmentScoreOf(tavi), 59.5f);
}

TEST_F(Environment, OutdoorsTheNeighbouringCellsWeighIn) {
    std::map<int32_t, EnvironmentCell> cells;
    // The keys are column + 256 * row, so this is cell (1, 1), followed by its neighbours in
    // columns 0 and 2. The two cells with 1000 points lie two cells away, and even a small weight
    // for them would spoil the sum.
    cells[1 + 256].objectsPart = 40;
    cells[0 + 256].objectsPart = 20;
    cells[2 + 256].objectsPart = 10;
    cells[3 + 256].objectsPart = 1000;  // too far to weigh in
    cells[1 + 256 * 3].objectsPart = 1000;
    const Object& tavi = place(kTavi, 7.5f, 7.5f);  // the centre of cell (1, 1)
    // From the centre of the cell both neighbours are equally far and weigh half: 40 + 10 + 5 =
    // 55.
    EXPECT_FLOAT_EQ(vm().environmentScore(tavi, cells), 40 + 0.5f * 20 + 0.5f * 10);
    // A person out of the world scores 0 and does not fall into cell 0, although the key function
    // would put such a position there.
    Object& outside = place(kTavi, -1, 3);
    EXPECT_FLOAT_EQ(vm().environmentScore(outside, cells), 0);
}

TEST_F(Environment, Motive13FollowsTheRoomOnceTheBaseIsBuilt) {
    Object& tavi = place(kTavi, 3.5f, 3.5f, 4);
    vm().rooms.baseScores[65540] = {28, 0, 2, 46, 0, 4};
    for (int i = 0; i < 60; ++i) {
        ++vm().clock.tickCount;
        vm().updateMotivesAndEnvironment();
    }
    EXPECT_EQ(tavi.personData().motives[13], 0);  // not ready: not written
    // buildRoomBaseScores sets this flag once its scores are in place; here it is set by hand
    // because the base score was written directly.
    vm().rooms.environmentReady = true;
    for (int i = 0; i < 60; ++i) {
        ++vm().clock.tickCount;
        vm().updateMotivesAndEnvironment();
    }
    EXPECT_EQ(tavi.personData().motives[13], 38);  // 37.5 rounded
}

TEST_F(Environment, RoomValuesReadTheRoomTable) {
    // The mask 0x03 has bits 0 and 1 set. Bit 2 is clear, so value 2 is refused as not known,
    // while value 8 is outside the range and raises a different error.
    vm().rooms.table[3] = {{0, 1, 0, 0, 0, 0, 0, 0}, 0x03};
    vm().rooms.table[3].values[0] = 40000;
    EXPECT_EQ(vm().roomValue(3, 7), 1);
    // 40000 does not fit an int16_t and comes back as -25536, so it is compared through uint16_t.
    EXPECT_EQ(static_cast<uint16_t>(vm().roomValue(3, 0)), 40000);
    EXPECT_EQ(vm().roomValue(3, 6), 0);
    EXPECT_EQ(errorOf([&] { vm().roomValue(3, 2); }), "room 3: value 2 not known");
    EXPECT_EQ(errorOf([&] { vm().roomValue(3, 8); }), VMError(41, "room value 8").what());
    // Room 0 answers 1 and is flagged without an entry in the table; room 9 has no entry either
    // and answers 0.
    EXPECT_EQ(vm().roomValue(0, 1), 1);
    EXPECT_EQ(vm().roomValue(9, 1), 0);
    place(kLamp, 1, 1, 9).data[59] = 22;
    place(kLamp, 1, 1, 9).data[59] = 22;
    place(kLamp, -1, 1, 9).data[59] = 22;
    // Value 5 counts the objects in the room whose word 59 is 22. The third one lies out of the
    // world and is left out.
    EXPECT_EQ(vm().roomValue(9, 5), 2);
    EXPECT_TRUE(vm().roomIsFlagged(3));
    EXPECT_TRUE(vm().roomIsFlagged(0));
    EXPECT_FALSE(vm().roomIsFlagged(9));
}

TEST_F(Environment, ARoomChangeRunsEntrySevenAndADoorPassesItsSideRooms) {
    WalkMap& map = *vm().walkMap;
    // These rooms must be in the map before anything is placed or refreshed, since the arguments
    // passed to the tree are read from them.
    map.setRoom({5, 5, 1}, 2);
    map.setRoom({6, 5, 1}, 3);
    map.setRoom({5, 6, 1}, 4);
    Object& lamp = place(kLamp, 1, 1);
    vm().placeObjectAt(lamp, 5.5f, 5.5f, 1);
    EXPECT_EQ(lamp.altitude, -1000.0f);
    EXPECT_EQ(lamp.data[data::RoomNumber], 2);
    // The tree stores its arguments in attributes 0 and 1 and counts its runs in attribute 2. An
    // object that is no door gets its new room and -1.
    EXPECT_EQ(lamp.attributes[0], 2);
    EXPECT_EQ(lamp.attributes[1], -1);
    vm().refreshRoomChanges();  // nothing changed since
    EXPECT_EQ(lamp.attributes[2], 1);

    Object& door = place(kDoor, 5.5f, 5.5f);  // facing 0: sides (5, 5) and (6, 5)
    door.data[data::RoomNumber] = 2;
    // The door was placed without a room change being noticed, so this refresh finds one and
    // passes the rooms on both sides, 2 and 3.
    vm().refreshRoomChanges();
    EXPECT_EQ(door.attributes[0], 2);
    EXPECT_EQ(door.attributes[1], 3);
    door.data[data::RoomNumber] = 7;  // another room, the same sides: nothing runs
    vm().refreshRoomChanges();
    EXPECT_EQ(door.attributes[2], 1);

    // A wide door facing 3 has its sides at dirOffset(2) and dirOffset(6), and refreshes
    // even when its own room is unchanged.
    Object& wide = place(kWideDoor, 5.5f, 5.5f);
    wide.data[data::Facing] = 3;
    // The sides of the wide door are tiles (5, 6) and (5, 4). The first is already room 4; this
    // gives the second one room 6.
    map.setRoom({5, 4, 1}, 6);
    vm().refreshObjectRoom(wide.id);
    EXPECT_EQ(wide.attributes[0], 4);
    EXPECT_EQ(wide.attributes[1], 6);
}

TEST_F(Environment, TurnBodyTowardsFacesByMode) {
    Object& tavi = place(kTavi, 2, 2);
    const Object& target = place(kLamp, 4, 2);
    struct Case {
        uint16_t mode;
        int16_t facing;
        int16_t temp0;
        int16_t expected;
    };
    // The target lies toward +x, direction 4, so mode 2 gives 4 and mode 3 the opposite, 0. Turns
    // wrap within 0 to 7: mode 4 takes 5 by three steps to 8, thus 0; mode 12 takes 0 one step
    // back to 7; mode 26 with temp 0 at -3 takes 1 to -2, thus 6. Mode 1 brings a facing of 9 back
    // to 1.
    for (const Case& c : {Case{0, 3, 0, 3}, Case{2, 0, 0, 4}, Case{21, 0, 0, 4}, Case{3, 0, 0, 0}, Case{24, 1, 0, 0},
                          Case{4, 5, 0, 0}, Case{11, 5, 0, 7}, Case{12, 0, 0, 7}, Case{14, 1, 0, 6}, Case{17, 6, 0, 1},
                          Case{18, 6, 0, 2}, Case{25, 0, -3, 5}, Case{26, 1, -3, 6}, Case{1, 9, 0, 1}}) {
        tavi.data[data::Facing] = c.facing;
        // A thread built by hand stands in for the rig, with the target as stack object. The
        // context points into its last frame, so the thread has to live as long as the context.
        Thread thread = vm().makeThread(tavi.id, kMainTree, {}, target.id, 0);
        thread.temps[0] = c.temp0;
        Behavior::Instruction in;
        in.operand[0] = static_cast<uint8_t>(c.mode);
        Context context{vm(), thread, thread.frames.back(), in};
        EXPECT_EQ(turnBodyTowards(context), Exit::True);
        EXPECT_EQ(tavi.data[data::Facing], c.expected) << c.mode;
    }
    Thread thread = vm().makeThread(tavi.id, kMainTree, {}, tavi.id, 0);
    Behavior::Instruction in;
    in.operand[0] = 2;
    Context same{vm(), thread, thread.frames.back(), in};
    tavi.data[data::Facing] = 5;
    turnBodyTowards(same);  // its own position: unchanged
    EXPECT_EQ(tavi.data[data::Facing], 5);
    // The context refers to the instruction and holds no copy, so a new mode written here reaches
    // the next call.
    in.operand[0] = 27;
    EXPECT_EQ(errorOf([&] { turnBodyTowards(same); }), "Turn Body Towards: mode 27 not implemented");
}

}  // namespace
}  // namespace qvt::vm::testing

#include "lot/house/lot.h"
#include "lot/house/pattern_scores.h"
#include "res/resource_writers.h"

namespace qvt::vm::testing {
namespace {

TEST(RoomBase, WallSidesAndFloorTilesAddTheirCataloguedPatterns) {
    // The catalogue gives pattern ids in decimal, 255 and 26, while the lot below names its
    // patterns in hex, "FF" and "1a". The two must meet as numbers for a pattern to be found.
    TestLot package;
    package.resource({kPatternPropertySetType, 1, 1, 0},
                     writePropertySetXml(PropertySet{{"type", "floor"}, {"guid", "255"}, {"cost", "46"}, {"crapscore", "2"}}));
    package.resource({kPatternPropertySetType, 1, 2, 0},
                     writePropertySetXml(PropertySet{{"type", "wall"}, {"guid", "26"}, {"cost", "14"},
                                                     {"nicenessmultiplier", "2"}, {"crapscore", "1"}}));
    LotVm l = package.open();

    Lot lot;
    lot.width = 4;
    lot.height = 4;
    lot.levelCount = 1;
    // Four quarters are kept per tile, at 4 * (x * height + y) + quarter, so the 4 by 4 lot needs
    // 4 * 16 entries.
    lot.rooms.assign(4 * 16, 0);
    lot.floorQuarters.assign(4 * 16, 0);
    // Columns 0 and 1 with four rows each put eight tiles into room 3.
    for (uint32_t x = 0; x < 2; ++x) {
        for (uint32_t y = 0; y < 4; ++y) {
            for (int q = 0; q < 4; ++q) lot.rooms[4 * (x * 4 + y) + q] = 3;
        }
    }
    lot.rooms[4 * (3 * 4 + 3)] = 5;  // one quarter of tile (3, 3) in room 5, one in room 6
    lot.rooms[4 * (3 * 4 + 3) + 2] = 6;
    lot.floorQuarters[4 * 0 + 1] = 5;  // tile (0, 0): its second quarter is the first present
    lot.floorQuarters[4 * 1 + 0] = 9;  // tile (0, 1): a pattern without a name
    lot.floorPatternNames = {{5, "FF"}};
    lot.wallPatternNames = {{7, "1a"}};
    LotWall wall;
    wall.x1 = 2;
    wall.y1 = 0;
    wall.x2 = 2;
    wall.y2 = 4;
    wall.room1 = 3;
    wall.pattern1 = 7;
    wall.room2 = 0;  // outdoors: the cell of the point beside the wall
    wall.pattern2 = 7;
    lot.walls = {wall};
    // The list already holds a copy of the first wall, so the same variable can be changed and
    // added as a second one.
    wall.pattern1 = 8;  // not in the names: adds nothing
    wall.pattern2 = 0xFFFF;
    lot.walls.push_back(wall);

    VM& vm = *l.vm;
    vm.buildRoomBaseScores(lot);
    EXPECT_TRUE(vm.rooms.environmentReady);
    const RoomBaseScore& room = vm.rooms.baseScores.at(65539);
    EXPECT_FLOAT_EQ(room.floorTiles, 8);
    // One floor tile with a catalogued pattern adds its cost of 46. The tile with pattern 9 adds
    // nothing, though it is still among the eight tiles.
    EXPECT_FLOAT_EQ(room.floorValue, 46);
    EXPECT_FLOAT_EQ(room.floorPenalty, 2);
    EXPECT_FLOAT_EQ(room.wallSides, 1);
    // The cost of 14 times the multiplier of 2 gives 28. The wall is four tiles long but counts as
    // one side.
    EXPECT_FLOAT_EQ(room.wallValue, 28);
    EXPECT_FLOAT_EQ(room.wallPenalty, 1);
    // The outdoor side of the wall at x 2 lies in cell (0, 0), whose key is 0.
    EXPECT_FLOAT_EQ(vm.rooms.baseScores.at(0).wallSides, 1);
    // A tile shared by two rooms counts as a whole tile in each of them, even with one quarter
    // apiece.
    EXPECT_FLOAT_EQ(vm.rooms.baseScores.at(65541).floorTiles, 1);
    EXPECT_FLOAT_EQ(vm.rooms.baseScores.at(65542).floorTiles, 1);
    // Rooms 3, 5 and 6 and outdoor cell 0; the unnamed wall patterns must not create further
    // entries.
    EXPECT_EQ(vm.rooms.baseScores.size(), 4u);
}

}  // namespace
}  // namespace qvt::vm::testing

namespace qvt::vm::testing {
namespace {

TEST_F(Environment, TheLightQueryTakesUpToTwentyOffInTheDark) {
    std::map<int32_t, EnvironmentCell> cells;
    cells[65540].objectsPart = 50;
    const Object& tavi = place(kTavi, 3.5f, 3.5f, 4);
    // With no light query installed the score stays at the room's 50 points.
    EXPECT_FLOAT_EQ(vm().environmentScore(tavi, cells), 50);
    // Level 0.3 costs the full 20 points, 0.95 costs nothing and 0.725 costs half, which leaves
    // 40.
    for (const auto& [level, term] : {std::pair{0.3f, -20.0f}, std::pair{0.95f, 0.0f}, std::pair{0.725f, -10.0f}}) {
        // The init capture is needed because a lambda cannot capture a structured binding by its
        // own name before C++20.
        vm().services.lightQuery = [light = level](int32_t, float, float) { return std::optional<float>(light); };
        EXPECT_NEAR(vm().environmentScore(tavi, cells), 50 + term, 1e-4) << level;
    }
    // A query that answers without a level leaves the score alone and is not taken as darkness.
    vm().services.lightQuery = [](int32_t, float, float) { return std::optional<float>(); };
    EXPECT_FLOAT_EQ(vm().environmentScore(tavi, cells), 50);
}

}  // namespace
}  // namespace qvt::vm::testing
