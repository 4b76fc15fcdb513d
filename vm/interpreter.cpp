// The instruction loop: threads run their frames' trees until they yield, finish, fail or
// spend their budget.
#include <algorithm>
#include <cstdio>

#include "vm/code_library.h"
#include "vm/vm.h"

namespace qvt::vm {

// One line of an error trace: group and tree id in hex, then the quoted tree name, which is empty
// for a frame without a tree.
std::string describeFrame(const Frame& frame) {
    char head[32];
    std::snprintf(head, sizeof head, "0x%08X/0x%04X ", frame.group, frame.treeId);
    return head + ("\"" + (frame.tree ? frame.tree->name : std::string()) + "\"");
}

// Puts the thread into the Error state, which ends its run at the next state check, and stores the
// message with a trace that starts at the innermost frame. At most eight frames are written: a
// stack of 10 gives the top eight and then "... 2 more frames".
void VM::reportError(Thread& thread, std::string_view message) {
    thread.state = ThreadState::Error;
    std::string text(message);
    const size_t n = thread.frames.size();
    for (size_t i = 0; i < std::min<size_t>(n, 8); ++i) {
        const Frame& frame = thread.frames[n - 1 - i];
        text += "\n  at " + describeFrame(frame) + " #" + std::to_string(frame.instructionIndex);
    }
    if (n > 8) text += "\n  ... " + std::to_string(n - 8) + " more frames";
    thread.errorText = std::move(text);
}

// The id alone chooses the group to search: 256 to 4095 the global group, 4096 to 8191 the
// object's own, 8192 and up its semi-global one. Ids below 256 are primitives and never name a
// tree. A null tree in the result means not found, and the group is then 0 as well.
std::pair<uint32_t, const Behavior*> VM::findTree(const Object& object, uint16_t treeId) {
    uint32_t group = 0;
    if (treeId < 256) return {0, nullptr};
    if (treeId <= 4095) {
        group = kGlobalGroup;
    } else if (treeId <= 8191) {
        group = object.group;
    } else {
        group = object.semiGlobalGroup;
    }
    if (group == 0) return {0, nullptr};
    // A cache with one entry per slot. The multiplication binds before the shift, so the group
    // adds a value of 0 to 63 to the low bits of the tree id, and the mask works only while the
    // table size is a power of two. Ids that share a slot overwrite each other, so the whole key
    // is compared. The library's change count is part of it, so a pointer found before a change is
    // looked up again. Failed lookups are kept too, as null.
    FoundTree& found = foundTrees_[(treeId ^ (group * 0x9E3779B1u >> 26)) & (foundTrees_.size() - 1)];
    if (found.treeChanges != library.treeChanges() || found.group != group || found.treeId != treeId) {
        const Behavior* tree = library.tree(group, treeId);
        found = {group, treeId, library.treeChanges(), tree};
    }
    if (!found.tree) return {0, nullptr};
    return {group, found.tree};
}

namespace {

// Every call goes through here. All checks come before the frame is added, so a throw leaves the
// stack as it was.
void pushFrame(Thread& thread, int16_t codeOwner, uint16_t treeId, uint32_t group, const Behavior& tree,
               std::span<const int16_t> args) {
    if (thread.frames.size() >= kMaxFrames) {
        throw VMError(1000, "stack overflow: max stack depth exceeded");
    }
    if (tree.instructions.empty()) throw VMError(1000, "tree " + hexString(treeId) + " has no instructions");
    // Read before emplace_back, after which back() is the new frame. A called tree starts with its
    // caller's stack object, the first frame with 0.
    const int16_t stackObject = thread.frames.empty() ? 0 : thread.frames.back().stackObject;
    Frame& frame = thread.frames.emplace_back();
    frame.tree = &tree;
    frame.group = group;
    frame.treeId = treeId;
    frame.codeOwner = codeOwner;
    frame.stackObject = stackObject;
    // Sized to the largest of the three so that the copy below always fits: a tree with 2
    // arguments given 8 words gets 8 parameters, one with 6 given 4 gets 6, the last two zero.
    frame.params.assign(std::max<size_t>({tree.argumentCount, args.size(), 4}), 0);
    std::copy(args.begin(), args.end(), frame.params.begin());
    frame.locals.assign(tree.localsCount, 0);
}

}  // namespace

// The code owner decides which group the tree comes from; it need not be the object the thread
// belongs to.
void VM::callTree(Thread& thread, int16_t codeOwner, uint16_t treeId, std::span<const int16_t> args) {
    const Object* owner = objectById(codeOwner);
    if (!owner) throw VMError("code owner " + std::to_string(codeOwner) + " does not exist");
    const auto [group, tree] = findTree(*owner, treeId);
    if (!tree) throw VMError(17, "tree " + hexString(treeId) + " not found");
    pushFrame(thread, codeOwner, treeId, group, *tree, args);
}

// Here the stack object is also the code owner, so its groups supply the tree. Arguments past the
// fourth are dropped.
Frame& VM::callTreeWithArgs(Thread& thread, int16_t stackObject, uint16_t treeId, std::span<const int16_t> args,
                             uint32_t useFlag) {
    callTree(thread, stackObject, treeId, args.first(std::min<size_t>(args.size(), 4)));
    Frame& frame = thread.frames.back();
    frame.stackObject = stackObject;
    // Made at the new frame's depth, so the use ends when that frame returns.
    noteObjectUse(thread, stackObject, useFlag);
    return frame;
}

// Carries a branch through as many returns as it causes. If a tree returns true and the caller's
// true target is itself "return false", the caller is popped too and the frame below takes its
// false target. The loop ends at a Goto, at an empty stack, at an error or when a hook stops the
// thread. The result is false when the thread has nothing left to run.
bool VM::takeBranch(Thread& thread, BranchTarget target) {
    for (;;) {
        if (thread.frames.empty()) {
            reportError(thread, "thread has no frames");
            return false;
        }
        const uint8_t kind = target.kind();
        if (kind == BranchTarget::Goto) {
            Frame& top = thread.frames.back();
            top.instructionIndex = target.node();
            top.instructionState = 0;
            return true;
        }
        if (kind != BranchTarget::ReturnTrue && kind != BranchTarget::ReturnFalse) {
            reportError(thread, "error branch taken");
            return false;
        }
        const bool result = kind == BranchTarget::ReturnTrue;
        const Frame& popped = thread.frames.back();
        // Copied out first, because pop_back destroys the frame that `popped` refers to.
        const uint8_t interactionEnd = popped.interactionEnd;
        const uint8_t interactionContinues = popped.interactionContinues;
        const uint8_t notifyOnReturn = popped.notifyOnReturn;
        const uint8_t forcedFlag = popped.forcedResultFlag;
        const uint8_t forcedValue = popped.forcedResultValue;
        const uint8_t resultToThread = popped.resultToThread;
        thread.frames.pop_back();
        releaseFrameUse(thread);

        if (thread.frames.empty()) {
            thread.state = ThreadState::Finished;
            thread.finalResult = result ? 1 : 0;
            return false;
        }
        // The result is handed to the thread instead of choosing a branch. The frame below stays
        // on its current instruction, which runs again and can read pendingResult; the return
        // hooks and the forced result do not apply on this path.
        if (resultToThread) {
            thread.pendingResult = result ? 1 : 0;
            thread.pendingResultFlag = 1;
            return true;
        }
        if (notifyOnReturn) interactionReturnHook(thread);
        if (interactionEnd) {
            onInteractionThreadDone(thread);
            // Without the continue flag the frame below takes no branch, whatever the hook left
            // there.
            if (!interactionContinues) return thread.state == ThreadState::Running;
            thread.interactionFlag = 0;
            interactionContinueStep(thread, result);
        }
        // The hooks above can stop the thread or change its stack, so both are checked before the
        // top frame is read.
        if (thread.state != ThreadState::Running || thread.frames.empty()) return thread.state == ThreadState::Running;

        const Behavior::Instruction& call = thread.frames.back().current();
        // A forced value replaces the result only for the caller's branch: a tree that returned
        // false with a forced 1 sends the caller to its true target. finalResult and pendingResult
        // get the real result.
        const bool value = forcedFlag ? forcedValue != 0 : result;
        target = value ? call.trueTarget : call.falseTarget;
    }
}

// The outer loop looks the owner up again whenever the object table has changed; the inner loops
// run instructions in between. A yield returns with the state still Running and the index unmoved,
// so the next run resumes at the same instruction. Called trees spend the same budget as their
// callers.
void VM::runThread(Thread& thread, uint32_t budget) {
    const RunScope run(*this);
    thread.lastRunSerial = ++runSerial;
    uint32_t remaining = budget;
    // The running tree's instructions, taken again only when the frame on top runs another
    // tree: most instructions go on in the tree the last one ran in.
    const Behavior* codeTree = nullptr;
    const Behavior::Instruction* code = nullptr;
    size_t codeSize = 0;
    while (thread.state == ThreadState::Running) {
        // Reached only by a thread that is still running after its last allowed instruction. One
        // that finishes or yields on exactly that instruction is no error.
        if (remaining == 0) {
            reportError(thread, "instruction budget exhausted (" + std::to_string(budget) + ")");
            return;
        }
        const Object* owner = objectById(thread.objectId);
        // An id can come to belong to another object, so the identity taken when the thread was
        // made is compared as well; 0 means there is none to compare.
        if (!owner || (thread.objectIdentity != 0 && owner->identity() != thread.objectIdentity)) {
            thread.state = ThreadState::Orphaned;
            return;
        }
        // While no object comes or goes the owner is as found.
        const uint64_t tableChanges = objectTableChanges;
        try {
            // Instructions run on here, checked as the loop above would check them, while the
            // budget lasts, the thread runs and no object comes or goes.
            do {
                if (thread.frames.empty()) throw VMError("thread has no frames");
                Frame* frame = &thread.frames.back();
                if (frame->tree != codeTree) {
                    codeTree = frame->tree;
                    code = codeTree->instructions.data();
                    codeSize = codeTree->instructions.size();
                }
                // A plain function whose branch goes to another instruction of the same
                // frame goes on with the frame, its tree and its index at hand.
                for (uint16_t index = frame->instructionIndex;;) {
                    if (index >= codeSize) {
                        throw VMError("instruction " + std::to_string(index) + " past the end of tree " +
                                      hexString(frame->treeId));
                    }
                    const Behavior::Instruction& in = code[index];
                    if (instructionObserver) instructionObserver(thread, *frame, in);
                    ++thread.instructionCount;
                    const uint16_t opcode = in.opcode;
                    // From 256 up the opcode is a tree id. The caller's index stays on this
                    // instruction during the call, because takeBranch reads the branch targets
                    // from it when the tree returns.
                    if (opcode >= 256) {
                        callFromInstruction(thread, *frame, in);
                        break;
                    }
                    // A plain function is called straight from its slot; only the others
                    // need the handler, or its absence.
                    const PrimitiveFunction function = primitives.function(opcode);
                    const PrimitiveHandler* handler = function ? nullptr : primitives.find(opcode);
                    if (!function && !handler) {
                        ++unimplementedCounts[opcode];
                        reportError(thread, "primitive " + hexString(opcode) + " (" + primitiveName(opcode) +
                                                ") not implemented");
                        return;
                    }
                    Context context{*this, thread, *frame, in};
                    const Exit exit = function ? function(context) : (*handler)(context);
                    // A handler that replaced or erased this (main) thread retired it: the
                    // run stops, and the instruction's branch goes nowhere.
                    if (thread.retired) return;
                    // Exits other than true and false take no branch. For those that do not return
                    // here, the loop goes on with whatever frame is now on top at its current
                    // index, which is this same instruction if nothing moved, and the budget is
                    // still charged.
                    if (exit > Exit::False) {
                        switch (exit) {
                            case Exit::Error:
                                reportError(thread, "primitive " + primitiveName(opcode) + " returned error");
                                return;
                            case Exit::Yield: return;
                            default: break;
                        }
                        break;
                    }
                    const BranchTarget target = exit == Exit::True ? in.trueTarget : in.falseTarget;
                    // The top frame, not `frame`: a handler may have changed the stack.
                    if (target.kind() != BranchTarget::Goto || thread.frames.empty()) {
                        // The result is not needed: a thread that finished or failed has left the
                        // Running state, and the loop conditions see that.
                        takeBranch(thread, target);  // its return hooks may retire the thread too
                        if (thread.retired) return;
                        break;
                    }
                    Frame& top = thread.frames.back();
                    top.instructionIndex = target.node();
                    top.instructionState = 0;
                    // The short way on is only for an unchanged frame, tree and object table. The
                    // test for 1 matters because counting down here would reach 0, and the loop's
                    // own decrement would later wrap it to 4294967295.
                    if (&top != frame || top.tree != codeTree || remaining == 1 || objectTableChanges != tableChanges ||
                        thread.state != ThreadState::Running)
                        break;  // the instruction comes off the budget below
                    --remaining;
                    index = target.node();
                }
            } while (--remaining != 0 && objectTableChanges == tableChanges && thread.state == ThreadState::Running);
        } catch (const std::exception& e) {
            reportError(thread, e.what());
            return;
        }
    }
}

// Gathers the arguments in one of three operand forms, then pushes the tree. The callee keeps the
// frame's code owner, so its own calls are looked up in the same groups.
void VM::callFromInstruction(Thread& thread, Frame& frame, const Behavior::Instruction& in) {
    const uint16_t treeId = in.opcode;
    const Object* owner = objectById(frame.codeOwner);
    uint32_t group = 0;
    const Behavior* tree = nullptr;
    if (owner) std::tie(group, tree) = findTree(*owner, treeId);
    const int count = tree ? tree->argumentCount : 0;

    std::array<int16_t, 8> args{};
    const auto& op = in.operand;
    // First form: up to four groups of three bytes, a scope and a 16-bit value, evaluated in the
    // calling frame. Argument 1 takes byte 3 as its scope and bytes 4 and 5 as its value.
    // Arguments 4 to 7 stay zero, as do all of them when the tree takes none or more than eight.
    if (op[12] & 1) {
        if (count > 0 && count <= 8) {
            Context context{*this, thread, frame, in};
            for (int i = 0; i < std::min(count, 4); ++i) {
                args[static_cast<size_t>(i)] = static_cast<int16_t>(
                    context.evaluate(op[static_cast<size_t>(3 * i)], loadU16(op.data() + 3 * i + 1)));
            }
        }
    } else if (std::all_of(op.begin(), op.begin() + 8, [](uint8_t b) { return b == 0xFF; })) {
        args = thread.temps;
    } else {
        for (size_t i = 0; i < 8; ++i) args[i] = static_cast<int16_t>(loadU16(op.data() + 2 * i));
    }
    // Between 4 and 8 words are passed: a tree with 2 arguments gets 4, one with 6 gets 6, one
    // with 12 gets 8 and zeros for the rest.
    const std::span<const int16_t> passed(args.data(), static_cast<size_t>(std::min(std::max(count, 4), 8)));
    if (!owner) throw VMError("code owner " + std::to_string(frame.codeOwner) + " does not exist");
    if (!tree) throw VMError(17, "tree " + hexString(treeId) + " not found");
    pushFrame(thread, frame.codeOwner, treeId, group, *tree, passed);
}

// Does not throw when the tree cannot be called: the thread comes back in the Error state with its
// text, so callers must check the state. A code owner of 0 means the object itself.
Thread VM::makeThread(int16_t objectId, uint16_t treeId, std::span<const int16_t> args, int16_t stackObject,
                      int16_t codeOwner) {
    Thread thread;
    thread.objectId = objectId;
    thread.serial = ++threadSerial;
    if (const Object* object = objectById(objectId)) thread.objectIdentity = object->identity();
    try {
        callTree(thread, codeOwner != 0 ? codeOwner : objectId, treeId, args);
        // Set afterwards, since pushFrame gives a first frame stack object 0.
        thread.frames.front().stackObject = stackObject;
    } catch (const std::exception& e) {
        reportError(thread, e.what());
    }
    return thread;
}

// Function 1 of the object supplies the tree. True means that a thread was stored, not that it can
// run: if the tree is missing, the stored thread is in the Error state.
bool VM::startMainThread(int16_t objectId) {
    const Object* object = objectById(objectId);
    if (!object) return false;
    const uint16_t tree = functionTree(*object, 1);
    if (tree == 0) return false;
    setMainThread(objectId, makeThread(objectId, tree, {}, 0, 0));
    return true;
}

// Replaces any main thread the object had. The thread lives on the heap, so the returned reference
// survives changes of the map, but not a later replacement or erasure outside a run.
Thread& VM::setMainThread(int16_t objectId, Thread thread) {
    auto owned = std::make_unique<Thread>(std::move(thread));
    owned->retired = false;
    Thread& stored = *owned;
    auto [it, inserted] = threads.try_emplace(objectId);
    if (!inserted) retire(std::move(it->second));
    it->second = std::move(owned);
    // threadTable_ repeats the map for positive ids as plain pointers, so each change of the map
    // must be made here too.
    if (objectId > 0) {
        const auto i = static_cast<size_t>(objectId);
        if (i >= threadTable_.size()) threadTable_.resize(i + 65, nullptr);
        threadTable_[i] = &stored;
    }
    return stored;
}

void VM::eraseMainThread(int16_t objectId) {
    auto it = threads.find(objectId);
    if (it == threads.end()) return;
    retire(std::move(it->second));
    threads.erase(it);
    // The slot exists, because setMainThread grew the table past this id when it stored the
    // thread.
    if (objectId > 0) threadTable_[static_cast<size_t>(objectId)] = nullptr;
}

// During a run, runThread may still hold a reference to this thread and reads its retired flag
// after each handler, so the thread is kept until releaseRetired. Outside a run it is destroyed on
// return.
void VM::retire(std::unique_ptr<Thread> thread) {
    if (!runInProgress()) return;
    thread->retired = true;
    retiredThreads_.push_back(std::move(thread));
}

// Must not be called while a runThread further up the stack still refers to a retired thread or
// object.
void VM::releaseRetired() {
    retiredThreads_.clear();
    retiredObjects_.clear();
}

// Runs a function on a thread of its own that never enters the main thread map. Each yield uses up
// one round: with 3 rounds, a thread that yields every time comes back still Running after the
// third. No function or no tree gives nullopt, while a missing object throws.
std::optional<Thread> VM::runFunctionNow(int16_t objectId, int functionIndex, int rounds,
                                         std::span<const int16_t> args, int16_t stackObject) {
    const Object* object = objectById(objectId);
    if (!object) throw VMError("object " + std::to_string(objectId) + " does not exist");
    const uint16_t tree = functionTree(*object, functionIndex);
    if (tree == 0 || !findTree(*object, tree).second) return std::nullopt;
    Thread thread = makeThread(objectId, tree, args, stackObject, 0);
    for (int round = 0; round < rounds && thread.state == ThreadState::Running; ++round) {
        runThread(thread, instructionBudget);
    }
    // Done in whatever state the thread ended, since it will not run again to release its uses by
    // returning.
    releaseThreadUses(thread);
    return thread;
}

}  // namespace qvt::vm
