/*
 * UI Effect instructions become events in a queue on the VM, and TutorialController drains that
 * queue into tables of gates, blocked pairs, step trees, marks and a pointer. onEvent consults
 * those tables to allow or refuse an interface event and may run a tree in answer, whose own
 * requests are then drained too. Step dialogs take a separate path through the VM's tutorial
 * state: tutorialStep shows the panel, and onEvent closes it on Next, which lets a waiting type 22
 * step continue. The last function gives the controller objects' main threads a run of their own.
 */
#include "vm/animation/tutorial.h"

#include <cstdlib>
#include <string>

#include "res/string_table.h"
#include "res/warn_once.h"
#include "vm/code_library.h"
#include "vm/primitives/check_trees.h"
#include "vm/vm.h"

namespace qvt::vm {
namespace {

constexpr uint16_t kEventIds = 150;
constexpr uint8_t kEnglish = 1;

std::deque<UiEffectRecord> records;

// Makes room before adding, so the queue never grows past limit. The limit must be at least 1,
// since with 0 the loop condition holds even for an empty queue.
template <typename T>
void appendBounded(std::deque<T>& queue, size_t limit, T value) {
    while (queue.size() >= limit) queue.pop_front();
    queue.push_back(std::move(value));
}

// Entry `index` of STR# 150 of the group the two scope bits choose, read as a number.
uint32_t eventId(Context& context, uint8_t scope, int16_t index) {
    CodeLibrary& library = context.vm.library;
    const Object* object = context.vm.objectById(context.thread.objectId);
    const uint32_t objectGroup = object ? object->group : 0;
    const StringTable* table = nullptr;
    // Bit 0 wins over bit 1, so scope 3 reads the global table. Only scope 0 has a second choice:
    // the running frame's group first, then the group of the thread's object.
    if (scope & 0x01) {
        table = library.stringTable(kGlobalGroup, kEventIds);
    } else if (scope & 0x02) {
        const uint32_t semi = object ? object->semiGlobalGroup : 0;
        if (semi != 0) table = library.stringTable(semi, kEventIds);
    } else {
        if (context.frame.group != 0) table = library.stringTable(context.frame.group, kEventIds);
        if (!table && objectGroup != 0) table = library.stringTable(objectGroup, kEventIds);
    }
    // No table or a negative index gives id 0, which several event kinds treat as "no target" when
    // it is the second id.
    if (!table || index < 0) return 0;
    const auto i = static_cast<size_t>(index);
    // English is preferred because these strings hold ids rather than text to show; the UI
    // language is asked only when English has no entry at this index.
    const std::string text = i < table->countForLanguage(kEnglish) ? table->get(i, kEnglish) : table->get(i, uiLanguageCode());
    // Base 0 lets the prefix choose the base: "0x10" gives 16, "16" gives 16 and "010" gives 8.
    // Text that does not start with a number gives 0.
    return static_cast<uint32_t>(std::strtoull(text.c_str(), nullptr, 0));
}

}  // namespace

std::deque<UiEffectRecord>& uiEffectRecords() { return records; }
void resetUiEffectRecordsForTesting() { records.clear(); }

Exit uiEffect(Context& context) {
    const auto kind = static_cast<int8_t>(context.operandByte(0));
    appendBounded(records, kUiEffectRecordLimit,
                  UiEffectRecord{kind, context.thread.objectId, context.frame.treeId, context.instruction.operand});
    TutorialEvent event;
    event.kind = kind;
    if (kind != 8) {
        // Two scopes share this byte, bits 0-1 for the first id and bits 2-3 for the second. With
        // 0x06 the first id uses scope 2 (semi-global) and the second scope 1 (global).
        const uint8_t scopes = context.operandByte(5);
        event.first = eventId(context, scopes & 0x03, static_cast<int16_t>(context.operandU16(1)));
        event.second = eventId(context, (scopes >> 2) & 0x03, static_cast<int16_t>(context.operandU16(3)));
    }
    event.word1 = context.operandU16(6);
    event.treeId = context.operandU16(8);
    event.objectId = context.thread.objectId;
    event.time = static_cast<int64_t>(context.vm.clock.tickCount);
    // The request changes no controller table here; it takes effect at the next processEvents.
    appendBounded(context.vm.tutorial.queue, kTutorialQueueLimit, event);
    if (kind == 8) context.vm.tutorial.addEpisode({true, (event.word1 & 1) != 0});
    return Exit::True;
}

Exit tutorialStep(Context& context, int type, TutorialStep step) {
    TutorialState& state = context.vm.tutorial;
    TutorialStepWait& wait = state.stepWait;
    // Object, stack depth, tree and instruction together identify this call, so that a yielded
    // step can be recognised when the same instruction runs again.
    const TutorialStepWait here{true, context.thread.objectId, context.thread.frames.size(), context.frame.tree,
                                static_cast<uint16_t>(context.frame.instructionIndex)};
    // A repeated run of the waiting step must not show the panel again: it keeps yielding while
    // the panel is up. Clearing the wait on completion lets a later pass through the same
    // instruction show its step afresh.
    if (type == 22 && wait.waiting && wait.objectId == here.objectId && wait.depth == here.depth &&
        wait.tree == here.tree && wait.node == here.node) {
        if (state.panelShown) return Exit::Yield;
        wait = {};
        return Exit::True;
    }
    state.stepTitle = std::move(step.title);
    state.stepText = std::move(step.text);
    state.stepPicture = step.picture;
    state.stepNumber = step.number;
    state.stepCount = step.count;
    state.nextClosesPanel = type == 22;
    // The test reads the strings in state because those in step have already been moved from.
    state.panelShown = type == 22 || !state.stepTitle.empty() || !state.stepText.empty();
    ++state.revision;
    if (type != 22) return Exit::True;
    // Recorded only for type 22. There is one wait per VM, so a type 22 step at another place
    // takes it over.
    wait = here;
    return Exit::Yield;
}

bool isTutorialController(const Object& object) {
    const uint32_t guid = object.guid();
    return guid == kTutorialControllerGuid || guid == kTutorialControllerGuid2;
}

size_t tutorialControllerCount(const VM& vm) {
    size_t count = 0;
    for (const auto& [id, object] : vm.objects)
        if (object && isTutorialController(*object)) ++count;
    return count;
}

void installTutorialPrimitive(VM& vm) { vm.registerPrimitive(34, uiEffect); }

void TutorialController::apply(const TutorialEvent& e) {
    // Counted before the switch, so kinds that change no table also raise it.
    ++changes_;
    const Pair pair{e.first, e.second};
    switch (e.kind) {
        case 0: marks_.push_back(pair); break;
        case 1: gates_[pair] = 0; break;
        case 2: gates_[pair] = 1; break;
        // A second id of 0 clears the pointer, whereas kinds 4 and 10 ignore such a pair.
        case 3: pointer_ = e.second != 0 ? pair : Pair{0, 0}; break;
        case 4:
            if (e.second != 0) steps_[pair] = {e.objectId, e.treeId};
            break;
        case 5: gates_.erase(pair); break;
        // Forgets the step trees only; gates, blocked pairs, pointer and marks stay.
        case 7: steps_.clear(); break;
        case 9: blocked_.erase(pair); break;
        case 10:
            if (e.second != 0) blocked_.insert(pair);
            break;
        // Removes what was set for pairs whose first id is kTutorialGroupEvent, from the step
        // trees, gates, blocked set and pointer. Marks already queued stay until takeMarks.
        case -2: {
            auto inGroup = [](const Pair& p) { return p.first == kTutorialGroupEvent; };
            std::erase_if(steps_, [&](const auto& entry) { return inGroup(entry.first); });
            std::erase_if(gates_, [&](const auto& entry) { return inGroup(entry.first); });
            std::erase_if(blocked_, inGroup);
            if (inGroup(pointer_)) pointer_ = {0, 0};
            break;
        }
        default: break;
    }
}

void TutorialController::processEvents(VM& vm) {
    std::deque<TutorialEvent>& queue = vm.tutorial.queue;
    while (!queue.empty()) {
        // Copied because pop_front destroys the element a reference would point to.
        const TutorialEvent event = queue.front();
        queue.pop_front();
        apply(event);
    }
}

bool TutorialController::expects(uint32_t first, uint32_t second) const {
    // A pair without a gate is open; only a stored 0 shuts it. So kind 5, which erases the gate,
    // has the same effect here as kind 2, which stores 1.
    const auto gate = gates_.find({first, second});
    return gate == gates_.end() || gate->second != 0;
}

bool TutorialController::expectsAny(uint32_t first, uint32_t second) const {
    return blocked_.count({first, second}) == 0;
}

std::vector<TutorialController::Pair> TutorialController::steps() const {
    std::vector<Pair> keys;
    keys.reserve(steps_.size());
    for (const auto& [pair, step] : steps_) keys.push_back(pair);
    return keys;
}

bool TutorialController::hasClickTree(uint32_t first, uint32_t second) const {
    return steps_.count({first, second}) != 0;
}

std::vector<TutorialController::Pair> TutorialController::switchedOffTargets() const {
    // A pair that is both blocked and gated shut appears twice in the result, because the two
    // tables are independent.
    std::vector<Pair> off(blocked_.begin(), blocked_.end());
    for (const auto& [pair, gate] : gates_)
        if (gate == 0) off.push_back(pair);
    return off;
}

std::vector<TutorialController::Pair> TutorialController::takeMarks() {
    std::vector<Pair> taken;
    taken.swap(marks_);
    return taken;
}

bool TutorialController::onEvent(VM& vm, uint32_t first, uint32_t second) {
    // Requests still in the queue must count for this event, so they are applied before the tables
    // are asked.
    processEvents(vm);
    if (!expects(first, second) || !expectsAny(first, second)) return false;
    TutorialState& state = vm.tutorial;
    // Closing the panel is what releases a type 22 step, which finds panelShown false on its next
    // run. After a type 25 step nextClosesPanel is false and the panel stays.
    if (first == kTutorialGroupEvent && second == kTutorialNextEvent && state.nextClosesPanel && state.panelShown) {
        ++state.revision;
        state.panelShown = false;
    }
    if (const auto step = steps_.find({first, second}); step != steps_.end()) {
        const Step run = step->second;
        // Tree id 0 or an object that is gone runs nothing, but the event is still allowed. An
        // exception from the tree is likewise reported without refusing the event.
        if (run.treeId != 0 && vm.objectById(run.objectId)) {
            std::array<int16_t, 8> temps{};
            try {
                runOneTickTree(vm, temps, run.objectId, 0, run.objectId, run.treeId, {}, 0);
            } catch (const std::exception& error) {
                reportOnce("tutorial event tree", hexString(run.treeId) + ": " + error.what(),
                           "tutorial event tree " + hexString(run.treeId) + ": " + error.what());
            }
        }
        // Applies what the tree has just queued, so the caller sees up-to-date tables on return.
        // The answer stays true even if the tree blocked this very pair.
        processEvents(vm);
    }
    return true;
}

}  // namespace qvt::vm

namespace qvt::vm {

void VM::runTutorialControllers() {
    const RunScope run(*this);
    // Ids are gathered before anything runs, because a running tree may add or remove objects and
    // so upset a loop over the map. Each thread is then looked up by id and skipped if there is
    // none or it is not Running.
    std::vector<int16_t> ids;
    for (const auto& [id, object] : objects)
        if (object && isTutorialController(*object)) ids.push_back(id);
    for (int16_t id : ids) {
        Thread* thread = mainThread(id);
        if (thread && thread->state == ThreadState::Running) runThread(*thread, instructionBudget);
    }
    sweepObjects();
}

}  // namespace qvt::vm
