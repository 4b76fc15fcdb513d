// A lot for the animation tests: a plain object type and a person type, animations written
// into the package, and an event tree (global tree kEventTree) that logs what it is sent.
#pragma once

#include <initializer_list>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "res/object_definition.h"
#include "scene/animation.h"
#include "tests/support/scene_fixtures.h"
#include "vm/animation/animation.h"
#include "tests/vm/vm_fixture.h"

namespace qvt::vm::testing {

inline constexpr uint16_t kPersonType = 0x82;
inline constexpr uint16_t kEventTree = 0x0300;

using test::animationOf;

// Operand bytes by position.
struct Operands {
    test::OperandBytes bytes{};
    Operands& byte(size_t i, uint8_t value) {
        bytes.at(i) = value;
        return *this;
    }
    Operands& word(size_t i, uint16_t value) {
        bytes.at(i) = static_cast<uint8_t>(value);
        bytes.at(i + 1) = static_cast<uint8_t>(value >> 8);
        return *this;
    }
    operator test::OperandBytes() const { return bytes; }
};

// Animate Object / Animate Overlay of entry `index` on the literal target, at speed 32.
inline Operands objectAnimation(uint16_t index, int16_t target) {
    return Operands().word(0, index).byte(3, 32).byte(6, 7).word(7, static_cast<uint16_t>(target));
}
inline Operands overlayAnimation(uint16_t index, int16_t target, uint8_t list) {
    return objectAnimation(index, target).byte(9, list);
}
// Animate Tavi of entry `index` of the list, at speed 32.
inline Operands taviAnimation(uint16_t index, uint8_t list) { return Operands().word(0, index).byte(3, 32).byte(6, list); }

struct LoggedEvent {
    int16_t object = 0;
    int16_t code = 0;
    int16_t stackObject = 0;
    int16_t progress = 0;
    int16_t repeat = 0;
    int16_t extra = 0;
    uint64_t tick = 0;
    friend bool operator==(const LoggedEvent&, const LoggedEvent&) = default;
    friend std::ostream& operator<<(std::ostream& out, const LoggedEvent& e) {
        return out << "{object " << e.object << " code " << e.code << " stack " << e.stackObject << " progress "
                   << e.progress << " repeat " << e.repeat << " extra " << e.extra << " tick " << e.tick << "}";
    }
};

class AnimationRig {
public:
    explicit AnimationRig(TestLot fixture = lotWithMain(BhavAssembler("Main").instruction(
                              2, {}, Target::returnTrue(), Target::returnTrue()))) {
        fixture.objd(kLotGroup, kPersonType, test::ObjdBuilder().name("Tavi").wordCount(64).word(objd_word::Type, 2));
        fixture.functions(kLotGroup, kPersonType, {0, kMainTree});
        fixture.tree(kGlobalGroup, kEventTree,
                     BhavAssembler("event").arguments(5).instruction(kTestOpcode, {}, Target::returnTrue(),
                                                                     Target::returnTrue()));
        lot = fixture.open();
        vm().registerPrimitive(kTestOpcode, [this](Context& c) {
            const std::vector<int16_t>& p = c.frame.params;
            events.push_back({c.thread.objectId, p[0], p[1], p[2], p[3], p.size() > 4 ? p[4] : int16_t{0},
                              c.vm.clock.tickCount});
            return Exit::True;
        });
    }
    AnimationRig(const AnimationRig&) = delete;
    AnimationRig& operator=(const AnimationRig&) = delete;

    VM& vm() { return *lot.vm; }
    Object& object() { return vm().createObject(kLotGroup, kObjectType); }
    Object& person(int16_t lifeStage = 27) {
        Object& p = vm().createObject(kLotGroup, kPersonType);
        p.person->data[person::LifeStage] = lifeStage;
        return p;
    }

    // The thread that runs the instructions of call(): on `me`, with the stack object.
    Thread& on(const Object& me, int16_t stackObject = 0) {
        thread = vm().makeThread(me.id, kMainTree, {}, stackObject, 0);
        return thread;
    }
    // Runs the handler of one instruction on the thread; the same thread, frame and node
    // every time, so that a waiting instruction finds itself again.
    Exit call(uint16_t opcode, const test::OperandBytes& operand, uint8_t version = 0) {
        instruction.opcode = opcode;
        instruction.operand = operand;
        instruction.nodeVersion = version;
        Context context{vm(), thread, thread.frames.back(), instruction};
        return (*vm().primitives.find(opcode))(context);
    }
    int16_t& temp(size_t i) { return thread.temps.at(i); }
    // The codes logged so far, and the log emptied.
    std::vector<int16_t> takeCodes() {
        std::vector<int16_t> codes;
        for (const LoggedEvent& e : events) codes.push_back(e.code);
        events.clear();
        return codes;
    }

    LotVm lot;
    Thread thread;
    Behavior::Instruction instruction;
    std::vector<LoggedEvent> events;
};

}  // namespace qvt::vm::testing
