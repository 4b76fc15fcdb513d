/*
 * Follows Tavis from a character file on disk to an instance in the renderer and off the lot
 * again. The character index finds the file, placeTaviActor loads and poses the body, update moves
 * it on with time, and taviArrivals compares the drawn Tavis with the persons in the VM, adding or
 * removing to match. Much of this shows only as printed lines, so the tests capture stdout or
 * stderr and compare the exact text. The VMs are built by hand with just the objects a test needs.
 */
#include "app/lot/lot_tavis.h"

#include "app/lot/frame_step.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "res/resource_index.h"
#include "tests/support/body_fixtures.h"
#include "tests/support/object_definition_builder.h"
#include "tests/support/offscreen_renderer.h"
#include "tests/support/package_builder.h"
#include "tests/support/scene_fixtures.h"
#include "tests/support/temp_dir.h"
#include "vm/code_library.h"
#include "vm/vm.h"

namespace qvt {
namespace {

namespace fs = std::filesystem;

void writeBytes(const fs::path& path, const std::string& bytes) {
    // Binary mode keeps the bytes as given on every platform, and trunc replaces a file that is
    // already there.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

// The resource key is the same each time, so two packages differ only in the guid, which is what
// the lookup goes by.
test::PackageResource definitionOf(uint32_t guid) {
    return {{type::OBJD, 0xFFFFFFFF, 1, 0}, test::ObjdBuilder().name("tavi").wordCount(80).guid(guid).build()};
}

TEST(CharacterFileIndex, ABrokenPackageIsOpenedOnceAndANewOneFoundLater) {
    test::TempDir dir{"qvt-characters"};
    writeBytes(dir / "broken.package", "not a package");
    CharacterFileIndex files({dir.path()});
    EXPECT_FALSE(files.findCharacterFile(0x100));
    // Mended in place, it stays unread: the scan does not reopen what it could not read.
    test::writePackage(dir / "broken.package", {definitionOf(0x100)});
    EXPECT_FALSE(files.findCharacterFile(0x100));
    // A file of a new name is picked up by the same index object although earlier lookups have
    // already scanned the folder.
    test::writePackage(dir / "N001_User00002.package", {definitionOf(0x200)});
    EXPECT_EQ(files.findCharacterFile(0x200), dir / "N001_User00002.package");
}

class LotTavisTest : public ::testing::Test {
protected:
    test::TempDir dir{"qvt-lot-tavis"};
    test::MemoryIndex game{test::taviPartResources()};
    std::unique_ptr<Renderer> renderer = test::offscreenRenderer();
    // Its initialiser uses the folder, the index and the renderer, so it has to remain the last
    // member.
    LotTavis tavis{*game.index, *renderer, loadBodyParts(*game.index), dir / "Characters", dir / "temp"};
};

TEST_F(LotTavisTest, APlacedTaviIsADynamicModelPosedEachFrame) {
    const fs::path file = test::writePackage(dir / "Characters" / "N001_User00001.package", test::taviCharacterResources());
    testing::internal::CaptureStdout();
    TaviActor* actor = tavis.placeTaviActor(3, "Ana", file, {5.5f, 4, 0}, 0, 0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "quolvet: Tavi Ana (N001_User00001.package) at (5.50, 4.00, 0.00), 4 parts, idle "
              "a-idle-neutral-armsSide-wtC-breatheLoop\n");
    ASSERT_NE(actor, nullptr);
    ASSERT_EQ(renderer->modelCount(), 1);
    EXPECT_EQ(renderer->instanceModel(actor->rendererInstance), actor->rendererModel);
    EXPECT_FLOAT_EQ(actor->body.placementMatrix().columns[3].x, 5.5f);
    // The posed copy the renderer is handed each frame moves with the idle.
    const std::vector<simd_float3> first = actor->posed.parts[3].mesh.positions;
    // The Tavi was placed at time 0, so a second later the idle must have moved it. The positions
    // compared with were copied, since the update changes the posed mesh in place.
    tavis.update(1.0);
    EXPECT_NE(actor->posed.parts[3].mesh.positions, first);

    vm::CodeLibrary library;
    vm::VM vm(library);
    EXPECT_TRUE(tavis.censorBoxes(vm).empty());
    setenv("QVT_CENSOR", "1", 1);
    const std::vector<CensorBox> boxes = tavis.censorBoxes(vm);
    // Cleared before the assertions: a failing ASSERT returns at once and would leave the variable
    // set for the tests that follow in this process.
    unsetenv("QVT_CENSOR");
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_GT(boxes[0].min.x, 5.0f);  // around the Tavi where it stands
    EXPECT_LT(boxes[0].max.x, 6.0f);
}

TEST_F(LotTavisTest, APersonWithoutACharacterFileIsReportedOnce) {
    vm::CodeLibrary library;
    vm::VM vm(library);
    vm::Object& person = vm.allocateObjectId(7, 0x7F000001, 8);
    // The person record is what makes this object a person to the arrivals; the position below
    // puts it on a tile, so it counts as being on the lot.
    person.person = std::make_unique<vm::PersonRecord>();
    person.x = 1.5f;
    person.y = 1.5f;
    testing::internal::CaptureStderr();
    tavis.taviArrivals(vm, 0);
    // The person is still there and still has no file, but the expected text holds one line only,
    // so the second pass must remember the first failure.
    tavis.taviArrivals(vm, 0.1);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "quolvet: Tavi 7 (neighbor 0): no character file, not drawn\n");
    EXPECT_EQ(tavis.drawn(), 0u);
}

TEST_F(LotTavisTest, APersonOffTheLotStaysAwayAndAHeldOneJoins) {
    vm::CodeLibrary library;
    vm::VM vm(library);
    for (const int16_t id : {7, 8}) {
        vm::Object& person = vm.allocateObjectId(id, 0x7F000001, 8);
        person.person = std::make_unique<vm::PersonRecord>();
        person.x = -1;
        person.y = -1;
    }
    // Both persons have the position -1, on no tile. Only the container tells them apart: 8 is
    // held by 7 and therefore joins, even though its holder is itself off the lot.
    vm.objectById(8)->data[vm::data::Container] = 7;
    testing::internal::CaptureStderr();
    tavis.taviArrivals(vm, 0);
    // Only the held one is looked up (and has no file here).
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "quolvet: Tavi 8 (neighbor 0): no character file, not drawn\n");
}

// A headless wait takes off the Tavi whose person went during it, before it says where it
// stopped.
TEST_F(LotTavisTest, AHeadlessWaitEndsWithTheArrivals) {
    const fs::path file = test::writePackage(dir / "Characters" / "N001_User00001.package", test::taviCharacterResources());
    vm::CodeLibrary library;
    vm::VM vm(library);
    vm.allocateObjectId(3, 0x7F000001, 8).person = std::make_unique<vm::PersonRecord>();
    testing::internal::CaptureStdout();
    ASSERT_NE(tavis.placeTaviActor(3, "Ana", file, {5.5f, 4, 0}, 0, 0), nullptr);
    // Throws away the line printed by the placement, so that the second capture holds only what
    // the wait prints.
    testing::internal::GetCapturedStdout();
    LotClock clock;
    clock.fixedTime = 0;
    LotTickWaiter waiter;
    waiter.vm = &vm;
    waiter.clock = &clock;
    waiter.tavis = &tavis;
    // Stands in for the frame loop: each call adds one tick. The person goes at tick 2, one step
    // before the target of 3, so the Tavi is still drawn when its object disappears and the
    // arrivals have to take it off.
    waiter.advance = [&](double time) {
        if (++vm.clock.tickCount == 2) vm.removeObject(3);
        return time;
    };
    testing::internal::CaptureStdout();
    // The order of the two lines is the point: the Tavi leaves before the wait reports its tick.
    waiter.waitForVmTick(3);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "quolvet: Tavi 3 leaves the lot (its object is gone)\nquolvet: waited to VM tick 3\n");
    EXPECT_TRUE(tavis.actors().empty());
}

// The letters a and e share one animation. The other names differ in more than the first letter,
// so they cannot be formed by swapping it.
TEST(IdleAnimationName, ByAgeLetter) {
    EXPECT_EQ(idleAnimationName('a'), "a-idle-neutral-armsSide-wtC-breatheLoop");
    EXPECT_EQ(idleAnimationName('e'), "a-idle-neutral-armsSide-wtC-breatheLoop");
    EXPECT_EQ(idleAnimationName('c'), "c-idle-neutral-armsSide-wtC-breatheLoop50");
    EXPECT_EQ(idleAnimationName('p'), "p-idle-neutral-breatheLoop-MORV");
    EXPECT_EQ(idleAnimationName('b'), "b-floor-idle-loopBreathe");
}

}  // namespace
}  // namespace qvt

namespace qvt {
namespace {

TEST_F(LotTavisTest, ATaviWhoseObjectIsGoneLeavesTheLot) {
    const fs::path file = test::writePackage(dir / "Characters" / "N001_User00001.package", test::taviCharacterResources());
    testing::internal::CaptureStdout();
    TaviActor* actor = tavis.placeTaviActor(3, "Ana", file, {5.5f, 4, 0}, 0, 0);
    ASSERT_NE(actor, nullptr);
    // Kept as a number because the actor belongs to the LotTavis and its entry is gone once the
    // Tavi leaves; the renderer's instance is still looked up at the end.
    const int instance = actor->rendererInstance;
    // In the VM, 3 is a person until it goes; the frame's arrivals then take it off the lot.
    vm::CodeLibrary library;
    vm::VM vm(library);
    vm::Object& person = vm.allocateObjectId(3, 0x7F000001, 8);
    person.person = std::make_unique<vm::PersonRecord>();
    std::vector<int16_t> left;
    tavis.onLeave = [&](int16_t id) { left.push_back(id); };
    // With the person still in the VM, this pass must change nothing. It shows that the later
    // removal comes from the missing object and not from the arrivals as such.
    tavis.taviArrivals(vm, 0);
    EXPECT_EQ(tavis.drawn(), 1u);
    vm.removeObject(3);
    tavis.taviArrivals(vm, 0.1);
    EXPECT_EQ(left, std::vector<int16_t>{3});
    // The Tavi has already left, so leaving again reports false instead of repeating the work.
    EXPECT_FALSE(tavis.leave(3));
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_TRUE(out.ends_with("\nquolvet: Tavi 3 leaves the lot (its object is gone)\n")) << out;
    EXPECT_TRUE(tavis.actors().empty());
    EXPECT_FALSE(tavis.characterFile(3));
    // The renderer keeps the instance; leaving only moves it far below the lot, out of sight.
    EXPECT_FLOAT_EQ(renderer->instance(instance)->transform.columns[3].z, -1000);
}

}  // namespace
}  // namespace qvt
