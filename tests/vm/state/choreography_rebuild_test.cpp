/*
 * Checks how rebuildChoreography turns what an object is playing into the request list of its
 * stored person block. The fixture makes two objects on a fixed clock; the tests put animation
 * slots, watchers or a main animation on the first, build a stored block beside it, and parse the
 * result with readPersonBlock. An empty result means the block can stay as it is, either since it
 * cannot be read or since its requests already agree with what plays.
 */
#include "vm/state/choreography_rebuild.h"

#include <gtest/gtest.h>

#include "tests/support/person_block_builder.h"
#include "tests/vm/vm_fixture.h"
#include "vm/state/choreography_request.h"

namespace qvt::vm::testing {
namespace {

constexpr uint32_t kTransientId = 0x40000000;
constexpr int32_t kToken = 0x40200000;

std::vector<uint8_t> personBlockWith(std::vector<std::vector<uint8_t>> requests, uint32_t counter = 3) {
    test::ObjectBlockSpec object;
    object.classes = test::objectClasses(17, 16);
    test::PersonBodySpec body;
    body.requestCounter = counter;
    body.requests = std::move(requests);
    body.tail = {5, 6};
    return test::personBlock(object, body).bytes;
}

std::vector<uint8_t> storedAnim(uint32_t id, std::string name, float time) {
    ChoreoRequestRecord r = test::sampleRequest(1, 11, 1, 1);
    r.requestId = id;
    r.animName = std::move(name);
    r.timeMs = time;
    return test::animRequest(r);
}

std::vector<uint8_t> lookAt() { return test::lookAtRequest(test::sampleRequest(2, 11, 1, 2), 5); }

class RebuildChoreography : public ::testing::Test {
protected:
    void SetUp() override {
        lot_ = lotWithMain(BhavAssembler("Main").instruction(2, {}, Target::returnTrue(), Target::returnTrue())).open();
        VM& vm = *lot_.vm;
        // 300 ticks at 30 per second put the request clock at 10 s, or 10000 ms, the base of the
        // start time expected further down.
        vm.clock.tickRate = 30.0;
        vm.clock.tickCount = 300;
        object_ = &vm.createObject(test::kLotGroup, kObjectType, 1);
        other_ = &vm.createObject(test::kLotGroup, kObjectType, 2);
    }

    AnimSlot& slot(std::string name, uint8_t track, int32_t loops, bool forever) {
        // The returned reference points into the slots, so a test finishes with it before adding
        // another slot.
        AnimSlot& s = object_->animation.slots.emplace_back();
        s.name = std::move(name);
        s.track = track;
        s.loops = loops;
        s.loopForever = forever;
        s.time = 120.0f;
        // One tick lasts 1000 / 30 ms, so a slot that moves 1000 / 15 ms per tick plays at speed
        // 2.
        s.msPerTick = 1000.0f / 15.0f;
        s.codeOwner = object_->id;
        return s;
    }

    // Animate Tavi playing on the main thread's top frame.
    void playMain(size_t extraDepth) {
        VM& vm = *lot_.vm;
        Thread* thread = vm.mainThread(object_->id);
        // A second call in the same test reuses the thread instead of starting over.
        if (!thread) thread = &vm.setMainThread(object_->id, vm.makeThread(object_->id, kMainTree, {}, 0, 0));
        ASSERT_FALSE(thread->frames.empty());
        MainAnimation& main = object_->animation.main;
        main.name = "a2o-wave";
        main.token = kToken;
        main.time = 40.0f;
        // extraDepth 0 ties the animation to the top frame, 1 to the frame below it. It must not
        // exceed the frame count, as the unsigned subtraction would wrap.
        main.frameDepth = thread->frames.size() - extraDepth;
        thread->frames.back().animationToken = kToken;
    }

    PersonBlockInfo rebuilt(std::span<const uint8_t> block, bool newBlock) {
        const std::optional<std::vector<uint8_t>> out = rebuildChoreography(*lot_.vm, *object_, block, newBlock);
        EXPECT_TRUE(out);
        // A missing result has already failed the test above; the default info avoids reading an
        // empty optional.
        return out ? readPersonBlock(*out) : PersonBlockInfo{};
    }

    LotVm lot_;
    Object* object_ = nullptr;
    Object* other_ = nullptr;
};

TEST_F(RebuildChoreography, UnreadableOrUnchangedBlocksComeBackAsNothing) {
    VM& vm = *lot_.vm;
    test::ObjectBlockSpec plain;
    plain.classes = test::objectClasses(17);
    EXPECT_FALSE(rebuildChoreography(vm, *object_, test::objectBlock(plain), true));
    // Only a look-at and a transient request stored, nothing playing: the lists agree.
    EXPECT_FALSE(rebuildChoreography(vm, *object_, personBlockWith({lookAt(), storedAnim(kTransientId, "x", 1)}), false));

    // What a rebuild writes compares equal to what plays.
    slot("a2o-sit", 5, 2, false);
    const std::vector<uint8_t> block = personBlockWith({lookAt()});
    const std::optional<std::vector<uint8_t>> once = rebuildChoreography(vm, *object_, block, false);
    ASSERT_TRUE(once);
    EXPECT_FALSE(rebuildChoreography(vm, *object_, *once, false));
    // Moving the slot on by 1 ms is enough to make the written block out of date.
    object_->animation.slots[0].time += 1.0f;
    EXPECT_TRUE(rebuildChoreography(vm, *object_, *once, false));
}

TEST_F(RebuildChoreography, SlotsReplaceTheAnimationRequestsAfterTheOthers) {
    // Below the 50 stored in the block, so the block's counter has to win; the 80 set later is
    // above it.
    lot_.vm->animationSerial = 1;
    slot("a2o-forever", 5, 3, true);
    slot("a2o-negative", 1, -4, false).stackObject = other_->id;
    AnimSlot& carried = slot("counter", 2, 1, false);
    carried.codeOwner = other_->id;
    AnimEventWatcher& binding = object_->animation.watchers.emplace_back();
    // The watcher describes the slot named "counter" and supplies slot word 7 and partner 2 in the
    // third expected row; the other slots have no watcher and get zeros.
    binding.name = "counter";
    binding.objectId = other_->id;
    binding.stackObject = other_->id;
    binding.codeOwner = other_->id;
    binding.slotWord = 7;

    const std::vector<uint8_t> block =
        personBlockWith({storedAnim(kTransientId, "old", 5), lookAt(), storedAnim(9, "gone", 5)}, 50);
    const PersonBlockInfo info = rebuilt(block, false);
    ASSERT_TRUE(info.ok);
    EXPECT_EQ(info.requestCounter, 50u);
    // Both stored animations go, transient or not, the look-at moves to the front, and the three
    // slots follow: 1 + 3 = 4.
    ASSERT_EQ(info.requests.size(), 4u);
    EXPECT_EQ(info.requests[0].kind, 2u);

    struct Expected {
        const char* name;
        const char* priority;
        int32_t repeat;
        uint16_t stackObject, slotWord;
        uint32_t partner;
    };
    // loopForever beats loops 3 and gives -1, while a negative count becomes 0. Tracks 5, 1 and 2
    // give the three priority names.
    const Expected expected[] = {{"a2o-forever", "ovh", -1, 0, 0, 0},
                                 {"a2o-negative", "ovl", 0, 2, 0, 0},
                                 {"counter", "obj", 1, 2, 7, 2}};
    for (size_t i = 0; i < 3; ++i) {
        const ChoreoRequestRecord& r = info.requests[i + 1];
        const Expected& e = expected[i];
        EXPECT_EQ(r.kind, 1u) << e.name;
        EXPECT_EQ(r.requestId, 0x60000000u) << e.name;
        EXPECT_EQ(r.animName, e.name);
        EXPECT_EQ(r.priorityName, e.priority) << e.name;
        EXPECT_EQ(r.repeatCount, e.repeat) << e.name;
        EXPECT_EQ(r.stackObjectId, e.stackObject) << e.name;
        EXPECT_EQ(r.slotWord, e.slotWord) << e.name;
        EXPECT_EQ(r.partnerId, e.partner) << e.name;
        EXPECT_EQ(r.timeMs, 120.0f) << e.name;
        EXPECT_FLOAT_EQ(r.speed, 2.0f) << e.name;
        EXPECT_EQ(r.ownerGuid, kObjectGuid) << e.name;
    }
    // 120 ms into the animation at speed 2 is 60 ms of clock time.
    EXPECT_EQ(info.requests[1].startTimeMs, 10000 - 60);

    // A new block takes only what plays, and the VM's counter when it is the larger.
    lot_.vm->animationSerial = 80;
    const PersonBlockInfo fresh = rebuilt(block, true);
    EXPECT_EQ(fresh.requests.size(), 3u);
    EXPECT_EQ(fresh.requestCounter, 80u);
}

TEST_F(RebuildChoreography, TheMainAnimationOnlyWhileItsFrameIsOnTop) {
    playMain(0);
    const std::vector<uint8_t> block = personBlockWith({storedAnim(kToken, "a2o-wave", 40.0f)});
    // The stored request of the playing animation is compared, not left out.
    EXPECT_FALSE(rebuildChoreography(*lot_.vm, *object_, block, false));

    const PersonBlockInfo info = rebuilt(block, true);
    ASSERT_EQ(info.requests.size(), 1u);
    EXPECT_EQ(info.requests[0].requestId, static_cast<uint32_t>(kToken));
    EXPECT_EQ(info.requests[0].priorityName, "zel");
    EXPECT_EQ(info.requests[0].timeMs, 40.0f);

    // One call deeper than when it started: not saved.
    playMain(1);
    EXPECT_EQ(rebuilt(block, true).requests.size(), 0u);
}

TEST(GuidOfObject, WordsTwelveAndThirteen) {
    LotVm lot = lotWithMain(BhavAssembler("Main")).open();
    const Object& object = lot.vm->createObject(test::kLotGroup, kObjectType, 1);
    EXPECT_EQ(guidOfObject(*lot.vm, object.id), kObjectGuid);
    // An id that no object has gives 0 rather than a failure.
    EXPECT_EQ(guidOfObject(*lot.vm, 999), 0u);
}

// The request clock is a 32-bit count of milliseconds: a long-played lot's clock wraps
// rather than overflowing the conversion.
TEST_F(RebuildChoreography, RequestClockWrapsAt32Bits) {
    VM& vm = *lot_.vm;
    vm.clock.tickRate = 1000.0;
    // At 1000 ticks per second one tick is 1 ms, so 2^32 + 7 ticks leave 7 after the wrap.
    vm.clock.tickCount = (uint64_t{1} << 32) + 7;
    slot("a2o-sit", 5, 2, false);
    const PersonBlockInfo info = rebuilt(personBlockWith({lookAt()}), false);
    ASSERT_EQ(info.requests.size(), 2u);
    EXPECT_EQ(info.requests[1].nowMs, 7);
}

}  // namespace
}  // namespace qvt::vm::testing
