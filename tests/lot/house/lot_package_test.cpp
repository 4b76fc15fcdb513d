// A lot package as a save leaves it: house blocks and the saved state of its objects,
// read through both readers.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lot/house/read_lot.h"
#include "tests/support/house_block_builder.h"
#include "tests/support/person_block_builder.h"
#include "tests/support/saved_state_builder.h"
#include "vm/state/saved_state.h"

namespace qvt {
namespace {

using namespace saved;

TEST(LotPackage, HouseAndSavedStateOfOnePackage) {
    const test::HouseFixture house = test::houseFixture();
    test::SavedLotFixture saved = test::savedLotFixture(203, 203);
    // A reference, not a copy: the edits below change both the expected state and what
    // objectModuleBytes writes from it.
    LotObjects& want = saved.state;

    // A second Tavi, id 6, whose person block holds the larger counter.
    ObjectSavedState second = test::sampleObjectState(2, 203, 6);
    second.id = 6;
    second.objectData[11] = 6;
    test::PersonBodySpec body;
    body.version = 12;
    body.requestCounter = 50;
    const ChoreoRequestRecord wave = test::sampleRequest(1, 9, 1, 6);
    body.requests = {test::kindZeroRequest(), test::animRequest(wave)};
    test::ObjectBlockSpec object;
    object.classes = test::objectClasses(15, 12);
    object.transforms = {{"second_objt", {}}};
    const test::PersonBlock block = test::personBlock(object, body);
    ChoreoRequestRecord landed = wave;
    // The expected record carries the request's place within the block's bytes, which is known
    // once the block is built. Index 1 is the animation request; the kind zero request before it
    // yields no record, so one is expected.
    landed.start = block.requests[1].first;
    landed.end = block.requests[1].second;
    second.choreographyRequests = {landed};
    second.ownBlock = {0x51, 6};
    want.pairs.push_back({6, 3});
    want.saveTypeOfObject[6] = 3;
    want.maxRequestCounter = 50;
    // Rebuilt after object 6 has its pair and save type, or the package would still hold the bytes
    // from before those edits.
    saved.resources[0].bytes = want.objectModuleBytes();
    // The state, the person block and the own block of object 6 are separate resources, tied
    // together by the instance 6 in each key.
    saved.resources.push_back({{kPersonStateType, 0, 6, 0}, objectStateBytes(second, 203)});
    saved.resources.push_back({{0xFA1C39F7, 0, 6, 0}, block.bytes});
    saved.resources.push_back({{kOwnBlockType, 0, 6, 0}, second.ownBlock});
    want.objects.push_back(second);

    std::vector<test::PackageResource> resources = saved.resources;
    resources.insert(resources.end(), house.resources.begin(), house.resources.end());
    DbpfPackage package = test::memoryPackage(resources);

    const Lot lot = readLot(package);
    // Both readers take the same package, so each must pass over the other's resources without a
    // warning.
    const LotObjects state = readLotObjectStates(package);

    EXPECT_EQ(state.warnings, std::vector<std::string>{});
    EXPECT_TRUE(state == want);
    EXPECT_EQ(state.maxRequestCounter, 50u);
    EXPECT_EQ(state.find(5)->choreographyRequests.size(), 2u);
    ASSERT_EQ(state.find(6)->choreographyRequests.size(), 1u);
    EXPECT_EQ(state.find(6)->choreographyRequests[0].animName, wave.animName);
    EXPECT_EQ(state.lotBlock, (std::vector<uint8_t>{0x51, 0}));
    EXPECT_EQ(state.find(6)->ownBlock, (std::vector<uint8_t>{0x51, 6}));

    EXPECT_EQ(lot.warnings, std::vector<std::string>{});
    Lot houseOnly = lot;
    // The first four objects, instances 1, 5, 6 and 9, come from the saved state. Without them the
    // lot must equal the house fixture's, which shows that the extra resources changed nothing
    // else.
    houseOnly.objects.erase(houseOnly.objects.begin(), houseOnly.objects.begin() + 4);
    EXPECT_TRUE(houseOnly == house.lot);
    // The saved state's object blocks are object records of the house too, by instance.
    ASSERT_EQ(lot.objects.size(), 7u);
    std::vector<uint32_t> instances;
    for (const LotObject& o : lot.objects) instances.push_back(o.instance);
    // Objects come in order of instance, not of the package: 6 stands before 9 though its block
    // was appended after the saved fixture's resources.
    EXPECT_EQ(instances, (std::vector<uint32_t>{1, 5, 6, 9, 0x7F, 0x80, 0x81}));
    EXPECT_TRUE(lot.objects[1].isPerson);
    // The name is that of the transform given to the object block above.
    EXPECT_EQ(lot.objects[2].name, "second_objt");
    EXPECT_FALSE(lot.objects[0].isPerson);
}

}  // namespace
}  // namespace qvt
