/*
 * Builds saved interactions by hand, runs them through the restore functions and checks the queue,
 * thread frames and queue words left behind. A saved record either yields an entry or is dropped,
 * and a running entry is tied to a frame of the person's main thread. Relinking runs after both
 * persons' queues are back, because links cross between them. Within a test the lot is shared, so
 * a later restore starts from what an earlier one left.
 */
#include <optional>

#include "tests/vm/interaction_fixture.h"
#include "vm/interaction/interaction_queue.h"
#include "vm/state/saved_state.h"
#include "vm/state/thread_restore.h"

namespace qvt::vm::testing {
namespace {

using namespace queue_lot;

constexpr int16_t kMissing = 40;

SavedInteraction savedOn(int16_t objectId, int64_t index, std::string name = {}, uint32_t priority = 0) {
    SavedInteraction s;
    s.objectId = objectId;
    s.interactionIndex = static_cast<int32_t>(index);
    s.name = std::move(name);
    s.priority = priority;
    return s;
}

SavedInteraction linked(SavedInteraction s, uint16_t uniqueId, uint16_t link) {
    s.uniqueId = uniqueId;
    s.idWords = {uniqueId, link};
    return s;
}

ObjectSavedState personState(int16_t id) {
    ObjectSavedState s;
    s.id = id;
    s.kind = 2;
    s.isPerson = s.hasPersonPart = true;
    // With -1 and no text the record names no interaction, so nothing is current until a test sets
    // it.
    s.activeInteraction.interactionIndex = -1;
    return s;
}

class QueueRestore : public ::testing::Test {
protected:
    QueueLot q;
    int16_t target() const { return q.target->id; }
    // The person's main thread: its own frame, then one frame of each code owner given.
    Thread& threadOf(std::vector<int16_t> owners, std::vector<uint8_t> interactionEnds = {}) {
        Thread thread = q.vm().makeThread(q.person->id, kMainTree, {}, 0, 0);
        for (size_t i = 0; i < owners.size(); ++i) {
            // Taken by value: emplace_back may move the frames, and a reference to the old last
            // one would then dangle.
            const Frame below = thread.frames.back();
            Frame& frame = thread.frames.emplace_back();
            frame = below;
            frame.codeOwner = owners[i];
            // Written for each frame, since the copy brings along the mark of the frame below:
            // ends {1} for two owners must give 1, 0 and not 1, 1.
            frame.interactionEnd = i < interactionEnds.size() ? interactionEnds[i] : 0;
        }
        return q.vm().setMainThread(q.person->id, std::move(thread));
    }
};

// The number is tried first and holds if the record has no text or the text agrees. Otherwise the
// text decides: Eat saved with "Host" comes back as Host. A record that matches by neither is
// dropped. Priority is capped: 250 comes back as 100, while 50 stays.
TEST_F(QueueRestore, RebuildsTheSavedInteractionByNumberElseByText) {
    struct Case {
        const char* what;
        int16_t object;  // 0: the target
        int64_t index;
        const char* name;
        uint32_t priority;
        std::optional<uint16_t> tta;  // none: dropped
        int16_t expectedPriority = 0;
    };
    const Case cases[] = {
        {"by number", 0, Eat, "", 50, Eat, 50},
        {"by number and text", 0, Eat, "Eat", 250, Eat, 100},
        {"text now under another number", 0, Eat, "Host", 7, Host, 7},
        {"index past 16 bits", 0, 0x10000 + Eat, "Mirror", 0, Mirror, 0},
        {"no index", 0, -1, "Nest", 0, Nest, 0},
        {"number gone, no text", 0, 99, "", 0, std::nullopt},
        {"number and text gone", 0, 99, "Gone", 0, std::nullopt},
        {"no index, no text", 0, -1, "", 0, std::nullopt},
        {"object without interactions", 4, Eat, "", 0, std::nullopt},
        {"object gone", kMissing, Eat, "Eat", 0, std::nullopt},
    };
    for (const Case& c : cases) {
        const int16_t object = c.object == 0 ? target() : c.object;
        const std::optional<InteractionEntry> e =
            rebuildInteraction(q.vm(), *q.person, savedOn(object, c.index, c.name, c.priority));
        // Stops on a mismatch, because the checks below read *c.tta, which is empty in the rows
        // that expect a drop.
        ASSERT_EQ(e.has_value(), c.tta.has_value()) << c.what;
        if (!e) continue;
        EXPECT_EQ(e->ttaIndex, *c.tta) << c.what;
        EXPECT_EQ(e->targetId, target()) << c.what;
        EXPECT_EQ(e->priority, c.expectedPriority) << c.what;
        EXPECT_EQ(e->actionTree, static_cast<int16_t>(kEat)) << c.what;
    }
}

// In the first save, flags 0x2, 0x400 and 0x4000 together give RunAtOnce, carriedFlag and endIdle;
// in the second, 0x800 gives testFlag alone. An icon id of -1 stands for the person.
TEST_F(QueueRestore, TakesCallerIconIdsAndFlagsFromTheSave) {
    SavedInteraction s = linked(savedOn(target(), Eat), 77, 78);
    s.flags = 0x2 | 0x400 | 0x4000;
    s.iconId = -1;
    InteractionEntry e = *rebuildInteraction(q.vm(), *q.person, s);
    EXPECT_EQ(e.callerId, q.person->id);
    EXPECT_EQ(e.iconId, q.person->id);
    EXPECT_EQ(e.uniqueId, 77);
    EXPECT_EQ(e.linkId, 78);
    EXPECT_TRUE(e.flags & tta_flag::RunAtOnce);
    EXPECT_EQ(std::tuple(e.carriedFlag, e.testFlag, e.endIdle), std::tuple(1, 0, 1));

    s = savedOn(target(), Eat);
    s.personId = q.other->id;
    s.iconId = q.plain->id;
    s.flags = 0x800;
    e = *rebuildInteraction(q.vm(), *q.person, s);
    EXPECT_EQ(e.callerId, q.other->id);
    EXPECT_EQ(e.iconId, q.plain->id);
    EXPECT_NE(e.uniqueId, 0);
    EXPECT_EQ(e.linkId, 0);
    EXPECT_FALSE(e.flags & tta_flag::RunAtOnce);
    EXPECT_EQ(std::tuple(e.carriedFlag, e.testFlag, e.endIdle), std::tuple(0, 1, 0));
}

// The result of 2 counts the current entry and the one survivor of the saved queue. The current
// entry goes to index 0 and becomes active because the thread has a frame of the target's code.
TEST_F(QueueRestore, TheCurrentInteractionRunsAgainWhenTheThreadStillRunsIt) {
    ObjectSavedState s = personState(q.person->id);
    s.activeInteraction = savedOn(target(), Eat);
    s.queue = {savedOn(kMissing, Eat), savedOn(target(), Mirror, "Mirror"), savedOn(q.plain->id, Eat)};
    Thread& thread = threadOf({target(), target()});
    EXPECT_EQ(restoreInteractionQueue(q.vm(), *q.person, s), 2u);
    EXPECT_EQ(q.queue().activeIndex, 0);
    EXPECT_EQ(q.queue().queue[1].ttaIndex, Mirror);
    EXPECT_EQ(thread.frames[0].interactionEnd, 0);
    // Both upper frames belong to the target; the mark goes on the lower one, where the target's
    // code was entered.
    EXPECT_EQ(thread.frames[1].interactionEnd, 1);
    EXPECT_EQ(thread.frames[2].interactionEnd, 0);
    EXPECT_EQ(q.word(queue_word::ActiveTta), Eat);
    EXPECT_EQ(q.word(queue_word::NextTta), Mirror);
    EXPECT_EQ(q.word(queue_word::InteractionId), static_cast<int16_t>(q.queue().queue[0].uniqueId));
}

// An active entry needs a current interaction that can be rebuilt and a frame of its target's
// code; each row lacks one of them. In the first two rows the current entry still joins the queue
// and waits, so the length is 2; in the last two just Mirror is left.
TEST_F(QueueRestore, ASavedQueueWaitsWhenNothingRunsIt) {
    struct Case {
        const char* what;
        SavedInteraction current;
        std::vector<int16_t> owners;  // frames above the person's own; none: no thread
        size_t length;
    };
    const Case cases[] = {
        {"no thread", savedOn(target(), Eat), {}, 2},
        {"thread of its own code only", savedOn(target(), Eat), {q.person->id}, 2},
        {"current gone", savedOn(kMissing, Eat), {target()}, 1},
        {"no current", savedOn(target(), -1), {target()}, 1},
    };
    for (const Case& c : cases) {
        q.vm().eraseMainThread(q.person->id);
        if (!c.owners.empty()) threadOf(c.owners);
        ObjectSavedState s = personState(q.person->id);
        s.activeInteraction = c.current;
        s.queue = {savedOn(target(), Mirror)};
        EXPECT_EQ(restoreInteractionQueue(q.vm(), *q.person, s), c.length) << c.what;
        EXPECT_EQ(q.queue().activeIndex, -1) << c.what;
        EXPECT_EQ(q.word(queue_word::ActiveTta), 0) << c.what;
    }
    // Nothing saved leaves the queue as it is.
    EXPECT_EQ(restoreInteractionQueue(q.vm(), *q.person, personState(q.person->id)), 0u);
    // The Mirror entry of the last row is still there: the 0 returned counts what was restored,
    // not what the queue holds.
    EXPECT_EQ(q.queue().queue.size(), 1u);
}

TEST_F(QueueRestore, PendingListAndTheNestedEntryThatRuns) {
    ObjectSavedState s = personState(q.person->id);
    s.secondQueue.assign(6, savedOn(target(), Nest));
    // Seven records now, the first without an object. Four come back, so a dropped record uses up
    // no place in the capped list.
    s.secondQueue.insert(s.secondQueue.begin(), savedOn(kMissing, Nest));
    s.pendingInteraction = savedOn(target(), Nest, "Nest");
    // Frames: own, the interaction's (its end marked), one more of the person, the nested one.
    Thread& thread = threadOf({target(), q.person->id, target()}, {1, 0, 0});
    EXPECT_EQ(restorePendingInteractions(q.vm(), *q.person, s), 5u);
    EXPECT_EQ(q.queue().nested.size(), kMaxPendingInteractions);
    ASSERT_TRUE(q.queue().currentNested);
    EXPECT_EQ(q.queue().currentNested->ttaIndex, Nest);
    EXPECT_EQ(thread.frames[1].notifyOnReturn, 0);
    // Frames 1 and 3 both belong to the target, but frame 1 is the interaction's own, so the
    // nested entry is matched to the one above it.
    EXPECT_EQ(thread.frames[3].notifyOnReturn, 1);
    EXPECT_EQ(q.word(queue_word::RunningNestedTarget), target());

    // Without a running interaction frame the nested entry is not taken back.
    threadOf({target(), target()});
    EXPECT_EQ(restorePendingInteractions(q.vm(), *q.person, s), 4u);
    // The restore before had set currentNested, so this also shows that it is cleared.
    EXPECT_FALSE(q.queue().currentNested);
    s.pendingInteraction = savedOn(kMissing, Nest);
    threadOf({target(), target()}, {1, 0});
    EXPECT_EQ(restorePendingInteractions(q.vm(), *q.person, s), 4u);
    EXPECT_FALSE(q.queue().currentNested);
}

TEST_F(QueueRestore, LinksSkipDroppedPartnersAndIdsStayUnique) {
    // Ring 10 -> 11 -> 12 -> 10 across the two persons, 11 dropped; ring 20 <-> 21, 21
    // dropped; two entries saved with id 30.
    ObjectSavedState first = personState(q.person->id);
    first.queue = {linked(savedOn(target(), Eat), 10, 11), linked(savedOn(target(), Eat), 20, 21),
                   linked(savedOn(target(), Eat), 30, 0)};
    ObjectSavedState second = personState(q.other->id);
    second.queue = {linked(savedOn(kMissing, Eat), 11, 12), linked(savedOn(target(), Eat), 12, 10),
                    linked(savedOn(kMissing, Eat), 21, 20), linked(savedOn(target(), Eat), 30, 12)};
    LotObjects saved;
    saved.objects = {first, second};
    // Below the saved ids, so the restore has to move the counter past 30; counting on from 5
    // would in time hand out 10 or 12 again.
    q.vm().uniqueIdCounter = 5;
    ASSERT_EQ(restoreInteractionQueue(q.vm(), *q.person, first), 3u);
    ASSERT_EQ(restoreInteractionQueue(q.vm(), *q.other, second), 2u);
    relinkRestoredInteractions(q.vm(), saved);

    const std::vector<InteractionEntry>& mine = q.queue().queue;
    const std::vector<InteractionEntry>& theirs = q.other->person->queue;
    // 10 pointed to 11, which is gone; 11 was saved with link 12, so the ring closes as 10 -> 12
    // -> 10.
    EXPECT_EQ(mine[0].linkId, 12);
    EXPECT_EQ(theirs[0].linkId, 10);
    // From 20 the way leads over the dropped 21 back to 20 itself, so no partner is left.
    EXPECT_EQ(mine[1].linkId, 0);
    EXPECT_EQ(mine[2].uniqueId, 30);
    EXPECT_GT(theirs[1].uniqueId, 30);
    // The renumbered entry does not keep its saved link to 12.
    EXPECT_EQ(theirs[1].linkId, 0);
    EXPECT_GT(q.vm().nextUniqueId(), theirs[1].uniqueId);

    // Removing the first entry's ring now reaches its surviving partner.
    q.vm().cancelInteraction(q.person->id, 10);
    ASSERT_EQ(theirs.size(), 1u);
    EXPECT_EQ(theirs[0].ttaIndex, Eat);
    EXPECT_NE(theirs[0].uniqueId, 12);
}

}  // namespace
}  // namespace qvt::vm::testing
