/*
 * Reads how an object is tied to its neighbours by running one of its own trees and taking the
 * answer from the thread's temps. linkChain asks piece after piece this way to collect an
 * assembly, so each step of the chain runs object code again.
 */
#include "modes/rules/links.h"

#include <set>

#include "vm/code_library.h"
#include "vm/vm.h"

namespace qvt::placement {

std::optional<LinkData> linkData(vm::VM& vm, int16_t id) {
    const vm::Object* object = vm.objectById(id);
    if (!object) return std::nullopt;
    std::optional<uint16_t> tree = vm.library.treeByName(object->group, "CT - Get Link Data");
    if (!tree) tree = vm.library.treeByName(object->semiGlobalGroup, "CT - Get Link Data");
    if (!tree) return std::nullopt;
    try {
        vm::Thread thread = vm.makeThread(id, *tree, {}, id, 0);
        // Each run gets a full instruction budget; the limit of four keeps a tree that never
        // returns from hanging the caller.
        for (int run = 0; run < 4 && thread.state == vm::ThreadState::Running; ++run) {
            vm.runThread(thread, vm.instructionBudget);
        }
        vm.releaseThreadUses(thread);
        if (thread.state != vm::ThreadState::Finished) return std::nullopt;
        return LinkData{thread.temps[0], thread.temps[1], thread.temps[2]};
    } catch (const vm::VMError&) {
        return std::nullopt;
    }
}

std::vector<int16_t> linkChain(vm::VM& vm, int16_t id) {
    const std::optional<LinkData> own = linkData(vm, id);
    if (!own) return {id};
    std::vector<int16_t> chain;
    std::set<int16_t> visited{id};
    const auto follow = [&](int16_t next, bool first) {
        // The visited set starts with the object and serves both directions, so a ring ends
        // instead of looping. If 5 has link1 6 and link0 4, and both end there, the result is 6,
        // 4, 5.
        while (next != -1 && vm.objectById(next) && visited.insert(next).second) {
            chain.push_back(next);
            const std::optional<LinkData> data = linkData(vm, next);
            if (!data) break;
            next = first ? data->link1 : data->link0;
        }
    };
    follow(own->link1, true);
    follow(own->link0, false);
    chain.push_back(id);
    return chain;
}

bool isLinkedPiece(vm::VM& vm, int16_t id, bool wide) {
    const std::optional<LinkData> data = linkData(vm, id);
    if (!data) return false;
    return data->kind == 1 || data->kind == 4 || (wide && data->kind >= 1 && data->kind <= 7);
}

}  // namespace qvt::placement
