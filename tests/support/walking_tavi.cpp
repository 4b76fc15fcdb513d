#include "tests/support/walking_tavi.h"

#include "tests/support/routing_lot.h"
#include "vm/loco_step_choice.h"
#include "vm/vm.h"

namespace qvt::test {

WalkingTavi walkingTavi(int ticks) {
    WalkingTavi w{routingLot().open(), 0};
    vm::VM& vm = *w.l.vm;
    vm.setWalkMap(vm::WalkMap(10, 10, 1, 1));
    vm::Object& tavi = vm.createObject(kLotGroup, kTaviType);
    w.tavi = tavi.id;
    vm.placeObjectAt(tavi, 1.5f, 1.5f, 1);

    vm::Thread thread;
    thread.objectId = tavi.id;
    thread.objectIdentity = tavi.identity();
    vm::Frame& frame = thread.frames.emplace_back();
    frame.group = kLotGroup;
    frame.treeId = kPortalAction;
    frame.tree = vm.library.tree(kLotGroup, kPortalAction);
    frame.codeOwner = tavi.id;
    frame.params.assign(4, 0);
    frame.feedbackCalled = true;
    frame.routeSlot = 0;
    const vm::Thread& main = vm.setMainThread(tavi.id, std::move(thread));

    vm::Route route;
    for (auto [x, y] : {std::pair{6.5f, 1.5f}, std::pair{6.5f, 5.5f}}) {
        vm::RouteStep step;
        step.x = x;
        step.y = y;
        step.level = 1;
        route.steps.push_back(step);
    }
    route.targetFacing = 2;
    route.ignoreIds = {tavi.id};
    route.ownerDepth = 1;
    route.ownerTree = main.frames[0].tree;
    route.ownerInstruction = main.frames[0].instructionIndex;
    tavi.route = route;
    tavi.routeActive = true;
    for (int i = 0; i < ticks; ++i) walkOneTick(w);
    return w;
}

void walkOneTick(WalkingTavi& w) {
    vm::VM& vm = *w.l.vm;
    vm::Object* tavi = vm.objectById(w.tavi);
    if (!tavi || !tavi->route || tavi->route->steps.empty()) return;
    vm::Route& route = *tavi->route;
    vm.applyLocoStep(*tavi, route, vm::routing_internal::locoStep(vm, *tavi, route, 0, 0));
    ++vm.clock.tickCount;
}

}  // namespace qvt::test
