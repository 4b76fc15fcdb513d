/*
 * Checks Make New Character in its two forms: babies of two parents, and NPCs made from a
 * template. A call reads its choices from the operand flags, its GUID or baby count from temps and
 * its NPC settings from locals, then adds neighbor records and lists their ids in array 0 of the
 * stack object, a crib. The writer hooks record what is handed on for each new character. Hooks,
 * name tables and the instance counter are shared by the whole process, so the fixture resets them
 * around each test.
 */
#include "tests/vm/primitive_rig.h"
#include "res/resource_key.h"
#include "tests/support/vm_neighborhood.h"
#include "vm/primitives/neighborhood.h"
#include "vm/primitives/new_characters.h"
#include "vm/string_table_lookup.h"

namespace qvt::vm::testing {
namespace {

constexpr uint16_t kMakeNewCharacter = 19;
constexpr uint16_t kCrib = 0xD0, kTemplate = 0xD1, kNamed = 0xD2, kUnlinked = 0xD3;
constexpr uint32_t kDefaultTemplate = 0x7FD96B54, kNamedGuid = 0x7FD96B55, kUnlinkedGuid = 0x7FD96B56;
constexpr uint32_t kUiGroup = 0x7F96C284;

// Sets up one definition for each path: the crib that receives the ids, the default template, a
// template with a catalog name, and one whose word 7 is 17 instead of 2, which is refused.
TestLot characterLot() {
    TestLot lot = lotWithMain(BhavAssembler("Main").instruction(2, {}, Target::returnTrue(), Target::returnTrue()));
    lot.objd(kLotGroup, kCrib, test::ObjdBuilder().name("Crib").wordCount(64).guid(0xC41B0000).word(57, 2));
    lot.objd(kLotGroup, kTemplate, test::ObjdBuilder().name("Townie").wordCount(64).guid(kDefaultTemplate).word(7, 2));
    // These two entries are what a baby's copied OBJf is later compared with.
    lot.functions(kLotGroup, kTemplate, {0, kMainTree});
    // Word 39 holds 0x60, the id of the CTSS resource that supplies the catalog name.
    lot.objd(kLotGroup, kNamed, test::ObjdBuilder().name("Mailman").wordCount(20).guid(kNamedGuid).word(39, 0x60));
    lot.resource({type::CTSS, kLotGroup, 0x60, 0}, test::StringTableBuilder().add("Zeca - Carteiro").build());
    lot.objd(kLotGroup, kUnlinked, test::ObjdBuilder().name("Ghost").wordCount(64).guid(kUnlinkedGuid).word(7, 17));
    return lot;
}

// Make New Character: NPC locals (bytes 0 to 2), parents B and A, the flags, the extra GUID.
test::OperandBytes character(uint8_t flags, int16_t parentA = 0, int16_t parentB = 0, uint32_t extra = 0) {
    // Parent B comes before parent A in the operand, the reverse of this function's parameters.
    // Flag 0x01 asks for babies, and without 0x02 parent A is an object id rather than a neighbor
    // id. The words and the GUID go low byte first.
    return operandBytes({0, 1, 2, 7, uint8_t(parentB), uint8_t(parentB >> 8), 7, uint8_t(parentA),
                         uint8_t(parentA >> 8), flags, uint8_t(extra), uint8_t(extra >> 8), uint8_t(extra >> 16),
                         uint8_t(extra >> 24)});
}

// Member order matters: the VM reference and the two objects are made from the rig, so it must be
// declared before them.
struct MakeCharacter : ::testing::Test {
    PrimitiveRig rig{characterLot()};
    VM& vm = rig.vm();
    Object& crib = vm.createObject(kLotGroup, kCrib);
    Object& me = rig.object();
    void SetUp() override {
        resetNewCharacterState();
        loadNeighborhood(vm, test::smallNeighborhood());
        // The crib is the thread's stack object, and that decides whose array the new ids go to.
        rig.on(me, crib.id);
        // The operand names locals 0 to 2, so three must exist. Zeros leave the age to chance;
        // local 1 holds it otherwise.
        rig.frame().locals = {0, 0, 0};
        stringTableLookup() = [](uint32_t instance, uint32_t group) -> std::shared_ptr<const StringTable> {
            if (group != kUiGroup) return nullptr;
            // First names, with the entry picked by the gender flag: 0 gives Tito, 1 gives Tita.
            if (instance == 149)
                return std::make_shared<StringTable>(test::StringTableBuilder().add("Tito").add("Tita").expected());
            // Last names for NPCs without a catalog name. Babies take theirs from a parent, so
            // Lopes must not show up on them.
            if (instance == 150)
                return std::make_shared<StringTable>(test::StringTableBuilder().add("Lopes").expected());
            return nullptr;
        };
    }
    void TearDown() override {
        resetNewCharacterState();
        resetStringTableLookup();
    }
    // Returns the live array, so a read after another call sees the new contents.
    std::vector<int16_t>& made() { return crib.array(0).words; }
};

TEST_F(MakeCharacter, BabiesOfTwoParents) {
    std::vector<BabyRequest> written;
    babyCharacterWriter() = [&](VM&, const BabyRequest& request) { written.push_back(request); };
    // Marks parent A with values the babies must inherit.
    vm.neighborhood.neighbors.at(2).variant = 3;
    vm.neighborhood.neighbors.at(2).secondValue = 44;
    rig.temp(0) = 2;
    EXPECT_EQ(rig.call(kMakeNewCharacter, character(0x07, 2, 3)), Exit::True);
    ASSERT_EQ(made(), std::vector<int16_t>({5, 6}));
    const NeighborRecord& first = vm.neighborhood.neighbors.at(5);
    const NeighborRecord& second = vm.neighborhood.neighbors.at(6);
    EXPECT_NE(first.guid, second.guid);
    for (const NeighborRecord* baby : {&first, &second}) {
        // The top 12 bits are fixed at 0x0FD; the twins' GUIDs differ in the 20 bits below.
        EXPECT_EQ(baby->guid & 0xFFF00000, 0x0FD00000u);
        EXPECT_EQ(baby->lifeStage, 1);
        EXPECT_EQ(baby->lastName, "Lima");
        // Gender is not chosen by the test, so the expected name follows from the flag.
        EXPECT_EQ(baby->firstName, baby->genderFlag ? "Tita" : "Tito");
        EXPECT_EQ(baby->variant, 3);
        EXPECT_EQ(baby->secondValue, 44);
        EXPECT_EQ(baby->longValue, 32768000);
        EXPECT_EQ(baby->firstParent, 2);
        EXPECT_EQ(baby->secondParent, 3);
        EXPECT_FALSE(baby->genetics.empty());
        // Its own definition, a person copied from the template, with its OBJf.
        const std::optional<ObjdRef> ref = vm.library.findObjdByGuid(baby->guid);
        ASSERT_TRUE(ref);
        EXPECT_EQ(ref->group, kLotGroup);
        EXPECT_GE(ref->instance, kFirstCharacterInstance);
        EXPECT_EQ(objdName(*vm.library.objd(ref->group, ref->instance)), "Townie");
        EXPECT_EQ(vm.library.objf(ref->group, ref->instance)->entries.size(), 2u);
    }
    // The writer runs once per baby in order of creation, so entry 1 belongs to neighbor 6.
    ASSERT_EQ(written.size(), 2u);
    EXPECT_EQ(written[1].baby, 6);
    EXPECT_EQ(written[1].firstParent, 2);
    EXPECT_EQ(written[1].secondParent, 3);
    EXPECT_EQ(written[1].female, second.genderFlag == 1);
    EXPECT_EQ(written[1].genome, second.genetics);

    // The array holds only what the last call made.
    rig.temp(0) = 1;
    rig.call(kMakeNewCharacter, character(0x07, 2, 3));
    // The array is replaced, not extended: it holds 7 alone instead of 5, 6, 7.
    EXPECT_EQ(made(), std::vector<int16_t>({7}));
    // Two babies and then one more have each used up an instance number.
    EXPECT_EQ(characterInstanceCounter(), kFirstCharacterInstance + 3);
}

TEST_F(MakeCharacter, BabyErrors) {
    // 0 and 11 lie just outside the accepted range of 1 to 10.
    for (int16_t count : {0, 11}) {
        rig.temp(0) = count;
        EXPECT_EQ(errorOf([&] { rig.call(kMakeNewCharacter, character(0x07, 2, 3)); }),
                  VMError(118, "Make New Character: " + std::to_string(count) + " babies").what());
    }
    // The count is checked before any record is added, so the neighborhood still has its three
    // neighbors.
    EXPECT_EQ(vm.neighborhood.neighbors.size(), 3u);
    rig.temp(0) = 1;
    EXPECT_EQ(errorOf([&] { rig.call(kMakeNewCharacter, character(0x07, 2, 99)); }),
              VMError(55, "Make New Character: parent").what());
    // A parent given as an object must be a person the neighborhood knows.
    Object& tavi = rig.person();
    tavi.person->data[person::NeighborId] = 4;
    // With flag 0x02 clear, parent A is looked up as an object and its neighbor id, 4, is what the
    // baby stores. The next call passes an object that is no person and fails.
    EXPECT_EQ(rig.call(kMakeNewCharacter, character(0x05, tavi.id, 3)), Exit::True);
    EXPECT_EQ(vm.neighborhood.neighbors.at(5).firstParent, 4);
    EXPECT_EQ(errorOf([&] { rig.call(kMakeNewCharacter, character(0x05, me.id, 3)); }),
              VMError(55, "Make New Character: parent").what());
    // Without an existing stack object there is no array for the ids, and the call fails.
    rig.frame().stackObject = 999;
    EXPECT_EQ(errorOf([&] { rig.call(kMakeNewCharacter, character(0x07, 2, 3)); }),
              VMError(21, "Make New Character").what());
}

TEST_F(MakeCharacter, AnNpcFromATemplate) {
    std::vector<NpcRequest> written;
    npcCharacterWriter() = [&](VM&, const NpcRequest& request) { written.push_back(request); };
    // Local 1 asks for age 4, which becomes life stage 16 in the record.
    rig.frame().locals = {0, 4, 1};
    // The template GUID is split over two temps: 0x6B55 in temp 0 and 0x7FD9 in temp 1.
    rig.temp(0) = static_cast<int16_t>(kNamedGuid & 0xFFFF);
    rig.temp(1) = static_cast<int16_t>(kNamedGuid >> 16);
    EXPECT_EQ(rig.call(kMakeNewCharacter, character(0x48, 0, 0, kDefaultTemplate)), Exit::True);
    ASSERT_EQ(made(), std::vector<int16_t>({5}));
    const NeighborRecord& npc = vm.neighborhood.neighbors.at(5);
    EXPECT_EQ(npc.lifeStage, 16);
    EXPECT_EQ(npc.genderFlag, 0);
    EXPECT_EQ(npc.firstName, "Zeca");  // the template's catalog name
    // "Zeca - Carteiro" is split at the dash into first and last name.
    EXPECT_EQ(npc.lastName, "Carteiro");
    ASSERT_EQ(written.size(), 1u);
    EXPECT_EQ(written[0].neighbor, 5);
    EXPECT_EQ(written[0].templateGuid, kNamedGuid);
    EXPECT_EQ(written[0].outfitGroup, kLotGroup);
    EXPECT_EQ(written[0].age, 4);
    EXPECT_FALSE(written[0].female);
    EXPECT_EQ(written[0].skin, npc.variant);
    // The variant is left open here, so the test checks its range, 0 to 3, and that the writer got
    // the same value.
    EXPECT_GE(npc.variant, 0);
    EXPECT_LT(npc.variant, 4);

    // The default template has no catalog name: names from the UI's tables.
    EXPECT_EQ(rig.call(kMakeNewCharacter, character(0x00)), Exit::True);
    // The temps still hold the named template's GUID, but without flag 0x08 they are not read.
    EXPECT_EQ(vm.neighborhood.neighbors.at(6).lastName, "Lopes");
    EXPECT_EQ(written.back().outfitGroup, 0u);
}

TEST_F(MakeCharacter, ARandomAgeIsOneOfTheSix) {
    // Age as the writer receives it, a single bit from 1 to 32, against the life stage stored in
    // the record.
    const std::map<int32_t, int16_t> stages = {{1, 2}, {2, 3}, {4, 16}, {8, 19}, {16, 51}, {32, 0}};
    std::set<int32_t> seen;
    npcCharacterWriter() = [&](VM&, const NpcRequest& request) {
        seen.insert(request.age);
        EXPECT_TRUE(stages.count(request.age)) << request.age;
        // The neighbor record must already exist when the writer is called, with its life stage
        // filled in.
        EXPECT_EQ(vm.neighborhood.neighbors.at(request.neighbor).lifeStage, stages.at(request.age));
    };
    for (int i = 0; i < 40; ++i) rig.call(kMakeNewCharacter, character(0x00));
    EXPECT_EQ(seen.size(), 6u);
}

TEST_F(MakeCharacter, TemplateAndLocalErrors) {
    rig.temp(0) = static_cast<int16_t>(kUnlinkedGuid & 0xFFFF);
    rig.temp(1) = static_cast<int16_t>(kUnlinkedGuid >> 16);
    EXPECT_EQ(errorOf([&] { rig.call(kMakeNewCharacter, character(0x08)); }), VMError(148, "0x7FD96B56").what());
    // Temp 1 still holds 0x7FD9, so the GUID becomes 0x7FD90001, which no definition has.
    rig.temp(0) = 1;
    EXPECT_EQ(errorOf([&] { rig.call(kMakeNewCharacter, character(0x08)); }), VMError(122, "0x7FD90001").what());
    // Two locals end at index 1, while the operand names local 2.
    rig.frame().locals = {0, 0};
    EXPECT_EQ(errorOf([&] { rig.call(kMakeNewCharacter, character(0x00)); }),
              VMError(8, "Make New Character: local 2").what());
    // Neighbor ids never wrap.
    vm.neighborhood.neighbors[INT16_MAX].neighborId = INT16_MAX;
    EXPECT_NE(errorOf([&] { createCharacter(vm, kDefaultTemplate, 1, 1, 0); }).find("no neighbor id left"),
              std::string::npos);
}

}  // namespace
}  // namespace qvt::vm::testing
