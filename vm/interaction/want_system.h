// The want system: for every Tavi of the neighbourhood that the VM has met, four want
// slots, three fear slots, an achievement history and a personal want clock. Each tick it
// advances its clock and works one step on one Tavi whose wants are due: it walks the want
// trees for candidates, scores them, checks them with their check trees and fills the
// slots, keeping a want in the slot it held before. Changes are logged as want events.
// The VM owns it (VM::wants); a lot without a want library has none, and every want
// operation then does nothing.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "vm/context.h"
#include "vm/interaction/swaf.h"
#include "vm/interaction/want_library.h"

namespace qvt::vm {

class VM;
class Object;

inline constexpr uint32_t kWantControllerGuid = 0x6D9E58F0;
inline constexpr uint32_t kWantTreeGroup = 0x7F739728;
// The want every started Tavi holds in its history.
inline constexpr uint32_t kLifetimeWantGuid = 0xAD9ACD9A;
inline constexpr size_t kWantSlots = 4;
inline constexpr size_t kFearSlots = 3;
inline constexpr size_t kWantEventLimit = 4096;
inline constexpr size_t kWantErrorLimit = 64;

namespace want_flag {
inline constexpr uint8_t Locked = 0x01;    // never removed by a recalculation
inline constexpr uint8_t Checked = 0x02;   // the check tree ran
inline constexpr uint8_t Passed = 0x04;    // and passed
inline constexpr uint8_t Excluded = 0x10;  // not counted by the history tests
}  // namespace want_flag

// One want or fear of a Tavi: the stored record and what the system adds to it.
struct WantInstance : wants::SwafInstance {
    int32_t node = -1;  // the want-tree node that offered it
    std::shared_ptr<WantInstance> parent;  // whose fulfilment opened that node
    float rank = 0;
};
using WantRef = std::shared_ptr<WantInstance>;

template <size_t N>
using Slots = std::array<WantRef, N>;

struct PersonWants {
    Slots<kWantSlots> wants;
    Slots<kFearSlots> fears;
    // The slots before the last forced recalculation: a returning want takes its old slot.
    Slots<kWantSlots> savedWants;
    Slots<kFearSlots> savedFears;
    int32_t clockMark = 0;
    int32_t personalClock = 0;
    int32_t level = 2;
    std::map<uint32_t, std::vector<WantRef>> history;  // by want GUID, in order of fulfilment
    std::optional<wants::SwafRecord> readRecord;      // the saved record it was read from
    bool started = false;
};

namespace want_event {
inline constexpr uint8_t Entered = 0;
inline constexpr uint8_t Left = 1;
inline constexpr uint8_t WantFulfilled = 2;
inline constexpr uint8_t FearFulfilled = 3;
inline constexpr uint8_t FulfilledUnheld = 4;
inline constexpr uint8_t AspirationChange = 5;
}  // namespace want_event

struct WantEvent {
    uint8_t kind = 0;
    int16_t person = 0;
    uint32_t wantId = 0;
    uint8_t subjectType = 0;
    uint32_t subject = 0;
    int16_t value = 0;
    int32_t slot = -1;
    uint8_t list = 0;  // 0 wants, 1 fears
    int32_t score = 0;
    int32_t second = 0;  // for an aspiration change: the old level in the high half, the new in the low
    uint64_t time = 0;   // the VM tick when queued
};

struct WantSystem {
    std::shared_ptr<const wants::Library> library;
    int32_t clock = 0;
    std::map<int16_t, PersonWants> persons;
    std::map<int16_t, int> pending;  // neighbour id -> recalculation level, lower is stronger
    int step = 0;
    int16_t current = 0;
    int currentLevel = 3;
    std::vector<WantRef> candidates;
    Slots<kWantSlots> beforeWants;
    Slots<kFearSlots> beforeFears;
    std::map<WantRef, bool> checkCache;
    bool checksOff = false;  // every check tree passes
    std::deque<WantEvent> events;
    std::deque<std::string> errors;

    explicit WantSystem(std::shared_ptr<const wants::Library> wantLibrary) : library(std::move(wantLibrary)) {}

    // Get or create; a new record's clock mark is the system clock.
    PersonWants& personRecord(int16_t id);
    PersonWants* find(int16_t id);
    const PersonWants* find(int16_t id) const;
    // Adds the clock since the mark to the personal clock; the personal clock.
    int32_t syncClock(PersonWants& record);
    // A want without a time takes the personal clock; a later time moves the clock on.
    void addToHistory(PersonWants& record, WantRef instance);
    void addError(std::string message);
};

// The library of the VM's resource index, and the saved wants of the lot package (which
// may be empty or absent). A failing status query of the path throws the filesystem error.
void buildWantSystem(VM& vm, const std::filesystem::path& lotPackage);
// Level 0 to 3 (lower is stronger); a new or lowered level below 2 saves the slots.
void queueRecalc(VM& vm, int16_t id, int level);
// The tick's want step: the clock, starting the Tavis met, one recalculation step.
void wantsTick(VM& vm);
// One step of the recalculation machine.
void stepWantRecalc(VM& vm);

struct WantTreeResult {
    bool value = false;
    bool valid = false;    // false when no tree has the name
    int16_t output = 0;    // the thread's temp 0 afterwards
};
// Stamps the VM tick into the event; past kWantEventLimit the oldest goes first.
void logWantEvent(VM& vm, WantSystem& ws, WantEvent event);
WantEvent wantEventOf(uint8_t kind, const WantInstance& instance, int32_t slot, uint8_t list);
// `instance` fulfils the want `held`: same person and GUID, held's subject and value by the
// definition's operator.
bool wantFulfils(VM& vm, const wants::Library& library, const WantInstance& held, const WantInstance& instance);

// Runs a tree of the want tree group, by name, on the controller as a one-tick tree.
WantTreeResult runWantTree(VM& vm, Object& controller, const std::string& treeName, std::span<const int16_t> args);
// The first object with the controller's GUID, or null.
Object* wantController(VM& vm);
// The eight arguments of a want's check tree.
std::array<int16_t, 8> checkTreeArguments(const WantInstance& instance);

// Aspiration levels of the Tavi's life stage: a score to its level (-100..100) and back.
int aspirationLevel(const wants::Library& library, int32_t stage, int32_t score);
int32_t aspirationScoreOfLevel(const wants::Library& library, int32_t stage, int level);

// The person data of a Tavi: its object's on the lot, else its neighbour record's.
int16_t* taviPersonData(VM& vm, int16_t neighborId);
// Person data word n, 0 outside 0..169.
int16_t personWord(const int16_t* data, int n);

// Want Satisfy (opcode 124) and Force Recalc of Wants (Generic Tavis Call 39).
Exit satisfyWant(Context& context);
// Registers Want Satisfy (124).
void installWantSatisfyPrimitive(VM& vm);
Exit forceRecalcOfWants(Context& context);

// The want's text with its tokens replaced by the instance's values.
std::string expandWantText(VM& vm, const WantInstance& instance, std::string text);

// Records for saving: the recalculations run to their end (at most 100000 steps), the
// Tavi's SWAF record, and whether it differs from what was read.
void finishWantRecalcs(VM& vm);
wants::SwafRecord saveRecordFor(VM& vm, int16_t id);
bool hasWantChanges(VM& vm, int16_t id);

// Lines naming what differs between two VMs' want systems, at most `limit` of them.
std::vector<std::string> compareWantSystems(const VM& a, const VM& b, size_t limit);

}  // namespace qvt::vm
