/*
 * Runs small trees in a test VM and checks the camera and cinematic requests they leave in two
 * queues that belong to the program, not to a VM. The fixture's open builds the lot and the object
 * that owns the trees, and has to come before anything that runs one. run installs a tree, runs
 * its thread to the end and insists on a true result; runOne and nameFor build on it. A Cinematic
 * adds to both queues, a Camera Control to the camera queue alone.
 */
#include "res/warn_once.h"
#include "vm/primitives/camera_queue.h"
#include "vm/primitives/primitives.h"
#include "tests/vm/vm_fixture.h"

namespace qvt::vm::testing {
namespace {

constexpr uint16_t kCameraControl = 35, kCinematic = 123;
constexpr uint16_t kCinematicNames = 151;
constexpr uint16_t kCastType = 0x81;

constexpr uint8_t kIndexOperand = 0x10, kGlobalFirst = 0x20, kSemiGlobal = 0x40;

// Opens a throwaway lot that holds just this name and asks its library which group the name leads
// to. The fixture needs the number before its own lot exists, because the semi-global strings have
// to be in place when that lot is opened.
uint32_t semiGlobalGroupNamed(const std::string& name) {
    LotVm probe = TestLot().glob(kLotGroup, 1, name).open();
    return probe.library->semiGlobalGroup(kLotGroup);
}

// Cinematic operand bytes: the index in bytes 0-1 or as an operand, the flags, the cast.
test::OperandBytes cinematicOperand(uint16_t index, uint8_t flags, Operand indexOperand = {},
                                    Operand cast = Operand::literal(0)) {
    // Bytes 6 to 8 carry the index operand and 9 to 11 the cast, each as a scope byte and a value
    // with its low byte first. An index of 0xFFFF fills bytes 0 and 1 with 0xFF.
    return {static_cast<uint8_t>(index),
            static_cast<uint8_t>(index >> 8),
            0,
            0,
            0,
            flags,
            indexOperand.scope,
            static_cast<uint8_t>(indexOperand.value),
            static_cast<uint8_t>(indexOperand.value >> 8),
            cast.scope,
            static_cast<uint8_t>(cast.value),
            static_cast<uint8_t>(cast.value >> 8)};
}

class ViewPrimitives : public ::testing::Test {
protected:
    void SetUp() override {
        // Queues, serial numbers and the list of reports already made outlive a test. Left alone,
        // they would shift the expected counts and serials, or silence a message that a later test
        // waits for.
        resetViewRequestsForTesting();
        resetReportOnceForTesting();
    }
    void TearDown() override { resetViewRequestsForTesting(); }

    // A lot whose own group, global group and semi-global group hold cinematic names, and
    // an object type with two arrays for the cast.
    void open(bool withNames = true) {
        BhavAssembler idle("Main");
        idle.instruction(10, {}, Target::returnTrue(), Target::returnTrue());
        TestLot fixture = lotWithMain(idle);
        fixture.objd(kLotGroup, kCastType, test::ObjdBuilder().name("cast").wordCount(64).guid(0x5151).word(57, 2));
        if (withNames) {
            fixture.glob(kLotGroup, 1, "view semi");
            // The third string is stored under language 35, so index 2 exists in this table but
            // gives no name.
            fixture.strings(kLotGroup, kCinematicNames,
                            test::StringTableBuilder().add("intro").add("wedding").add("casamento", 35));
            // One string is enough for index 0; index 1 has to fall through to the lot's own
            // table.
            fixture.strings(kGlobalGroup, kCinematicNames, test::StringTableBuilder().add("g_intro"));
            fixture.strings(semiGlobalGroupNamed("view semi"), kCinematicNames,
                            test::StringTableBuilder().add("s_intro").add("s_second").add("s_third"));
        }
        lot = fixture.open();
        self = &lot.vm->createObject(kLotGroup, kObjectType);
    }
    VM& vm() { return *lot.vm; }

    // Runs `tree` as a private tree of the object, with temp 0 preset; expects it to finish
    // by its first branches.
    void run(const BhavAssembler& tree, int16_t stackObject = 0, int16_t temp0 = 0) {
        // Each run puts its tree under the same id, 0x1001, in place of the one before. Temp 0 is
        // set between making the thread and running it, so the tree's first instruction already
        // sees it.
        lot.library->putTree(kLotGroup, 0x1001, tree.behavior());
        thread = vm().makeThread(self->id, 0x1001, {}, stackObject, 0);
        thread.temps[0] = temp0;
        vm().runThread(thread, kInstructionBudget);
        // A failed ASSERT leaves this helper but not the test that called it, which carries on
        // with its own checks.
        ASSERT_EQ(thread.state, ThreadState::Finished) << thread.errorText;
        ASSERT_EQ(thread.finalResult, 1);
    }
    void runOne(uint16_t opcode, const test::OperandBytes& operand, int16_t stackObject = 0, int16_t temp0 = 0) {
        BhavAssembler tree("view");
        tree.instruction(opcode, operand, Target::returnTrue(), Target::returnFalse());
        run(tree, stackObject, temp0);
    }
    // The name of the one cinematic request that the instruction adds.
    std::string nameFor(const test::OperandBytes& operand, int16_t temp0 = 0) {
        // Emptied first, so a size of 1 means that this very instruction added the request.
        cinematicRequestQueue().clear();
        runOne(kCinematic, operand, 0, temp0);
        return cinematicRequestQueue().size() == 1 ? cinematicRequestQueue().front().name : "(no request)";
    }

    LotVm lot;
    Object* self = nullptr;
    Thread thread;
};

TEST_F(ViewPrimitives, CameraControlRecordsTheInstructionAsItStands) {
    open();
    Object& other = vm().createObject(kLotGroup, kObjectType);
    test::OperandBytes operand;
    for (size_t i = 0; i < operand.size(); ++i) operand[i] = static_cast<uint8_t>(0xF0 + i);
    runOne(kCameraControl, operand, other.id);
    ASSERT_EQ(cameraRequestQueue().size(), 1u);
    const CameraRequest& request = cameraRequestQueue().front();
    EXPECT_EQ(request.opcode, kCameraControl);
    EXPECT_EQ(request.spare, 0);
    EXPECT_EQ(request.threadObject, self->id);
    EXPECT_EQ(request.stackObject, other.id);
    EXPECT_EQ(request.operands, operand);
    EXPECT_TRUE(cinematicRequestQueue().empty());
}

TEST_F(ViewPrimitives, RegistrarPutsCameraControlOnBothOpcodes) {
    open();
    // In a built VM the UI Effect has replaced it on 34; alone, the registrar puts it there.
    installViewPrimitives(vm());
    runOne(34, {});
    runOne(35, {});
    ASSERT_EQ(cameraRequestQueue().size(), 2u);
    EXPECT_EQ(cameraRequestQueue()[0].opcode, 34);
    EXPECT_EQ(cameraRequestQueue()[1].opcode, 35);
}

TEST_F(ViewPrimitives, RefreshDebugAndTestTaviInteractingWithAreRegistered) {
    open();
    struct Case {
        uint16_t opcode;
        ThreadState state;
        const char* error;
    } cases[] = {{7, ThreadState::Finished, ""},
                 {115, ThreadState::Finished, ""},
                 {37, ThreadState::Error, "Primitive not supported for this type of object. (Test Tavi Interacting With)"}};
    for (auto [opcode, state, error] : cases) {
        BhavAssembler tree("view");
        tree.instruction(opcode, {}, Target::returnTrue(), Target::returnFalse());
        lot.library->putTree(kLotGroup, 0x1001, tree.behavior());
        // Run by hand and not through the fixture's run, which insists on a finished thread:
        // opcode 37 is expected to end in an error.
        Thread t = vm().makeThread(self->id, 0x1001, {}, 0, 0);
        vm().runThread(t, kInstructionBudget);
        EXPECT_EQ(t.state, state) << opcode;
        EXPECT_EQ(firstLine(t.errorText), error) << opcode;
    }
}

// A Cinematic, then `count` Camera Controls, then return true.
BhavAssembler cinematicThenCameras(int count) {
    BhavAssembler tree("view");
    tree.instruction(kCinematic, cinematicOperand(0, 0));
    tree.label("camera").instruction(kCameraControl, {});
    // Adds 1 to temp 0, then loops while it is below count. Temp 0 starts at 0, so a count of 3
    // gives the values 1, 2 and 3 and three Camera Controls.
    tree.expression(Operand::temp(0), op::IncrementLess, Operand::literal(count), Target::label("camera"),
                    Target::returnTrue());
    return tree;
}

TEST_F(ViewPrimitives, CameraQueueKeepsTheNewest256) {
    open();
    run(cinematicThenCameras(255));
    ASSERT_EQ(cameraRequestQueue().size(), kCameraRequestLimit);
    // One Cinematic and 255 Camera Controls make exactly 256, so the oldest entry is still there.
    EXPECT_EQ(cameraRequestQueue().front().opcode, kCinematic);

    resetViewRequestsForTesting();
    run(cinematicThenCameras(256));
    ASSERT_EQ(cameraRequestQueue().size(), kCameraRequestLimit);
    // The 257th request pushed out the oldest, the Cinematic; its record in the cinematic queue is
    // not affected.
    EXPECT_EQ(cameraRequestQueue().front().opcode, kCameraControl);
    EXPECT_EQ(cinematicRequestQueue().size(), 1u);
}

TEST_F(ViewPrimitives, CinematicQueueKeepsTheNewest32AndCountsEveryRequest) {
    open();
    BhavAssembler tree("view");
    tree.label("top").instruction(kCinematic, cinematicOperand(0, 0));
    tree.expression(Operand::temp(0), op::IncrementLess, Operand::literal(33), Target::label("top"),
                    Target::returnTrue());
    run(tree);
    ASSERT_EQ(cinematicRequestQueue().size(), kCinematicRequestLimit);
    // 33 requests against a limit of 32 drop serial 1 and leave 2 to 33. The camera queue, with
    // its higher limit, still holds all 33.
    EXPECT_EQ(cinematicRequestQueue().front().serial, 2u);
    EXPECT_EQ(cinematicRequestQueue().back().serial, 33u);
    EXPECT_EQ(cameraRequestQueue().size(), 33u);
    // The serial is the program's, not the VM's.
    open();
    runOne(kCinematic, cinematicOperand(0, 0));
    EXPECT_EQ(cinematicRequestQueue().back().serial, 34u);
}

TEST_F(ViewPrimitives, CinematicRecordsItsThreadAndTheTick) {
    open();
    vm().clock.tickCount = 4242;
    runOne(kCinematic, cinematicOperand(1, 0x81), 0, -7);
    ASSERT_EQ(cameraRequestQueue().size(), 1u);
    EXPECT_EQ(cameraRequestQueue().front().opcode, kCinematic);
    ASSERT_EQ(cinematicRequestQueue().size(), 1u);
    const CinematicRequest& request = cinematicRequestQueue().front();
    EXPECT_EQ(request.name, "wedding");
    EXPECT_EQ(request.flags, 0x81);
    EXPECT_EQ(request.temp0, -7);
    EXPECT_EQ(request.threadObject, self->id);
    EXPECT_EQ(request.tick, 4242u);
    EXPECT_EQ(request.serial, 1u);
    EXPECT_TRUE(request.persons.empty());
}

TEST_F(ViewPrimitives, CinematicNameComesFromTheFirstGroupThatHasTheIndex) {
    open();
    struct Case {
        uint16_t index;
        uint8_t flags;
        int16_t temp0;
        const char* name;
    } cases[] = {
        {0, 0, 0, "intro"},
        {1, 0, 0, "wedding"},
        {2, 0, 0, ""},  // the third string is not English
        {0xFFFF, 0, 0, ""},
        // The index as an operand (temp 0), read as signed.
        {0, kIndexOperand, 1, "wedding"},
        {0, kIndexOperand, -1, ""},
        // The global group first, then the frame's group.
        {0, kGlobalFirst, 0, "g_intro"},
        {1, kGlobalFirst, 0, "wedding"},
        // The semi-global group of the frame's group first.
        {2, kSemiGlobal, 0, "s_third"},
        {1, kSemiGlobal, 0, "s_second"},
        {3, kSemiGlobal, 0, ""},
        // Bit 5 wins over bit 6.
        {0, kGlobalFirst | kSemiGlobal, 0, "g_intro"},
    };
    for (const Case& c : cases) {
        // Temp 0 is handed over as the index operand in each case, but counts only with flag 0x10,
        // and then the literal index is ignored: literal 0 with temp 0 = 1 gives wedding.
        EXPECT_EQ(nameFor(cinematicOperand(c.index, c.flags, Operand::temp(0)), c.temp0), c.name)
            << "index " << c.index << " flags " << int(c.flags) << " temp 0 " << c.temp0;
    }
}

TEST_F(ViewPrimitives, CinematicWithoutNameTablesRecordsAnEmptyName) {
    open(false);
    // uint8_t{0} gives the list a single element type; a bare 0 would be an int and the type could
    // not be deduced.
    for (uint8_t flags : {uint8_t{0}, kGlobalFirst, kSemiGlobal}) EXPECT_EQ(nameFor(cinematicOperand(0, flags)), "");
}

TEST_F(ViewPrimitives, CinematicCopiesTheCastsFirstArray) {
    open();
    Object& cast = vm().createObject(kLotGroup, kCastType);
    cast.array(0).words = {4, 5, 6};
    cast.array(1).words = {9};
    runOne(kCinematic, cinematicOperand(0, 0, {}, Operand::literal(cast.id)));
    runOne(kCinematic, cinematicOperand(0, 0, {}, Operand::literal(self->id)));  // has no arrays
    runOne(kCinematic, cinematicOperand(0, 0, {}, Operand::literal(999)));      // does not exist
    ASSERT_EQ(cinematicRequestQueue().size(), 3u);
    // The 9 in the second array must not turn up here. A cast without arrays, or one that does not
    // exist, costs the persons but not the request.
    EXPECT_EQ(cinematicRequestQueue()[0].persons, (std::vector<int16_t>{4, 5, 6}));
    EXPECT_TRUE(cinematicRequestQueue()[1].persons.empty());
    EXPECT_TRUE(cinematicRequestQueue()[2].persons.empty());
}

TEST_F(ViewPrimitives, CinematicReportsOperandFailuresOnceAndKeepsTheRequest) {
    open();
    Object& cast = vm().createObject(kLotGroup, kCastType);
    cast.array(0).words = {4};
    ::testing::internal::CaptureStderr();
    // An index operand of an unknown scope: nothing after it is gathered.
    auto badIndex = cinematicOperand(0, kIndexOperand, {60, 0}, Operand::literal(cast.id));
    runOne(kCinematic, badIndex);
    runOne(kCinematic, badIndex);
    // A cast operand out of range: the name is kept.
    runOne(kCinematic, cinematicOperand(1, 0, {}, Operand::temp(9)));
    std::string errors = ::testing::internal::GetCapturedStderr();
    // Two bad index operands give one line, as a text already reported is not repeated. Scope 60
    // is the 0x3C in it.
    EXPECT_EQ(errors,
              "quolvet: cinematic request (Illegal owner field in data reference. (data owner 0x3C)): "
              "Illegal owner field in data reference. (data owner 0x3C)\n"
              "quolvet: cinematic request (Temporary reference out of range. (temp 9)): "
              "Temporary reference out of range. (temp 9)\n");
    ASSERT_EQ(cinematicRequestQueue().size(), 3u);
    EXPECT_EQ(cinematicRequestQueue()[0].name, "");
    // The cast was valid, but its operand is read after the index, so the failure there left it
    // out. In the third request the name was already found when the cast failed.
    EXPECT_TRUE(cinematicRequestQueue()[0].persons.empty());
    EXPECT_EQ(cinematicRequestQueue()[2].name, "wedding");
    EXPECT_EQ(cameraRequestQueue().size(), 3u);
}

}  // namespace
}  // namespace qvt::vm::testing
