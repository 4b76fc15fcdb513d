/*
 * Tests opcode 26, which reads or writes one numbered value that a first party holds toward a
 * second. Each test packs an operand, calls the primitive through the rig and then looks at the
 * branch taken, temp 0 and the VM's relationships map. That map is keyed by an ordered pair whose
 * members are tagged 0 for an object id and 1 for a neighbor id, and its vectors grow only as far
 * as the highest variable used.
 */
#include "tests/vm/primitive_rig.h"

namespace qvt::vm::testing {
namespace {

constexpr uint16_t kRelationship = 26;
constexpr uint8_t kLiteral = 7, kTemp = 8;

// Version 1: variable, flags, the two ids as literals, the value in temp 0.
test::OperandBytes byIds(uint8_t variable, uint8_t flags, int16_t first, int16_t second) {
    // Each id is split low byte first after its scope byte: 300 (0x012C) becomes 0x2C, 0x01.
    return operandBytes({variable, flags, kLiteral, static_cast<uint8_t>(first), static_cast<uint8_t>(first >> 8),
                         kLiteral, static_cast<uint8_t>(second), static_cast<uint8_t>(second >> 8), kTemp, 0, 0});
}

struct RelationshipPrimitive : ::testing::Test {
    // The rig must stay declared before a and b, whose initializers create objects in it.
    PrimitiveRig rig;
    Object& a = rig.object();
    Object& b = rig.object();
    void SetUp() override { rig.on(a); }
    RelationshipPair objects() const { return {{0, a.id}, {0, b.id}}; }
};

TEST_F(RelationshipPrimitive, ReadingAMissingVariableCreatesZerosUnlessAskedToFail) {
    // The 9 shows whether temp 0 was touched: the failing read leaves it, the creating read
    // overwrites it with 0.
    rig.temp(0) = 9;
    EXPECT_EQ(rig.call(kRelationship, byIds(5, 0x1, a.id, b.id)), Exit::False);
    EXPECT_TRUE(rig.vm().relationships.empty());
    EXPECT_EQ(rig.temp(0), 9);

    EXPECT_EQ(rig.call(kRelationship, byIds(5, 0, a.id, b.id)), Exit::True);
    EXPECT_EQ(rig.vm().relationships.at(objects()), std::vector<int16_t>(6, 0));
    EXPECT_EQ(rig.temp(0), 0);
}

TEST_F(RelationshipPrimitive, WritesAndReadsBack) {
    rig.temp(0) = -40;
    // 31 is the highest variable accepted, and writing it creates values 0 to 31.
    EXPECT_EQ(rig.call(kRelationship, byIds(31, 0x4, a.id, b.id)), Exit::True);
    EXPECT_EQ(rig.vm().relationships.at(objects()).size(), 32u);
    rig.temp(0) = 0;
    EXPECT_EQ(rig.call(kRelationship, byIds(31, 0x1, a.id, b.id)), Exit::True);
    EXPECT_EQ(rig.temp(0), -40);
}

TEST_F(RelationshipPrimitive, Errors) {
    // Neighbor 7 exists so that the third case gets past its first id and fails on 8.
    rig.vm().neighborhood.neighbors[7].neighborId = 7;
    struct Case {
        test::OperandBytes operand;
        uint8_t version;
        std::string error;
    };
    // Flag 0x8 excuses only a missing second object, so the fifth case, with 99 as the first id,
    // still fails.
    const std::vector<Case> cases{
        {byIds(32, 0, a.id, b.id), 1, "Relationship: variable 32 out of range"},
        {byIds(0, 0x10, a.id, b.id), 1, "Relationship: flags 0x10 not implemented"},
        {byIds(0, 0x2, 7, 8), 1, "Object referred to must be a person. (neighbor 8)"},
        {byIds(0, 0, a.id, 99), 1, "Could not find object reference. (object 99)"},
        {byIds(0, 0x8, 99, a.id), 1, "Could not find object reference. (object 99)"},
        {operandBytes({0, 4}), 0, "Relationship: version 0 mode 4 not implemented"},
        {operandBytes({0, 0, 0x2}), 0, "Object referred to must be a person. (object " + std::to_string(a.id) + ")"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(errorOf([&] { rig.call(kRelationship, c.operand, c.version); }), c.error);
    }
    // No failing call may leave a half-made entry behind.
    EXPECT_TRUE(rig.vm().relationships.empty());
}

TEST_F(RelationshipPrimitive, SecondObjectMayBeMissingWithFlagThree) {
    EXPECT_EQ(rig.call(kRelationship, byIds(0, 0x8, a.id, 99)), Exit::True);
    EXPECT_TRUE(rig.vm().relationships.count({{0, a.id}, {0, 99}}));
}

TEST(RelationshipKeys, PersonsAndVersionZeroNeighborIdsUseNeighborKeys) {
    PrimitiveRig rig;
    Object& mother = rig.person();
    Object& son = rig.person();
    mother.person->data[person::NeighborId] = 3;
    son.person->data[person::NeighborId] = 4;
    rig.vm().neighborhood.neighbors[3].neighborId = 3;
    rig.vm().neighborhood.neighbors[4].neighborId = 4;
    rig.on(mother, son.id);
    rig.temp(0) = 55;
    // Version 1 by object ids: both persons, so their neighbor keys.
    EXPECT_EQ(rig.call(kRelationship, byIds(1, 0x4, mother.id, son.id)), Exit::True);
    const RelationshipPair pair{{1, 3}, {1, 4}};
    EXPECT_EQ(rig.vm().relationships.at(pair), (std::vector<int16_t>{0, 55}));
    // Version 0, mode 1 (stack object toward thread object) by neighbor ids, value in temp 1.
    rig.temp(1) = 12;
    // Flags 0x6 join 0x4 (write) and 0x2 (neighbor ids). The key runs from 4 to 3, so it is a
    // separate entry from the one written above.
    EXPECT_EQ(rig.call(kRelationship, operandBytes({0, 1, 0x6, 0, kTemp, 0, 1, 0}), 0), Exit::True);
    EXPECT_EQ(rig.vm().relationships.at({{1, 4}, {1, 3}}), (std::vector<int16_t>{12}));
}

}  // namespace
}  // namespace qvt::vm::testing
