/*
 * Queues an interaction from a text switch and checks the log line and the queue's length. Objects
 * are named by id or by type, entries without regard to case.
 */
#include "app/lot/vm_queue.h"

#include <gtest/gtest.h>

#include "tests/vm/interaction_fixture.h"

namespace qvt {
namespace {

using vm::testing::queue_lot::QueueLot;

TEST(VmQueue, QueuesTheNamedEntryOfTheFirstMatchingObject) {
    // In the last row the Tavi is object 3, which is no person: the log then shows Tavi 0 with no
    // entries, and nothing is queued.
    struct Case {
        const char* value;
        const char* tavi;
        std::string line;  // the start of the log line
        size_t queued;
    } const cases[] = {
        {"3:eat", "1", "quolvet: --vm-queue 3:eat: queued (object 3 type 160, Tavi 1; entries: Eat, ", 1},
        {"TYPE:Eat", "1", "quolvet: --vm-queue TYPE:Eat: queued (object 3 type 160, Tavi 1; entries: Eat, ", 1},
        {"type:sleep", "1", "quolvet: --vm-queue type:sleep: no such entry (object 3 type 160, Tavi 1; entries: Eat, ",
         0},
        {"ghost:eat", "1", "quolvet: --vm-queue ghost:eat: no such entry (object 0 -, Tavi 1; entries: )\n", 0},
        {"3:eat", "3", "quolvet: --vm-queue 3:eat: no such entry (object 3 type 160, Tavi 0; entries: )\n", 0},
    };
    for (const Case& c : cases) {
        // A new lot for each case, so the queue's length counts that case alone.
        QueueLot lot;
        const std::string logged = queueFromSwitch(lot.vm(), c.value, c.tavi);
        EXPECT_EQ(logged.substr(0, c.line.size()), c.line) << c.value;
        EXPECT_EQ(lot.queue().queue.size(), c.queued) << c.value;
    }
}

}  // namespace
}  // namespace qvt
