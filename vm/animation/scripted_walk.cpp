/*
 * Builds a behavior tree in memory from the packed request, stores it in the library under the
 * object's group, and starts it as the object's main thread. The tree has a walk instruction and,
 * when asked, an animation that runs only if the walk succeeds.
 */
#include "vm/animation/scripted_walk.h"

#include "vm/animation/animation_list.h"
#include "vm/code_library.h"
#include "vm/vm.h"

namespace qvt::vm {
namespace {

constexpr uint16_t kGoToRelativePosition = 27;
constexpr uint16_t kAnimateTavi = 106;

Behavior::Instruction instruction(uint16_t opcode, BranchTarget onTrue, BranchTarget onFalse) {
    Behavior::Instruction in;
    in.opcode = opcode;
    in.trueTarget = onTrue;
    in.falseTarget = onFalse;
    return in;
}

}  // namespace

void startScriptedWalk(VM& vm, int16_t objectId, int16_t target, uint32_t request) {
    const Object* object = vm.objectById(objectId);
    if (!object) throw VMError("startScriptedWalk: no object " + std::to_string(objectId));
    // For example, 0x02010500 means location 0, entry 5, animate, direction 2.
    const bool animate = (request >> 16 & 0xFF) != 0;
    const BranchTarget returnTrue = BranchTarget::make(BranchTarget::ReturnTrue);
    const BranchTarget returnFalse = BranchTarget::make(BranchTarget::ReturnFalse);

    Behavior tree;
    tree.name = "quolvet - Scripted Walk";
    tree.format = 0x8007;
    Behavior::Instruction& walk =
        tree.instructions.emplace_back(instruction(kGoToRelativePosition, animate ? BranchTarget::go(1) : returnTrue, returnFalse));
    // The walk's operands are filled in before the second emplace_back, which may move the
    // vector's elements and leave this reference dangling.
    walk.operand[2] = static_cast<uint8_t>(request);        // location
    walk.operand[3] = static_cast<uint8_t>(request >> 24);  // direction
    if (animate) {
        Behavior::Instruction& play = tree.instructions.emplace_back(instruction(kAnimateTavi, returnTrue, returnFalse));
        play.operand[0] = static_cast<uint8_t>(request >> 8);  // entry
        play.operand[3] = 32;                                  // normal speed
        play.operand[6] = static_cast<uint8_t>(kAgeAnimationList);
    }
    // The tree must be stored first, because makeThread is given only its id.
    vm.library.putTree(object->group, kScriptedWalkTree, std::move(tree));
    vm.setMainThread(objectId, vm.makeThread(objectId, kScriptedWalkTree, {}, target, 0));
}

}  // namespace qvt::vm
