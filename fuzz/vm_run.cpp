// Runs a fuzzed behaviour tree as the Main tree of three objects (two of them persons,
// neighbors of the lot's neighborhood) on a small lot with a walk map, two rooms, an
// environment, the placement rules and a reach animation, for a few ticks at a small
// budget. The input is two header bytes (arguments,
// locals) and then 23-byte instruction records of format 0x8009; go-to targets past the
// end wrap into the tree, so that most inputs make a runnable tree.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "modes/rules/vm_services.h"
#include "res/object_definition.h"
#include "tests/support/test_lot.h"
#include "tests/support/vm_neighborhood.h"
#include "vm/code_library.h"
#include "vm/primitives/neighborhood.h"
#include "vm/primitives/new_characters.h"
#include "vm/vm.h"

namespace {

constexpr uint32_t kGroup = 0x7F8E0001;
constexpr uint16_t kTree = 0x1000;

qvt::BranchTarget target(uint16_t raw, size_t count) {
    switch (raw) {
        case 0xFFFC: return qvt::BranchTarget::make(qvt::BranchTarget::Error);
        case 0xFFFD: return qvt::BranchTarget::make(qvt::BranchTarget::ReturnTrue);
        case 0xFFFE: return qvt::BranchTarget::make(qvt::BranchTarget::ReturnFalse);
        default: return qvt::BranchTarget::go(static_cast<uint16_t>(raw % count));
    }
}

qvt::Objd definition(uint16_t type, uint32_t guid = 0x1234) {
    qvt::Objd objd;
    objd.name = type == 2 ? "person" : "object";
    objd.version = 138;
    objd.words.assign(80, 0);
    objd.words[7] = type;
    objd.words[12] = static_cast<uint16_t>(guid);
    objd.words[13] = static_cast<uint16_t>(guid >> 16);
    objd.words[56] = 8;
    objd.words[57] = 2;
    return objd;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    constexpr size_t kRecord = 23;
    if (size < 2 + kRecord) return 0;
    const size_t count = std::min<size_t>((size - 2) / kRecord, 256);
    qvt::Behavior tree;
    tree.name = "fuzzed";
    tree.format = 0x8009;
    tree.argumentCount = data[0] % 9;
    tree.localsCount = data[1] % 9;
    tree.instructions.resize(count);
    for (size_t i = 0; i < count; ++i) {
        const uint8_t* p = data + 2 + i * kRecord;
        qvt::Behavior::Instruction& in = tree.instructions[i];
        in.opcode = qvt::loadU16(p);
        in.trueTarget = target(qvt::loadU16(p + 2), count);
        in.falseTarget = target(qvt::loadU16(p + 4), count);
        in.nodeVersion = p[6];
        std::memcpy(in.operand.data(), p + 7, 16);
    }

    qvt::vm::CodeLibrary library;
    library.putTree(kGroup, kTree, tree);
    library.putObjd(kGroup, 1, definition(4));
    library.putObjd(kGroup, 2, definition(2));
    library.putObjd(kGroup, 3, definition(2, 0x7FD96B54));  // the default character template
    qvt::Objf objf;
    objf.entries = {{0, 0}, {0, kTree}};
    library.putObjf(kGroup, 1, objf);
    library.putObjf(kGroup, 2, objf);

    // New characters' definitions are process-wide: every input starts from the same counter.
    qvt::vm::resetNewCharacterState();
    qvt::vm::VM vm(library);
    // Small: a tree that makes an object and searches all of them again each time runs
    // quadratic in its instructions.
    vm.instructionBudget = 1000;
    qvt::placement::installVmServices(vm.services);
    qvt::vm::loadNeighborhood(vm, qvt::test::smallNeighborhood());
    vm.setLot(12, 0);
    vm.animations.add(qvt::test::animationOf("a2o-floor-get", 500, {{100, "event=0"}}));
    vm.walkMap.emplace(8, 8, 1, 1);
    for (int x = 0; x < 4; ++x) {
        for (int y = 0; y < 8; ++y) vm.walkMap->setRoom({x, y, 1}, 1);
    }
    vm.walkMap->addWall(1, 4, 0, 4, 6, false);
    vm.walkMap->openDoorway({3, 2, 1}, 0);
    vm.rooms.table[1] = {{0, 1}, 0x03};
    vm.rooms.baseScores[1 + 65536] = {10, 1, 2, 30, 0, 32};
    vm.rooms.environmentReady = true;
    const float places[][2] = {{2.5f, 2.5f}, {3.5f, 3.5f}, {5.5f, 4.5f}};
    for (int i = 0; i < 3; ++i) {
        qvt::vm::Object& object = vm.createObject(kGroup, i == 0 ? 1 : 2);
        vm.placeObjectAt(object, places[i][0], places[i][1], 1);
        if (object.person) object.person->data[qvt::vm::person::NeighborId] = static_cast<int16_t>(i + 1);
        vm.startMainThread(object.id);
    }
    for (int i = 0; i < 3; ++i) vm.tick();
    return 0;
}
