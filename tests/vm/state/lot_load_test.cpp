/*
 * Loads hand-made saved states into a fresh VM and checks the objects, walk map and relationships
 * that result. A test describes the lot twice: add fills the records of the object module, and
 * lotBlock gives the lot's own object blocks, from which names, transforms and character files
 * come. SetUp builds the library and VM, and reopen throws both away, so that cases in a loop can
 * use the same ids again. Other tests cover the steps around the load: computing rooms, finding
 * the characters folder, running the reset and lot loaded trees, and dropping blocks that saved
 * objects replace.
 */
#include "vm/state/lot_load.h"

#include <climits>
#include <cstring>

#include "res/object_definition.h"
#include "res/warn_once.h"
#include "tests/support/house_block_builder.h"
#include "tests/support/temp_dir.h"
#include "tests/vm/vm_fixture.h"

namespace qvt::vm::testing {
namespace {

namespace fs = std::filesystem;
using test::lotBlock;
using test::ObjdBuilder;

constexpr uint16_t kChair = 0x80, kLoPad = 0x81, kHiPad = 0x82, kDoor = 0x83, kTownie = 0x84;
constexpr uint32_t kChairGuid = 0xA0000001, kLoPadGuid = 0xA0000002, kHiPadGuid = 0xA0000003,
                   kDoorGuid = 0xA0000004, kTownieGuid = 0xA0000005;
constexpr uint16_t kResetTree = 0x1010;
constexpr uint16_t kLotLoadedTree = 0x100;

// Sleeps a tick, and again.
BhavAssembler idle(const char* name) {
    return BhavAssembler(name)
        .expression(Operand::param(0), op::Assign, Operand::literal(1))
        .instruction(0, {}, Target::node(0), Target::node(0));
}

std::vector<uint8_t> objd(const std::string& name, uint32_t guid, uint16_t type = 4) {
    return ObjdBuilder().name(name).wordCount(64).word(objd_word::Type, type).guid(guid).build();
}

// A character package: its OBJDs (a Tavi each) in the private group.
fs::path writeCharacter(const fs::path& path, std::vector<uint32_t> guids) {
    std::vector<test::PackageResource> resources;
    // Instances count up from 0x80, which is the one the fixture's primitive creates when it
    // brings in an arrival.
    uint16_t instance = 0x80;
    for (uint32_t guid : guids) resources.push_back({{type::OBJD, kPrivateGroup, instance++, 0}, objd("Tavi", guid, 2)});
    return test::writePackage(path, resources);
}

// One saved object record and its save type.
ObjectSavedState& add(LotObjects& saved, int16_t id, uint32_t guid, float x = 1.5f, float y = 1.5f, int32_t level = 1,
                      bool person = false) {
    // Save type indices start at 1 and go up by one with each call, so each object has a save type
    // of its own, even when GUIDs repeat. The result refers into the objects vector, and the next
    // add may move it; callers are done with it by then.
    const auto index = static_cast<int16_t>(saved.saveTypes.size() + 1);
    SaveType type;
    type.guid = guid;
    type.kind = person ? 2 : 0;
    saved.saveTypes[index] = type;
    saved.saveTypeOfObject[id] = index;
    saved.pairs.push_back({static_cast<uint32_t>(id), static_cast<uint32_t>(index)});
    ObjectSavedState& s = saved.objects.emplace_back();
    s.id = id;
    s.kind = person ? 2 : 0;
    s.isPerson = person;
    s.x = x;
    s.y = y;
    s.level = level;
    s.objectData.assign(113, 0);
    return s;
}


// Ten by ten tiles, with levels 1 and 2 as the saved records count them. It has no blocks, rooms
// or pools; tests add what they need.
Lot plainLot() {
    Lot lot;
    lot.width = 10;
    lot.height = 10;
    lot.levelCount = 2;
    return lot;
}

// Holds one library and VM for each test. Five object types share one main tree, and the fixture's
// primitive lets a reset tree create an object in the middle of a run.
class LotLoad : public ::testing::Test {
protected:
    void SetUp() override {
        TestLot lot;
        lot.tree(kLotGroup, kMainTree, idle("Main"));
        lot.tree(kLotGroup, kResetTree,
                 BhavAssembler("reset lot")
                     .expression(Operand::attribute(0), op::Assign, Operand::literal(9))
                     .instruction(kTestOpcode, {}, Target::returnTrue(), Target::returnTrue()));
        lot.objd(kLotGroup, kChair, ObjdBuilder().name("Chair").wordCount(64).guid(kChairGuid));
        lot.objd(kLotGroup, kLoPad, ObjdBuilder().name("Stairs - Straight - Lo Pad").wordCount(64).guid(kLoPadGuid));
        lot.objd(kLotGroup, kHiPad, ObjdBuilder().name("Stairs - Straight - Hi Pad").wordCount(64).guid(kHiPadGuid));
        lot.objd(kLotGroup, kDoor, ObjdBuilder().name("Door").wordCount(64).word(objd_word::Type, 8).guid(kDoorGuid));
        lot.objd(kLotGroup, kTownie,
                 ObjdBuilder().name("Townie").wordCount(64).word(objd_word::Type, 2).guid(kTownieGuid));
        for (uint16_t type : {kChair, kLoPad, kHiPad, kDoor, kTownie}) lot.functions(kLotGroup, type, {0, kMainTree});
        l = lot.open();
        // The reset trees' arrivals: the test opcode makes a Tavi of the installed package.
        l.vm->registerPrimitive(kTestOpcode, [this](Context& c) {
            // Stays 0 unless a test sets it, and then a reset tree brings nobody. It is read when
            // the tree runs, so it can be set after loading.
            if (arriving != 0) c.vm.createObject(arriving, 0x80);
            return Exit::True;
        });
    }
    VM& vm() { return *l.vm; }
    // A new VM over a new library, the old ones gone first.
    void reopen() {
        l.vm.reset();
        l.library.reset();
        SetUp();
    }
    LotLoadResult load(const LotObjects& saved, const Lot& lot = plainLot(), const fs::path& characters = {}) {
        return loadLotIntoVm(vm(), lot, saved, characters);
    }

    LotVm l;
    uint32_t arriving = 0;
};

TEST_F(LotLoad, ObjectsAreMadeByGuidAtTheirSavedPlacesInTheSavedOrder) {
    LotObjects saved;
    ObjectSavedState& chair = add(saved, 3, kChairGuid, 2.5f, 3.5f, 2);
    chair.height = 0.75f;
    chair.objectData[data::Facing] = 2;
    chair.objectData[data::RoomNumber] = 7;
    chair.objectData[40] = 99;  // not a word the load takes
    ObjectSavedState& part = add(saved, 4, kChairGuid);
    part.kind = 1;
    // A part names its lead in the record, and the load carries that into the MultiTileLead word,
    // here 3.
    part.leadId = 3;
    add(saved, 5, kChairGuid).objectData[data::Container] = 3;
    add(saved, 6, 0xBAD);
    add(saved, 7, 0);
    // The save type was filed under 8 before the id is changed, so id 0 has none. That the entry
    // reports the range shows that the id is checked before the type.
    add(saved, 8, kChairGuid).id = 0;  // a record no id can hold
    // Replaces the pairs made by add to set an order that is not by id. Their type index can be 0
    // because the type comes from saveTypeOfObject. Object 7 is not listed.
    saved.pairs = {{5, 0}, {6, 0}, {3, 0}, {4, 0}};
    Lot lot = plainLot();
    // The block's name, less its suffix, is reported when it differs from the definition's:
    // "Armchair" for 3, but nothing for 4, whose block says "Chair" as well.
    lot.objects.push_back(lotBlock(3, "Armchair_objt"));
    lot.objects.back().transforms = {{"seat", Xform{}}};
    lot.objects.push_back(lotBlock(4, "Chair_objt"));

    const LotLoadResult result = load(saved, lot);
    ASSERT_EQ(result.entries.size(), 6u);
    EXPECT_EQ(result.created, 3u);
    struct Expected {
        uint16_t id;
        const char* name;
        const char* lotName;
        const char* error;
    };
    const Expected expected[] = {
        {3, "Chair", "Armchair", ""},
        {4, "Chair", "", ""},
        {5, "Chair", "", ""},
        {6, "", "", "no OBJD with GUID 0xBAD"},
        {7, "", "", "the object module does not say what object it is"},
        {0, "", "", "object id 0 out of range"},
    };
    for (size_t i = 0; i < std::size(expected); ++i) {
        const LotLoadEntry& e = result.entries[i];
        EXPECT_EQ(e.id, expected[i].id) << i;
        EXPECT_EQ(e.name, expected[i].name) << i;
        EXPECT_EQ(e.lotName, expected[i].lotName) << i;
        EXPECT_EQ(e.error, expected[i].error) << i;
        EXPECT_EQ(e.created, e.error.empty()) << i;
    }
    const Object& made = *vm().objectById(3);
    EXPECT_EQ(made.x, 2.5f);
    EXPECT_EQ(made.y, 3.5f);
    EXPECT_EQ(made.level, 2);
    EXPECT_EQ(made.altitude, -1000.0f);
    float height = 0;
    // position5 holds the float's bit pattern, not a converted number, so the bytes are copied
    // back.
    std::memcpy(&height, &made.position5, sizeof height);
    EXPECT_EQ(height, 0.75f);
    EXPECT_EQ(made.data[data::Facing], 2);
    EXPECT_EQ(made.data[data::RoomNumber], 7);
    EXPECT_EQ(made.data[40], 0);
    EXPECT_EQ(made.substituteGuid, kChairGuid);
    ASSERT_EQ(made.transforms.size(), 1u);
    EXPECT_EQ(made.transforms[0].first, "seat");
    EXPECT_EQ(vm().objectById(4)->data[data::MultiTileLead], 3);
    EXPECT_TRUE(vm().containedObjects.contains(5));
    // The tiles know the loaded places; the contained chair stands on none.
    EXPECT_EQ(vm().objectsOnTile({2, 3, 2}), (std::vector<int16_t>{3}));
    EXPECT_EQ(vm().objectsOnTile({1, 1, 1}), (std::vector<int16_t>{4}));
    // The module's order: 5, (6 is not there), 3, 4.
    EXPECT_EQ(vm().objectById(5)->orderKey, 0);
    // Keys are places in the pairs. Object 6 was not made but still uses up place 1, so 3 gets 2
    // and 4 gets 3.
    EXPECT_EQ(made.orderKey, 2);
    EXPECT_EQ(made.secondOrderKey, 2);
    EXPECT_EQ(vm().orderMap, (std::map<int64_t, int16_t>{{0, 5}, {2, 3}, {3, 4}}));
    ASSERT_TRUE(vm().walkMap);
    EXPECT_EQ(vm().walkMap->width(), 10u);
    EXPECT_EQ(vm().walkMap->levelCount(), 2);
}

TEST_F(LotLoad, TavisComeFromTheirCharacterFilesOrTheirGuid) {
    test::TempDir dir;
    const fs::path characters = dir / "N001" / "Characters";
    // Written first with the GUID that the record asks for and overwritten below with another, so
    // a lookup by GUID could not find this file.
    writeCharacter(characters / "Bob.package", {0xB0B});
    writeCharacter(characters / "N001_User00002.package", {0xCAFE});
    writeCharacter(characters / "Twins.package", {0x7A1, 0x7A2});
    writeCharacter(dir / "N001" / "Evil.package", {0xE11});  // outside the folder
    LotObjects saved;
    add(saved, 1, 0xB0B, 1.5f, 1.5f, 1, true);
    add(saved, 2, 0xCAFE, 1.5f, 1.5f, 1, true);
    add(saved, 3, 0xE11, 1.5f, 1.5f, 1, true);
    add(saved, 4, kTownieGuid, 1.5f, 1.5f, 1, true);
    add(saved, 5, 0x7A1, 1.5f, 1.5f, 1, true);
    add(saved, 6, 0x5555, 1.5f, 1.5f, 1, true);
    Lot lot = plainLot();
    // Bob's file is found by name before the GUID is asked for: its OBJD has another GUID.
    writeCharacter(characters / "Bob.package", {0xB0B0});
    // The part before the first " - " names the file. "../Evil" would leave the folder, so 3 falls
    // through to the GUID search, which does not look in the parent folder either.
    lot.objects = {lotBlock(1, "Bob - Smith - 2_objt", true), lotBlock(3, "../Evil - Tavi_objt", true),
                   lotBlock(5, "Twins_objt", true)};

    const LotLoadResult result = load(saved, lot, characters);
    const std::pair<const char*, const char*> expected[] = {
        {"Bob", ""},
        {"N001_User00002", ""},
        {"", "no character file with GUID 0xE11"},
        {"Townie", ""},
        {"", nullptr},  // below
        {"", "no character file with GUID 0x5555"},
    };
    ASSERT_EQ(result.entries.size(), 6u);
    for (size_t i = 0; i < 6; ++i) {
        EXPECT_EQ(result.entries[i].name, expected[i].first) << i;
        if (expected[i].second) {
            EXPECT_EQ(result.entries[i].error, expected[i].second) << i;
        }
        EXPECT_TRUE(result.entries[i].person) << i;
    }
    EXPECT_EQ(result.entries[4].error, "character file " + (characters / "Twins.package").string() + " has 2 OBJDs");
    EXPECT_EQ(vm().objectById(1)->group, characterFileGroup("Bob"));
    EXPECT_EQ(vm().objectById(1)->guid(), 0xB0B0u);
    EXPECT_TRUE(vm().objectById(2)->isPerson());
    EXPECT_EQ(vm().objectById(4)->group, kLotGroup);

    // Without a characters folder a Tavi whose block names it cannot be made.
    reopen();
    const LotLoadResult bare = load(saved, lot);
    EXPECT_EQ(bare.entries[0].error, "no character directory for Bob - Smith - 2");
}

// A saved level that is none of the lot's places nothing: the object is taken off the lot
// and reported once; one out of the world already only loses its level.
TEST_F(LotLoad, ASavedLevelThatIsNoneOfTheLotsTakesTheObjectOffTheLot) {
    struct Case {
        int32_t level;
        float x;
        bool offTheLot;
        bool reported;
    };
    // Levels 1 and 2 exist. The extreme values are there because arithmetic on them, such as
    // INT32_MIN - 1, overflows, so the range must be checked first. In the last two rows x is
    // already negative: the level is cleared but nothing is reported.
    const Case cases[] = {
        {1, 1.5f, false, false},
        {2, 1.5f, false, false},
        {3, 1.5f, true, true},
        {0, 1.5f, true, true},
        {-2147483647, 1.5f, true, true},
        {INT32_MIN, 1.5f, true, true},
        {INT32_MAX, 1.5f, true, true},
        {0, -1.0f, true, false},
        {INT32_MAX, -1.0f, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level);
        reopen();
        LotObjects saved;
        add(saved, 3, kChairGuid, c.x, 2.5f, c.level);
        add(saved, 4, kTownieGuid, 1.5f, 1.5f, 1, true);
        // Levels 0 and INT32_MAX come twice, and the second time silence is expected. Without this
        // reset of the once-only reporting, that silence could come from the earlier report
        // instead.
        resetReportOnceForTesting();
        ::testing::internal::CaptureStderr();
        load(saved);
        const std::string err = ::testing::internal::GetCapturedStderr();
        const Object& object = *vm().objectById(3);
        EXPECT_EQ(object.x < 0 || object.y < 0, c.offTheLot);
        EXPECT_EQ(object.level, c.offTheLot ? 0 : c.level);
        EXPECT_EQ(err.find("level " + std::to_string(c.level) + " is not one of the lot's levels; taken off the lot") !=
                      std::string::npos,
                  c.reported)
            << err;
    }
}

TEST(CharacterFileOfBlock, OnlyASingleFileNameInTheFolder) {
    const fs::path folder = "/hood/Characters";
    // The name ends at the first " - ". What is left must be a plain file name: a separator of
    // either kind, "." and "..", or nothing at all gives an empty path.
    const std::pair<const char*, const char*> cases[] = {
        {"Bob - Smith", "/hood/Characters/Bob.package"},
        {"Bob", "/hood/Characters/Bob.package"},
        {"Bob - ", "/hood/Characters/Bob.package"},
        {"../Evil - Tavi", ""},
        {"a/b - c", ""},
        {"a\\b", ""},
        {"..", ""},
        {".", ""},
        {"", ""},
        {" - Bob", ""},
    };
    for (const auto& [name, path] : cases) EXPECT_EQ(characterFileOfBlock(folder, name), fs::path(path)) << name;
    EXPECT_EQ(blockObjectName("Chair_objt"), "Chair");
    EXPECT_EQ(blockObjectName("_objt"), "_objt");
    EXPECT_EQ(blockObjectName("Chair"), "Chair");
}

TEST_F(LotLoad, StaircasesNeedPadsOneLevelApartAlongOneAxisOnTheLot) {
    struct Case {
        const char* label;
        float lx, ly;
        int32_t ll;
        float ux, uy;
        int32_t ul;
        size_t ramps;
    };
    // Each refused row breaks one rule of an otherwise fitting pair of pads. The two rows far off
    // the lot have values such as 4e9 that no 32-bit int can hold, so they must be sorted out
    // before the conversion to a tile.
    const Case cases[] = {
        {"along x", 2.5f, 4.5f, 1, 5.5f, 4.5f, 2, 1},
        {"along y, nearly straight", 4.5f, 6.5f, 1, 4.505f, 2.5f, 2, 1},
        {"two levels apart", 2.5f, 4.5f, 1, 5.5f, 4.5f, 3, 0},
        {"diagonal", 2.5f, 2.5f, 1, 5.5f, 5.5f, 2, 0},
        {"too close", 2.5f, 4.5f, 1, 3.5f, 4.5f, 2, 0},
        {"upper pad far off the lot", 2.5f, 4.5f, 1, 4e9f, 4.5f, 2, 0},
        {"lower pad below the lot", 2.5f, -3e9f, 1, 2.5f, 4.5f, 2, 0},
    };
    for (const Case& c : cases) {
        reopen();
        LotObjects saved;
        add(saved, 1, kLoPadGuid, c.lx, c.ly, c.ll);
        add(saved, 2, kHiPadGuid, c.ux, c.uy, c.ul).objectData[data::MultiTileLead] = 0;
        saved.objects[1].kind = 1;
        saved.objects[1].leadId = 1;
        Lot lot = plainLot();
        // A third level makes 3 valid for the upper pad, so "two levels apart" fails for the
        // distance and not for a missing level.
        lot.levelCount = 3;
        const LotLoadResult result = load(saved, lot);
        EXPECT_EQ(result.staircases, c.ramps) << c.label;
        ASSERT_EQ(vm().walkMap->ramps().size(), c.ramps) << c.label;
    }
    reopen();
    LotObjects saved;
    add(saved, 1, kLoPadGuid, 2.5f, 4.5f, 1);
    add(saved, 2, kHiPadGuid, 5.5f, 4.5f, 2);
    saved.objects[1].kind = 1;
    saved.objects[1].leadId = 1;
    load(saved);
    // The pads differ by 3 tiles in x, so the ramp climbs along x: direction (1, 0), and 3 - 1 = 2
    // tiles of 4 steps each.
    const WalkMap::Ramp& ramp = vm().walkMap->ramps().at(0);
    EXPECT_EQ(ramp.bottomX, 2);
    EXPECT_EQ(ramp.bottomY, 4);
    EXPECT_EQ(ramp.bottomLevel, 1);
    EXPECT_EQ(ramp.topX, 5);
    EXPECT_EQ(ramp.topLevel, 2);
    EXPECT_EQ(ramp.dirX, 1.0f);
    EXPECT_EQ(ramp.dirY, 0.0f);
    EXPECT_EQ(ramp.startX, 4.0f);
    EXPECT_EQ(ramp.steps, 8);  // (3 - 1) x 4
    EXPECT_EQ(ramp.facing, 4);
    EXPECT_EQ(ramp.bottomHeight, 0.0f);
    EXPECT_EQ(ramp.topHeight, 3.0f);
}

// A door with its other part behind it closes the edge between them and leaves both tiles
// free; a door alone, or on the tile of another, blocks nothing.
TEST_F(LotLoad, DoorsWithTheirOtherPartBehindCloseTheEdgeBetween) {
    LotObjects saved;
    add(saved, 1, kDoorGuid, 4.5f, 4.5f).objectData[data::Facing] = 2;  // behind it, (4, 3)
    add(saved, 2, kDoorGuid, 4.5f, 3.5f);                                  // its other part
    saved.objects[1].kind = 1;
    saved.objects[1].leadId = 1;
    // Faces the other way from the first and has no part of its own behind it, so the count stays
    // at 1.
    add(saved, 3, kDoorGuid, 4.5f, 4.5f).objectData[data::Facing] = 6;  // on the first one's tile
    add(saved, 4, kDoorGuid, 8.5f, 8.5f);                                 // alone
    add(saved, 5, kDoorGuid, -1, -1);                                     // off the lot
    const LotLoadResult result = load(saved);
    EXPECT_EQ(result.doors, 1u);
    EXPECT_EQ(vm().walkMap->blockedEdges(), (std::vector<WalkMap::BlockedEdge>{{4, 4, 1, 2, 0}}));
    // Asked from the tile behind, one step in y towards the door: the edge holds from this side
    // too, though it is listed once, under (4, 4).
    EXPECT_TRUE(vm().walkMap->edgeBlocked({4, 3, 1}, 0, 1));
    for (const TilePos tile : {TilePos{4, 4, 1}, TilePos{4, 3, 1}, TilePos{8, 8, 1}})
        EXPECT_FALSE(vm().walkMap->isOccupied(tile)) << tile.x << "," << tile.y;
}

TEST_F(LotLoad, RelationshipsComeFromTheRecordOrFromTheLot) {
    LotObjects saved;
    ObjectSavedState& own = add(saved, 1, kChairGuid);
    // Format -1 takes the values out of the record itself, format 3 out of the lot's relationships
    // list.
    own.relationshipFormat = -1;
    own.relationshipKeys = {2, 9};
    // Forty values, 0.5 to 39.5, for a limit of 32: the last eight are dropped.
    for (int i = 0; i < 40; ++i) own.relationshipValues[2].push_back(static_cast<float>(i) + 0.5f);
    ObjectSavedState& lotKept = add(saved, 2, kChairGuid);
    lotKept.relationshipFormat = 3;
    lotKept.relationshipKeys = {1, 9};
    // Values are cut to their low 16 bits and read as signed: 0xFFFFFFF6 gives -10 and 0x10007
    // gives 7. The record for 9 has kind 3 and is passed over.
    saved.relationships = {{2, 1, 2, {5, 0xFFFFFFF6, 0x10007}}, {2, 9, 3, {1}}};
    vm().relationships[{{0, 2}, {0, 9}}] = {77};
    const LotLoadResult result = load(saved);
    // Two objects with two keys each make 4; a key that ends up with no values counts too.
    EXPECT_EQ(result.relationshipsRestored, 4u);
    const auto& values = vm().relationships.at({{0, 1}, {0, 2}});
    ASSERT_EQ(values.size(), 32u);
    EXPECT_EQ(values[0], 1);  // 0.5 rounds away from zero
    EXPECT_EQ(values[31], 32);
    EXPECT_TRUE(vm().relationships.at({{0, 1}, {0, 9}}).empty());  // no values saved for 9
    EXPECT_EQ(vm().relationships.at({{0, 2}, {0, 1}}), (std::vector<int16_t>{5, -10, 7}));
    EXPECT_TRUE(vm().relationships.at({{0, 2}, {0, 9}}).empty());  // cleared; its record is not of kind 2
}

TEST_F(LotLoad, RoomsAreOutsideOnTheGroundsBorderOrWhereTheyStartInAPool) {
    Lot lot = plainLot();
    lot.rooms.assign(size_t{10} * 10 * 2 * 4, 0);
    auto setRoom = [&](int level, uint32_t x, uint32_t y, uint16_t room) {
        // Room entries run level first, then x, then y, with four quarters to a tile. Levels count
        // from 0 here, while the room records count from 1.
        const size_t entry = (static_cast<size_t>(level) * 10 + x) * 10 + y;
        for (size_t q = 0; q < 4; ++q) lot.rooms[4 * entry + q] = room;
    };
    setRoom(0, 0, 5, 1);  // on the border
    setRoom(0, 1, 5, 1);
    setRoom(0, 4, 4, 2);  // inside
    setRoom(0, 6, 6, 3);  // in the pool
    setRoom(1, 0, 0, 4);  // a border, but upstairs
    setRoom(1, 5, 5, 5);  // in the pool of the level below
    // Tile (4, 5), quarter 1. Room 2 still reports one tile, so this lone quarter does not make
    // another.
    lot.rooms[4 * ((0 * 10 + 4) * 10 + 5) + 1] = 2;  // one quarter more of room 2
    lot.pools.push_back({1, 6.0f, 5.0f, 0, 2, 3, 1.0f, 0, 0});
    vm().computeRooms(lot);
    struct Expected {
        int room;
        uint16_t level, outside, tiles, inPool;
    };
    // The numbers after the room follow values 0 to 3. Room 1 is outside for its border tile, 3
    // for its pool tile; rooms 4 and 5 would meet the same tests a level lower but stay inside
    // upstairs.
    for (const Expected& e : {Expected{1, 1, 1, 2, 0}, Expected{2, 1, 0, 1, 0}, Expected{3, 1, 1, 1, 1},
                              Expected{4, 2, 0, 1, 0}, Expected{5, 2, 0, 1, 0}}) {
        ASSERT_TRUE(vm().rooms.table.count(e.room)) << e.room;
        const RoomRecord& r = vm().rooms.table.at(e.room);
        EXPECT_EQ(r.values[0], e.level) << e.room;
        EXPECT_EQ(r.values[1], e.outside) << e.room;
        EXPECT_EQ(r.values[2], e.tiles) << e.room;
        EXPECT_EQ(r.values[3], e.inPool) << e.room;
        EXPECT_EQ(r.values[4], 30) << e.room;
        EXPECT_EQ(vm().roomValue(e.room, 7), e.outside) << e.room;
    }
    EXPECT_TRUE(vm().rooms.environmentReady);
}

TEST(LotAndCharacterDirs, TheCharactersFolderBesideTheLotsFolder) {
    test::TempDir dir;
    fs::create_directories(dir / "N001" / "Lots");
    fs::create_directories(dir / "N001" / "Characters");
    fs::create_directories(dir / "N002" / "Lots");
    fs::create_directories(dir / "N003" / "Other");
    fs::create_directories(dir / "N003" / "Characters");
    // No lot package is written, so the answer rests on the folders: N002 has no Characters
    // folder, and N003 has one but keeps the lot outside Lots.
    EXPECT_EQ(lotAndCharacterDirs(dir / "N001" / "Lots" / "N001_Lot1.package"), dir / "N001" / "Characters");
    EXPECT_EQ(lotAndCharacterDirs(dir / "N002" / "Lots" / "N002_Lot1.package"), fs::path());
    EXPECT_EQ(lotAndCharacterDirs(dir / "N003" / "Other" / "N003_Lot1.package"), fs::path());
}

TEST_F(LotLoad, ResetLotRunsEachResetTreeAndListsWhoArrived) {
    test::TempDir dir;
    const fs::path arrivingFile = writeCharacter(dir / "Arriving.package", {0xA77});
    const fs::path other = writeCharacter(dir / "Other.package", {0x0777});
    LotObjects saved;
    add(saved, 1, kChairGuid);
    add(saved, 2, kChairGuid);
    load(saved);
    // Object 1's reset tree brings a Tavi of the installed package.
    arriving = characterFileGroup("Arriving");
    vm().objectById(2)->group = 0x12345678;  // a group without the tree
    const ResetLotResult result = resetLot(vm(), {other, arrivingFile, dir / "missing.package"});
    EXPECT_EQ(result.treesRun, 1u);
    EXPECT_EQ(vm().objectById(1)->attributes[0], 9);
    ASSERT_EQ(result.arrivedIds.size(), 1u);
    EXPECT_TRUE(vm().objectById(result.arrivedIds[0])->isPerson());
    // Other.package was given as well, but nobody came out of it, so it is not listed.
    EXPECT_EQ(result.characterFiles, (std::vector<fs::path>{arrivingFile}));
    ASSERT_EQ(result.errors.size(), 1u);
    // rfind with position 0 tests for a prefix; the reason after the colon is left open.
    EXPECT_EQ(result.errors[0].rfind((dir / "missing.package").string() + ": ", 0), 0u);
}

TEST_F(LotLoad, TheLotLoadedTreeRunsOnTheLowestObject) {
    std::string error;
    EXPECT_FALSE(vm().runLotLoadedTree(&error));  // no tree
    // The tree stores its own object's id in global 21, which shows which object it ran on.
    l.library->putTree(kGlobalGroup, kLotLoadedTree,
                       BhavAssembler("CT - Lot Loaded")
                           .expression(Operand::global(21), op::Assign, Operand::objectData(data::ObjectId),
                                       Target::returnTrue(), Target::returnTrue())
                           .behavior());
    EXPECT_FALSE(vm().runLotLoadedTree(&error));  // no objects
    vm().createObject(kLotGroup, kChair, 6);
    // Created after 6, so the lowest id and the first object created differ.
    vm().createObject(kLotGroup, kChair, 4);
    EXPECT_TRUE(vm().runLotLoadedTree(&error));
    EXPECT_EQ(vm().globals[21], 4);
    l.library->putTree(kGlobalGroup, kLotLoadedTree,
                       BhavAssembler("CT - Lot Loaded").instruction(2, {}, Target::error(), Target::error()).behavior());
    EXPECT_FALSE(vm().runLotLoadedTree(&error));
    EXPECT_NE(error.find("one-tick tree 0x100 of object 4"), std::string::npos) << error;
}

TEST_F(LotLoad, SavedObjectsStandInForTheBlocksTheyMatch) {
    LotObjects saved;
    add(saved, 3, kChairGuid);
    add(saved, 4, kChairGuid);
    add(saved, 5, kTownieGuid, 1, 1, 1, true);
    add(saved, 6, kTownieGuid, 1, 1, 1, true);
    add(saved, 8, 0xBAD);
    Lot lot = plainLot();
    // Dropped are 3, whose name matches its definition, and 5, a person block for a saved person,
    // though "Bob" is not the definition's name. 4 has another name, 6 is no person block, 7 has
    // no saved object, 8 has a GUID the library lacks, and 0x10003 would match 3 only if cut to 16
    // bits.
    lot.objects = {lotBlock(3, "Chair_objt"), lotBlock(4, "Sofa_objt"),  lotBlock(5, "Bob_objt", true),
                   lotBlock(6, "Bob_objt"),   lotBlock(7, "Chair_objt"), lotBlock(8, "Chair_objt"),
                   lotBlock(0x10003, "Chair_objt")};
    EXPECT_EQ(dropSavedObjectBlocks(lot, saved, *l.library), 2u);
    std::vector<uint32_t> kept;
    for (const LotObject& b : lot.objects) kept.push_back(b.instance);
    EXPECT_EQ(kept, (std::vector<uint32_t>{4, 6, 7, 8, 0x10003}));
}

}  // namespace
}  // namespace qvt::vm::testing
