/*
 * Sets up a Tavi in the middle of a walk without running the code that would normally start one:
 * it fills in the thread, its frame and the route by hand, then advances the walk tick by tick.
 * The second half makes synthetic clips from lengths, distances and angles and lists them in a
 * string table. Clips must be added to the lot before it is opened.
 */
#include "tests/support/walking_tavi.h"

#include <cmath>
#include <numbers>
#include <utility>
#include <vector>

#include "tests/support/routing_lot.h"
#include "vm/code_library.h"
#include "vm/routing/loco_step_choice.h"
#include "vm/records/locomotion_stack.h"
#include "vm/vm.h"

namespace qvt::test {

WalkingTavi walkingTavi(int ticks, bool animated) {
    TestLot lot = routingLot();
    if (animated) addWalkAnimations(lot);
    WalkingTavi w{lot.open(), 0};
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
    // The route's owner fields below are read from the thread as the VM holds it, since the local
    // one has been moved from.
    const vm::Thread& main = vm.setMainThread(tavi.id, std::move(thread));

    vm::Route route;
    // Two legs with a corner: 5 along x, then 4 along y.
    for (auto [x, y] : {std::pair{6.5f, 1.5f}, std::pair{6.5f, 5.5f}}) {
        vm::RouteStep step;
        step.x = x;
        step.y = y;
        step.level = 1;
        route.steps.push_back(step);
    }
    route.targetFacing = 2;
    route.ignoreIds = {tavi.id};
    // The thread has a single frame, so the owner is at depth 1, and the tree and instruction come
    // from that frame.
    route.ownerDepth = 1;
    route.ownerTree = main.frames[0].tree;
    route.ownerInstruction = main.frames[0].instructionIndex;
    tavi.route = route;
    tavi.routeActive = true;
    // The route must be on the object by now, because a tick without one does nothing.
    for (int i = 0; i < ticks; ++i) walkOneTick(w);
    return w;
}

void walkOneTick(WalkingTavi& w) {
    vm::VM& vm = *w.l.vm;
    vm::Object* tavi = vm.objectById(w.tavi);
    // With the object gone or no steps left the clock stays still too, so asking for more ticks
    // than the route needs is harmless.
    if (!tavi || !tavi->route || tavi->route->steps.empty()) return;
    vm::Route& route = *tavi->route;
    // The step is chosen from the state before the move, then applied, and the clock advances
    // last.
    vm.applyLocoStep(*tavi, route, vm::routing_internal::locoStep(vm, *tavi, route, 0, 0));
    ++vm.clock.tickCount;
}

Animation locoAnimation(std::string name, float lengthMs, float distance, float angle, float turn, float walkPhase,
                        float startHeading) {
    Animation a = animationOf(std::move(name), lengthMs);
    // Distance over milliseconds: 2 in 1000 ms gives 0.002. A length of 0 gives speed 0 instead of
    // a division by zero.
    a.moveSpeed = lengthMs > 0 ? distance / lengthMs : 0;
    a.setWalkPhase(walkPhase);
    // Ahead is +y and right is +x: an angle of -90 degrees with distance 0.4 ends at (0.4, 0).
    const float dx = -std::sin(angle) * distance, dy = std::cos(angle) * distance;
    a.channels.push_back({"root_trans", {Curve{{{0, 0}, {lengthMs, dx}}}, Curve{{{0, 0}, {lengthMs, dy}}}, Curve{}}});
    // Without a turn or a start heading the clip has no rotation channel at all.
    if (turn != 0 || startHeading != 0) {
        // A turn about the upright axis: the quaternion's y and w, keyed finely enough that
        // the heading between keys stays close to even.
        AnimationChannel rot{"root_rot", std::vector<Curve>(7)};
        // One key each 25 ms, so 600 ms gives 25 keys. At least two are needed, as the loop
        // divides by the count less one.
        const int keys = std::max(2, static_cast<int>(lengthMs / 25) + 1);
        for (int i = 0; i < keys; ++i) {
            const float f = static_cast<float>(i) / static_cast<float>(keys - 1);
            const float heading = startHeading + f * turn;
            // A quaternion holds half the angle, hence the sine and cosine of half the heading.
            rot.curves[4].keys.push_back({f * lengthMs, std::sin(heading / 2)});
            rot.curves[6].keys.push_back({f * lengthMs, std::cos(heading / 2)});
        }
        a.channels.push_back(std::move(rot));
    }
    return a;
}

void addWalkAnimations(TestLot& lot, const WalkAnimationOptions& o) {
    constexpr float kEighth = std::numbers::pi_v<float> / 4;
    // The distance of one cycle: 2 a second over 1000 ms is 2. The run covers 2.4 in 600 ms, twice
    // the walking speed.
    const float cycle = o.cycleMs, stride = o.walkSpeed * o.cycleMs / 1000;
    lot.animation(locoAnimation("a-walk-alt0", cycle, stride, 0, 0, 0))
        .animation(locoAnimation("a-walkShort-alt0", cycle * 0.8f, stride * 0.6f))
        .animation(locoAnimation("a-run-alt0", cycle * 0.6f, stride * 1.2f))
        .animation(locoAnimation("a-walk-alt0-armsBlend", cycle, 0))
        .animation(locoAnimation("a-stepInPlace", 400, 0));
    for (int d = 0; d <= 4; ++d) {
        const std::string degrees = "-" + std::to_string(d * 45);
        // For d = 2 this is -90 degrees. The start clip then goes from heading +90 to 0, while the
        // stop clip goes from 0 to -90 and travels along the direction halfway, 45 degrees to the
        // right. The step clips move sideways at the full angle without turning.
        const float right = -kEighth * static_cast<float>(d);  // the unmirrored form turns right
        lot.animation(locoAnimation("a-turnAndGo" + degrees, 600, 0.6f, 0, right, 0.25f, -right))
            .animation(locoAnimation("a-turnAndGoShort" + degrees, 400, 0.3f, 0, right, 0.25f, -right))
            .animation(locoAnimation("a-turnAndStop" + degrees, 600, 0.5f, right / 2, right))
            .animation(locoAnimation("a-turnAndStopShort" + degrees, 400, 0.25f, right / 2, right))
            .animation(locoAnimation("a-turnInPlace" + degrees, 800, 0, 0, right))
            .animation(locoAnimation("a-step" + degrees, 500, 0.4f, right))
            .animation(locoAnimation("a-stepShort" + degrees, 400, 0.2f, right));
    }
    for (const char* way : {"up", "down"}) {
        for (const char* part : {"-start-R", "-loop-L", "-loop-R", "-stop-R"}) {
            lot.animation(locoAnimation(std::string("a-stairs-") + way + part, 500, 0.25f));
        }
    }
    const std::string turns =
        "turnAndGo, turnAndGoShort, turnAndStop, turnAndStopShort, turnInPlace, step (step), stepShort (stepShort)";
    // The table's names leave out the "a-" and the degrees: "turnAndGo" stands for "a-turnAndGo-0"
    // to "a-turnAndGo-180". The order of the entries matters, since they carry no label: turns,
    // cycles and overlay, then the same again with the run.
    lot.strings(vm::kGlobalGroup, vm::kLocomotionSets,
                StringTableBuilder()
                    .add(turns)
                    .add("walk-alt0, walkShort-alt0, stepInPlace (stepInPlace)")
                    .add("walk-alt0-armsBlend")
                    .add(turns)
                    .add("run-alt0, stepInPlace (stepInPlace)")
                    .add(""));
}

}  // namespace qvt::test
